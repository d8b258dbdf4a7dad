#!/usr/bin/env python3
"""Builds the violations reference database from the readable sources beside this script.

Usage: build_violations_db.py SCHEMA.sql ARTICLES.csv PARAGRAPHS.csv OUT.sqlite

articles.csv:   code,title                    (one row per article of the traffic code)
paragraphs.csv: code,paragraph,hypothesis,description,points_taken,points_taken_new_license,date_started

Article ids follow the order of articles.csv. The page of each article in the traffic-code
summary is filled in afterwards by the document generator, which lays the summary out.
"""
import csv
import os
import sqlite3
import sys


def read_rows(path, columns):
    with open(path, newline="", encoding="utf-8") as f:
        reader = csv.DictReader(f)
        if reader.fieldnames != columns:
            sys.exit(f"{path}: expected columns {','.join(columns)}, found {reader.fieldnames}")
        rows = []
        for line, row in enumerate(reader, start=2):
            if any(row[c] is None for c in columns):
                sys.exit(f"{path}:{line}: missing columns")
            rows.append({c: row[c].strip() for c in columns})
        return rows


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    schema, articles_csv, paragraphs_csv, out = argv[1:]
    articles = read_rows(articles_csv, ["code", "title"])
    paragraphs = read_rows(paragraphs_csv, ["code", "paragraph", "hypothesis", "description", "points_taken",
                                            "points_taken_new_license", "date_started"])

    ids = {}
    for index, article in enumerate(articles, start=1):
        if article["code"] in ids:
            sys.exit(f"{articles_csv}: article {article['code']} listed twice")
        ids[article["code"]] = index
    used = set()
    for p in paragraphs:
        if p["code"] not in ids:
            sys.exit(f"{paragraphs_csv}: paragraph of unknown article {p['code']}")
        for key in ("points_taken", "points_taken_new_license"):
            if not p[key].isdigit():
                sys.exit(f"{paragraphs_csv}: article {p['code']}: {key} is not a number: {p[key]!r}")
        used.add(p["code"])
    unused = [a["code"] for a in articles if a["code"] not in used]
    if unused:
        sys.exit(f"{articles_csv}: articles without paragraphs: {', '.join(unused)}")

    tmp = out + ".tmp"
    if os.path.exists(tmp):
        os.remove(tmp)
    db = sqlite3.connect(tmp)
    with open(schema, encoding="utf-8") as f:
        db.executescript(f.read())
    db.executemany("INSERT INTO violations_articles (id_article, code, title, page) VALUES (?, ?, ?, 0)",
                   [(ids[a["code"]], a["code"], a["title"]) for a in articles])
    db.executemany("INSERT INTO violations_paragraphs (fk_id_article, paragraph, hypothesis, description, points_taken,"
                   " points_taken_new_license, date_started) VALUES (?, ?, ?, ?, ?, ?, ?)",
                   [(ids[p["code"]], p["paragraph"], p["hypothesis"], p["description"], p["points_taken"],
                     p["points_taken_new_license"], p["date_started"]) for p in paragraphs])
    db.commit()
    db.close()
    os.replace(tmp, out)
    print(f"{out}: {len(articles)} articoli, {len(paragraphs)} commi")


if __name__ == "__main__":
    main(sys.argv)
