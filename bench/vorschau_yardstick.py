#!/usr/bin/env python3
"""vorschau_yardstick.py EXPORTDATEI KONTONAME

The conversion of umbuchar-vorschau written the straightforward way with the csv module,
as the yardstick for the preview tool's speed. It applies the same rules and writes the same
bytes as the tool: the bookings on standard output, the summary line on standard error, or
the tool's sentence for a refused export. The tool's messages for a file it cannot open at
all, or that does not fit into memory, are left out.

It follows the tool's road: the records of the file, each row's facts, the rules
(conversion/Buchungsregeln.h), PayPal's euro balance row by row (Guthabenkette), the foreign
rows (Waehrungsumrechnung), the summary (Uebersicht) and the records handed over (Satzbau).
"""

import csv
import datetime
import os
import re
import sys
import zoneinfo
from collections import defaultdict, namedtuple

TITLES = ["datum", "datum2", "betrag", "von_konto", "an_konto", "art", "name", "verwendungszweck"]
UNKNOWN_ACCOUNT = "Unbekannt"
NO_TYPE = "Sonstiges"
FEE_TYPE = "Gebühr"
FEE_NAME = "PayPal"
INT64_MIN, INT64_MAX = -2**63, 2**63 - 1
NAMED_PLACES = 3  # places named in the summary, the first by file line

# The white space that Qt's QChar::isSpace knows; the tool trims values of it. Python's own
# strip() knows a few more, so values are trimmed with strip(SPACES).
SPACES = ("\t\n\v\f\r \x85\xa0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008"
          "\u2009\u200a\u2028\u2029\u202f\u205f\u3000")


class Refused(Exception):
    """The export is refused as a whole; nothing is booked."""

    def __init__(self, problem, line=None):
        super().__init__(problem if line is None else f"Zeile {line}: {problem}")


OPEN_QUOTE = "Ein Anführungszeichen wird bis zum Ende der Datei nicht geschlossen."


# --- Reading: records and fields --------------------------------------------------------

BOM = b"\xef\xbb\xbf"
# Windows-1252 beside Latin-1: the bytes 0x80 to 0x9F, five of which stand for themselves.
WINDOWS_1252 = {byte: bytes([byte]).decode("cp1252", "ignore") or chr(byte)
                for byte in range(0x80, 0xA0)}


def decode(raw):
    """A record as UTF-8 where it is valid UTF-8, else as Windows-1252."""
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("latin-1").translate(WINDOWS_1252)


def read_records(data):
    """The records of an export as (file line where it begins, text, quotes closed, the
    trailing white space up to its last tab). "\\n", "\\r\\n" and "\\r" end a line; a line
    break inside quotes belongs to the value as one "\\n". Each record loses its trailing white
    space. An empty file is one empty record."""
    if data.startswith(BOM):
        data = data[len(BOM):]
    records, pending, first, quoted = [], [], 1, False
    for number, line in enumerate(data.splitlines(), 1):
        if line.count(b'"') % 2:
            quoted = not quoted
        pending.append(line)
        if not quoted:
            text = decode(pending[0] if len(pending) == 1 else b"\n".join(pending))
            records.append((first, text.rstrip(SPACES), True, tabs_at_end(text)))
            pending, first = [], number + 1
    if pending:
        text = decode(b"\n".join(pending))
        records.append((first, text.rstrip(SPACES), False, tabs_at_end(text)))
    return records or [(1, "", True, "")]


def tabs_at_end(text):
    """The white space at the end of a record up to its last tab: in a file separated by tabs,
    the separators of empty last fields."""
    tail = text[len(text.rstrip(SPACES)):]
    return tail[:tail.rfind("\t") + 1] if tail.strip(" \t") == "" else ""


def separator(header):
    """A tab when the header holds more tabs than commas and than semicolons outside quotes,
    else ";" when it holds more semicolons than commas, else ","."""
    counts = {",": 0, ";": 0, "\t": 0}
    quoted = False
    for c in header:
        if c == '"':
            quoted = not quoted
        elif not quoted and c in counts:
            counts[c] += 1
    if counts["\t"] > counts[","] and counts["\t"] > counts[";"]:
        return "\t"
    return ";" if counts[";"] > counts[","] else ","


QUOTED_PART = re.compile(r'"((?:[^"]|"")*)(?:"|\Z)')


def unquote(raw):
    """A field's value as the tool takes it: every quote opens or closes, and a doubled one
    inside quotes is one quote; text outside the quotes stays."""
    if '"' not in raw:
        return raw
    return QUOTED_PART.sub(lambda part: part.group(1).replace('""', '"'), raw)


def cut(text, sep):
    """A record's fields as the tool cuts them: at each separator outside quotes."""
    raw = []
    for piece in text.split(sep):
        if raw and raw[-1].count('"') % 2:
            raw[-1] += sep + piece
        else:
            raw.append(piece)
    return [unquote(field) for field in raw]


