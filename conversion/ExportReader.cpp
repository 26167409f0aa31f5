#include "ExportReader.h"

#include "RecordSplitter.h"
#include "Windows1252.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <optional>

namespace {

enum class Encoding { Utf8, Windows1252 };

constexpr char utf8Bom[] = "\xEF\xBB\xBF";

bool isUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Where a UTF-8 text may be cut without splitting a character: before the last lead byte
// among the final four. Valid UTF-8 cut there gives two valid pieces, so each piece can be
// checked and decoded on its own.
qsizetype safeUtf8Cut(QByteArrayView bytes)
{
    qsizetype cut = bytes.size();
    for (int steps = 0; steps < 3 && cut > 0 && isUtf8Continuation(bytes[cut - 1]); ++steps)
        --cut;
    if (cut > 0 && static_cast<unsigned char>(bytes[cut - 1]) >= 0xC0)
        --cut;
    return cut;
}

LoadError readFailure(const QString& displayName)
{
    return LoadError(QStringLiteral("Die Datei „%1“ konnte nicht vollständig gelesen werden.")
                         .arg(displayName));
}

// Reads the device from its start in the given encoding. Gives nothing when the bytes turn
// out not to be valid UTF-8, so the caller can start again as Windows-1252.
std::optional<Zeilenspeicher> readAs(Encoding encoding, QIODevice& device,
                                     const QString& displayName, qsizetype chunkSize)
{
    Zeilenspeicher store;
    RecordSplitter splitter(store);
    QByteArray pending;
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    bool startChecked = false;
    // A byte-order mark is dropped above, at the start of the file only; one further in is
    // a character like any other.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);

    for (;;) {
        const qint64 got = device.read(chunk.data(), chunkSize);
        if (got < 0)
            throw readFailure(displayName);
        const bool atEnd = got == 0;
        pending.append(chunk.constData(), got);

        if (!startChecked) {
            if (pending.size() < 3 && !atEnd)
                continue;
            if (pending.startsWith(utf8Bom))
                pending.remove(0, 3);
            startChecked = true;
        }

        QByteArrayView ready(pending);
        if (encoding == Encoding::Utf8) {
            if (!atEnd)
                ready = ready.first(safeUtf8Cut(ready));
            if (!ready.isValidUtf8())
                return std::nullopt;
            splitter.feed(QString(utf8.decode(ready)));
        } else {
            splitter.feed(fromWindows1252(ready));
        }
        pending.remove(0, ready.size());

        if (atEnd)
            break;
    }
    splitter.finish();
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
    const QFileInfo info(path);
    const QString nativePath = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.exists())
        throw LoadError(QStringLiteral("Datei %1 ist nicht vorhanden").arg(nativePath));
    if (info.isDir())
        throw LoadError(
            QStringLiteral("„%1“ ist ein Ordner und keine Exportdatei.").arg(nativePath));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // QFile names every failure to open OpenError, so the permission is asked for apart.
        if (!QFileInfo(path).isReadable())
            throw LoadError(QStringLiteral("Die Datei „%1“ darf nicht gelesen werden: "
                                           "Es fehlt die Leseberechtigung.")
                                .arg(nativePath));
        throw LoadError(
            QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden.").arg(nativePath));
    }
    return readExport(file, nativePath);
}
