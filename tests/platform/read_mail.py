#!/usr/bin/env python3
"""Reads one message file with Python's email parser and prints what the tests check, as JSON.

Usage: read_mail.py FILE
Output: {"defects": [...], "headers": {name: decoded value}, "content_type": ...,
         "parts": [{"content_type", "charset", "transfer_encoding", "text"}]} where "parts"
lists the leaf parts in order and "text" is the part's decoded content.
"""
import email
import email.policy
import json
import sys


def main() -> int:
    with open(sys.argv[1], "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    defects = [type(d).__name__ for d in message.defects]
    parts = []
    for part in message.walk():
        defects += [type(d).__name__ for d in part.defects]
        if part.is_multipart():
            continue
        parts.append({
            "content_type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "transfer_encoding": part.get("Content-Transfer-Encoding", ""),
            "text": part.get_content(),
        })
    headers = {}
    for name in ("From", "To", "Subject", "Date", "MIME-Version", "X-Unsent", "Message-ID"):
        value = message.get(name)
        if value is not None:
            headers[name] = str(value)
    json.dump({"defects": defects, "headers": headers, "content_type": message.get_content_type(),
               "parts": parts}, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
