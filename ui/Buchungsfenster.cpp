/*
 * Shows the bookings of one loaded file in a table backed by a Buchungsliste model, with controls
 * to filter, search, mark bookings as handed over and save the list. zeigen builds a Buchungsplan
 * from the caller's Zeilenspeicher and reads the handover record without writing to it. It then
 * hands the plan and what was found to the model, refreshes the filter counts and writes the
 * summary line. Marking or unmarking writes the selected bookings' keys to the record after the
 * user confirms, then calls zeigen again, so the stored store pointer must stay valid until the
 * next leeren or zeigen. sperren blocks these changes.
 */
#include "Buchungsfenster.h"

#include "Buchungsliste.h"
#include "Buchungsplan.h"
#include "Dialogs.h"
#include "Uebergabeprotokoll.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// Every child is created with this window as its parent, so Qt deletes them together with it.
Buchungsfenster::Buchungsfenster(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dialogs(dialogs),
      m_vermerken(new QPushButton(QStringLiteral("Als übergeben vermerken"), this)),
      m_entfernen(new QPushButton(QStringLiteral("Vermerk entfernen"), this)),
      m_sichern(new QPushButton(QStringLiteral("Liste sichern…"), this)),
      m_filterwahl(new QComboBox(this)), m_suche(new QLineEdit(this)),
      m_sucheGetippt(new QTimer(this)), m_liste(new Buchungsliste(this)),
      m_tabelle(new QTableView(this)), m_zusammenfassung(new QLabel(this))
{
    setObjectName(QStringLiteral("Buchungsfenster"));
    setWindowTitle(QStringLiteral("Buchungen"));
    // Only the main window keeps the program running: with it closed, an open list does not.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_tabelle->setObjectName(QStringLiteral("tabelle"));
    m_tabelle->setModel(m_liste);
    m_tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabelle->setWordWrap(false);
    m_tabelle->verticalHeader()->hide();
    // Rows of one height: the view need not ask every row for its size, so a list of 200,000
    // rows opens as fast as one of twenty.
    m_tabelle->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tabelle->horizontalHeader()->setStretchLastSection(true);
    // Wide enough for what the columns hold most of the time; a longer text ends in "…".
    const QFontMetrics fm = m_tabelle->fontMetrics();
    // Margin added to each column. For example, an average character width of 7 pixels gives 2·7+4
    // = 18 pixels.
    const int rand = 2 * fm.averageCharWidth() + 4;
    // The first column also holds a check indicator, so its width adds the style's indicator width
    // plus one more margin.
    const int haken = m_tabelle->style()->pixelMetric(QStyle::PM_IndicatorWidth) + rand;
    // One width per column, in column order. The loop below reads Buchungsliste::Spaltenzahl
    // entries, so this array must hold at least that many.
    const int breiten[] = {
        fm.horizontalAdvance(QStringLiteral("999999")) + haken + rand,
        fm.horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + rand,
        fm.horizontalAdvance(QStringLiteral("Zahlung im Einzugsverfahren")) + rand,
        fm.horizontalAdvance(QStringLiteral("Bäckerei Süß GmbH & Co.")) + rand,
        fm.horizontalAdvance(QStringLiteral("-12.345,67 USD")) + rand,
        fm.horizontalAdvance(QStringLiteral("Fahrrad \"Stadtflitzer\" 28 Zoll, Rahmen 56")) + rand,
        fm.horizontalAdvance(QStringLiteral("übergeben am 00.00.0000")) + rand,
        fm.horizontalAdvance(QStringLiteral("Bucht -1.234,56 €, das Guthaben ändert sich")) + rand,
    };
    // Sum of the column widths, used at the end to size the window so that every column fits at
    // first.
    int breite = 0;
    for (int s = 0; s < Buchungsliste::Spaltenzahl; ++s) {
        m_tabelle->setColumnWidth(s, breiten[s]);
        breite += breiten[s];
    }
    // Key presses in the table reach eventFilter before the view handles them.
    m_tabelle->installEventFilter(this);
    m_zusammenfassung->setObjectName(QStringLiteral("zusammenfassung"));
    m_zusammenfassung->setWordWrap(true);
    // Plain text, so a file's text or an error message is never taken as markup.
    m_zusammenfassung->setTextFormat(Qt::PlainText);
    m_zusammenfassung->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_vermerken->setObjectName(QStringLiteral("vermerken"));
    m_entfernen->setObjectName(QStringLiteral("entfernen"));
    m_sichern->setObjectName(QStringLiteral("sichern"));
    for (QPushButton* knopf : {m_vermerken, m_entfernen, m_sichern}) {
        // Return in the list presses none of them.
        knopf->setAutoDefault(false);
        knopf->setDefault(false);
    }
    connect(m_vermerken, &QPushButton::clicked, this, &Buchungsfenster::alsUebergebenVermerken);
    connect(m_entfernen, &QPushButton::clicked, this, &Buchungsfenster::vermerkEntfernen);
    connect(m_sichern, &QPushButton::clicked, this, &Buchungsfenster::listeSichern);

    m_filterwahl->setObjectName(QStringLiteral("filter"));
    m_suche->setObjectName(QStringLiteral("suche"));
    m_suche->setPlaceholderText(QStringLiteral("Suchen"));
    m_suche->setClearButtonEnabled(true);
    // Fills the four filter entries before any list is shown, so the combo box has items from the
    // start.
    filterZaehlen();
    m_sucheGetippt->setSingleShot(true);
    // Each change of the search text restarts this single-shot timer. The filter therefore runs
    // once, 250 ms after the last keystroke, not on every letter.
    m_sucheGetippt->setInterval(250);
    connect(m_filterwahl, &QComboBox::activated, this, &Buchungsfenster::filterAnwenden);
    // qOverload<> picks the argument-less start(), which restarts the timer with the interval set
    // above.
    connect(m_suche, &QLineEdit::textChanged, m_sucheGetippt, qOverload<>(&QTimer::start));
    connect(m_sucheGetippt, &QTimer::timeout, this, &Buchungsfenster::filterAnwenden);

    auto* layout = new QVBoxLayout(this);
    auto* oben = new QHBoxLayout;
    oben->addWidget(m_filterwahl);
    oben->addWidget(m_suche, 1);
    layout->addLayout(oben);
    layout->addWidget(m_tabelle, 1);
    layout->addWidget(m_zusammenfassung);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addWidget(m_vermerken);
    knoepfe->addWidget(m_entfernen);
    knoepfe->addStretch(1);
    knoepfe->addWidget(m_sichern);
    layout->addLayout(knoepfe);
    // Adds 40 pixels to the summed column widths for the layout margins and the frame.
    resize(breite + 40, 480);
}

bool Buchungsfenster::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tabelle && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Copy is checked before the single keys, so the platform's copy shortcut puts the
        // tab-separated selection on the clipboard. Returning true keeps the view's own copy
        // handling out.
        if (key->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(auswahlAlsText());
            return true;
        }
        switch (key->key()) {
        // Space hands the selected rows to the model's umschalten in ascending order.
        case Qt::Key_Space: {
            QList<int> zeilen;
            for (const QModelIndex& index : m_tabelle->selectionModel()->selectedRows())
                zeilen.append(index.row());
            std::sort(zeilen.begin(), zeilen.end());
            m_liste->umschalten(zeilen);
            return true;
        }
        // No key in the list reaches the send; Return would otherwise go on to a default
        // button.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        default:
            break;
        }
    }
    // Other keys, other events and other watched objects take the usual path.
    return QWidget::eventFilter(watched, event);
}

