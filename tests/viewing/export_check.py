#!/usr/bin/python3
"""Reads exported files with real readers of their formats and compares them field by field.

Usage: export_check.py KIND FILE EXPECTED.json
  csv  FILE: {"header": [...], "rows": [[...], ...], "folder"?}   read with the csv module; a null cell
             is a file name the export chose, which must name a file in folder
  ics  FILE: [{"uid", "start", "end", "allDay", "summary", "description", "location"}, ...]
             uid null: any UID, unique in the file
             start/end: "YYYY-MM-DDTHH:MM:SSZ", "YYYY-MM-DD" for all-day events, or null
  xml  FILE: [{"address", "date", "type", "body", "readable_date", "contact_name"}, ...]
  vcf  FILE: [{"fn", "n", "nickname", "org", "title", "email", "tel", "pref", "adr", "note", "url", "bday",
              "anniversary", "categories", "photo"}, ...]
             n: [family, given]; tel: [[types without PREF, number], ...] in card order; pref: the number
             marked PREF or null; adr: {"WORK"/"HOME": the seven ADR parts}; categories: [item, ...];
             photo: {"type", "sha256"} or null
Besides the readers, the rules the readers forgive are checked on the bytes: CRLF line ends and lines of at
most 75 octets (vCard, iCalendar), TYPE= parameters with known values, one PREF at most, no property with an
empty value, the attribute list of the SMS restore format. Prints one line per finding; exits 1 if any.
"""
import base64
import csv
import datetime
import hashlib
import io
import json
import os
import sys
import xml.etree.ElementTree as ElementTree

problems = []


def report(where, text):
    problems.append("%s: %s" % (where, text))


def same(where, what, got, want):
    if got != want:
        report(where, "%s is %r, expected %r" % (what, got, want))


def check_lines(path, data, limit=75):
    """CRLF after every line, no bare CR or LF, no line longer than limit octets."""
    if not data.endswith(b"\r\n"):
        report(path, "does not end with CRLF")
    for number, line in enumerate(data.split(b"\r\n")[:-1], 1):
        if b"\n" in line or b"\r" in line:
            report(path, "line %d holds a bare line break" % number)
        if len(line) > limit:
            report(path, "line %d is %d octets long" % (number, len(line)))


def unfolded(data):
    return data.decode("utf-8").replace("\r\n ", "").split("\r\n")[:-1]


def check_csv(path, want):
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"\xef\xbb\xbf"):
        report(path, "no UTF-8 byte-order mark")
    text = data.decode("utf-8-sig")
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    same(path, "header", rows[0] if rows else None, want["header"])
    same(path, "row count", len(rows) - 1, len(want["rows"]))
    for number, (got, expected) in enumerate(zip(rows[1:], want["rows"]), 1):
        # A null cell is a file name written by the export: it must name a file in "folder".
        for index, cell in enumerate(expected):
            if cell is None and index < len(got):
                if "folder" in want and not os.path.isfile(os.path.join(want["folder"], got[index])):
                    report(path, "row %d names no file: %r" % (number, got[index]))
                expected = expected[:index] + [got[index]] + expected[index + 1:]
        same(path, "row %d" % number, got, expected)
    # Every record ends with CRLF; a line break inside a quoted field may be anything.
    if not data.endswith(b"\r\n"):
        report(path, "last row does not end with CRLF")


def ical_moment(value):
    if isinstance(value, datetime.datetime):
        if value.tzinfo is None or value.utcoffset() != datetime.timedelta(0):
            return "not in UTC: %r" % value
        return value.strftime("%Y-%m-%dT%H:%M:%SZ")
    if isinstance(value, datetime.date):
        return value.strftime("%Y-%m-%d")
    return repr(value)