def fields_of(text, sep):
    """The fields of a record, read by the csv module: one reader for each record, so that a
    record it reads otherwise than the tool cannot run on into the next. The two differ only
    where a quote stands inside a field that did not begin with one (the old layout's
    ', "Name"'): the csv module keeps such a quote as it is, the tool takes it as opening or
    closing. Where no value shows a quote, or every field stands in quotes and each quote of a
    value was written twice, both read the same; any other record is cut again the tool's way."""
    try:
        fields = next(csv.reader((text,), delimiter=sep), [])
    except csv.Error:
        return cut(text, sep)
    values = "".join(fields)
    # Two quotes around each field, and two for each quote in a value.
    if '"' in values and text.count('"') != 2 * (len(fields) + values.count('"')):
        return cut(text, sep)
    return fields


# --- Columns ---------------------------------------------------------------------------

# Where layouts name a column differently, the first title of each list that the header has.
COLUMNS = {
    "datum": ["Datum"], "name": ["Name"], "art": ["Art", "Typ", "Beschreibung"],
    "brutto": ["Brutto"], "zweck": ["Verwendungszweck", "Artikelbezeichnung"],
    "zeit": ["Uhrzeit", "Zeit"], "waehrung": ["Währung"], "gebuehr": ["Gebühr", "Entgelt"],
    "netto": ["Netto"], "guthaben": ["Guthaben"],
    "code": ["Transaktionscode", "Transactionscode"],
    "bezug": ["Zugehöriger Transaktionscode", "Txn-Referenzkennung"],
    "auswirkung": ["Auswirkung auf Guthaben"], "status": ["Status"], "zeitzone": ["Zeitzone"],
}
ENGLISH_TITLES = {"date", "gross", "balance impact"}


class Columns:
    """Where each column stands (from 0, None where the header has none), found by its title
    trimmed and without regard to case, a later column of the same title winning; and how
    many fields a complete row has."""

    def __init__(self, titles):
        titles = [title.strip(SPACES) for title in titles]
        # A byte-order mark that a script put inside the quotes of the first title.
        if titles and titles[0].startswith("\ufeff"):
            titles[0] = titles[0][1:].strip(SPACES)
        last = {title.casefold(): position for position, title in enumerate(titles)}
        for key, names in COLUMNS.items():
            setattr(self, key, next((last[n.casefold()] for n in names if n.casefold() in last),
                                    None))
        self.english = any(title in ENGLISH_TITLES for title in last)
        # Older layouts end every line with a separator, and so with an empty field.
        self.fields = len(titles) - (1 if len(titles) > 1 and not titles[-1] else 0)

    def require(self, header_line):
        if self.datum is None and self.english:
            raise Refused("Die Datei ist ein englischsprachiger PayPal-Export; Umbuchar liest "
                          "deutschsprachige Exporte (in PayPal die Sprache auf Deutsch stellen "
                          "und die Datei erneut herunterladen).", header_line)
        for key, title in (("datum", "Datum"), ("brutto", "Brutto")):
            if getattr(self, key) is None:
                raise Refused(f"Die Kopfzeile hat keine Spalte „{title}“.", header_line)


def value(fields, position):
    return "" if position is None else fields[position]


# --- Values ----------------------------------------------------------------------------

GERMAN_DATE = re.compile(r"([0-9]{1,2})\.([0-9]{1,2})\.([0-9]{4})")
ISO_DATE = re.compile(r"([0-9]{4})-([0-9]{2})-([0-9]{2})")
AMOUNT = re.compile(r"(-?)([0-9]{1,3}(?:\.[0-9]{3})+|[0-9]+)(?:,([0-9]{1,2}))?")
TIME = re.compile(r"([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?")
TOO_LARGE = "zu groß"  # an amount beyond what 64 bits hold: booked as digits, never added up

# Control characters as their pictures, so that a value named in a sentence shows them.
VISIBLE = {c: 0x2400 + c for c in range(0x20)} | {0x7F: 0x2421} | {
    c: 0xFFFD for c in range(0x80, 0xA0)}


def quoted(text):
    shown = text[:40].translate(VISIBLE) + "…" if len(text) > 40 else text.translate(VISIBLE)
    return f"„{shown}“"


def parse_date(text):
    """A datetime.date from d.m.yyyy or yyyy-mm-dd, or None."""
    text = text.strip(SPACES)
    match = GERMAN_DATE.fullmatch(text)
    if match:
        day, month, year = match.groups()
    else:
        match = ISO_DATE.fullmatch(text)
        if not match:
            return None
        year, month, day = match.groups()
    try:
        return datetime.date(int(year), int(month), int(day))
    except ValueError:
        return None


def parse_amount(text):
    """(hundredths as digits, written with "-", signed value or TOO_LARGE), or None."""
    match = AMOUNT.fullmatch(text.strip(SPACES))
    if not match:
        return None
    sign, whole, decimals = match.groups()
    decimals = decimals or ""
    digits = whole.replace(".", "") + decimals + "0" * (2 - len(decimals))
    number = int(digits)
    return digits, sign == "-", TOO_LARGE if number > INT64_MAX else (-number if sign else number)


