-- Tables of the violations reference (read-only in the app).
CREATE TABLE violations_articles (
  id_article INTEGER PRIMARY KEY,
  code TEXT NOT NULL,
  title TEXT NOT NULL,
  page INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE violations_paragraphs (
  id_paragraph INTEGER PRIMARY KEY,
  fk_id_article INTEGER NOT NULL REFERENCES violations_articles(id_article),
  paragraph TEXT,
  hypothesis TEXT,
  description TEXT,
  points_taken TEXT NOT NULL DEFAULT '0',
  points_taken_new_license TEXT NOT NULL DEFAULT '0',
  date_started TEXT
);
CREATE INDEX violations_paragraphs_article ON violations_paragraphs(fk_id_article);
