#include "Buchungsliste.h"

#include <limits>

namespace {

const char* const titel[] = {"Zeile", "Datum",  "Art", "Name", "Betrag", "Verwendungszweck",
                             "Stand", "Prüfung"};

QString betragText(const Betragswert& betrag, const QString& waehrung)
{
    return betrag.zuGross ? QStringLiteral("zu groß") : alsBetrag(betrag.hundertstel, waehrung);
}

QString grundText(Zeilenbefund befund)
{
    switch (befund) {
    case Zeilenbefund::Memo:
        return QStringLiteral("nicht gebucht (Memo)");
    case Zeilenbefund::FremdeWaehrung:
        return QStringLiteral("nicht gebucht (fremde Währung)");
    case Zeilenbefund::OhneWirkung:
        return QStringLiteral("nicht gebucht (ohne Wirkung)");
    case Zeilenbefund::Gebucht:
        break;
    }
    return {};
}

} // namespace

Buchungsliste::Buchungsliste(QObject* parent) : QAbstractTableModel(parent)
{
}

void Buchungsliste::zeige(std::shared_ptr<const Buchungsplan> plan,
                          const QList<Uebergabestand>& stand)
{
    beginResetModel();
    m_plan = std::move(plan);
    m_zeilen.clear();
    m_stand.clear();
    m_geaendert = false;
    m_schon = stand.size() - stand.count(Uebergabestand::Neu);
    m_ungewiss = stand.count(Uebergabestand::Ungewiss);
    if (m_plan) {
        // A list of more lines than a view can count is shown up to there.
        const qsizetype grenze = std::numeric_limits<int>::max() / 2;
        m_zeilen.reserve(std::min(m_plan->zeilen() + m_plan->uebersicht().gebuehren, grenze));
        m_stand.reserve(m_zeilen.capacity());
        qsizetype nummer = 0; // of the next booking in hand-off order
        const auto zeile = [&](qsizetype z, bool gebucht, bool gebuehr) {
            m_zeilen.append((quint32(z) << 1) | (gebuehr ? 1 : 0));
            Uebergabestand s = Uebergabestand::Neu;
            if (gebucht && nummer < stand.size())
                s = stand.at(nummer);
            nummer += gebucht ? 1 : 0;
            // Ticked at first: what was never handed over to this account.
            m_stand.append(char(char(s) | (gebucht && s == Uebergabestand::Neu ? hakenBit : 0)));
        };
        for (qsizetype z = 0; z < m_plan->zeilen() && m_zeilen.size() < grenze; ++z) {
            const bool gebucht = m_plan->gebucht(z);
            zeile(z, gebucht, false);
            if (m_plan->mitGebuehr(z))
                zeile(z, true, true);
        }
    }
    endResetModel();
}

int Buchungsliste::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_zeilen.size());
}

int Buchungsliste::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Spaltenzahl;
}

