#pragma once

#include <QByteArrayView>

// Counts the lines of an export as its bytes come in, pieces of any size, to tell before the
// records are cut how much the store will need: a line with text costs a note, a run of
// lines without any (white space only, quotes aside) costs one note in all.
class Zeilenzaehlung
{
public:
    void feed(QByteArrayView bytes);
    // Ends the last line; call once after the last piece.
    void finish();

    qint64 zeilen() const { return m_zeilen; }
    qint64 zeilenMitText() const { return m_mitText; }
    qint64 leerlaeufe() const { return m_leerlaeufe; }

private:
    // Takes in the bytes from `from` to `to`, all in one line.
    void lineUpTo(const char* from, const char* to);
    void endLine();

    bool m_text = false;        // the line at hand has a byte that is no blank
    bool m_bytesInLine = false; // the line at hand has any bytes at all
    bool m_afterCarriageReturn = false;
    bool m_inLeerlauf = false;
    bool m_anyLine = false;
    qint64 m_zeilen = 0;
    qint64 m_mitText = 0;
    qint64 m_leerlaeufe = 0;
};
