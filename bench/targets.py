#!/usr/bin/env python3
"""targets.py BUILD_DIR [--runs N]

Measures umbuchar-vorschau of BUILD_DIR against its targets, all in one run on this machine:
speed against the Python yardstick (vorschau_yardstick.py) on 200,000 records, growth from
200,000 to 2,000,000 records, and peak memory against the size of the export. Each time is
the best of N runs in a row, with the export read once before and the output going to
/dev/null; the shortest run is the one least disturbed by whatever else the machine does.
The exports come from umbuchar-exportgenerator and are kept in BUILD_DIR/exports.
Both must write the same bookings and the same summary line. Exit status 1 when a program
fails or the two conversions disagree; a missed target is printed, not an error.
"""

import argparse
import filecmp
import os
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
SMALL = 200_000
LARGE = 2_000_000
SEED = "20240103"
ACCOUNT = "Girokonto"

SPEEDUP_TARGET = 10.0
GROWTH_TARGET = 11.0
MEMORY_TARGET = 2.5

# getrusage gives the peak resident size in kilobytes on Linux, in bytes on macOS.
RSS_UNIT = 1 if sys.platform == "darwin" else 1024


class RunFailed(Exception):
    pass


def run(argv, output="/dev/null", errors="/dev/null"):
    """Runs argv with standard output to `output` and standard error to `errors`; gives
    (seconds, peak RSS in bytes)."""
    fd = os.open(output, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    fd_err = os.open(errors, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, fd, 1),
                                           (os.POSIX_SPAWN_DUP2, fd_err, 2)])
        _, status, usage = os.wait4(pid, 0)
        seconds = time.perf_counter() - start
    finally:
        os.close(fd)
        os.close(fd_err)
    if os.waitstatus_to_exitcode(status) != 0:
        raise RunFailed(f"{' '.join(map(str, argv))} endete mit Status {status}")
    return seconds, usage.ru_maxrss * RSS_UNIT


def best_of(runs, argv):
    """The shortest time of `runs` runs and the largest peak memory among them."""
    results = [run(argv) for _ in range(runs)]
    return min(s for s, _ in results), max(r for _, r in results)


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

    speedup = t_python / t_small
    growth = t_large / t_small
    memory_small = rss_small / small_size
    memory_large = rss_large / large_size

    def figures(records, size, seconds, rss):
        return (f"  {de(records):>9} Datensätze, {de(mb(size), 1):>5} MB: {de(seconds, 3)} s, "
                f"{de(mb(size) / seconds):>3} MB/s, {de(records / seconds / 1e6, 2)} Mio. "
                f"Datensätze/s, Spitzenspeicher {de(mb(rss), 1)} MB")

    def ratio(label, value, target, ok, note=""):
        return (f"  {label:<26} {de(value, 2):>6}x  (Ziel {target}x)  {verdict(ok)}{note}")

    print(f"umbuchar-vorschau (jeweils bestes von {args.runs} Läufen, Ausgabe nach /dev/null)")
    print(f"  {de(SMALL)} Datensätze: {summary}")
    print(figures(SMALL, small_size, t_small, rss_small))
    print(figures(LARGE, large_size, t_large, rss_large))
    print(f"  Python-Maßstab, {de(SMALL)} Datensätze: {de(t_python, 3)} s, "
          f"{de(mb(small_size) / t_python)} MB/s")
    print(ratio("schneller als Python:", speedup, f">= {de(SPEEDUP_TARGET)}",
                speedup >= SPEEDUP_TARGET))
    print(ratio("Zeit 2 Mio. / 200.000:", growth, f"<= {de(GROWTH_TARGET)}",
                growth <= GROWTH_TARGET))
    print(ratio("Spitzenspeicher / Export:", memory_small, f"<= {de(MEMORY_TARGET, 1)}",
                memory_small <= MEMORY_TARGET, f" bei {de(SMALL)} Datensätzen"))
    print(ratio("", memory_large, f"<= {de(MEMORY_TARGET, 1)}",
                memory_large <= MEMORY_TARGET, f" bei {de(LARGE)} Datensätzen"))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except RunFailed as failure:
        print(failure, file=sys.stderr)
        sys.exit(1)
