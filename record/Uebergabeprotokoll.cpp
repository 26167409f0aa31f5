#include "Uebergabeprotokoll.h"

#include "Datenordner.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

const char* const tabelle = " ("
                            " konto TEXT NOT NULL,"
                            " schluessel TEXT NOT NULL,"
                            " stand TEXT NOT NULL"
                            "  CHECK (stand IN ('begonnen', 'uebergeben', 'ungewiss')),"
                            " zeitpunkt TEXT NOT NULL,"
                            " prozess INTEGER,"
                            " PRIMARY KEY (konto, schluessel))";

const char* const abfrageMitProzess =
    "SELECT stand, zeitpunkt, prozess FROM uebergaben WHERE konto = ?1 AND schluessel = ?2";
// A file that an earlier version wrote, read without changing it.
const char* const abfrageOhneProzess =
    "SELECT stand, zeitpunkt, NULL FROM uebergaben WHERE konto = ?1 AND schluessel = ?2";

// Noted as begun: a booking known already keeps what is known of it; the process is ours.
const char* const beginn =
    "INSERT INTO uebergaben (konto, schluessel, stand, zeitpunkt, prozess)"
    " VALUES (?1, ?2, 'begonnen', ?3, ?4)"
    " ON CONFLICT (konto, schluessel) DO UPDATE SET zeitpunkt = excluded.zeitpunkt,"
    " prozess = excluded.prozess";

// A booking once handed over stays handed over: a later run of it that was stopped does not
// make the earlier one uncertain.
const char* const vermerk =
    "INSERT INTO uebergaben (konto, schluessel, stand, zeitpunkt, prozess)"
    " VALUES (?1, ?2, ?3, ?4, NULL)"
    " ON CONFLICT (konto, schluessel) DO UPDATE SET zeitpunkt = excluded.zeitpunkt,"
    " prozess = NULL,"
    " stand = CASE WHEN stand = 'uebergeben' THEN stand ELSE excluded.stand END";

const char* const entfernen = "DELETE FROM uebergaben WHERE konto = ?1 AND schluessel = ?2"
                              " AND stand <> 'begonnen'";

const char* const streichen = "DELETE FROM uebergaben WHERE konto = ?1 AND schluessel = ?2"
                              " AND stand = 'begonnen' AND prozess = ?3";
const char* const loesen = "UPDATE uebergaben SET prozess = NULL"
                           " WHERE konto = ?1 AND schluessel = ?2 AND prozess = ?3";

qint64 diesesProgramm()
{
    return qint64(::getpid());
}

// Whether another program runs under the process id that noted a booking. One whose id was
// given anew since counts as running: its bookings are then left alone, never sent twice.
bool laeuftNoch(qint64 prozess)
{
    if (prozess <= 0 || prozess == diesesProgramm())
        return false;
    return ::kill(pid_t(prozess), 0) == 0 || errno == EPERM;
}

QString jetzt()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Why, in a sentence of the user's; SQLite's own texts are English and stay out of it.
QString grund(int code, const QString& pfad)
{
    const QString ordner = QDir::toNativeSeparators(QFileInfo(pfad).absolutePath());
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("die Datei ist beschädigt oder keine Aufzeichnung von Umbuchar. "
                              "Wer neu beginnen will, löscht die Datei; dann gilt keine Buchung "
                              "als übergeben.");
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("Umbuchar darf im Ordner „%1“ nicht schreiben oder die Datei "
                              "nicht öffnen. Bitte die Zugriffsrechte des Ordners und der Datei "
                              "prüfen.")
            .arg(ordner);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("ein anderes Programm, etwa ein zweites Umbuchar, hält sie länger "
                              "als %1 Sekunden gesperrt. Bitte warten, bis es fertig ist, und "
                              "dann erneut senden.")
            .arg(Uebergabeprotokoll::wartezeit.count() / 1000);
    case SQLITE_FULL:
        return QStringLiteral("der Datenträger ist voll. Bitte Platz schaffen und dann erneut "
                              "senden.");
    case SQLITE_IOERR:
        return QStringLiteral("der Datenträger meldet einen Lese- oder Schreibfehler (SQLite-Code "
                              "%1).")
            .arg(code);
    case SQLITE_NOMEM:
        return QStringLiteral("dafür reicht der Arbeitsspeicher nicht.");
    default:
        return QStringLiteral("SQLite meldet den Fehler %1.").arg(code);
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
    void zahl(int index, qint64 value) { sqlite3_bind_int64(m_s, index, value); }
    QString column(int index) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_s, index)));
    }
    qint64 columnZahl(int index) const { return sqlite3_column_int64(m_s, index); }
    int step() { return sqlite3_step(m_s); }
    void reset() { sqlite3_reset(m_s); }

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
    sqlite3_busy_timeout(m_db, int(wartezeit.count()));
    if (zugriff == Zugriff::Schreiben) {
        if (sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
            fehler(QStringLiteral("öffnen"));
        umstellen();
    } else {
        Anweisung spalte(m_db, "SELECT count(*) FROM pragma_table_info('uebergaben')"
                               " WHERE name = 'prozess'");
        if (spalte.code() != SQLITE_OK || spalte.step() != SQLITE_ROW)
            fehler(QStringLiteral("lesen"));
        m_mitProzess = spalte.columnZahl(0) > 0;
    }
    // A file of another kind, or one whose table is not ours, is no record to trust.
    if (Anweisung probe(m_db, m_mitProzess ? abfrageMitProzess : abfrageOhneProzess);
        probe.code() != SQLITE_OK)
        fehler(QStringLiteral("lesen"));
}

