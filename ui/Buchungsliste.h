#pragma once

#include "Buchungsplan.h"
#include "Uebergabeprotokoll.h"

#include <QAbstractTableModel>
#include <QByteArray>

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
    void zeige(std::shared_ptr<const Buchungsplan> plan, const QList<Uebergabestand>& stand = {});
    const Buchungsplan* plan() const { return m_plan.get(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The plan's row of list line `zeile`, and whether the line is that row's fee.
    qsizetype planzeile(int zeile) const { return m_zeilen.at(zeile) >> 1; }
    bool istGebuehr(int zeile) const { return (m_zeilen.at(zeile) & 1) != 0; }

    // "Stand" of list line `zeile`: "neu", "übergeben", "ungewiss" or "nicht gebucht (Memo)".
    QString standText(int zeile) const;
    // The summary line under the list: what the preview says.
    QString zusammenfassung() const;

private:
    std::shared_ptr<const Buchungsplan> m_plan;
    QList<quint32> m_zeilen;  // per list line: the plan's row times two, plus one for a fee
    QByteArray m_stand;       // per list line: the Uebergabestand of its booking
    qsizetype m_schon = 0;    // bookings the record knows
    qsizetype m_ungewiss = 0; // of them uncertain
};
