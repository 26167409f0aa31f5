#pragma once

#include <QString>
#include <QStringView>

// Writes `value` over `target`, in the memory `target` already has when that is large enough
// and held by nobody else. A copy of `target` kept elsewhere keeps its text.
inline void overwrite(QString& target, QStringView value)
{
    if (target.size() != value.size() || !target.isDetached())
        target.resize(value.size());
    // Most values are a few dozen characters: a plain loop, no call to memmove.
    const QChar* from = value.data();
    for (QChar *to = target.data(), *const end = to + value.size(); to < end;)
        *to++ = *from++;
}

// Makes `target` share the text of `source`. Assigning a QString counts references with
// atomic operations, so it is skipped where `target` shares that text already, as it does
// whenever a booking goes the same direction as the one before.
inline void share(QString& target, const QString& source)
{
    if (target.constData() != source.constData())
        target = source;
}
