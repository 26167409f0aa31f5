#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The end of what a script wrote to its error output: a script that writes a lot must not
// fill the memory, and the end of what it wrote says most about why it failed.
class ErrorTail
{
public:
    static constexpr qsizetype keptBytes = 4096;

    void append(QByteArrayView bytes);
    // What was kept, as readableErrorOutput makes it.
    QString readable() const;

private:
    QByteArray m_bytes;
    bool m_cut = false;
};

// Error output as a few plain-text lines fit for a message box: decoded as UTF-8 (what is
// not UTF-8 shows as "�"), control characters shown by their pictures (␀, ␉, ␛), blank
// lines left out, long lines wrapped at about 100 characters, and only the last five of
// these lines kept. `cutAtFront` says the bytes begin in the middle of the output, perhaps in the
// middle of a character, which is then left out rather than shown as "�".
QString readableErrorOutput(QByteArrayView bytes, bool cutAtFront = false);
