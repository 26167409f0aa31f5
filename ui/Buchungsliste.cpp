/*
 * Turns a Buchungsplan into a flat table model. zeige lays out one list line per plan row and one
 * more line for each fee, and packs three things per line: the plan row and a fee flag in a
 * quint32, the hand-off state and the tick in one byte, and an index into a short table of
 * recorded days. filtern then builds m_sichtbar, which maps view rows to those lines, and every
 * method that takes a view row translates it through linie. Cell text is built only on request, by
 * data and text, from the plan's facts. After zeige, ticks change through setzeHaken, umschalten
 * and uebernimmHaken, which announce the check column as changed; setzeHaken refuses any change
 * while the list is locked.
 */
#include "Buchungsliste.h"

#include <QHash>

#include <limits>

namespace {

// Column headers in the order of the Spalte enum, read as UTF-8 by headerData because of the
// umlaut.
const char* const titel[] = {"Zeile", "Datum",  "Art", "Name", "Betrag", "Verwendungszweck",
                             "Stand", "Prüfung"};

// The amount as text, or "zu groß" when the value did not fit in hundredths.
QString betragText(const Betragswert& betrag, const QString& waehrung)
{
    return betrag.zuGross ? QStringLiteral("zu groß") : alsBetrag(betrag.hundertstel, waehrung);
}

// Why a plan row books nothing, for the Stand column; standTextVon calls this only for unbooked
// rows, so the empty result for Gebucht is not shown.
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
                          const QList<Uebergabestand>& stand, const QList<QDate>& tage)
{
    beginResetModel();
    m_plan = std::move(plan);
    m_zeilen.clear();
    m_stand.clear();
    // Index 0 of m_tage is the invalid date, so a line whose m_tag is 0 reads as having no
    // recorded day.
    m_tage = {QDate()};
    m_tag.clear();
    m_geaendert = false;
    m_gefiltert = false;
    m_sichtbar.clear();
    m_filter = Filter::Alle;
    // Every entry of `stand` that is not Neu counts as already handed over, Ungewiss included;
    // m_ungewiss counts that subset.
    m_schon = stand.size() - stand.count(Uebergabestand::Neu);
    m_ungewiss = stand.count(Uebergabestand::Ungewiss);
    if (m_plan) {
        // A list of more lines than a view can count is shown up to there.
        const qsizetype grenze = std::numeric_limits<int>::max() / 2;
        // Reserves room for each row plus each fee, capped at the limit, so appending does not
        // reallocate.
        m_zeilen.reserve(std::min(m_plan->zeilen() + m_plan->uebersicht().gebuehren, grenze));
        m_stand.reserve(m_zeilen.capacity());
        qsizetype nummer = 0; // of the next booking in hand-off order
        QHash<QDate, quint16> tagNummer;
        // Appends one list line. Fee lines pass gebucht as true, so a fee takes its own entry of
        // `stand` and `tage` right after its booking's: if nummer is 3 before such a row, the
        // booking takes entry 3, the fee entry 4, and nummer ends at 5.
        const auto zeile = [&](qsizetype z, bool gebucht, bool gebuehr) {
            m_zeilen.append((quint32(z) << 1) | (gebuehr ? 1 : 0));
            Uebergabestand s = Uebergabestand::Neu;
            // A booking past the end of `stand` stays Neu, so an empty `stand` leaves every
            // booking new and ticked.
            if (gebucht && nummer < stand.size())
                s = stand.at(nummer);
            nummer += gebucht ? 1 : 0;
            // Ticked at first: what was never handed over to this account.
            m_stand.append(char(char(s) | (gebucht && s == Uebergabestand::Neu ? hakenBit : 0)));
            // Bookings go in runs of one day: the table of days stays short.
            quint16 tag = 0;
            // `tage` is indexed by the booking's number, which was just incremented; a missing or
            // invalid date leaves tag 0.
            if (gebucht && nummer - 1 < tage.size() && tage.at(nummer - 1).isValid()) {
                const QDate d = tage.at(nummer - 1);
                auto it = tagNummer.constFind(d);
                // The quint16 index fits at most 65536 days; once the table is full, a day not yet
                // in it falls back to 0 and shows as no day.
                if (it == tagNummer.cend() &&
                    m_tage.size() <= std::numeric_limits<quint16>::max()) {
                    it = tagNummer.insert(d, quint16(m_tage.size()));
                    m_tage.append(d);
                }
                tag = it == tagNummer.cend() ? 0 : *it;
            }
            m_tag.append(tag);
        };
        // Stops once the cap on lines is reached; rows beyond it are left out of the list.
        for (qsizetype z = 0; z < m_plan->zeilen() && m_zeilen.size() < grenze; ++z) {
            const bool gebucht = m_plan->gebucht(z);
            zeile(z, gebucht, false);
            if (m_plan->mitGebuehr(z))
                zeile(z, true, true);
        }
    }
    for (int f = 0; f < 4; ++f)
        m_anzahl[f] = 0;
    // The filter counts are fixed here and ignore any search. Ticks do not change them, because
    // zeigt reads only the state bits and the plan.
    for (int l = 0; l < m_zeilen.size(); ++l)
        for (const Filter f : {Filter::Alle, Filter::Neu, Filter::Auffaellig, Filter::NichtGebucht})
            m_anzahl[int(f)] += zeigt(f, l) ? 1 : 0;
    endResetModel();
}

