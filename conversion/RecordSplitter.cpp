#include "RecordSplitter.h"

namespace {

QStringView withoutTrailingSpace(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.first(end);
}

} // namespace

void RecordSplitter::feed(QStringView text)
{
    qsizetype start = 0; // first character of the current record not yet kept in m_record
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (m_afterCarriageReturn) {
            m_afterCarriageReturn = false;
            if (c == u'\n') {
                start = i + 1;
                continue;
            }
        }
        if (c == u'"') {
            m_inQuotes = !m_inQuotes;
        } else if (c == u'\r' || c == u'\n') {
            m_afterCarriageReturn = c == u'\r';
            ++m_line;
            if (m_inQuotes) {
                m_record.append(text.sliced(start, i - start));
                m_record.append(u'\n');
            } else {
                endRecord(text.sliced(start, i - start));
            }
            start = i + 1;
        }
    }
    m_record.append(text.sliced(start));
}

void RecordSplitter::endRecord(QStringView tail)
{
    if (m_record.isEmpty()) {
        // The common case: the record lies within one piece, so it is allocated once at its size.
        m_store.anhaengen(withoutTrailingSpace(tail).toString(), m_recordLine);
    } else {
        m_record.append(tail);
        m_record.truncate(withoutTrailingSpace(m_record).size());
        m_record.squeeze();
        m_store.anhaengen(std::move(m_record), m_recordLine);
        m_record = QString();
    }
    m_recordLine = m_line;
}

void RecordSplitter::finish()
{
    // A line break after the last line ends the file rather than starting an empty record;
    // only a file without any content keeps its single empty record.
    if (m_record.isEmpty() && !m_store.istLeer())
        return;
    endRecord({});
}