void Buchungsfenster::leeren()
{
    // With no store, gewaehlteSchluessel returns nothing, so marking does nothing until zeigen
    // sets a new store.
    m_store = nullptr;
    m_liste->zeige(nullptr);
    filterZaehlen();
    m_zusammenfassung->clear();
}

void Buchungsfenster::zeigen(const Zeilenspeicher& store, const QString& kontoname,
                             const QString& datei)
{
    leeren();
    // An empty file name keeps the previous one. vermerkAendern reloads without a name, so
    // listeSichern still suggests a name next to the original file.
    if (!datei.isEmpty())
        m_datei = datei;
    // Only the address is kept: the caller's store must outlive this window's use of it.
    m_store = &store;
    m_kontoname = kontoname;
    std::shared_ptr<const Buchungsplan> plan;
    try {
        // Building the plan may throw. The table then stays empty, since leeren already cleared
        // it.
        plan = std::make_shared<const Buchungsplan>(kontoname, store);
    } catch (const UmbucharError& refused) {
        // The send would refuse the file with this sentence: the list says it in its place.
        m_zusammenfassung->setText(refused.message());
        return;
    }
    Vorgeschichte v;
    QString protokollFehler;
    // Only read: without a record file nothing was handed over, and no keys need be made.
    if (!kontoname.isEmpty() && QFileInfo::exists(Uebergabeprotokoll::standardPfad())) {
        try {
            const Uebergabeprotokoll protokoll(Uebergabeprotokoll::standardPfad(),
                                               Uebergabeprotokoll::Zugriff::NurLesen);
            v = protokoll.nachschlagen(kontoname, plan->schluessel(), true);
        } catch (const ProtokollFehler& fehler) {
            // A failing record does not stop the list. It is shown with v's default state, and the
            // summary says the handover state is unknown.
            protokollFehler = fehler.message();
        }
    }
    m_liste->zeige(std::move(plan), v.stand, v.tage);
    filterZaehlen();
    // A list shown anew keeps what the user looks for.
    if (m_filterwahl->currentIndex() > 0 || !m_suche->text().isEmpty())
        filterAnwenden();
    QString text = m_liste->zusammenfassung();
    if (!protokollFehler.isEmpty())
        text += QStringLiteral("; schon übergeben an dieses Konto: unbekannt. ") + protokollFehler;
    m_zusammenfassung->setText(text);
}