bool Buchungsliste::zeigt(Filter filter, int linie) const
{
    switch (filter) {
    case Filter::Alle:
        return true;
    case Filter::Neu:
        return gebucht(linie) && standVon(linie) == Uebergabestand::Neu;
    case Filter::Auffaellig:
        // A fee line shares its booking's plan row, so a balance break marks both lines.
        return m_plan->marke(planzeileVon(linie)) == Pruefmarke::Bruch ||
               (gebucht(linie) && (standVon(linie) == Uebergabestand::Ungewiss ||
                                   standVon(linie) == Uebergabestand::Laufend));
    case Filter::NichtGebucht:
        return !gebucht(linie);
    }
    return false;
}

qsizetype Buchungsliste::anzahl(Filter filter) const
{
    return m_anzahl[int(filter)];
}

void Buchungsliste::filtern(Filter filter, const QString& suche)
{
    beginResetModel();
    m_filter = filter;
    m_sichtbar.clear();
    // Alle with an empty search turns filtering off, and rowCount and linie then use m_zeilen
    // directly.
    m_gefiltert = m_plan && (filter != Filter::Alle || !suche.isEmpty());
    if (m_gefiltert) {
        for (int l = 0; l < m_zeilen.size(); ++l) {
            if (!zeigt(filter, l))
                continue;
            if (!suche.isEmpty()) {
                // The row's facts read once for all its columns.
                const Planfakten f = m_plan->fakten(planzeileVon(l));
                bool gefunden = false;
                for (int spalte = 0; spalte < Spaltenzahl && !gefunden; ++spalte) {
                    // The purpose is searched in full through its tooltip text, not in the
                    // shortened display text.
                    const int rolle =
                        spalte == Verwendungszweck ? Qt::ToolTipRole : Qt::DisplayRole;
                    gefunden = text(l, spalte, rolle, f).contains(suche, Qt::CaseInsensitive);
                }
                if (!gefunden)
                    continue;
            }
            m_sichtbar.append(quint32(l));
        }
    }
    endResetModel();
}

int Buchungsliste::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_gefiltert ? m_sichtbar.size() : m_zeilen.size());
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
    return standTextVon(linie(zeile));
}

QString Buchungsliste::standTextVon(int linie) const
{
    const qsizetype z = planzeileVon(linie);
    if (!m_plan->gebucht(z))
        return grundText(m_plan->befund(z));
    switch (standVon(linie)) {
    case Uebergabestand::Neu:
        return QStringLiteral("neu");
    case Uebergabestand::Uebergeben: {
        // The day comes through the line's index into m_tage; index 0 gives an invalid date and
        // the plain "übergeben".
        const QDate tag = m_tag.isEmpty() ? QDate() : m_tage.at(m_tag.at(linie));
        return tag.isValid() ? QStringLiteral("übergeben am %1")
                                   .arg(tag.toString(QStringLiteral("dd.MM.yyyy")))
                             : QStringLiteral("übergeben");
    }
    case Uebergabestand::Ungewiss:
        return QStringLiteral("ungewiss");
    case Uebergabestand::Laufend:
        return QStringLiteral("wird gerade übergeben");
    }
    return {};
}

QVariant Buchungsliste::data(const QModelIndex& index, int role) const
{
    // Guards against rows that a view still asks for after a filter has shrunk the list.
    if (!m_plan || !index.isValid() || index.row() >= rowCount())
        return {};
    const int l = linie(index.row());
    if (role == Qt::CheckStateRole)
        return index.column() == Zeile && gebucht(l)
                   ? QVariant(angehaktLinie(l) ? Qt::Checked : Qt::Unchecked)
                   : QVariant();
    if (role == Qt::TextAlignmentRole)
        return index.column() == Betrag || index.column() == Zeile
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // Stand and Prüfung need no facts, so the plan's facts are read only for the other columns.
    if (index.column() == Stand || index.column() == Pruefung)
        return text(l, index.column(), role, {});
    return text(l, index.column(), role, m_plan->fakten(planzeileVon(l)));
}

