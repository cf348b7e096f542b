#!/usr/bin/python3
"""Reads an export's mail, task and bookmark files with independent parsers and compares them with what
the test expects (a JSON file): .eml through the email package, the .ics through icalendar, the CSV files
through csv, the bookmark file through html.parser."""
import csv
import email
import email.policy
import email.utils
import html.parser
import json
import sys

import icalendar


def fail(message):
    print(message)
    sys.exit(1)


def check_mail(expected):
    with open(expected["file"], "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    for header in ("From", "To", "Cc", "Subject"):
        want = expected.get(header.lower())
        got = message.get(header)
        got = str(got) if got is not None else None
        if want != got:
            fail(f"{expected['file']}: {header} {got!r}, expected {want!r}")
    for header in ("From", "To"):
        addresses = [a for _, a in email.utils.getaddresses([str(message.get(header, ""))])]
        if addresses != expected[header.lower() + "Addresses"]:
            fail(f"{expected['file']}: {header} addresses {addresses!r}")
    date = message.get("Date")
    if expected["date"] is None:
        if date is not None:
            fail(f"{expected['file']}: unexpected Date {date}")
    else:
        when = date.datetime
        if when.strftime("%Y-%m-%d %H:%M:%S") != expected["date"]:
            fail(f"{expected['file']}: Date {date} is {when}, expected {expected['date']}")
    for kind in ("plain", "html"):
        part = message.get_body(preferencelist=(kind,))
        want = expected.get(kind)
        got = part.get_content().replace("\r\n", "\n") if part is not None and part.get_content_subtype() == kind else None
        if want is not None and got is not None:
            got = got.rstrip("\n")
        if want != got:
            fail(f"{expected['file']}: {kind} body {got!r}, expected {want!r}")
    if message.defects:
        fail(f"{expected['file']}: defects {message.defects}")


def check_tasks(expected):
    with open(expected["file"], "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    todos = [c for c in calendar.walk() if c.name == "VTODO"]
    if len(todos) != len(expected["tasks"]):
        fail(f"{len(todos)} VTODO, expected {len(expected['tasks'])}")
    for todo, want in zip(todos, expected["tasks"]):
        if str(todo.get("SUMMARY")) != want["summary"]:
            fail(f"SUMMARY {todo.get('SUMMARY')!r}, expected {want['summary']!r}")
        description = todo.get("DESCRIPTION")
        if (str(description) if description is not None else None) != want["description"]:
            fail(f"DESCRIPTION {description!r}, expected {want['description']!r}")
        due = todo.get("DUE")
        got = due.dt.strftime("%Y-%m-%dT%H:%M:%SZ") if due is not None else None
        if got != want["due"]:
            fail(f"DUE {got}, expected {want['due']}")
        if str(todo.get("STATUS")) != want["status"]:
            fail(f"STATUS {todo.get('STATUS')}, expected {want['status']}")
        if todo.get("UID") is None or todo.get("DTSTAMP") is None:
            fail("VTODO without UID or DTSTAMP")


def check_csv(expected):
    with open(expected["file"], newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    if rows != expected["rows"]:
        fail(f"{expected['file']}: rows {rows!r}, expected {expected['rows']!r}")


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links = []
        self.href = None

    def handle_starttag(self, tag, attrs):
        if tag == "a":
            self.href = dict(attrs).get("href")
            self.links.append([self.href, ""])

    def handle_data(self, data):
        if self.href is not None:
            self.links[-1][1] += data

    def handle_endtag(self, tag):
        if tag == "a":
            self.href = None


def check_bookmarks(expected):
    with open(expected["file"], encoding="utf-8") as f:
        text = f.read()
    if not text.startswith("<!DOCTYPE NETSCAPE-Bookmark-file-1>"):
        fail("no Netscape bookmark file header")
    parser = Links()
    parser.feed(text)
    if parser.links != expected["links"]:
        fail(f"links {parser.links!r}, expected {expected['links']!r}")


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        expected = json.load(f)
    for mail in expected["mail"]:
        check_mail(mail)
    if "tasks" in expected:
        check_tasks(expected["tasks"])
    for table in expected.get("csv", []):
        check_csv(table)
    if "bookmarks" in expected:
        check_bookmarks(expected["bookmarks"])
    print("ok")


main()
