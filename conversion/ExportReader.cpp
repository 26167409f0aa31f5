#include "ExportReader.h"

#include "Arbeitsspeicher.h"
#include "ExportFile.h"
#include "RecordSplitter.h"
#include "Utf8.h"
#include "Windows1252.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

constexpr char utf8Bom[] = "\xEF\xBB\xBF";

LoadError readFailure(const QString& displayName)
{
    return LoadError(QStringLiteral("Die Datei „%1“ konnte nicht vollständig gelesen werden.")
                         .arg(displayName));
}

// Older exports are Windows-1252, and a file edited by hand may mix in a line of it. Each
// record is read as UTF-8 where it is valid UTF-8 and as Windows-1252 where it is not, so a
// stray byte costs its own record's umlauts, not those of every other record.
QString decodeRecord(QByteArrayView bytes)
{
    if (std::optional<QString> text = decodeUtf8(bytes))
        return std::move(*text);
    return fromWindows1252(bytes); // every byte is a character in Windows-1252
}

} // namespace

Zeilenspeicher readExport(QIODevice& device, const QString& displayName, qsizetype chunkSize)
{
    Zeilenspeicher store;
    RecordSplitter splitter(store, decodeRecord);
    // Read straight in behind what is left of the piece before: at most the start of a
    // byte-order mark not yet complete.
    QByteArray buffer;
    qsizetype kept = 0;
    bool startChecked = false;

    for (;;) {
        buffer.resize(kept + chunkSize);
        const qint64 got = device.read(buffer.data() + kept, chunkSize);
        if (got < 0)
            throw readFailure(displayName);
        const bool atEnd = got == 0;
        QByteArrayView piece(buffer.constData(), kept + got);
        kept = 0;

        if (!startChecked) {
            if (piece.size() < 3 && !atEnd) {
                kept = piece.size();
                continue;
            }
            // Dropped at the start of the file only; one further in is a character.
            if (piece.startsWith(utf8Bom))
                piece = piece.sliced(3);
            startChecked = true;
        }
        splitter.feed(piece);
        if (atEnd)
            break;
    }
    splitter.finish();
    return store;
}

Zeilenspeicher readExport(const QString& path)
{
    const std::unique_ptr<QFile> file = openExportFile(path, verfuegbarerArbeitsspeicher());
    return readExport(*file, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}