QString Buchungsliste::text(int linie, int spalte, int role, const Planfakten& f) const
{
    const qsizetype z = planzeileVon(linie);
    const bool gebuehr = gebuehrlinie(linie);
    switch (spalte) {
    case Stand:
        return standTextVon(linie);
    case Pruefung:
        // A fee line leaves the row number and the check empty; they belong to its booking's line.
        return gebuehr ? QString() : m_plan->pruefung(z);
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
        // The display is capped at zweckKurz characters in all: a 75-character purpose shows its
        // first 59 characters and "…", 60 in all.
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
    // The hand-off count is added only when something was handed over, and the uncertain count
    // only within it.
    if (m_schon > 0) {
        text += QStringLiteral("; schon übergeben an dieses Konto: %1").arg(m_schon);
        if (m_ungewiss > 0)
            text += QStringLiteral(" (davon ungewiss: %1)").arg(m_ungewiss);
    }
    return text;
}

bool Buchungsliste::gebucht(int linie) const
{
    // A fee line always counts as booked, whatever the plan says of its row.
    return gebuehrlinie(linie) || m_plan->gebucht(planzeileVon(linie));
}

bool Buchungsliste::angehakt(int zeile) const
{
    return angehaktLinie(linie(zeile));
}

void Buchungsliste::hakenSetzen(int zeile, bool haken)
{
    // Sets or clears only the tick bit and keeps the Uebergabestand bits below it; `zeile` here is
    // a line of the whole list, not a view row.
    m_stand[zeile] = char(haken ? (m_stand.at(zeile) | hakenBit) : (m_stand.at(zeile) & ~hakenBit));
}

void Buchungsliste::setzeHaken(const QList<int>& zeilen, bool haken)
{
    if (m_gesperrt || !m_plan)
        return;
    for (const int zeile : zeilen) {
        if (zeile < 0 || zeile >= rowCount() || !gebucht(linie(zeile)))
            continue;
        // The booking's line, and its fee's right under it.
        const int erste = gebuehrlinie(linie(zeile)) ? linie(zeile) - 1 : linie(zeile);
        const int letzte =
            erste + 1 < m_zeilen.size() && gebuehrlinie(erste + 1) ? erste + 1 : erste;
        // A change is judged by the booking's tick alone, and the flag is never cleared here.
        m_geaendert = m_geaendert || angehaktLinie(erste) != haken;
        for (int l = erste; l <= letzte; ++l)
            hakenSetzen(l, haken);
    }
    // A fee's line may stand anywhere among the lines shown, or not at all.
    if (rowCount() > 0)
        emit dataChanged(index(0, Zeile), index(rowCount() - 1, Zeile), {Qt::CheckStateRole});
}

void Buchungsliste::umschalten(const QList<int>& zeilen)
{
    for (const int zeile : zeilen) {
        if (zeile >= 0 && zeile < rowCount() && gebucht(linie(zeile))) {
            // The first booked line decides the new tick, and the whole list goes to setzeHaken,
            // which passes over the unbooked lines itself.
            setzeHaken(zeilen, !angehakt(zeile));
            return;
        }
    }
}

void Buchungsliste::uebernimmHaken(const QList<bool>& haken)
{
    qsizetype nummer = 0;
    // Walks booked lines, fee lines included, in file order, which is hand-off order. If `haken`
    // is shorter, the remaining lines keep their ticks; extra entries are ignored.
    for (int l = 0; l < m_zeilen.size() && nummer < haken.size(); ++l)
        if (gebucht(l))
            hakenSetzen(l, haken.at(nummer++));
    // Counts as a user change even when no tick differs, so the taken ticks choose what the next
    // send hands over.
    m_geaendert = true;
    if (rowCount() > 0)
        emit dataChanged(index(0, Zeile), index(rowCount() - 1, Zeile), {Qt::CheckStateRole});
}

QList<bool> Buchungsliste::haken() const
{
    QList<bool> haken;
    if (!m_plan)
        return haken;
    // One entry per booked line, a fee's right after its booking's, matching the order
    // uebernimmHaken expects.
    for (int l = 0; l < m_zeilen.size(); ++l)
        if (gebucht(l))
            haken.append(angehaktLinie(l));
    return haken;
}

qsizetype Buchungsliste::angehakteBuchungen() const
{
    // Counts every true entry of haken(), fee entries included.
    return haken().count(true);
}

void Buchungsliste::setGesperrt(bool gesperrt)
{
    m_gesperrt = gesperrt;
    // The check column is announced as changed so that views repaint the check boxes, whose
    // checkability in flags depends on the lock.
    if (rowCount() > 0)
        emit dataChanged(index(0, Zeile), index(rowCount() - 1, Zeile), {Qt::CheckStateRole});
}

Qt::ItemFlags Buchungsliste::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Only the Zeile column of booked lines carries a check box, and only while unlocked.
    if (index.column() == Zeile && m_plan && gebucht(linie(index.row())) && !m_gesperrt)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool Buchungsliste::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != Zeile || !m_plan ||
        !gebucht(linie(index.row())) || m_gesperrt)
        return false;
    // Goes through setzeHaken so that the fee follows its booking and the change is recorded.
    setzeHaken({index.row()}, value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}