def amount_value(text):
    amount = parse_amount(text)
    return None if amount is None else amount[2]


def is_no_value(text):
    """Empty, or the "..." that older downloads write for an item row under its payment."""
    return text.strip(SPACES) in ("", "...", "…")


def seconds_of_day(text):
    """hh:mm:ss or hh:mm, a zone word after it ignored, 24:00 the end of the day; or None."""
    text = text.strip(SPACES)
    space = text.find(" ")
    if space > 0:
        text = text[:space]
    match = TIME.fullmatch(text)
    if not match:
        return None
    hour, minute, second = int(match[1]), int(match[2]), int(match[3] or 0)
    seconds = (hour * 60 + minute) * 60 + second
    if minute > 59 or second > 59 or hour > 24 or (hour == 24 and seconds != 86400):
        return None
    return seconds


# The zone words PayPal writes, with their offset from UTC in seconds.
ZONE_WORDS = {"mez": 3600, "mesz": 7200, "cet": 3600, "cest": 7200, "gmt": 0, "bst": 3600,
              "utc": 0, "pst": -28800, "pdt": -25200}
EPOCH_ORDINAL = datetime.date(1970, 1, 1).toordinal()


def zone_of(zone_text, time_text):
    """The zone of a row: the column Zeitzone, or the word after its time."""
    zone_text = zone_text.strip(SPACES)
    if not zone_text:
        time_text = time_text.strip(SPACES)
        space = time_text.find(" ")
        zone_text = time_text[space + 1:].strip(SPACES) if space > 0 else ""
    return zone_text


def on_one_clock(date, seconds, zone):
    """Seconds since 1970 (UTC) of a wall-clock time, and whether a region's clock shows it
    twice (then the first start of the doubled hour); the wall clock itself where the zone is
    none or unknown."""
    local = (date.toordinal() - EPOCH_ORDINAL) * 86400 + seconds
    offset = ZONE_WORDS.get(zone.casefold())
    if offset is not None:
        return local - offset, False
    if "/" not in zone:
        return local, False
    try:
        region = zoneinfo.ZoneInfo(zone)
    except (zoneinfo.ZoneInfoNotFoundError, ValueError):
        return local, False
    wall = (datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=local))
    first = int(wall.replace(tzinfo=region, fold=0).utcoffset().total_seconds())
    second = int(wall.replace(tzinfo=region, fold=1).utcoffset().total_seconds())
    if first <= second:  # no change, or a time the clock jumps over: as before the jump
        return local - first, False
    # The doubled hour: the moment of the change, found between the two readings.
    low, high = local - first, local - second
    while high - low > 1:
        middle = (low + high) // 2
        moment = datetime.datetime.fromtimestamp(middle, datetime.timezone.utc)
        if int(moment.astimezone(region).utcoffset().total_seconds()) == first:
            low = middle
        else:
            high = middle
    return high - (first - second), True


def fits64(number):
    return TOO_LARGE if number < INT64_MIN or number > INT64_MAX else number


def add(a, b):
    return TOO_LARGE if a is TOO_LARGE or b is TOO_LARGE else fits64(a + b)


def difference(a, b):
    """a - b, or None where it leaves 64 bits."""
    d = a - b
    return None if d < INT64_MIN or d > INT64_MAX else d


# --- A row's facts ---------------------------------------------------------------------

NO_COLUMN, NO_VALUE, PLACEHOLDER, UNREADABLE, KNOWN = range(5)  # what "Guthaben" says


