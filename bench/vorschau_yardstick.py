#!/usr/bin/env python3
"""vorschau_yardstick.py EXPORTDATEI KONTONAME

The conversion of umbuchar-vorschau written the straightforward way with the csv module,
as the yardstick for the preview tool's speed. For an export in the current format (UTF-8,
values in double quotes, commas or semicolons) it applies the same rules and writes the same
bytes as the tool: the bookings on standard output, the summary line on standard error. The
older Windows-1252 format and the wording of the tool's error messages are left out.
"""

import collections
import csv
import datetime
import os
import re
import sys

TITLES = ["datum", "datum2", "betrag", "von_konto", "an_konto", "art", "name", "verwendungszweck"]
UNKNOWN_ACCOUNT = "Unbekannt"
NO_TYPE = "Sonstiges"
FEE_TYPE = "Gebühr"
FEE_NAME = "PayPal"
INT64_MAX = 2**63 - 1

GERMAN_DATE = re.compile(r"([0-9]{1,2})\.([0-9]{1,2})\.([0-9]{4})")
ISO_DATE = re.compile(r"([0-9]{4})-([0-9]{2})-([0-9]{2})")
AMOUNT = re.compile(r"(-?)([0-9]{1,3}(?:\.[0-9]{3})+|[0-9]+)(?:,([0-9]{1,2}))?")
TIME = re.compile(r"([0-9]{1,2}):([0-9]{2}):([0-9]{2})")

# Where a layout names a column differently, the first title of each list that the header has.
COLUMNS = {
    "datum": ["Datum"], "name": ["Name"], "art": ["Art", "Typ", "Beschreibung"],
    "brutto": ["Brutto"], "zweck": ["Verwendungszweck", "Artikelbezeichnung"],
    "zeit": ["Uhrzeit", "Zeit"], "waehrung": ["Währung"], "gebuehr": ["Gebühr", "Entgelt"],
    "guthaben": ["Guthaben"], "code": ["Transaktionscode"],
    "bezug": ["Zugehöriger Transaktionscode", "Txn-Referenzkennung"],
    "auswirkung": ["Auswirkung auf Guthaben"],
}


class Refused(Exception):
    pass


def separator(header_line):
    counts = {",": 0, ";": 0}
    quoted = False
    for c in header_line:
        if c == '"':
            quoted = not quoted
        elif not quoted and c in counts:
            counts[c] += 1
    return ";" if counts[";"] > counts[","] else ","


def find_columns(header):
    found = {}
    for position, title in enumerate(header):
        found[title.strip()] = position  # a later column of the same title wins
    columns = {}
    for key, titles in COLUMNS.items():
        columns[key] = next((found[t] for t in titles if t in found), None)
    english = any(t in found for t in ("Date", "Gross", "Balance Impact"))
    return columns, english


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
        return datetime.date(year, month, day)
    except ValueError:
        raise Refused(f"Zeile {line}: „{text}“ ist kein gültiges Datum.") from None


def amount(text):
    """(hundredths as digits, outgoing, signed value or None when too large), or None."""
    match = AMOUNT.fullmatch(text.strip())
    if not match:
        return None
    sign, whole, decimals = match.groups()
    decimals = decimals or ""
    digits = whole.replace(".", "") + decimals + "0" * (2 - len(decimals))
    value = int(digits)
    return digits, sign == "-", None if value > INT64_MAX else (-value if sign else value)


def add(total, value):
    if total is None or value is None or abs(total + value) > INT64_MAX:
        return None
    return total + value


def euro(hundredths, currency="€"):
    sign = "-" if hundredths < 0 else ""
    whole, cents = divmod(abs(hundredths), 100)
    return f"{sign}{whole:,}".replace(",", ".") + f",{cents:02} {currency}"