void Buchungsfenster::sperren(bool gesperrt)
{
    // Locks the model and disables all three buttons. vermerkAendern also checks the lock, since
    // it can be reached without a button.
    m_liste->setGesperrt(gesperrt);
    m_sichern->setEnabled(!gesperrt);
    m_vermerken->setEnabled(!gesperrt);
    m_entfernen->setEnabled(!gesperrt);
}

void Buchungsfenster::alsUebergebenVermerken()
{
    vermerkAendern(true);
}

void Buchungsfenster::vermerkEntfernen()
{
    vermerkAendern(false);
}

// Maps the selected view rows through planzeile to booking numbers. Rows with a negative number
// are skipped, and a booking selected twice is counted once. A booking with a fee also brings in
// the next number. For example, rows for booking 4 (with fee) and 2 give [4, 5, 2], sorted to [2,
// 4, 5]. When auchAuchAls is set, each key is followed by its auchAls entry if it has one.
QStringList Buchungsfenster::gewaehlteSchluessel(bool auchAuchAls)
{
    const Buchungsplan* plan = m_liste->plan();
    if (!plan || !m_store)
        return {};
    if (m_kontoname.isEmpty()) {
        m_dialogs.showMessage(this, QStringLiteral("Zuerst Kontonamen eingeben!"));
        return {};
    }
    QList<qsizetype> nummern;
    for (const QModelIndex& index : m_tabelle->selectionModel()->selectedRows()) {
        const qsizetype z = m_liste->planzeile(index.row());
        const qsizetype nummer = plan->buchungsnummer(z);
        if (nummer < 0 || nummern.contains(nummer))
            continue;
        nummern.append(nummer);
        // The fee is taken to be the booking numbered right after its own.
        if (plan->mitGebuehr(z))
            nummern.append(nummer + 1);
    }
    if (nummern.isEmpty()) {
        m_dialogs.showMessage(this, QStringLiteral("Bitte zuerst Zeilen mit Buchungen "
                                                   "auswählen; die übrigen bucht Umbuchar nicht."));
        return {};
    }
    std::sort(nummern.begin(), nummern.end());
    const QList<Schluessel> alle = plan->schluessel();
    QStringList schluessel;
    for (const qsizetype nummer : std::as_const(nummern)) {
        schluessel.append(alle.at(nummer).schluessel);
        if (auchAuchAls && !alle.at(nummer).auchAls.isEmpty())
            schluessel.append(alle.at(nummer).auchAls);
    }
    return schluessel;
}