class Facts:
    """What the rules, the balance chain and the summary decide on, read once from a row. A
    row that cannot be booked as it stands is refused here, with its line."""

    __slots__ = ("date", "time", "ambiguous", "brutto", "fee", "netto", "booked_fee",
                 "balance_says", "balance", "memo", "impact_column", "euro", "related",
                 "moved_by_status")

    def __init__(self, fields, col, line):
        if len(fields) < col.fields:
            raise Refused(f"Zeile {line} hat nur {len(fields)} der {col.fields} Spalten der "
                          "Kopfzeile – ist die Datei vollständig heruntergeladen?")
        text = fields[col.datum]
        self.date = parse_date(text)
        if self.date is None:
            raise Refused("Das Datum fehlt." if not text.strip(SPACES) else
                          f"{quoted(text)} ist kein gültiges Datum.", line)
        text = fields[col.brutto]
        self.brutto = parse_amount(text)
        if self.brutto is None:
            raise Refused("Der Betrag fehlt." if not text.strip(SPACES) else
                          f"{quoted(text)} ist kein gültiger Betrag.", line)
        self.fee = optional_amount(fields, col.gebuehr, "keine gültige Gebühr", line)
        self.netto = optional_amount(fields, col.netto, "kein gültiger Nettobetrag", line)
        # Date and time as seconds on a steady scale; None for a time that cannot be read.
        time = value(fields, col.zeit)
        seconds = seconds_of_day(time) if time.strip(SPACES) else 0
        self.time, self.ambiguous = None, False
        if seconds is not None:
            zone = zone_of(value(fields, col.zeitzone), time)
            self.time, self.ambiguous = on_one_clock(self.date, seconds, zone)
        self.read_balance(None if col.guthaben is None else fields[col.guthaben])
        self.euro = col.waehrung is None or fields[col.waehrung].strip(SPACES) == "EUR"
        self.impact_column = col.auswirkung is not None
        if self.impact_column:
            self.memo = fields[col.auswirkung].strip(SPACES) == "Memo"
        else:
            self.memo = value(fields, col.art).strip(SPACES).casefold() in MEMO_TYPES
        # Without the impact column, a completed row that is no authorisation's moved money.
        self.moved_by_status = (not self.impact_column and col.status is not None
                                and not self.memo
                                and fields[col.status].strip(SPACES).casefold() == "abgeschlossen"
                                and "autorisierung" not in value(fields, col.art).casefold())
        self.related = col.bezug is not None and bool(fields[col.bezug].strip(SPACES))
        self.booked_fee = fee_value(self)

    def read_balance(self, text):
        self.balance = 0
        if text is None:
            self.balance_says = NO_COLUMN
        elif is_no_value(text):
            self.balance_says = NO_VALUE if not text.strip(SPACES) else PLACEHOLDER
        else:
            self.balance = amount_value(text)
            known = self.balance is not None and self.balance is not TOO_LARGE
            self.balance_says = KNOWN if known else UNREADABLE


def optional_amount(fields, position, what, line):
    """A fee or Netto: None where the column or its value is missing."""
    if position is None or is_no_value(fields[position]):
        return None
    amount = amount_value(fields[position])
    if amount is None:
        raise Refused(f"{quoted(fields[position])} ist {what}.", line)
    return amount


# --- The rules (conversion/Buchungsregeln.h) ----------------------------------------------

BOOKED, MEMO, FOREIGN, WITHOUT_EFFECT = "gebucht", "Memo", "fremde Währung", "ohne Wirkung"
# Types that never move money, for exports without "Auswirkung auf Guthaben".
MEMO_TYPES = {"allgemeine autorisierung", "autorisierung", "zahlungsanforderung",
              "warenkorbartikel"}


def verdict(f):
    """What a row becomes, the first rule that fits deciding."""
    if f.memo:
        return MEMO
    if not f.euro:
        return FOREIGN
    if not f.impact_column and f.balance_says == PLACEHOLDER and would_book_something(f):
        return WITHOUT_EFFECT
    return BOOKED


def fee_value(f):
    """Netto less Brutto where Netto has a value (and the difference fits), else the fee;
    None where neither is there."""
    if f.netto is not None and f.netto is not TOO_LARGE and f.brutto[2] is not TOO_LARGE:
        from_netto = difference(f.netto, f.brutto[2])
        if from_netto is not None:
            return from_netto
    return f.fee


def has_fee(f):
    return f.booked_fee is not None and f.booked_fee != 0


def would_book_something(f):
    return f.brutto[2] != 0 or has_fee(f)


def may_be_without_effect(f):
    """Without the impact column, the balance chain tells whether the row moved money."""
    return not f.impact_column and not f.moved_by_status and would_book_something(f)


def movement(f):
    """What the row's bookings move together, its fee included."""
    return f.brutto[2] if f.booked_fee is None else add(f.brutto[2], f.booked_fee)


def fee_contradicts_netto(f):
    return f.netto is not None and f.fee is not None and f.booked_fee != f.fee


def fee_writing(f):
    """How the fee is written against Netto less Brutto: "signed" (a negative one with its
    "-"), "unsigned" (the amount of a negative one), "neither", or None (nothing to tell)."""
    if not fee_contradicts_netto(f):
        signed = (f.netto is not None and f.fee is not None and f.fee is not TOO_LARGE
                  and f.fee < 0)
        return "signed" if signed else None
    if f.fee is not TOO_LARGE and f.booked_fee < 0 and f.fee == -f.booked_fee:
        return "unsigned"
    return "neither"


# --- PayPal's euro balance, row by row (conversion/Guthabenkette.h) -----------------------

# A euro row with a balance: when, the balance after it, what the rules book for it, whether
# its step may show that it moved nothing (the export does not say), and whether its fee
# contradicts its Netto.
Link = namedtuple("Link", "line time after moves maybe_without_effect fee_contradicts "
                         "contradicts_unsigned ambiguous")


def before_of(link):
    start = difference(link.after, link.moves)
    return link.after if start is None else start


