#!/usr/bin/env python3
"""targets.py BUILD_DIR [--runs N]

Measures umbuchar-vorschau of BUILD_DIR against its targets, all in one run on this machine:
speed against the Python yardstick (vorschau_yardstick.py) on 200,000 records, MB/s on them,
growth from 200,000 to 2,000,000 records, and peak memory against the size of the export for
a typical export, a file of empty lines and a single line of 200 MB. Times are CPU time (user
and system time of the program), the best of N runs in a row, with the export read once before
and the output going to /dev/null; the shortest run is the one least disturbed by whatever
else the machine does. Memory is the peak resident size above the program's own baseline,
its peak on an export of one record. The exports come from umbuchar-exportgenerator (the
two unusual files from here) and are kept in BUILD_DIR/exports.
Both must write the same bookings and the same summary line. Exit status 1 when a program
fails or the two conversions disagree; a missed target is printed, not an error.
"""

import argparse
import filecmp
import os
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
SMALL = 200_000
LARGE = 2_000_000
SEED = "20240103"
ACCOUNT = "Girokonto"

EMPTY_LINES_BYTES = 50_000_000
ONE_LINE_BYTES = 200_000_000

SPEEDUP_TARGET = 30.0
THROUGHPUT_TARGET = 550.0
GROWTH_TARGET = 11.0
MEMORY_TARGET = 1.5

# The measuring program and the file it writes to; set in main().
MESSLAUF = ["", ""]


class RunFailed(Exception):
    pass


def run(argv, output="/dev/null", errors="/dev/null"):
    """Runs argv through umbuchar-messlauf (MESSLAUF) with standard output to `output` and
    standard error to `errors`; gives (CPU seconds, peak RSS in bytes)."""
    fd = os.open(output, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    fd_err = os.open(errors, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    measured = Path(MESSLAUF[1])
    try:
        command = [MESSLAUF[0], str(measured)] + [str(a) for a in argv]
        pid = os.posix_spawn(command[0], command, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, fd, 1),
                                           (os.POSIX_SPAWN_DUP2, fd_err, 2)])
        _, status = os.waitpid(pid, 0)
    finally:
        os.close(fd)
        os.close(fd_err)
    if os.waitstatus_to_exitcode(status) != 0:
        raise RunFailed(f"{' '.join(map(str, argv))} endete mit Status {status}")
    seconds, peak = measured.read_text().split()
    return float(seconds), int(peak)


def best_of(runs, argv):
    """The shortest CPU time of `runs` runs and the largest peak memory among them."""
    results = [run(argv) for _ in range(runs)]
    return min(s for s, _ in results), max(r for _, r in results)


def baseline(runs, vorschau, build):
    """The program's own peak memory: the least of `runs` runs on an export of one record."""
    tiny = export_file(build, 1)
    return min(run([vorschau, str(tiny), ACCOUNT])[1] for _ in range(runs))


def unusual_file(build, name, size, write):
    """A file of `size` bytes that `write(file)` writes, kept once written."""
    path = build / "exports" / name
    if not path.exists() or path.stat().st_size != size:
        with open(path, "wb") as f:
            write(f)
    return path


def empty_lines(build):
    """The generator's header, then empty lines up to EMPTY_LINES_BYTES."""
    header = export_file(build, 0).read_bytes()

    def write(f):
        f.write(header)
        left = EMPTY_LINES_BYTES - len(header)
        while left > 0:
            f.write(b"\n" * min(left, 1 << 20))
            left -= 1 << 20
    return unusual_file(build, "leere-zeilen.csv", EMPTY_LINES_BYTES, write)


def one_line(build):
    """A single line of ONE_LINE_BYTES without a line break."""
    def write(f):
        f.write(b'"Datum","Brutto","')
        left = ONE_LINE_BYTES - 19
        while left > 0:
            f.write(b"x" * min(left, 1 << 20))
            left -= 1 << 20
        f.write(b'"')
    return unusual_file(build, "eine-zeile.csv", ONE_LINE_BYTES, write)


def export_file(build, records):
    """The export of `records` records, written anew when the generator is newer."""
    generator = build / "bench" / "umbuchar-exportgenerator"
    folder = build / "exports"
    folder.mkdir(exist_ok=True)
    path = folder / f"export-{records}.csv"
    if not path.exists() or path.stat().st_mtime < generator.stat().st_mtime:
        run([str(generator), str(records), SEED], output=str(path))
    return path


def read_through(path):
    """Reads a file once, so that every timed run finds it in the page cache."""
    with open(path, "rb") as f:
        while f.read(1 << 24):
            pass


def mb(size):
    return size / 1e6


def de(number, decimals=0):
    """A number written the German way: 1.234.567,89."""
    text = f"{number:,.{decimals}f}"
    return text.replace(",", "_").replace(".", ",").replace("_", ".")


