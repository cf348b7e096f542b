#!/usr/bin/python3
"""Parses exported vCards with python3-vobject and compares their fields with the expected ones.

Usage: vcard_check.py EXPECTED.json
EXPECTED.json is a list of objects: file, fn, org, email, home, work, cell, url, and photo
([width, height] of the JPEG, or null), and optionally n (the family name; fn when absent). Prints one line per mismatch; exits 1 when there is any.
"""
import base64
import json
import sys

import vobject


def jpeg_size(data):
    """Width and height from a JPEG's first start-of-frame marker."""
    if data[:2] != b"\xff\xd8":
        return None
    i = 2
    while i + 9 < len(data):
        if data[i] != 0xFF:
            return None
        marker = data[i + 1]
        length = int.from_bytes(data[i + 2:i + 4], "big")
        if marker in (0xC0, 0xC1, 0xC2):
            height = int.from_bytes(data[i + 5:i + 7], "big")
            width = int.from_bytes(data[i + 7:i + 9], "big")
            return [width, height]
        i += 2 + length
    return None


def tel(card, kind):
    for line in card.contents.get("tel", []):
        # Parameters without "=" (TEL;CELL;PREF) are kept apart from TYPE= ones.
        types = [t.upper() for t in line.params.get("TYPE", []) + line.singletonparams]
        if kind in types:
            return line.value
    return None


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        expected = json.load(f)
    problems = []
    for want in expected:
        path = want["file"]
        with open(path, encoding="utf-8", newline="") as f:
            text = f.read()
        try:
            card = vobject.readOne(text, validate=True)
        except Exception as error:  # any parse failure is a finding
            problems.append("%s: does not parse: %s" % (path, error))
            continue
        got = {
            "fn": card.fn.value,
            "n": card.n.value.family,
            "org": card.org.value[0] if card.org.value else "",
            "email": card.email.value,
            "home": tel(card, "HOME"),
            "work": tel(card, "WORK"),
            "cell": tel(card, "CELL"),
            "url": card.url.value,
            "version": card.version.value,
        }
        checks = dict(fn=want["fn"], n=want.get("n", want["fn"]), org=want["org"], email=want["email"], home=want["home"],
                      work=want["work"], cell=want["cell"], url=want["url"], version="3.0")
        for key, value in checks.items():
            if got[key] != value:
                problems.append("%s: %s is %r, expected %r" % (path, key, got[key], value))
        photo = card.contents.get("photo")
        if want["photo"] is None:
            if photo:
                problems.append("%s: has a photo" % path)
        else:
            if not photo:
                problems.append("%s: photo missing" % path)
            else:
                value = photo[0].value
                data = value if isinstance(value, bytes) else base64.b64decode(value)
                size = jpeg_size(data)
                if size != want["photo"]:
                    problems.append("%s: photo size %r, expected %r" % (path, size, want["photo"]))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