class Stretch:
    """The rows of one time that time leaves unordered, as a graph whose nodes are balances:
    each row a step from the balance before it to the balance after it. Orders them as a walk
    through all steps (Hierholzer), the given order breaking ties."""

    def __init__(self, group, start, following):
        self.group = group
        self.tail = [link.after if link.moves == 0 else before_of(link) for link in group]
        self.head = [link.after for link in group]
        self.excess = defaultdict(int)
        for t, h in zip(self.tail, self.head):
            self.excess[t] += 1
            self.excess[h] -= 1
        self.stay_where_needed(start)
        self.start = start if start is not None else self.first_node(following)

    def stay_where_needed(self, start):
        """A row that may have moved nothing stays at its balance where its step leaves a node
        with more steps out than a walk can use and reaches one with too few."""
        too_many = sum(max(u, 0) for u in self.excess.values())
        for e, link in enumerate(self.group):
            v, n = self.tail[e], self.head[e]
            if not link.maybe_without_effect or v == n:
                continue
            if start is not None:
                allowed = lambda k: 1 if k == start else 0
                helps = self.excess[v] > allowed(v) and self.excess[n] < allowed(n)
            else:
                helps = too_many > 1 and self.excess[v] > 0 and self.excess[n] < 0
            if helps:
                self.excess[v] -= 1
                self.excess[n] += 1
                too_many -= 1
                self.tail[e] = n

    def first_node(self, following):
        for t in self.tail:
            if self.excess[t] > 0:
                return t
        nodes = set(self.tail)
        for link in following:
            for value in (before_of(link), link.after):
                if value in nodes:
                    return value
                if not link.maybe_without_effect and link.moves != 0:
                    break
        return self.tail[0]

    def order(self):
        steps = defaultdict(list)
        for e, t in enumerate(self.tail):
            steps[t].append(e)
        used = [False] * len(self.group)
        cursor = defaultdict(int)

        def walk(node, inserted):
            stack, backwards = [(node, -1)], []
            while stack:
                u = stack[-1][0]
                out = steps[u]
                while cursor[u] < len(out) and inserted[out[cursor[u]]]:
                    cursor[u] += 1
                if cursor[u] < len(out):
                    e = out[cursor[u]]
                    cursor[u] += 1
                    used[e] = True
                    stack.append((self.head[e], e))
                else:
                    e = stack.pop()[1]
                    if e >= 0:
                        backwards.append(e)
            return backwards[::-1]

        inserted = [False] * len(self.group)
        main = walk(self.start, inserted)
        if len(main) == len(self.group):
            return [self.group[e] for e in main]
        # Rows left over: one that ends at a balance the walk passes, and that no other such
        # row leads to, goes where the walk first stands there; the others after the walk.
        first_at = {self.start: -1}
        for k, e in enumerate(main):
            first_at.setdefault(self.head[e], k)
        into = defaultdict(int)
        for e in range(len(self.group)):
            if not used[e] and self.tail[e] != self.head[e]:
                into[self.head[e]] += 1
        put_in = defaultdict(list)
        for e in range(len(self.group)):
            if not used[e] and self.head[e] in first_at and into[self.tail[e]] == 0:
                inserted[e] = True
                put_in[first_at[self.head[e]]].append(e)
        rest = []
        for e in range(len(self.group)):
            if not used[e] and not inserted[e]:
                rest += walk(self.tail[e], inserted)
        ordered = list(put_in[-1])
        for k, e in enumerate(main):
            ordered.append(e)
            ordered += put_in[k]
        return [self.group[e] for e in ordered + rest]


class Chain:
    """Each euro row's step from the row before it in time must be what the rules book for
    it. Where time leaves the order open, the rows go as a walk through all their steps
    (Stretch); the earliest stretch starts where its steps say, or on a round where the next
    row begins."""

    def __init__(self):
        self.unsigned_fees = False  # the file writes its fees without their sign
        self.links = []           # in file order
        self.breaks = []          # (line, movement, step or None, fee contradicts), by line
        self.without_effect = []  # lines of rows whose step shows that they moved nothing
        self.unordered = []       # lines of breaks in a doubled hour, which cannot be told
        self.start = 0            # the balance before the earliest row, or TOO_LARGE
        self.balance = 0          # reached so far; after the walk, after the latest row

    def link(self, link):
        self.links.append(link)

    def walk(self):
        if not self.links:
            return
        order = self.links[::-1] if self.links[0].time > self.links[-1].time else self.links
        order = sorted(order, key=lambda link: link.time)
        groups = []
        for link in order:
            if groups and groups[-1][0].time == link.time:
                groups[-1].append(link)
            else:
                groups.append([link])
        for k, group in enumerate(groups):
            if k == 0:
                stretch = Stretch(group, None, groups[1] if len(groups) > 1 else [])
                ordered = stretch.order()
                first = ordered[0]
                self.start = (TOO_LARGE if first.moves != 0
                              and difference(first.after, first.moves) is None else stretch.start)
                self.balance = stretch.start
                for link in ordered:
                    self.step(link)
            elif len(group) == 1:  # the common case: a second of its own
                self.step(group[0])
            else:
                for link in Stretch(group, self.balance, []).order():
                    self.step(link)
        self.breaks.sort()
        self.without_effect.sort()
        self.unordered.sort()

    def follows_booked(self, link):
        return difference(link.after, self.balance) == link.moves

    def follows_unmoved(self, link):
        return link.maybe_without_effect and link.after == self.balance

    def step(self, link):
        contradicts = link.contradicts_unsigned if self.unsigned_fees else link.fee_contradicts
        if not self.follows_booked(link):
            if self.follows_unmoved(link):
                self.without_effect.append(link.line)
            elif link.ambiguous:
                self.unordered.append(link.line)
            else:
                step = difference(link.after, self.balance)
                self.breaks.append((link.line, link.moves, step, contradicts))
        elif contradicts:
            self.breaks.append((link.line, link.moves, link.moves, True))
        self.balance = link.after


