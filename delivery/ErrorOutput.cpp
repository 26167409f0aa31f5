#include "ErrorOutput.h"

#include "VisibleText.h"

#include <QStringList>

namespace {

constexpr qsizetype lineWidth = 100;
// A wrapped line breaks at its last blank, unless that would leave it shorter than this.
constexpr qsizetype shortestWrappedLine = 60;
constexpr qsizetype shownLines = 5;

bool isContinuationByte(char byte)
{
    return (uchar(byte) & 0xC0) == 0x80;
}

// Where the piece of `line` that starts at `start` ends: at its last blank when there is one
// late enough, else after lineWidth characters, never between the halves of a surrogate pair.
qsizetype wrapAt(QStringView line, qsizetype start)
{
    qsizetype end = start + lineWidth;
    if (end >= line.size())
        return line.size();
    const qsizetype blank = line.lastIndexOf(u' ', end);
    if (blank >= start + shortestWrappedLine)
        return blank;
    if (line[end].isLowSurrogate())
        --end;
    return end;
}

void appendWrapped(QStringList& lines, QStringView line)
{
    qsizetype start = 0;
    while (start < line.size()) {
        const qsizetype end = wrapAt(line, start);
        const QStringView piece = line.sliced(start, end - start).trimmed();
        if (!piece.isEmpty())
            lines.append(piece.toString());
        start = end;
    }
}

} // namespace

QString readableErrorOutput(QByteArrayView bytes, bool cutAtFront)
{
    if (cutAtFront) {
        for (int i = 0; i < 3 && !bytes.isEmpty() && isContinuationByte(bytes.front()); ++i)
            bytes = bytes.sliced(1);
    }
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');

    QStringList lines;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            appendWrapped(lines, visibleText(trimmed));
    }
    if (lines.size() > shownLines)
        lines = lines.sliced(lines.size() - shownLines);
    return lines.join(u'\n');
}

void ErrorTail::append(QByteArrayView bytes)
{
    m_bytes.append(bytes);
    if (m_bytes.size() > keptBytes) {
        m_bytes.remove(0, m_bytes.size() - keptBytes);
        m_cut = true;
    }
}

QString ErrorTail::readable() const
{
    return readableErrorOutput(m_bytes, m_cut);
}