def limits():
    """What one run of the booking script carries: (bytes of one value, of all eight)."""
    pointer = 8
    environment = pointer + sum(len(k) + len(v) + 2 + pointer for k, v in os.environb.items())
    total = os.sysconf("SC_ARG_MAX") - environment - (19 + 4096 + 3 * pointer) - 4096
    return min(total, 32 * os.sysconf("SC_PAGESIZE")), total


def fits(values, line, value_limit, total_limit):
    for value in values:
        if "\0" in value:
            raise Refused(f"Zeile {line}: ein Wert enthält ein Nullzeichen.")
    sizes = [len(value.encode("utf-8", "replace")) + 1 for value in values]
    if max(sizes) > value_limit or sum(sizes) + 8 * len(sizes) > total_limit:
        raise Refused(f"Zeile {line}: zu lang für einen Skriptlauf.")


def balance_change(moves):
    """Closing less opening balance from (time, balance after, movement) in file order."""
    if not moves:
        return 0
    newest_first = moves[0][0] > moves[-1][0]

    def end(time, opening):
        group = [(after - move, after) for t, after, move in moves if t == time]
        wanted = collections.Counter(g[0 if opening else 1] for g in group)
        wanted.subtract(g[1 if opening else 0] for g in group)
        left = [v for v, n in wanted.items() for _ in range(max(n, 0))]
        if len(left) == 1:
            return left[0]
        first = opening != newest_first
        row = group[0] if first else group[-1]
        return row[0 if opening else 1]

    return end(max(t for t, _, _ in moves), False) - end(min(t for t, _, _ in moves), True)