# --- The summary (conversion/Uebersicht.cpp) -----------------------------------------------

def money(hundredths, currency="€"):
    """-1.234,56 €"""
    sign = "-" if hundredths < 0 else ""
    whole, cents = divmod(abs(hundredths), 100)
    return f"{sign}{whole:,}".replace(",", ".") + f",{cents:02} {currency}"


def count(n, one, many):
    return f"{n} {one if n == 1 else many}"


def places(texts):
    """The first places, and how many more there are."""
    text = "; ".join(texts[:NAMED_PLACES])
    if len(texts) > NAMED_PLACES:
        text += f" (und {count(len(texts) - NAMED_PLACES, 'weitere Stelle', 'weitere Stellen')})"
    return text


def break_core(moves, step, contradicts):
    if contradicts:
        return "die Gebühr ist nicht Netto weniger Brutto"
    step_text = "zu viel" if step is None else money(step)
    return f"bucht {money(moves)}, das Guthaben ändert sich dort um {step_text}"


# --- What one run of the booking script carries (conversion/Uebergabegrenzen.h) -----------

POINTER = 8


def script_run_limits():
    """(bytes of one value, of all eight), each value with its NUL, as the tool counts them."""
    environment = POINTER + sum(len(k) + len(v) + 2 + POINTER for k, v in os.environb.items())
    other_arguments = len("/usr/bin/osascript") + 1 + 4096 + 3 * POINTER
    total = max(0, os.sysconf("SC_ARG_MAX") - environment - other_arguments - 4096)
    if sys.platform == "darwin":
        return total, total
    return min(total, 32 * os.sysconf("SC_PAGESIZE")), total


def value_bytes(text):
    return len(text.encode("utf-8")) + 1


VALUE_NAMES = ["Das Datum", "Das Datum", "Der Betrag", "Das Konto", "Das Konto", "Die Art",
               "Der Name", "Der Verwendungszweck"]


def require_fits(record, line, value_limit, total_limit):
    for name, text in zip(VALUE_NAMES, record):
        if "\0" in text:
            raise Refused(f"{name} enthält ein Nullzeichen, das sich nicht an das "
                          "Buchungsskript übergeben lässt.", line)
    for name, text in zip(VALUE_NAMES, record):
        if value_bytes(text) > value_limit:
            raise Refused(f"{name} ist mit {value_bytes(text) - 1} Byte zu lang für einen Lauf "
                          f"des Buchungsskripts (höchstens {value_limit - 1} Byte).", line)
    total = sum(value_bytes(text) + POINTER for text in record)
    if total > total_limit:
        raise Refused("Die Werte der Buchung sind zusammen zu lang für einen Lauf des "
                      f"Buchungsskripts ({total} von höchstens {total_limit} Byte).", line)


# --- The check of an export, before anything is booked (conversion/Exportpruefung.cpp) ----

class Booked:
    """A booked row: its fields and facts, whether a fee booking follows it, the row whose
    name, type and purpose it books under, and whether its values must be measured."""

    __slots__ = ("fields", "facts", "fee", "source", "measure")

    def __init__(self, fields, facts, measure):
        self.fields, self.facts, self.measure = fields, facts, measure
        self.fee = has_fee(facts)
        self.source = fields


