#include "ExportReader.h"

#include "Arbeitsspeicher.h"
#include "ExportFile.h"
#include "RecordSplitter.h"
#include "Zeilenzaehlung.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr char utf8Bom[] = "\xEF\xBB\xBF";

LoadError readFailure(const QString& displayName)
{
    return LoadError(
        QStringLiteral("Die Datei „%1“ konnte nicht vollständig gelesen werden.").arg(displayName));
}

// Reads the bytes, at most `groesse` of them where that is known, and counts the lines of
// each piece while it is fresh in the cache.
QByteArray readBytes(QIODevice& device, const QString& displayName, qsizetype chunkSize,
                     qint64 groesse, Zeilenzaehlung& zaehlung)
{
    // Where the size is known, the memory is taken once and the file read straight into it.
    QByteArray bytes(groesse >= 0 ? qsizetype(groesse) : 0, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        qsizetype wanted = chunkSize;
        if (groesse >= 0)
            wanted = std::min<qsizetype>(wanted, groesse - got);
        else if (bytes.size() < got + wanted)
            bytes.resize(std::max(got + wanted, 2 * bytes.size()));
        if (wanted == 0)
            break;
        const qint64 n = device.read(bytes.data() + got, wanted);
        if (n < 0)
            throw readFailure(displayName);
        if (n == 0)
            break;
        zaehlung.feed(QByteArrayView(bytes.constData() + got, n));
        got += n;
    }
    zaehlung.finish();
    bytes.truncate(got);
    return bytes;
}

} // namespace

Zeilenspeicher readExport(QIODevice& device, const QString& displayName, qsizetype chunkSize,
                          qint64 groesse, std::optional<qint64> verfuegbarerSpeicher)
{
    Zeilenzaehlung zaehlung;
    QByteArray bytes = readBytes(device, displayName, chunkSize, groesse, zaehlung);
    requireRoomForLines(
        displayName, bytes.size(), zaehlung.zeilen(),
        speicherbedarf(bytes.size(), zaehlung.zeilenMitText(), zaehlung.leerlaeufe()),
        verfuegbarerSpeicher);
    // Dropped at the start of the file only; one further in is a character.
    const qsizetype start = QByteArrayView(bytes).startsWith(utf8Bom) ? 3 : 0;
    return splitRecords(std::move(bytes), start);
}

Zeilenspeicher readExport(const QString& path, std::optional<qint64> verfuegbarerSpeicher)
{
    const Exportdatei datei = openExportFile(path, verfuegbarerSpeicher);
    return readExport(*datei.datei, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                      qsizetype(1) << 20, datei.groesse, verfuegbarerSpeicher);
}

Zeilenspeicher readExport(const QString& path)
{
    return readExport(path, verfuegbarerArbeitsspeicher());
}
