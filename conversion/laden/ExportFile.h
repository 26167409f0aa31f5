#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <optional>

// Reading an export keeps its bytes once, as the file has them, and notes where each record
// lies in them: for a line with text at most this much (its record's place, and the line
// number of the record after one with a quoted line break), for a run of lines without text
// this much in all. A file of many short lines thus needs several times its size, one of
// empty lines hardly more than its size.
constexpr qint64 speicherJeZeileMitText = 24;
constexpr qint64 speicherJeLeerlauf = 16;

// What reading a file of `groesse` bytes needs at most, with the lines counted in it.
qint64 speicherbedarf(qint64 groesse, qint64 zeilenMitText, qint64 leerlaeufe);

// An export opened for reading, and its size when it was opened: a file that grows while it
// is read is read only that far.
struct Exportdatei
{
    std::unique_ptr<QFile> datei;
    qint64 groesse = 0;
};

// Opens the export at `path` for reading, and only an export: a regular file, after symbolic
// links are followed, whose bytes fit into `verfuegbarerSpeicher` bytes of memory (no limit
// when that is not known); whether its lines fit as well, only reading tells (see
// requireRoomForLines). A named pipe, a device or a socket is never opened, so choosing one
// cannot block the program or feed it without end. Every refusal is a LoadError whose
// sentence says what is true of the path: missing, a link that leads nowhere or in a circle, a
// folder that may not be searched, a name that cannot be read, no permission, too large.
Exportdatei openExportFile(const QString& path, std::optional<qint64> verfuegbarerSpeicher);

// Refuses the export `shownName`, `groesse` bytes read with `zeilen` lines, when what the
// store will need for it (`bedarf`) is more than `verfuegbarerSpeicher`.
void requireRoomForLines(const QString& shownName, qint64 groesse, qint64 zeilen, qint64 bedarf,
                         std::optional<qint64> verfuegbarerSpeicher);
