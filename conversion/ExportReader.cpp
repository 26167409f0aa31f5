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

enum class Encoding { Utf8, Windows1252 };

constexpr char utf8Bom[] = "\xEF\xBB\xBF";

LoadError readFailure(const QString& displayName)
{
    return LoadError(QStringLiteral("Die Datei „%1“ konnte nicht vollständig gelesen werden.")
                         .arg(displayName));
}

std::optional<QString> decodeWindows1252(QByteArrayView bytes)
{
    return fromWindows1252(bytes); // every byte is a character in Windows-1252
}

// Reads the device from its start in the given encoding. Gives nothing when the bytes turn
// out not to be valid UTF-8, so the caller can start again as Windows-1252.
std::optional<Zeilenspeicher> readAs(Encoding encoding, QIODevice& device,
                                     const QString& displayName, qsizetype chunkSize)
{
    Zeilenspeicher store;
    RecordSplitter splitter(store, encoding == Encoding::Utf8 ? decodeUtf8 : decodeWindows1252);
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
        if (!splitter.feed(piece))
            return std::nullopt;
        if (atEnd)
            break;
    }
    if (!splitter.finish())
        return std::nullopt;
    return store;
}

} // namespace

Zeilenspeicher readExport(QIODevice& device, const QString& displayName, qsizetype chunkSize)
{
    if (auto store = readAs(Encoding::Utf8, device, displayName, chunkSize))
        return std::move(*store);
    if (!device.seek(0))
        throw readFailure(displayName);
    return std::move(*readAs(Encoding::Windows1252, device, displayName, chunkSize));
}

Zeilenspeicher readExport(const QString& path)
{
    const std::unique_ptr<QFile> file = openExportFile(path, verfuegbarerArbeitsspeicher());
    return readExport(*file, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}
