#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <optional>

// Reading an export keeps all of it in memory, as UTF-16 text with a little bookkeeping per
// record: measured at up to 2.4 times the file's size. A file is read only when this many
// times its size is free, so a file too large fails with a sentence before the reading
// starts instead of the system running out of memory half-way.
constexpr qint64 speicherbedarfJeDateibyte = 3;

// Opens the export at `path` for reading, and only an export: a regular file, after symbolic
// links are followed, that fits into `verfuegbarerSpeicher` bytes of memory (no limit when
// that is not known). A named pipe, a device or a socket is never opened, so choosing one
// cannot block the program or feed it without end. Every refusal is a LoadError whose
// sentence says what is true of the path: missing, a link that leads nowhere or in a circle, a
// folder that may not be searched, a name that cannot be read, no permission, too large.
std::unique_ptr<QFile> openExportFile(const QString& path,
                                      std::optional<qint64> verfuegbarerSpeicher);