class Check:
    """What each row becomes, and the figures of the summary."""

    def __init__(self, col, always_fits):
        self.col, self.always_fits = col, always_fits
        self.memo = self.without_effect = 0
        self.total = 0            # of all bookings, or TOO_LARGE
        self.euro_seen = False
        self.booked = {}          # line: Booked, in file order
        self.foreign = []         # (fields, Netto) of the rows skipped for their currency
        self.uncovered = {}       # of those, the ones no euro row covers: {currency: (rows, sum)}
        self.unreadable = []      # places where the balance cannot be followed
        self.chain = Chain()
        self.fee_writings = defaultdict(int)

    def row(self, line, text, fields):
        f = Facts(fields, self.col, line)
        self.euro_seen = self.euro_seen or f.euro
        kind = verdict(f)
        if kind == MEMO:
            self.memo += 1
            self.follow_balance(line, f, 0, False)
        elif kind == FOREIGN:
            self.foreign.append((fields, movement(f)))
        elif kind == WITHOUT_EFFECT:
            self.without_effect += 1
        else:
            moves = movement(f)
            self.total = add(self.total, moves)
            if moves is not TOO_LARGE:  # else the sum is too large, and the check with it
                self.follow_balance(line, f, moves, may_be_without_effect(f))
            measure = len(text) > self.always_fits or "\0" in text
            self.booked[line] = Booked(fields, f, measure)

    def follow_balance(self, line, f, moves, maybe_without_effect):
        """Hands a euro row to the balance chain, or notes why it cannot take it."""
        if not f.euro or f.balance_says == NO_COLUMN:
            return
        if f.balance_says in (NO_VALUE, PLACEHOLDER):
            # A memo row (an item under its payment, say) need not name one.
            if moves != 0 or maybe_without_effect:
                self.unreadable.append(f"Zeile {line} nennt kein Guthaben")
        elif f.balance_says == UNREADABLE:
            self.unreadable.append(f"Zeile {line} hat kein lesbares Guthaben")
        elif f.time is None:
            self.unreadable.append(f"Zeile {line} hat keine lesbare Uhrzeit")
        else:
            writing = fee_writing(f)
            self.fee_writings[writing] += 1
            self.chain.link(Link(line, f.time, f.balance, moves, maybe_without_effect,
                                 writing in ("neither", "unsigned"),
                                 writing in ("neither", "signed"), f.ambiguous))

    def finish(self):
        # The file's way of writing fees, the one more fee rows take.
        self.chain.unsigned_fees = self.fee_writings["unsigned"] > self.fee_writings["signed"]
        self.chain.walk()
        for line in self.chain.unordered:
            self.unreadable.append(f"Zeile {line} liegt in der Stunde, die die Zeitumstellung "
                                   "doppelt zeigt, und das Guthaben sagt nicht, in welcher "
                                   "Reihenfolge")
        for line in self.chain.without_effect:  # booked, but PayPal's balance did not move
            moves = movement(self.booked.pop(line).facts)
            self.without_effect += 1
            self.total = TOO_LARGE if self.total is TOO_LARGE else fits64(self.total - moves)
        if self.foreign:
            self.uncovered = link_foreign_rows(self.foreign, self.booked, self.col)

    def summary(self, bookings):
        foreign = str(len(self.foreign))
        if self.uncovered:
            sums = ", ".join(f"zu viel {c}" if s is TOO_LARGE else money(s, c)
                             for c, (_, s) in self.uncovered.items())
            rows = sum(n for n, _ in self.uncovered.values())
            foreign += f" (davon ohne Euro-Gegenbuchung {rows}: {sums})"
        fees = str(sum(1 for b in self.booked.values() if b.fee))
        verdict = self.balance_verdict()
        # Booked rows at which the balance stood still, counted apart.
        standing = sum(1 for _, moves, step, contradicts in self.chain.breaks
                       if step == 0 and moves != 0 and not contradicts)
        if standing and not verdict.startswith(("ohne Spalte", "nicht prüfbar")):
            fees += f", ohne Bewegung des Guthabens: {standing}"
        total = "zu groß zum Addieren" if self.total is TOO_LARGE else money(self.total)
        return (f"Buchungen: {bookings} (davon Gebühren: {fees}); übersprungen: Memo "
                f"{self.memo}, ohne Wirkung auf das Guthaben {self.without_effect}, fremde "
                f"Währung {foreign}; Summe: {total}; Guthabenabgleich: {verdict}"
                # The bench runs both with an empty data folder: no booking was handed over.
                f"; schon übergeben an dieses Konto: 0")

    def balance_verdict(self):
        if self.col.guthaben is None:
            return "ohne Spalte „Guthaben“ nicht möglich"
        if self.unreadable:
            return f"nicht prüfbar, {places(self.unreadable)}"
        chain = self.chain
        change = None if chain.start is TOO_LARGE else difference(chain.balance, chain.start)
        if self.total is TOO_LARGE or change is None:
            return "nicht prüfbar, die Beträge sind zu groß zum Addieren"
        if chain.breaks:
            line, moves, step, contradicts = chain.breaks[0]
            text = f"weicht ab ab Zeile {line}: {break_core(moves, step, contradicts)}"
            if len(chain.breaks) > 1:
                more = count(len(chain.breaks) - 1, "weitere Stelle", "weitere Stellen")
                text += f" (und {more})"
            return text
        if change != self.total:
            return f"weicht ab, das Euro-Guthaben ändert sich um {money(change)}"
        return "stimmt"


def refuse_without_euro(records, sep, col):
    currencies = []
    for _, text, _, tabs in records[1:]:
        if text:
            fields = fields_of(text + tabs if sep == "\t" else text, sep)
            currency = fields[col.waehrung].strip(SPACES)
            if currency not in currencies:
                currencies.append(currency)
    named = [quoted(c) for c in currencies]
    listed = named[-1] if len(named) == 1 else ", ".join(named[:-1]) + " und " + named[-1]
    raise Refused(f"Die Datei enthält keine Zeile in Euro, nur Beträge in {listed}; Umbuchar "
                  "bucht nur Euro-Beträge.")