// Makes the table, or brings a table of an earlier version to this one: it knew neither
// the booking begun nor its process. The rows stay as they were.
void Uebergabeprotokoll::umstellen()
{
    const auto wieDa = [this] {
        Anweisung da(m_db, "SELECT (SELECT count(*) FROM sqlite_master WHERE type = 'table'"
                           " AND name = 'uebergaben'),"
                           " (SELECT count(*) FROM pragma_table_info('uebergaben')"
                           " WHERE name = 'prozess')");
        if (da.code() != SQLITE_OK || da.step() != SQLITE_ROW)
            fehler(QStringLiteral("öffnen"));
        return std::pair(da.columnZahl(0) > 0, da.columnZahl(1) > 0);
    };
    // Looked at first without the write lock: a record in use by another program's send is
    // read beside it, and only a change waits for it.
    if (wieDa().second)
        return;
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fehler(QStringLiteral("öffnen"));
    const auto [tabelleDa, prozessDa] = wieDa();
    QByteArray sql;
    if (!tabelleDa)
        sql = QByteArray("CREATE TABLE uebergaben") + tabelle;
    else if (!prozessDa)
        sql = QByteArray("CREATE TABLE uebergaben_neu") + tabelle +
              "; INSERT INTO uebergaben_neu (konto, schluessel, stand, zeitpunkt)"
              " SELECT konto, schluessel, stand, zeitpunkt FROM uebergaben;"
              " DROP TABLE uebergaben;"
              " ALTER TABLE uebergaben_neu RENAME TO uebergaben";
    if (!sql.isEmpty() &&
        sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fehler(QStringLiteral("öffnen"));
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fehler(QStringLiteral("öffnen"));
}

Uebergabeprotokoll::~Uebergabeprotokoll()
{
    sqlite3_finalize(m_frage);
    sqlite3_close(m_db);
}

void Uebergabeprotokoll::fehler(const QString& was) const
{
    const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_CANTOPEN;
    // An open transaction ends with the failure; the code is taken before.
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw ProtokollFehler(
        QStringLiteral("Die Aufzeichnung der Übergaben „%1“ lässt sich nicht %2: %3")
            .arg(QDir::toNativeSeparators(m_pfad), was, grund(code, m_pfad)));
}

// The account as typed, and as earlier versions noted it: as typed then, with its blanks and
// its case.
QStringList Uebergabeprotokoll::konten(const QString& konto) const
{
    const QString schluessel = kontoschluessel(konto);
    QStringList gefunden{schluessel};
    Anweisung alle(m_db, "SELECT DISTINCT konto FROM uebergaben");
    if (alle.code() != SQLITE_OK)
        fehler(QStringLiteral("lesen"));
    int code = SQLITE_ROW;
    while ((code = alle.step()) == SQLITE_ROW) {
        const QString k = alle.column(0);
        if (k != schluessel && kontoschluessel(k) == schluessel)
            gefunden.append(k);
    }
    if (code != SQLITE_DONE)
        fehler(QStringLiteral("lesen"));
    return gefunden;
}

// What the record says under one key, over the account's spellings: the strongest of a
// running program's note, handed over, uncertain.
struct Uebergabeprotokoll::Befund
{
    bool gefunden = false;
    bool laufend = false;
    bool uebergeben = false;
    bool ungewiss = false;
};

Uebergabeprotokoll::Befund Uebergabeprotokoll::befund(const QStringList& konten, const QString& key,
                                                      QString* zuletzt) const
{
    // Prepared once: a large export asks for tens of thousands of bookings.
    if (!m_frage && sqlite3_prepare_v2(m_db, m_mitProzess ? abfrageMitProzess : abfrageOhneProzess,
                                       -1, &m_frage, nullptr) != SQLITE_OK)
        fehler(QStringLiteral("lesen"));
    Befund b;
    for (const QString& konto : konten) {
        sqlite3_reset(m_frage);
        const QByteArray k = konto.toUtf8(), s = key.toUtf8();
        sqlite3_bind_text(m_frage, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_frage, 2, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        const int code = sqlite3_step(m_frage);
        if (code == SQLITE_DONE)
            continue;
        if (code != SQLITE_ROW)
            fehler(QStringLiteral("lesen"));
        const auto spalte = [this](int i) {
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(m_frage, i)));
        };
        const QString st = spalte(0);
        b.gefunden = true;
        b.laufend = b.laufend || laeuftNoch(sqlite3_column_int64(m_frage, 2));
        b.uebergeben = b.uebergeben || st == u"uebergeben";
        b.ungewiss = b.ungewiss || st != u"uebergeben";
        if (zuletzt)
            *zuletzt = std::max(*zuletzt, spalte(1));
    }
    sqlite3_reset(m_frage); // no read left open between two transactions
    return b;
}

