#!/usr/bin/env python3
"""vorschau_yardstick.py EXPORTDATEI KONTONAME

The conversion of umbuchar-vorschau written the straightforward way with the csv module,
as the yardstick for the preview tool's speed. For an export in the current format (UTF-8,
values in double quotes) it writes the same bytes as the tool; the older Windows-1252
format and the tool's error messages are left out.
"""

import csv
import datetime
import re
import sys

TITLES = ["datum", "datum2", "betrag", "von_konto", "an_konto", "art", "name", "verwendungszweck"]
UNKNOWN_ACCOUNT = "Unbekannt"
NO_TYPE = "Sonstiges"

GERMAN_DATE = re.compile(r"([0-9]{1,2})\.([0-9]{1,2})\.([0-9]{4})")
ISO_DATE = re.compile(r"([0-9]{4})-([0-9]{2})-([0-9]{2})")
AMOUNT = re.compile(r"(-?)([0-9]{1,3}(?:\.[0-9]{3})+|[0-9]+)(?:,([0-9]{1,2}))?")


class Refused(Exception):
    pass


def find_columns(header):
    found = {}
    for position, title in enumerate(header):
        found[title.strip()] = position  # a later column of the same title wins
    art = found.get("Art", found.get("Typ"))
    purpose = found.get("Verwendungszweck", found.get("Artikelbezeichnung"))
    return found.get("Datum"), found.get("Name"), art, found.get("Brutto"), purpose


def field(row, position):
    return row[position] if position is not None and position < len(row) else ""


def booking_date(text, line):
    text = text.strip()
    match = GERMAN_DATE.fullmatch(text)
    if match:
        day, month, year = (int(part) for part in match.groups())
    else:
        match = ISO_DATE.fullmatch(text)
        if not match:
            raise Refused(f"Zeile {line}: „{text}“ ist kein gültiges Datum.")
        year, month, day = (int(part) for part in match.groups())
    try:
        date = datetime.date(year, month, day)
    except ValueError:
        raise Refused(f"Zeile {line}: „{text}“ ist kein gültiges Datum.") from None
    return f"{date.day:02}.{date.month:02}.{date.year}"


def amount(text, line):
    match = AMOUNT.fullmatch(text.strip())
    if not match:
        raise Refused(f"Zeile {line}: „{text}“ ist kein gültiger Betrag.")
    sign, whole, decimals = match.groups()
    decimals = decimals or ""
    return whole.replace(".", "") + decimals + "0" * (2 - len(decimals)), sign == "-"


def bookings(rows, account):
    header = next(rows)
    date_col, name_col, art_col, amount_col, purpose_col = find_columns(header)
    result = []
    for row in rows:
        if not row or row == [""]:
            continue
        line = rows.line_num
        if date_col is None or amount_col is None:
            raise Refused("Zeile 1: Die Kopfzeile hat keine Spalte „Datum“ oder „Brutto“.")
        date = booking_date(field(row, date_col), line)
        hundredths, outgoing = amount(field(row, amount_col), line)
        result.append([
            date,
            date,
            hundredths,
            account if outgoing else UNKNOWN_ACCOUNT,
            UNKNOWN_ACCOUNT if outgoing else account,
            field(row, art_col) or NO_TYPE,
            field(row, name_col),
            field(row, purpose_col),
        ])
    return result


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    path, account = sys.argv[1], sys.argv[2]
    with open(path, encoding="utf-8-sig", newline="") as export:
        try:
            # Everything is checked before the first row is written, as the tool does.
            result = bookings(csv.reader(export), account)
        except Refused as refusal:
            print(refusal, file=sys.stderr)
            return 1
    out = sys.stdout
    out.reconfigure(encoding="utf-8", newline="")
    out.write(",".join(TITLES) + "\n")
    csv.writer(out, quoting=csv.QUOTE_ALL, lineterminator="\n").writerows(result)
    return 0


if __name__ == "__main__":
    sys.exit(main())