def verdict(ok):
    return "erreicht" if ok else "VERFEHLT"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[2])
    parser.add_argument("build", type=Path)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    build = args.build.resolve()
    vorschau = str(build / "vorschau" / "umbuchar-vorschau")
    MESSLAUF[:] = [str(build / "bench" / "umbuchar-messlauf"), str(build / "exports" / "messung.txt")]
    (build / "exports").mkdir(exist_ok=True)
    yardstick = [sys.executable, str(HERE / "vorschau_yardstick.py")]

    small, large = export_file(build, SMALL), export_file(build, LARGE)
    small_size, large_size = small.stat().st_size, large.stat().st_size

    # The same bytes from both, bookings and summary, or the comparison would be of two
    # different conversions.
    folder = build / "exports"
    ours, theirs = folder / "vorschau.csv", folder / "yardstick.csv"
    ours_err, theirs_err = folder / "vorschau.txt", folder / "yardstick.txt"
    run([vorschau, str(small), ACCOUNT], output=str(ours), errors=str(ours_err))
    run(yardstick + [str(small), ACCOUNT], output=str(theirs), errors=str(theirs_err))
    same = (filecmp.cmp(ours, theirs, shallow=False)
            and filecmp.cmp(ours_err, theirs_err, shallow=False))
    summary = ours_err.read_text(encoding="utf-8").strip()
    for path in (ours, theirs, ours_err, theirs_err):
        path.unlink()
    if not same:
        print("umbuchar-vorschau und vorschau_yardstick.py schreiben Verschiedenes.",
              file=sys.stderr)
        return 1

    read_through(small)
    t_small, rss_small = best_of(args.runs, [vorschau, str(small), ACCOUNT])
    t_python, _ = best_of(args.runs, yardstick + [str(small), ACCOUNT])
    read_through(large)
    t_large, rss_large = best_of(args.runs, [vorschau, str(large), ACCOUNT])
    base = baseline(args.runs, vorschau, build)
    unusual = []
    for label, path in (("leere Zeilen", empty_lines(build)), ("eine Zeile", one_line(build))):
        read_through(path)
        _, rss = best_of(args.runs, [vorschau, str(path), ACCOUNT])
        unusual.append((label, path.stat().st_size, rss))

    speedup = t_python / t_small
    throughput = mb(small_size) / t_small
    growth = t_large / t_small

    def above(rss, size):
        return (rss - base) / size

    def figures(records, size, seconds, rss):
        return (f"  {de(records):>9} Datensätze, {de(mb(size), 1):>5} MB: {de(seconds, 3)} s CPU, "
                f"{de(mb(size) / seconds):>3} MB/s, {de(records / seconds / 1e6, 2)} Mio. "
                f"Datensätze/s, Spitzenspeicher {de(mb(rss), 1)} MB")

    def ratio(label, value, target, ok, note=""):
        return (f"  {label:<26} {de(value, 2):>6}x  (Ziel {target}x)  {verdict(ok)}{note}")

    print(f"umbuchar-vorschau (CPU-Zeit, jeweils bestes von {args.runs} Läufen, Ausgabe nach "
          f"/dev/null; Speicher über dem Grundbedarf von {de(mb(base), 1)} MB)")
    print(f"  {de(SMALL)} Datensätze: {summary}")
    print(figures(SMALL, small_size, t_small, rss_small))
    print(figures(LARGE, large_size, t_large, rss_large))
    print(f"  Python-Maßstab, {de(SMALL)} Datensätze: {de(t_python, 3)} s, "
          f"{de(mb(small_size) / t_python)} MB/s")
    print(ratio("schneller als Python:", speedup, f">= {de(SPEEDUP_TARGET)}",
                speedup >= SPEEDUP_TARGET))
    print(f"  {'MB/s CPU-Zeit, 200.000:':<26} {de(throughput):>6}   (Ziel >= "
          f"{de(THROUGHPUT_TARGET)})  {verdict(throughput >= THROUGHPUT_TARGET)}")
    print(ratio("Zeit 2 Mio. / 200.000:", growth, f"<= {de(GROWTH_TARGET)}",
                growth <= GROWTH_TARGET))
    memory = [(f"bei {de(SMALL)} Datensätzen", small_size, rss_small),
              (f"bei {de(LARGE)} Datensätzen", large_size, rss_large)]
    memory += [(f"{label}, {de(mb(size))} MB", size, rss) for label, size, rss in unusual]
    for k, (what, size, rss) in enumerate(memory):
        value = above(rss, size)
        print(ratio("Spitzenspeicher / Export:" if k == 0 else "", value,
                    f"<= {de(MEMORY_TARGET, 1)}", value <= MEMORY_TARGET,
                    f" {what} ({de(mb(rss - base), 1)} MB)"))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except RunFailed as failure:
        print(failure, file=sys.stderr)
        sys.exit(1)
