#include "Uebergabeprotokoll.h"

#include "Datenordner.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

// A second instance may hold the file for a moment while it notes a booking.
constexpr int wartezeitMs = 5000;

const char* const schema = "CREATE TABLE IF NOT EXISTS uebergaben ("
                           " konto TEXT NOT NULL,"
                           " schluessel TEXT NOT NULL,"
                           " stand TEXT NOT NULL CHECK (stand IN ('uebergeben', 'ungewiss')),"
                           " zeitpunkt TEXT NOT NULL,"
                           " PRIMARY KEY (konto, schluessel))";

// A booking once handed over stays handed over: a later run of it that was stopped does not
// make the earlier one uncertain.
const char* const vermerk =
    "INSERT INTO uebergaben (konto, schluessel, stand, zeitpunkt) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (konto, schluessel) DO UPDATE SET zeitpunkt = excluded.zeitpunkt,"
    " stand = CASE WHEN stand = 'uebergeben' THEN stand ELSE excluded.stand END";

const char* const abfrage =
    "SELECT stand, zeitpunkt FROM uebergaben WHERE konto = ?1 AND schluessel = ?2";

QString grund(sqlite3* db, int code)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("die Datei ist beschädigt oder keine Aufzeichnung von Umbuchar");
    case SQLITE_CANTOPEN:
        return QStringLiteral("die Datei oder ihr Ordner lässt sich nicht öffnen");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("es fehlt die Berechtigung");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("ein anderes Umbuchar hält sie zu lange gesperrt");
    case SQLITE_FULL:
        return QStringLiteral("der Datenträger ist voll");
    default:
        return QStringLiteral("SQLite meldet „%1“")
            .arg(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
    }
}

// A prepared statement that finalizes itself.
class Anweisung
{
public:
    Anweisung(sqlite3* db, const char* sql)
    {
        m_code = sqlite3_prepare_v2(db, sql, -1, &m_s, nullptr);
    }
    ~Anweisung() { sqlite3_finalize(m_s); }
    Anweisung(const Anweisung&) = delete;
    Anweisung& operator=(const Anweisung&) = delete;

    int code() const { return m_code; }
    sqlite3_stmt* get() const { return m_s; }
    void text(int index, const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(m_s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    QString column(int index) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_s, index)));
    }

private:
    sqlite3_stmt* m_s = nullptr;
    int m_code = SQLITE_OK;
};

} // namespace

QString Uebergabeprotokoll::standardPfad()
{
    return datenordner() + QStringLiteral("/uebergaben.sqlite");
}

Uebergabeprotokoll::Uebergabeprotokoll(const QString& pfad, Zugriff zugriff) : m_pfad(pfad)
{
    if (zugriff == Zugriff::NurLesen && !QFileInfo::exists(pfad))
        return; // nothing recorded yet
    // A constructor that throws runs no destructor: the handle, which SQLite makes even when
    // opening fails, is closed here.
    try {
        oeffnen(zugriff);
    } catch (const ProtokollFehler&) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

void Uebergabeprotokoll::oeffnen(Zugriff zugriff)
{
    if (zugriff == Zugriff::Schreiben)
        QDir().mkpath(QFileInfo(m_pfad).absolutePath());
    const int flags = zugriff == Zugriff::Schreiben ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                    : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(QFile::encodeName(m_pfad).constData(), &m_db, flags, nullptr) != SQLITE_OK)
        fehler(QStringLiteral("öffnen"));
    sqlite3_busy_timeout(m_db, wartezeitMs);
    if (zugriff == Zugriff::Schreiben &&
        (sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
         sqlite3_exec(m_db, schema, nullptr, nullptr, nullptr) != SQLITE_OK))
        fehler(QStringLiteral("öffnen"));
    // A file of another kind, or one whose table is not ours, is no record to trust.
    if (Anweisung probe(m_db, abfrage); probe.code() != SQLITE_OK)
        fehler(QStringLiteral("lesen"));
}

Uebergabeprotokoll::~Uebergabeprotokoll()
{
    sqlite3_close(m_db);
}

void Uebergabeprotokoll::fehler(const QString& was) const
{
    const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_CANTOPEN;
    throw ProtokollFehler(
        QStringLiteral("Die Aufzeichnung der Übergaben „%1“ lässt sich nicht %2: %3. Wer neu "
                       "beginnen will, löscht die Datei; dann gilt keine Buchung als übergeben.")
            .arg(QDir::toNativeSeparators(m_pfad), was, grund(m_db, code)));
}

Vorgeschichte Uebergabeprotokoll::nachschlagen(const QString& konto,
                                               const QStringList& schluessel) const
{
    Vorgeschichte v;
    v.stand.fill(Uebergabestand::Neu, schluessel.size());
    if (!m_db)
        return v;
    Anweisung frage(m_db, abfrage);
    if (frage.code() != SQLITE_OK)
        fehler(QStringLiteral("lesen"));
    QString zuletzt;
    // One read transaction: the answers belong together even while another instance writes.
    sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    for (qsizetype k = 0; k < schluessel.size(); ++k) {
        sqlite3_reset(frage.get());
        frage.text(1, konto);
        frage.text(2, schluessel.at(k));
        const int code = sqlite3_step(frage.get());
        if (code == SQLITE_DONE)
            continue;
        if (code != SQLITE_ROW) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            fehler(QStringLiteral("lesen"));
        }
        v.stand[k] =
            frage.column(0) == u"ungewiss" ? Uebergabestand::Ungewiss : Uebergabestand::Uebergeben;
        zuletzt = std::max(zuletzt, frage.column(1));
    }
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (!zuletzt.isEmpty())
        v.zuletzt = QDateTime::fromString(zuletzt, Qt::ISODateWithMs).toLocalTime();
    return v;
}

void Uebergabeprotokoll::vermerken(const QString& konto, const QString& schluessel,
                                   Uebergabestand stand)
{
    Anweisung einfuegen(m_db, vermerk);
    if (einfuegen.code() != SQLITE_OK)
        fehler(QStringLiteral("schreiben"));
    einfuegen.text(1, konto);
    einfuegen.text(2, schluessel);
    einfuegen.text(3, stand == Uebergabestand::Ungewiss ? QStringLiteral("ungewiss")
                                                        : QStringLiteral("uebergeben"));
    einfuegen.text(4, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    if (sqlite3_step(einfuegen.get()) != SQLITE_DONE)
        fehler(QStringLiteral("schreiben"));
}