QVariant Buchungsliste::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < Spaltenzahl)
        return QString::fromUtf8(titel[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString Buchungsliste::standText(int zeile) const
{
    const qsizetype z = planzeile(zeile);
    if (!m_plan->gebucht(z))
        return grundText(m_plan->befund(z));
    switch (Uebergabestand(m_stand.at(zeile) & ~hakenBit)) {
    case Uebergabestand::Neu:
        return QStringLiteral("neu");
    case Uebergabestand::Uebergeben:
        return QStringLiteral("übergeben");
    case Uebergabestand::Ungewiss:
        return QStringLiteral("ungewiss");
    case Uebergabestand::Laufend:
        return QStringLiteral("wird gerade übergeben");
    }
    return {};
}

QVariant Buchungsliste::data(const QModelIndex& index, int role) const
{
    if (!m_plan || !index.isValid() || index.row() >= m_zeilen.size())
        return {};
    if (role == Qt::CheckStateRole)
        return index.column() == Zeile && gebucht(index.row())
                   ? QVariant(angehakt(index.row()) ? Qt::Checked : Qt::Unchecked)
                   : QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::TextAlignmentRole)
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == Betrag || index.column() == Zeile
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    const int zeile = index.row();
    const qsizetype z = planzeile(zeile);
    const bool gebuehr = istGebuehr(zeile);
    if (index.column() == Stand)
        return standText(zeile);
    if (index.column() == Pruefung)
        return gebuehr ? QString() : m_plan->pruefung(z);
    const Planfakten f = m_plan->fakten(z);
    switch (index.column()) {
    case Zeile:
        return gebuehr ? QString() : QString::number(f.zeile);
    case Datum:
        return f.uhrzeit.isEmpty() ? f.datum : f.datum + u' ' + f.uhrzeit;
    case Art:
        return gebuehr ? QStringLiteral("Gebühr") : f.art;
    case Name:
        return gebuehr ? QStringLiteral("PayPal") : f.name;
    case Betrag:
        return gebuehr ? betragText(*f.gebuehr, f.waehrung) : betragText(f.betrag, f.waehrung);
    case Verwendungszweck: {
        QString zweck = f.verwendungszweck;
        if (role == Qt::ToolTipRole)
            return zweck;
        zweck.replace(u'\n', u' ');
        if (zweck.size() > zweckKurz)
            return zweck.first(zweckKurz - 1) + QStringLiteral("…");
        return zweck;
    }
    }
    return {};
}

QString Buchungsliste::zusammenfassung() const
{
    if (!m_plan)
        return QString();
    QString text = m_plan->uebersicht().zusammenfassung();
    if (m_schon > 0) {
        text += QStringLiteral("; schon übergeben an dieses Konto: %1").arg(m_schon);
        if (m_ungewiss > 0)
            text += QStringLiteral(" (davon ungewiss: %1)").arg(m_ungewiss);
    }
    return text;
}

bool Buchungsliste::gebucht(int zeile) const
{
    return istGebuehr(zeile) || m_plan->gebucht(planzeile(zeile));
}

bool Buchungsliste::angehakt(int zeile) const
{
    return (m_stand.at(zeile) & hakenBit) != 0;
}

void Buchungsliste::hakenSetzen(int zeile, bool haken)
{
    m_stand[zeile] = char(haken ? (m_stand.at(zeile) | hakenBit) : (m_stand.at(zeile) & ~hakenBit));
}

void Buchungsliste::setzeHaken(const QList<int>& zeilen, bool haken)
{
    if (m_gesperrt)
        return;
    for (const int zeile : zeilen) {
        if (zeile < 0 || zeile >= m_zeilen.size() || !gebucht(zeile))
            continue;
        // The booking's line, and its fee's right under it.
        const int erste = istGebuehr(zeile) ? zeile - 1 : zeile;
        const int letzte = erste + 1 < m_zeilen.size() && istGebuehr(erste + 1) ? erste + 1 : erste;
        m_geaendert = m_geaendert || angehakt(erste) != haken;
        for (int z = erste; z <= letzte; ++z)
            hakenSetzen(z, haken);
        emit dataChanged(index(erste, Zeile), index(letzte, Zeile), {Qt::CheckStateRole});
    }
}

void Buchungsliste::umschalten(const QList<int>& zeilen)
{
    for (const int zeile : zeilen) {
        if (zeile >= 0 && zeile < m_zeilen.size() && gebucht(zeile)) {
            setzeHaken(zeilen, !angehakt(zeile));
            return;
        }
    }
}

void Buchungsliste::uebernimmHaken(const QList<bool>& haken)
{
    qsizetype nummer = 0;
    for (int zeile = 0; zeile < m_zeilen.size() && nummer < haken.size(); ++zeile)
        if (gebucht(zeile))
            hakenSetzen(zeile, haken.at(nummer++));
    m_geaendert = true;
    if (!m_zeilen.isEmpty())
        emit dataChanged(index(0, Zeile), index(int(m_zeilen.size()) - 1, Zeile),
                         {Qt::CheckStateRole});
}

QList<bool> Buchungsliste::haken() const
{
    QList<bool> haken;
    if (!m_plan)
        return haken;
    for (int zeile = 0; zeile < m_zeilen.size(); ++zeile)
        if (gebucht(zeile))
            haken.append(angehakt(zeile));
    return haken;
}

qsizetype Buchungsliste::angehakteBuchungen() const
{
    return haken().count(true);
}

void Buchungsliste::setGesperrt(bool gesperrt)
{
    m_gesperrt = gesperrt;
    if (!m_zeilen.isEmpty())
        emit dataChanged(index(0, Zeile), index(int(m_zeilen.size()) - 1, Zeile),
                         {Qt::CheckStateRole});
}

Qt::ItemFlags Buchungsliste::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == Zeile && gebucht(index.row()) && !m_gesperrt)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool Buchungsliste::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != Zeile ||
        !gebucht(index.row()) || m_gesperrt)
        return false;
    setzeHaken({index.row()}, value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}
