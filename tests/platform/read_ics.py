#!/usr/bin/env python3
"""Reads a calendar file with the icalendar library and prints its events as JSON.

Usage: read_ics.py FILE
Output: {"events": [{"uid", "summary", "description", "start", "end", "alarms": [seconds before
the start, ...]}]} with start and end in UTC ("2013-01-31T09:30:00Z"). Fails (exit status 1)
when the file does not parse.
"""
import datetime
import json
import sys

import icalendar


def utc(value) -> str:
    return value.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def main() -> int:
    with open(sys.argv[1], "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    events = []
    for event in calendar.walk("VEVENT"):
        alarms = []
        for alarm in event.walk("VALARM"):
            trigger = alarm.decoded("TRIGGER")
            alarms.append(int(-trigger.total_seconds()))
        events.append({
            "uid": str(event.get("UID")),
            "summary": str(event.get("SUMMARY")),
            "description": str(event.get("DESCRIPTION", "")),
            "start": utc(event.decoded("DTSTART")),
            "end": utc(event.decoded("DTEND")),
            "alarms": alarms,
        })
    json.dump({"events": events}, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