void Buchungsfenster::vermerkAendern(bool vermerken)
{
    if (m_liste->gesperrt())
        return;
    // Removing passes true, so keys are removed under their auchAls entries too. Marking writes
    // only the main keys.
    const QStringList schluessel = gewaehlteSchluessel(!vermerken);
    if (schluessel.isEmpty())
        return;
    // Counted as the send counts: a fee is a booking of its own.
    qsizetype anzahl = 0;
    // Counts bookings for the question. Rows not booked and fee rows are skipped, while a booked
    // row with a fee counts 2. So selecting a booking together with its fee row counts 2, not 3.
    for (const QModelIndex& index : m_tabelle->selectionModel()->selectedRows()) {
        const qsizetype z = m_liste->planzeile(index.row());
        if (m_liste->plan()->gebucht(z) && !m_liste->istGebuehr(index.row()))
            anzahl += m_liste->plan()->mitGebuehr(z) ? 2 : 1;
    }
    const QString buchungen =
        anzahl == 1 ? QStringLiteral("1 Buchung") : QStringLiteral("%1 Buchungen").arg(anzahl);
    const QString frage =
        vermerken
            ? QStringLiteral("%1 als an „%2“ übergeben vermerken? An Saldora wird dabei nichts "
                             "gesendet; beim Senden gelten sie dann als schon übergeben.")
                  .arg(buchungen, m_kontoname)
            : QStringLiteral("Den Vermerk von %1 für „%2“ entfernen? Beim Senden gelten sie "
                             "dann wieder als neu.")
                  .arg(buchungen, m_kontoname);
    if (!m_dialogs.askToConfirm(this, frage,
                                vermerken ? QStringLiteral("Vermerken")
                                          : QStringLiteral("Vermerk entfernen")))
        return;
    try {
        // Opened with its default access, unlike the read-only opening in zeigen, since this step
        // writes to the record.
        Uebergabeprotokoll protokoll(Uebergabeprotokoll::standardPfad());
        if (vermerken)
            protokoll.alsUebergebenVermerken(m_kontoname, schluessel);
        else
            protokoll.vermerkEntfernen(m_kontoname, schluessel);
    } catch (const ProtokollFehler& fehler) {
        m_dialogs.showMessage(this, fehler.message());
        return;
    }
    // Reloads so the table and the summary show the changed marks. Filter and search survive the
    // reload through zeigen.
    zeigen(*m_store, m_kontoname);
}

// Builds one line per selected row in ascending order, with the columns joined by tabs and each
// line ending in a newline, the last included.
QString Buchungsfenster::auswahlAlsText() const
{
    QList<int> zeilen;
    for (const QModelIndex& index : m_tabelle->selectionModel()->selectedRows())
        zeilen.append(index.row());
    std::sort(zeilen.begin(), zeilen.end());
    QString text;
    for (const int zeile : std::as_const(zeilen)) {
        QStringList werte;
        for (int spalte = 0; spalte < Buchungsliste::Spaltenzahl; ++spalte) {
            // The whole purpose, as its tooltip has it.
            const int rolle =
                spalte == Buchungsliste::Verwendungszweck ? Qt::ToolTipRole : Qt::DisplayRole;
            QString wert = m_liste->data(m_liste->index(zeile, spalte), rolle).toString();
            // Tabs and line breaks inside a value become spaces, so a pasted row keeps one line
            // and its columns. For example, "a\tb" becomes "a b".
            for (QChar& c : wert)
                if (c == u'\t' || c == u'\n' || c == u'\r')
                    c = u' ';
            werte.append(wert);
        }
        text += werte.join(u'\t') + u'\n';
    }
    return text;
}