def bookings(rows, account):
    header = next(rows)
    col, english = find_columns(header)
    value_limit, total_limit = limits()
    exact = (min(value_limit, total_limit) - 2 * (len(account.encode()) + 1) - 256) // 3
    counts = collections.Counter()
    total = 0
    moves = []
    checkable = True
    any_row = any_euro = False
    booked = []   # (line, row, fee)
    foreign = []  # rows skipped for their currency
    for row in rows:
        if not row or row == [""]:
            continue
        line = rows.line_num
        if not any_row and col["datum"] is None and english:
            raise Refused("Zeile 1: englischsprachiger Export")
        if col["datum"] is None or col["brutto"] is None:
            raise Refused("Zeile 1: Die Kopfzeile hat keine Spalte „Datum“ oder „Brutto“.")
        any_row = True
        date = booking_date(field(row, col["datum"]), line)
        brutto = amount(field(row, col["brutto"]))
        if brutto is None:
            raise Refused(f"Zeile {line}: kein gültiger Betrag")
        currency = field(row, col["waehrung"]).strip() if col["waehrung"] is not None else "EUR"
        any_euro = any_euro or currency == "EUR"
        if col["auswirkung"] is not None and field(row, col["auswirkung"]).strip() == "Memo":
            counts["memo"] += 1
            continue
        if currency != "EUR":
            counts["fremd"] += 1
            foreign.append(row)
            continue
        fee = None
        fee_text = field(row, col["gebuehr"])
        if fee_text.strip():
            fee = amount(fee_text)
            if fee is None:
                raise Refused(f"Zeile {line}: keine gültige Gebühr")
            if fee[2] == 0:
                fee = None
        move = brutto[2] if fee is None else add(brutto[2], fee[2])
        total = add(total, move)
        if col["guthaben"] is not None and checkable:
            after = amount(field(row, col["guthaben"]))
            seconds = 0
            time = field(row, col["zeit"]).strip()
            if time:
                match = TIME.fullmatch(time)
                hours, minutes, secs = (int(p) for p in match.groups()) if match else (99, 0, 0)
                seconds = hours * 3600 + minutes * 60 + secs if hours < 24 and minutes < 60 and secs < 60 else None
            if after is None or after[2] is None or move is None or seconds is None:
                checkable = False
            else:
                moves.append((date.toordinal() * 86400 + seconds, after[2], move))
        booked.append((line, row, date, brutto, fee))
    if any_row and col["waehrung"] is not None and not any_euro:
        raise Refused("keine Zeile in Euro")

    # The euro side of a conversion books as the foreign row its related code names.
    by_code = {}
    all_with_code = collections.defaultdict(list)  # a cart item has its payment's code
    by_related = collections.defaultdict(list)
    for index, row in enumerate(foreign):
        code = field(row, col["code"]).strip()
        if code and code not in by_code:
            by_code[code] = index
        if code:
            all_with_code[code].append(index)
        related = field(row, col["bezug"]).strip()
        if related:
            by_related[related].append(index)
    covered = set()
    origin = {}
    for line, row, *_ in booked:
        related = field(row, col["bezug"]).strip()
        if not related:
            continue
        covered.update(all_with_code.get(related, ()))
        if related in by_code:
            if "Währungsumrechnung" in field(row, col["art"]):
                origin[line] = foreign[by_code[related]]
        covered.update(by_related.get(related, ()))
    uncovered = {}
    for index, row in enumerate(foreign):
        if index not in covered:
            currency = field(row, col["waehrung"]).strip()
            n, s = uncovered.get(currency, (0, 0))
            uncovered[currency] = (n + 1, add(s, amount(field(row, col["brutto"]))[2]))

    result = []
    for line, row, date, brutto, fee in booked:
        datum = f"{date.day:02}.{date.month:02}.{date.year}"
        source = origin.get(line, row)
        texts = [field(source, col["art"]) or NO_TYPE, field(source, col["name"]),
                 field(source, col["zweck"])]
        record = [datum, datum, brutto[0], account if brutto[1] else UNKNOWN_ACCOUNT,
                  UNKNOWN_ACCOUNT if brutto[1] else account] + texts
        fee_record = fee and [datum, datum, fee[0], account if fee[1] else UNKNOWN_ACCOUNT,
                              UNKNOWN_ACCOUNT if fee[1] else account, FEE_TYPE, FEE_NAME, texts[2]]
        if line in origin or sum(map(len, texts)) > exact or any("\0" in t for t in texts):
            fits(record, line, value_limit, total_limit)
            if fee_record:
                fits(fee_record, line, value_limit, total_limit)
        result.append(record)
        if fee_record:
            result.append(fee_record)
            counts["gebuehren"] += 1

    if col["guthaben"] is None:
        check = "ohne Spalte „Guthaben“ nicht möglich"
    elif not checkable or total is None:
        check = "nicht prüfbar"
    else:
        change = balance_change(moves)
        check = "stimmt" if change == total else f"weicht ab, das Euro-Guthaben ändert sich um {euro(change)}"
    foreign_text = str(counts["fremd"])
    if uncovered:
        sums = ", ".join(f"zu viel {c}" if s is None else euro(s, c) for c, (n, s) in uncovered.items())
        foreign_text += f" (davon ohne Euro-Gegenbuchung {sum(n for n, _ in uncovered.values())}: {sums})"
    summary = (f"Buchungen: {len(result)} (davon Gebühren: {counts['gebuehren']}); übersprungen: "
               f"Memo {counts['memo']}, fremde Währung {foreign_text}; Summe: "
               f"{'zu groß zum Addieren' if total is None else euro(total)}; Guthabenabgleich: {check}")
    return result, summary


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    path, account = sys.argv[1], sys.argv[2]
    with open(path, encoding="utf-8-sig", newline="") as export:
        sep = separator(export.readline())
        export.seek(0)
        try:
            # Everything is checked before the first row is written, as the tool does.
            result, summary = bookings(csv.reader(export, delimiter=sep), account)
        except Refused as refusal:
            print(refusal, file=sys.stderr)
            return 1
    out = sys.stdout
    out.reconfigure(encoding="utf-8", newline="")
    out.write(",".join(TITLES) + "\n")
    csv.writer(out, quoting=csv.QUOTE_ALL, lineterminator="\n").writerows(result)
    out.flush()
    print(summary, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
