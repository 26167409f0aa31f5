#pragma once

#include "Buchungsplan.h"
#include "Uebergabeprotokoll.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QDate>

#include <memory>

// The plan of a send as a table: each data row of the export in file order, a fee as its own
// line under its booking. Text is made only for the lines asked for, which are those on
// screen; the model keeps five bytes per line: where it lies in the plan, and what the record
// knows of its booking.
class Buchungsliste : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Spalte
    {
        Zeile,
        Datum,
        Art,
        Name,
        Betrag,
        Verwendungszweck,
        Stand,
        Pruefung,
        Spaltenzahl
    };

    // Longer purposes are shortened to this many characters in the list; the tooltip holds
    // all of it.
    static constexpr qsizetype zweckKurz = 60;

    explicit Buchungsliste(QObject* parent = nullptr);

    // Shows `plan` (or nothing), with what the record knows of its bookings, in hand-off
    // order (empty: all new).
    // `tage`, where given, the day each was recorded.
    void zeige(std::shared_ptr<const Buchungsplan> plan, const QList<Uebergabestand>& stand = {},
               const QList<QDate>& tage = {});
    const Buchungsplan* plan() const { return m_plan.get(); }

    // Which lines the list shows.
    enum class Filter
    {
        Alle,
        Neu,          // bookings the record does not know for the account
        Auffaellig,   // rows where the balance breaks, and bookings whose hand-off is uncertain
        NichtGebucht, // rows that book nothing
    };
    // Shows the lines of `filter` whose texts hold `suche` (ignoring case; empty: all of
    // them). Searching makes the text of every line once.
    void filtern(Filter filter, const QString& suche = {});
    Filter filter() const { return m_filter; }
    // How many lines each filter shows, without a search.
    qsizetype anzahl(Filter filter) const;

    // The ticks, one per booking (a fee line shows its booking's): at first the new bookings
    // are ticked, those handed over before or uncertain are not. A send takes exactly the
    // ticked ones.
    bool angehakt(int zeile) const;
    // Ticks or unticks the bookings of these lines (lines of rows that book nothing are passed
    // over); the fee follows its booking.
    void setzeHaken(const QList<int>& zeilen, bool haken);
    // Space on the selected lines: all of their bookings take the opposite of the first one's
    // tick, so a mixed selection ends alike.
    void umschalten(const QList<int>& zeilen);
    // The ticks in hand-off order, a fee's beside its booking's; empty without a plan.
    QList<bool> haken() const;
    // Whether the user changed a tick since the list was shown: only then do the ticks
    // choose what a send hands over. Left as they came, they say what the send does anyway
    // (the new bookings), and the send asks as it always did.
    bool hakenGeaendert() const { return m_geaendert; }
    // Sets the ticks the user chose for another account's list of the same file, in hand-off
    // order, as chosen by the user.
    void uebernimmHaken(const QList<bool>& haken);
    qsizetype angehakteBuchungen() const;
    // While a send runs, no tick changes.
    void setGesperrt(bool gesperrt);
    bool gesperrt() const { return m_gesperrt; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The plan's row of list line `zeile`, and whether the line is that row's fee.
    qsizetype planzeile(int zeile) const { return m_zeilen.at(linie(zeile)) >> 1; }
    bool istGebuehr(int zeile) const { return (m_zeilen.at(linie(zeile)) & 1) != 0; }

    // "Stand" of list line `zeile`: "neu", "übergeben am 10.12.2026", "ungewiss" or
    // "nicht gebucht (Memo)".
    QString standText(int zeile) const;
    // The summary line under the list: what the preview says.
    QString zusammenfassung() const;

private:
    // The line of the whole list that view row `zeile` shows.
    int linie(int zeile) const { return m_gefiltert ? m_sichtbar.at(zeile) : zeile; }
    qsizetype planzeileVon(int linie) const { return m_zeilen.at(linie) >> 1; }
    bool gebuehrlinie(int linie) const { return (m_zeilen.at(linie) & 1) != 0; }
    bool gebucht(int linie) const;
    bool angehaktLinie(int linie) const { return (m_stand.at(linie) & hakenBit) != 0; }
    Uebergabestand standVon(int linie) const
    {
        return Uebergabestand(m_stand.at(linie) & ~hakenBit);
    }
    bool zeigt(Filter filter, int linie) const;
    QString standTextVon(int linie) const;
    // The text of a line's column; `f` are its row's facts (unused for Stand and Prüfung).
    QString text(int linie, int spalte, int role, const Planfakten& f) const;
    void hakenSetzen(int linie, bool haken);

    // The bit of a line's byte that holds its booking's tick; below it, the Uebergabestand.
    static constexpr char hakenBit = char(0x40);

    std::shared_ptr<const Buchungsplan> m_plan;
    QList<quint32> m_zeilen; // per list line: the plan's row times two, plus one for a fee
    QByteArray m_stand;      // per list line: the Uebergabestand of its booking, and its tick
    bool m_gesperrt = false;
    bool m_geaendert = false;
    // Filtered, the lines shown; not filtered, every line is, and this costs nothing.
    bool m_gefiltert = false;
    QList<quint32> m_sichtbar;
    Filter m_filter = Filter::Alle;
    // The days bookings were recorded: per line an index into m_tage (0: none), two bytes.
    QList<QDate> m_tage;
    QList<quint16> m_tag;
    qsizetype m_anzahl[4] = {};
    qsizetype m_schon = 0;    // bookings the record knows
    qsizetype m_ungewiss = 0; // of them uncertain
};