void Buchungsfenster::listeSichern()
{
    const Buchungsplan* plan = m_liste->plan();
    if (!plan)
        return;
    const QFileInfo export_(m_datei);
    // Suggests a name next to the loaded file. For example, "/x/a.b.csv" gives
    // "/x/a.b-Buchungen.csv", because completeBaseName drops only the last suffix.
    const QString vorschlag =
        m_datei.isEmpty() ? QStringLiteral("Buchungen.csv")
                          : export_.absoluteDir().filePath(export_.completeBaseName() +
                                                           QStringLiteral("-Buchungen.csv"));
    const QString pfad = m_dialogs.saveFile(this, QStringLiteral("CSV-Dateien (*.csv)"), vorschlag);
    if (pfad.isEmpty())
        return;
    // Written aside and put in place at the end: a failed write leaves no half list behind.
    QSaveFile datei(pfad);
    // Only %1 is filled here. Each failure below fills %2 with its own reason.
    const QString fehler = QStringLiteral("Die Liste ließ sich nicht nach „%1“ schreiben: %2")
                               .arg(QDir::toNativeSeparators(pfad));
    if (!datei.open(QIODevice::WriteOnly)) {
        m_dialogs.showMessage(this, fehler.arg(datei.errorString()));
        return;
    }
    try {
        // A short write throws, which ends schreibeVorschau. cancelWriting then discards the
        // partly written file.
        schreibeVorschau(*plan, [&datei](const QByteArray& block) {
            if (datei.write(block) != block.size())
                throw UmbucharError(datei.errorString());
        });
    } catch (const UmbucharError& fehlschlag) {
        datei.cancelWriting();
        m_dialogs.showMessage(this, fehler.arg(fehlschlag.message()));
        return;
    }
    // Putting the file in place can still fail, and that failure is reported the same way.
    if (!datei.commit())
        m_dialogs.showMessage(this, fehler.arg(datei.errorString()));
}

void Buchungsfenster::filterZaehlen()
{
    // clear() resets the selection, so the chosen index is saved first and restored after the
    // refill. max turns -1 from an empty box into 0.
    const int gewaehlt = std::max(0, m_filterwahl->currentIndex());
    m_filterwahl->clear();
    // The entries' order must match the values of Buchungsliste::Filter, since filterAnwenden
    // converts the index straight to that type.
    const std::pair<Buchungsliste::Filter, const char*> filter[] = {
        {Buchungsliste::Filter::Alle, "Alle"},
        {Buchungsliste::Filter::Neu, "Neu"},
        {Buchungsliste::Filter::Auffaellig, "Auffällig"},
        {Buchungsliste::Filter::NichtGebucht, "Nicht gebucht"}};
    for (const auto& [f, name] : filter)
        m_filterwahl->addItem(
            QStringLiteral("%1 (%2)").arg(QString::fromUtf8(name)).arg(m_liste->anzahl(f)));
    m_filterwahl->setCurrentIndex(gewaehlt);
}

void Buchungsfenster::filterAnwenden()
{
    // Stopping the timer drops a pending timeout, so a search typed just before a filter choice
    // does not run a second time.
    m_sucheGetippt->stop();
    m_liste->filtern(Buchungsliste::Filter(std::max(0, m_filterwahl->currentIndex())),
                     m_suche->text());
}