# --- The foreign rows (conversion/Waehrungsumrechnung.cpp) ---------------------------------

def link_foreign_rows(foreign, booked, col):
    """Marks the euro side of each conversion to book as its foreign row; gives the foreign
    rows that no booked euro row covers and that leave money in their currency's balance:
    {currency: (rows, Netto added up or TOO_LARGE)}."""
    by_code, by_related = defaultdict(list), defaultdict(list)
    for index, (fields, _) in enumerate(foreign):
        code = value(fields, col.code).strip(SPACES)
        if code:
            by_code[code].append(index)
        related = value(fields, col.bezug).strip(SPACES)
        if related:
            by_related[related].append(index)
    covered = set()
    for b in booked.values():
        if not b.facts.related:
            continue
        related = b.fields[col.bezug].strip(SPACES)
        named = by_code.get(related, [])
        covered.update(named)
        covered.update(by_related.get(related, []))
        if named and "Währungsumrechnung" in value(b.fields, col.art):
            b.source = foreign[named[0]][0]
            b.measure = True
    uncovered = {}
    for index, (fields, netto) in enumerate(foreign):
        if index not in covered:
            currency = value(fields, col.waehrung).strip(SPACES)
            rows, total = uncovered.get(currency, (0, 0))
            uncovered[currency] = (rows + 1, add(total, netto))
    # Money that came and went in the same currency stays nowhere.
    return {c: (n, s) for c, (n, s) in uncovered.items() if s is TOO_LARGE or s != 0}


# --- The records handed over (conversion/Satzbau.cpp) --------------------------------------

def fee_amount(b, col):
    """The fee booking's digits and direction: Netto less Brutto where that is what is booked
    and "Gebühr" says otherwise, else the digits of "Gebühr" as written."""
    f = b.facts
    if f.booked_fee is not TOO_LARGE and (f.fee is None or f.booked_fee != f.fee):
        return f"{abs(f.booked_fee) // 100}{abs(f.booked_fee) % 100:02}", f.booked_fee < 0
    return parse_amount(b.fields[col.gebuehr])[:2]


def records_of(check, account, limits):
    """The bookings in file order, a fee booking right after its row's."""
    col = check.col

    def record(date, digits, outgoing, texts):
        return [date, date, digits, account if outgoing else UNKNOWN_ACCOUNT,
                UNKNOWN_ACCOUNT if outgoing else account] + texts

    result = []
    for line, b in check.booked.items():
        f = b.facts
        date = f"{f.date.day:02}.{f.date.month:02}.{f.date.year}"
        texts = [value(b.source, col.art) or NO_TYPE, value(b.source, col.name),
                 value(b.source, col.zweck)]
        bookings = [record(date, f.brutto[0], f.brutto[1], texts)]
        if b.fee:
            bookings.append(record(date, *fee_amount(b, col), [FEE_TYPE, FEE_NAME, texts[2]]))
        if b.measure:
            for booking in bookings:
                require_fits(booking, line, *limits)
        result += bookings
    return result


def convert(data, account):
    """The bookings and the summary line, or Refused."""
    limits = value_limit, total_limit = script_run_limits()
    shortest = ["01.01.2000", "01.01.2000", "000", account, UNKNOWN_ACCOUNT, NO_TYPE, "", ""]
    if (value_bytes(account) > value_limit
            or sum(value_bytes(t) + POINTER for t in shortest) > total_limit):
        raise Refused("Der Kontoname ist zu lang, um ihn an das Buchungsskript zu übergeben.")
    # Records up to this many characters fit into a run whatever they hold (4 bytes each at
    # most); longer ones, and those with a NUL, are measured.
    always_fits = (min(limits) - 2 * value_bytes(account) - 256) // 4

    records = read_records(data)
    header_line, header, header_closed, _ = records[0]
    if not header_closed:
        raise Refused(OPEN_QUOTE, header_line)
    sep = separator(header)
    col = Columns(cut(header, sep))
    check = Check(col, always_fits)
    any_row = False
    for line, text, closed, tabs in records[1:]:
        if not text:
            continue
        if not any_row:
            col.require(header_line)
            any_row = True
        if not closed:
            raise Refused(OPEN_QUOTE, line)
        if sep == "\t":
            text += tabs
        check.row(line, text, fields_of(text, sep))
    if any_row and col.waehrung is not None and not check.euro_seen:
        refuse_without_euro(records, sep, col)
    check.finish()
    result = records_of(check, account, limits)
    return result, check.summary(len(result))


def main():
    if len(sys.argv) != 3 or not sys.argv[2]:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    path, account = sys.argv[1], sys.argv[2]
    csv.field_size_limit(sys.maxsize)
    with open(path, "rb") as export:
        data = export.read()
    try:
        # Everything is checked before the first row is written, as the tool does.
        result, summary = convert(data, account)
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