// The strongest of what the record says under the booking's keys: a running program's note
// first, then handed over, then uncertain. Where only the keys that earlier versions gave the
// rows of a repeated code are there, all of them mean that all rows went, some of them that
// nobody knows which.
Uebergabestand Uebergabeprotokoll::stand(const QStringList& konten, const Schluessel& s,
                                         QString* zuletzt) const
{
    Befund b = befund(konten, s.schluessel, zuletzt);
    if (!s.auchAls.isEmpty()) {
        const Befund auch = befund(konten, s.auchAls, zuletzt);
        b.gefunden = b.gefunden || auch.gefunden;
        b.laufend = b.laufend || auch.laufend;
        b.uebergeben = b.uebergeben || auch.uebergeben;
        b.ungewiss = b.ungewiss || auch.ungewiss;
    }
    if (!b.gefunden && !s.gruppe.isEmpty()) {
        qsizetype da = 0;
        bool alleUebergeben = true;
        for (const QString& key : s.gruppe) {
            const Befund g = befund(konten, key, zuletzt);
            da += g.gefunden ? 1 : 0;
            alleUebergeben = alleUebergeben && g.uebergeben;
            b.laufend = b.laufend || g.laufend;
        }
        b.uebergeben = da == s.gruppe.size() && alleUebergeben;
        b.ungewiss = da > 0;
    }
    return b.laufend      ? Uebergabestand::Laufend
           : b.uebergeben ? Uebergabestand::Uebergeben
           : b.ungewiss   ? Uebergabestand::Ungewiss
                          : Uebergabestand::Neu;
}

Vorgeschichte Uebergabeprotokoll::nachschlagen(const QString& konto,
                                               const QList<Schluessel>& schluessel,
                                               bool mitTagen) const
{
    Vorgeschichte v;
    v.stand.fill(Uebergabestand::Neu, schluessel.size());
    if (!m_db)
        return v;
    QString zuletzt;
    // One read transaction: the answers belong together even while another instance writes.
    sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    const QStringList k = konten(konto);
    if (mitTagen)
        v.tage.resize(schluessel.size());
    for (qsizetype i = 0; i < schluessel.size(); ++i) {
        QString wann;
        v.stand[i] = stand(k, schluessel.at(i), &wann);
        zuletzt = std::max(zuletzt, wann);
        if (mitTagen && !wann.isEmpty())
            v.tage[i] = QDateTime::fromString(wann, Qt::ISODateWithMs).toLocalTime().date();
    }
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (!zuletzt.isEmpty())
        v.zuletzt = QDateTime::fromString(zuletzt, Qt::ISODateWithMs).toLocalTime();
    return v;
}

