#pragma once

#include "UmbucharError.h"
#include "Zeilenspeicher.h"

#include <optional>

class QIODevice;

// The export file could not be read; the store it was meant for is left as it was.
class LoadError : public UmbucharError
{
public:
    using UmbucharError::UmbucharError;
};

// Reads a whole export into a fresh store.
// UTF-8 with or without a byte-order mark; a record that is not valid UTF-8 is read as
// Windows-1252. "\n", "\r\n" and a lone "\r" end a line, except inside a quoted value,
// where the line break belongs to the value as one "\n". Each record loses its trailing
// white space and keeps everything else, quote characters included. A line break after
// the last line yields no extra record; an empty file yields one empty record.
// Only a regular file is read, and only as far as it reached when it was opened; only when
// its bytes fit into the free memory, and the notes for its lines as well (see ExportFile.h).
Zeilenspeicher readExport(const QString& path);
// The same with `verfuegbarerSpeicher` bytes of memory free (nothing: no limit known).
Zeilenspeicher readExport(const QString& path, std::optional<qint64> verfuegbarerSpeicher);

// The same from an open device, read once from where it stands up to `groesse` bytes (all of
// it where that is negative). `displayName` names the source in error messages.
Zeilenspeicher readExport(QIODevice& device, const QString& displayName,
                          qsizetype chunkSize = qsizetype(1) << 20, qint64 groesse = -1,
                          std::optional<qint64> verfuegbarerSpeicher = std::nullopt);
