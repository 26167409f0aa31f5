#pragma once

#include <QStringView>

#include <span>

// How much one run of the booking script can carry. The eight values of a booking travel as
// the arguments of a new process, and the system takes only so much there; a record beyond
// that would fail in the middle of a send, after the records before it were booked, so the
// construction refuses such a file before the first hand-off instead. Nothing is ever cut.
//
// Both sizes count UTF-8 bytes, each value with its terminating NUL:
// - wertBytes: the most one value may take. Linux takes one argument of at most
//   MAX_ARG_STRLEN, 32 pages (131,072 bytes with pages of 4 KiB), its NUL included. macOS
//   has no limit for one argument beyond the total, so there it is satzBytes.
// - satzBytes: the most all eight values may take together, each also with its pointer in
//   the argument vector. The system's limit, sysconf(_SC_ARG_MAX), counts the arguments and
//   the environment that the new process inherits (strings and pointers alike), so what
//   the environment takes now is subtracted, and so is the room for the other arguments of
//   a run: the script's path (at most PATH_MAX), the interpreter "/usr/bin/osascript" that
//   runs it on macOS, and the end of the vector; a margin of 4 KiB stays free for what the
//   system itself places there (the program's name for the loader, alignment).
struct Uebergabegrenzen
{
    qsizetype wertBytes;
    qsizetype satzBytes;
};

// The limits of this system, as the process stands now.
Uebergabegrenzen uebergabegrenzen();

// What a value takes: its UTF-8 bytes and the terminating NUL.
qsizetype wertBytes(QStringView wert);

// What the values of one run take: each value's bytes with its NUL and its pointer.
qsizetype satzBytes(std::span<const QStringView> werte);
