/*
 * Remembers the account name and the folder as text between runs: each read or write makes a fresh
 * QSettings, choosing on every call between the macOS user defaults, used only when the data
 * folder is the usual one, and an ini file inside the data folder. A key never written reads as
 * the empty text, and every write is synced at once.
 */
#include "Einstellungen.h"

#include "Datenordner.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace {

const QString kontonameSchluessel = QStringLiteral("kontoname");
const QString ordnerSchluessel = QStringLiteral("ordner");

// Asked anew on each call, so a data folder that changes between calls takes its settings with it.
std::unique_ptr<QSettings> einstellungen()
{
    const QString daten = datenordner();
#ifdef Q_OS_MACOS
    const QString ueblich = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            QStringLiteral("/Umbuchar");
    // A domain given as "umbuchar.org" becomes org.umbuchar.Umbuchar, the bundle's identifier.
    if (QDir::cleanPath(daten) == QDir::cleanPath(ueblich))
        return std::make_unique<QSettings>(QStringLiteral("umbuchar.org"),
                                           QStringLiteral("Umbuchar"));
#endif
    return std::make_unique<QSettings>(daten + QStringLiteral("/einstellungen.ini"),
                                       QSettings::IniFormat);
}

QString gemerkt(const QString& schluessel)
{
    // A missing key gives an invalid QVariant, whose toString is the empty text.
    return einstellungen()->value(schluessel).toString();
}

// Written at once: the next start may be a crash away.
void merke(const QString& schluessel, const QString& wert)
{
    const auto settings = einstellungen();
    settings->setValue(schluessel, wert);
    settings->sync();
}

} // namespace

QString gemerkterKontoname()
{
    return gemerkt(kontonameSchluessel);
}

void merkeKontoname(const QString& kontoname)
{
    merke(kontonameSchluessel, kontoname);
}

QString gemerkterOrdner()
{
    return gemerkt(ordnerSchluessel);
}

void merkeOrdner(const QString& ordner)
{
    merke(ordnerSchluessel, ordner);
}
