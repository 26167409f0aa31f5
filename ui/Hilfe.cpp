/*
 * Builds the two texts of the Hilfe menu. One is the guide as HTML, with the path of the record of
 * hand-overs filled in. The other is the plain About text. Apart from that path, both are fixed
 * strings.
 */
#include "Hilfe.h"

// The guide is one literal with a single placeholder %1, filled by arg() at the end. The path is
// HTML-escaped first, so characters such as < or & in a folder name show as text instead of
// breaking the markup. arg() fills only the lowest-numbered placeholder, so any further %n added
// to the text stays as written unless another arg() follows.
QString anleitung(const QString& aufzeichnung)
{
    // The sections follow the order of use: getting the export, loading and sending, the list
    // "Buchungen", the questions before a send, and the record and how to start over. The labels
    // quoted here must match those the program shows, or the guide points at buttons that are not
    // there. These are "Senden", "Abbrechen", "Nur die neuen senden" and "Alle senden" in the
    // questions, and "Buchungen zeigen" in the Ablage menu.
    return QStringLiteral(
               "<h2>Umbuchar-Hilfe</h2>"
               "<p>Umbuchar übergibt die Buchungen eines PayPal-Exports einzeln an ein Konto "
               "von Saldora.</p>"

               "<h3>Die Datei aus PayPal</h3>"
               "<ol>"
               "<li>Bei PayPal anmelden (Sprache Deutsch) und "
               "„Aktivitäten → Berichte → Aktivitätsdownload“ öffnen.</li>"
               "<li>Als Transaktionsart „Guthaben-relevant“ wählen (nur, was das "
               "PayPal-Guthaben bewegt) oder „Alle Transaktionen“; Vormerkungen wie "
               "Autorisierungen überspringt Umbuchar dann selbst.</li>"
               "<li>Den Zeitraum wählen, als Format „CSV“, und den Bericht erstellen. Ist er "
               "fertig, ihn herunterladen: Er landet als „Download.CSV“ im Ordner "
               "„Downloads“.</li>"
               "</ol>"
               "<p>Den Export nicht in einer Tabellenkalkulation nachbearbeiten und keine Zeilen "
               "herausfiltern: Umbuchar prüft die Buchungen Zeile für Zeile gegen PayPals "
               "Guthaben.</p>"

               "<h3>Laden und senden</h3>"
               "<ol>"
               "<li>Die Datei auf das Fenster oder auf das Umbuchar-Symbol im Dock ziehen, oder "
               "„Datei auswählen“ drücken (der Dialog öffnet sich im Ordner der letzten Datei). "
               "Es wird immer eine Datei auf einmal geladen.</li>"
               "<li>Bei „Name des Kontos“ steht der Name des letzten Sendens schon da. Für ein "
               "anderes Konto einfach tippen: Der Name wird ersetzt. Er muss genau so lauten "
               "wie in der Kontenmappe von Saldora.</li>"
               "<li>„An Saldora senden“ drücken.</li>"
               "</ol>"

               "<h3>Die Liste „Buchungen“</h3>"
               "<p>Nach dem Laden zeigt das Fenster „Buchungen“ jede Zeile der Datei: ob sie "
               "neu ist, schon übergeben, ungewiss oder nicht gebucht (Memo, fremde Währung, "
               "ohne Wirkung), und ob PayPals Guthaben zu ihr passt („✓“, ein Satz, wo nicht, "
               "oder „nicht prüfbar“). Geschlossen, holt „Ablage → Buchungen zeigen“ es zurück. "
               "Die Leertaste schaltet den Haken der ausgewählten Zeilen um; wer einen Haken "
               "ändert, sendet genau die angehakten Buchungen. Hat das Konto in Saldora schon "
               "einige der Buchungen, diese auswählen und „Als übergeben vermerken“ drücken: "
               "Sie werden dann nicht gesendet.</p>"

               "<h3>Die Fragen vor dem Senden</h3>"
               "<ul>"
               "<li><b>„… Trotzdem senden?“</b> Das Senden würde überraschen: Geld in fremder "
               "Währung ohne Euro-Gegenbuchung wird nicht gebucht und bleibt im "
               "PayPal-Guthaben dieser Währung, oder die Buchungen folgen PayPals Guthaben "
               "nicht Zeile für Zeile (etwa weil Zeilen fehlen). Die Frage nennt Beträge und "
               "Zeilen. „Senden“ übergibt trotzdem, „Abbrechen“ nichts.</li>"
               "<li><b>„… wurden schon an … übergeben“</b> Buchungen dieser Datei gingen schon "
               "an dieses Konto. „Nur die neuen senden“ übergibt nur, was noch fehlt; „Alle "
               "senden“ übergibt alles noch einmal; „Abbrechen“ nichts. „Ungewiss“ heißt: Ein "
               "Skriptlauf wurde beendet, während er lief – ob die Buchung in Saldora "
               "angekommen ist, lässt sich nur dort nachsehen.</li>"
               "<li><b>„Die Aufzeichnung der Übergaben … lässt sich nicht …“</b> Die "
               "Aufzeichnung ist beschädigt oder nicht lesbar; „Senden“ übergibt dann alles, "
               "ohne etwas aufzuzeichnen.</li>"
               "</ul>"

               "<h3>Die Aufzeichnung und neu beginnen</h3>"
               "<p>Welche Buchungen an welches Konto übergeben wurden, steht in<br>"
               "<code>%1</code></p>"
               "<p>Um neu zu beginnen, Umbuchar beenden und diese Datei löschen (mit den "
               "Dateien daneben, deren Name ebenso beginnt). Danach gilt keine Buchung mehr als "
               "übergeben.</p>")
        .arg(aufzeichnung.toHtmlEscaped());
}

// The version number is part of the literal, so it changes only here. The blank line between it
// and the sentence comes from the two newlines, which keep their effect only where the text is
// shown as plain text.
QString ueberUmbuchar()
{
    return QStringLiteral("Umbuchar 1.0.0\n\nÜbergibt die Buchungen eines PayPal-Exports (CSV) "
                          "einzeln an ein Konto von Saldora.");
}