Vorgeschichte Uebergabeprotokoll::nachschlagen(const QString& konto,
                                               const QStringList& schluessel) const
{
    QList<Schluessel> s;
    for (const QString& key : schluessel)
        s.append({key, {}, {}});
    return nachschlagen(konto, s);
}

Anspruch Uebergabeprotokoll::beginnen(const QString& konto, const QList<Schluessel>& buchungen,
                                      bool auchBekannte)
{
    // Taking the write lock before reading: between this program's look and its note, no
    // other program can note the same booking.
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fehler(QStringLiteral("schreiben"));
    const QStringList k = konten(konto);
    for (const Schluessel& s : buchungen) {
        const Uebergabestand bisher = stand(k, s, nullptr);
        if (bisher == Uebergabestand::Laufend || (!auchBekannte && bisher != Uebergabestand::Neu)) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return bisher == Uebergabestand::Laufend ? Anspruch::AnderesUmbuchar
                                                     : Anspruch::SchonBekannt;
        }
    }
    Anweisung notieren(m_db, beginn);
    if (notieren.code() != SQLITE_OK)
        fehler(QStringLiteral("schreiben"));
    for (const Schluessel& s : buchungen) {
        notieren.reset();
        notieren.text(1, k.first());
        notieren.text(2, s.schluessel);
        notieren.text(3, jetzt());
        notieren.zahl(4, diesesProgramm());
        if (notieren.step() != SQLITE_DONE)
            fehler(QStringLiteral("schreiben"));
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fehler(QStringLiteral("schreiben"));
    return Anspruch::Notiert;
}

void Uebergabeprotokoll::vermerken(const QString& konto, const QString& schluessel,
                                   Uebergabestand stand)
{
    Anweisung einfuegen(m_db, vermerk);
    if (einfuegen.code() != SQLITE_OK)
        fehler(QStringLiteral("schreiben"));
    einfuegen.text(1, kontoschluessel(konto));
    einfuegen.text(2, schluessel);
    einfuegen.text(3, stand == Uebergabestand::Uebergeben ? QStringLiteral("uebergeben")
                                                          : QStringLiteral("ungewiss"));
    einfuegen.text(4, jetzt());
    if (einfuegen.step() != SQLITE_DONE)
        fehler(QStringLiteral("schreiben"));
}

void Uebergabeprotokoll::zuruecknehmen(const QString& konto, const QString& schluessel)
{
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fehler(QStringLiteral("schreiben"));
    for (const char* sql : {streichen, loesen}) {
        Anweisung a(m_db, sql);
        if (a.code() != SQLITE_OK)
            fehler(QStringLiteral("schreiben"));
        a.text(1, kontoschluessel(konto));
        a.text(2, schluessel);
        a.zahl(3, diesesProgramm());
        if (a.step() != SQLITE_DONE)
            fehler(QStringLiteral("schreiben"));
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fehler(QStringLiteral("schreiben"));
}

void Uebergabeprotokoll::alsUebergebenVermerken(const QString& konto, const QStringList& schluessel)
{
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fehler(QStringLiteral("schreiben"));
    auto zurueck =
        qScopeGuard([this] { sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr); });
    for (const QString& key : schluessel)
        vermerken(konto, key, Uebergabestand::Uebergeben);
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fehler(QStringLiteral("schreiben"));
    zurueck.dismiss();
}

void Uebergabeprotokoll::vermerkEntfernen(const QString& konto, const QStringList& schluessel)
{
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fehler(QStringLiteral("schreiben"));
    auto zurueck =
        qScopeGuard([this] { sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr); });
    for (const QString& key : schluessel) {
        Anweisung a(m_db, entfernen);
        if (a.code() != SQLITE_OK)
            fehler(QStringLiteral("schreiben"));
        a.text(1, kontoschluessel(konto));
        a.text(2, key);
        if (a.step() != SQLITE_DONE)
            fehler(QStringLiteral("schreiben"));
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fehler(QStringLiteral("schreiben"));
    zurueck.dismiss();
}