def check_ics(path, want):
    import icalendar

    with open(path, "rb") as f:
        data = f.read()
    check_lines(path, data)
    calendar = icalendar.Calendar.from_ical(data)
    same(path, "VERSION", str(calendar.get("VERSION")), "2.0")
    if not calendar.get("PRODID"):
        report(path, "no PRODID")
    events = [c for c in calendar.walk() if c.name == "VEVENT"]
    uids = set()
    same(path, "event count", len(events), len(want))
    for number, (event, expected) in enumerate(zip(events, want), 1):
        where = "%s event %d" % (path, number)
        if not event.get("DTSTAMP") or ical_moment(event.decoded("DTSTAMP")).startswith("not"):
            report(where, "DTSTAMP missing or not in UTC")
        uid = str(event.get("UID", ""))
        if expected["uid"] is None:
            if not uid or uid in uids:
                report(where, "UID %r missing or not unique" % uid)
        else:
            same(where, "UID", uid, expected["uid"])
        uids.add(uid)
        for key in ("start", "end"):
            name = "DTSTART" if key == "start" else "DTEND"
            got = ical_moment(event.decoded(name)) if event.get(name) is not None else None
            same(where, name, got, expected[key])
            if expected["allDay"] and event.get(name) is not None:
                same(where, name + " VALUE", event[name].params.get("VALUE"), "DATE")
        for key in ("summary", "description", "location"):
            got = str(event.get(key.upper())) if event.get(key.upper()) is not None else ""
            same(where, key.upper(), got, expected[key].replace("\r\n", "\n").replace("\r", "\n"))
    for line in unfolded(data):
        name, _, value = line.partition(":")
        if value == "" and not line.startswith(("BEGIN", "END")):
            report(path, "empty property %r" % line)


SMS_ATTRIBUTES = ["protocol", "address", "date", "type", "subject", "body", "toa", "sc_toa", "service_center",
                  "read", "status", "locked", "readable_date", "contact_name"]


def check_xml(path, want):
    with open(path, "rb") as f:
        data = f.read()
    root = ElementTree.fromstring(data)
    same(path, "root", root.tag, "smses")
    same(path, "count", root.get("count"), str(len(want)))
    messages = list(root)
    same(path, "sms elements", len(messages), len(want))
    for number, (sms, expected) in enumerate(zip(messages, want), 1):
        where = "%s sms %d" % (path, number)
        same(where, "element", sms.tag, "sms")
        same(where, "attributes", sorted(sms.attrib), sorted(SMS_ATTRIBUTES))
        for key, value in (("protocol", "0"), ("read", "1"), ("status", "-1"), ("subject", "null")):
            same(where, key, sms.get(key), value)
        # 1 received, 2 sent, 3 draft, 5 failed.
        if sms.get("type") not in ("1", "2", "3", "5"):
            report(where, "type %r" % sms.get("type"))
        if not sms.get("date", "").lstrip("-").isdigit():
            report(where, "date %r is no number" % sms.get("date"))
        for key in ("address", "date", "type", "body", "readable_date", "contact_name"):
            same(where, key, sms.get(key), expected[key])


TYPES = {
    "TEL": {"HOME", "MSG", "WORK", "PREF", "VOICE", "FAX", "CELL", "VIDEO", "PAGER", "BBS", "MODEM", "CAR",
            "ISDN", "PCS"},
    "EMAIL": {"INTERNET", "X400", "PREF"},
    "ADR": {"DOM", "INTL", "POSTAL", "PARCEL", "HOME", "WORK", "PREF"},
    "PHOTO": {"JPEG", "PNG", "GIF"},
}


def check_vcard_lines(path, data):
    """The rules of RFC 2426 that vobject forgives, on the unfolded lines of every card."""
    check_lines(path, data)
    card = 0
    prefs = {}
    for line in unfolded(data):
        head, _, value = line.partition(":")
        parts = head.split(";")
        name = parts[0].upper()
        if name == "BEGIN":
            card += 1
            prefs = {}
            continue
        where = "%s card %d %s" % (path, card, name)
        if value == "" and name != "N":
            report(where, "empty value")
        for parameter in parts[1:]:
            if "=" not in parameter:
                report(where, "parameter %r has no name" % parameter)
                continue
            key, _, values = parameter.partition("=")
            if key.upper() == "TYPE":
                for kind in values.upper().split(","):
                    if name in TYPES and kind not in TYPES[name]:
                        report(where, "TYPE=%s" % kind)
                    if kind == "PREF":
                        prefs[name] = prefs.get(name, 0) + 1
                        if prefs[name] > 1:
                            report(where, "more than one PREF")
        if name == "N" and len(value.replace("\\;", "").split(";")) != 5:
            report(where, "N has not five parts: %r" % value)
        if name == "VERSION" and value != "3.0":
            report(where, "VERSION %r" % value)


def tel_numbers(card):
    """Every number in card order as [types without PREF, joined by ",", number], and the PREF number."""
    numbers = []
    pref = None
    for line in card.contents.get("tel", []):
        types = [t.upper() for t in line.params.get("TYPE", [])]
        numbers.append([",".join(t for t in types if t != "PREF"), line.value])
        if "PREF" in types:
            pref = line.value
    return numbers, pref


def value_of(card, name):
    lines = card.contents.get(name)
    return lines[0].value if lines else ""


def check_vcf(path, want):
    import vobject

    with open(path, "rb") as f:
        data = f.read()
    check_vcard_lines(path, data)
    try:
        cards = list(vobject.readComponents(data.decode("utf-8"), validate=True))
    except Exception as error:  # any parse failure is a finding
        report(path, "does not parse: %s" % error)
        return
    same(path, "card count", len(cards), len(want))
    for number, (card, expected) in enumerate(zip(cards, want), 1):
        where = "%s card %d" % (path, number)
        same(where, "VERSION", card.version.value, "3.0")
        same(where, "FN", card.fn.value, expected["fn"])
        same(where, "N", [card.n.value.family, card.n.value.given], expected["n"])
        org = card.contents.get("org")
        same(where, "ORG", org[0].value[0] if org else "", expected["org"])
        same(where, "TITLE", value_of(card, "title"), expected["title"])
        same(where, "EMAIL", value_of(card, "email"), expected["email"])
        numbers, pref = tel_numbers(card)
        same(where, "TEL", numbers, expected["tel"])
        same(where, "PREF", pref, expected["pref"])
        same(where, "NOTE", value_of(card, "note"), expected["note"])
        same(where, "URL", value_of(card, "url"), expected["url"])
        same(where, "BDAY", value_of(card, "bday"), expected["bday"])
        same(where, "NICKNAME", value_of(card, "nickname"), expected["nickname"])
        same(where, "X-ANNIVERSARY", value_of(card, "x-anniversary"), expected["anniversary"])
        got = card.contents.get("categories")
        same(where, "CATEGORIES", got[0].value if got else [], expected["categories"])
        got_adr = {}
        for line in card.contents.get("adr", []):
            a = line.value
            kind = ",".join(t.upper() for t in line.params.get("TYPE", []))
            if kind in got_adr:
                report(where, "ADR;TYPE=%s twice" % kind)
            got_adr[kind] = [a.box, a.extended, a.street, a.city, a.region, a.code, a.country]
        same(where, "ADR", got_adr, expected["adr"])
        photo = card.contents.get("photo")
        got_photo = None
        if photo:
            raw = photo[0].value
            raw = raw if isinstance(raw, bytes) else base64.b64decode(raw)
            got_photo = {"type": photo[0].params.get("TYPE", [""])[0].upper(),
                         "sha256": hashlib.sha256(raw).hexdigest()}
            same(where, "PHOTO ENCODING", photo[0].params.get("ENCODING", [""])[0].lower(), "b")
            # sha256 null: a picture converted on the way, only its type is known.
            if expected["photo"] and expected["photo"]["sha256"] is None:
                got_photo["sha256"] = None
        same(where, "PHOTO", got_photo, expected["photo"])


def main():
    kind, path, expected_path = sys.argv[1:4]
    with open(expected_path, encoding="utf-8") as f:
        want = json.load(f)
    {"csv": check_csv, "ics": check_ics, "xml": check_xml, "vcf": check_vcf}[kind](path, want)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
