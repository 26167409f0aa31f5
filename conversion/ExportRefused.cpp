#include "ExportRefused.h"

ExportRefused::ExportRefused(qint64 zeile, const QString& problem)
    : ExportRefused(QStringLiteral("Zeile %1: %2").arg(zeile).arg(problem), zeile)
{
}

ExportRefused::ExportRefused(const QString& problem) : ExportRefused(problem, 0)
{
}

ExportRefused::ExportRefused(const QString& message, qint64 zeile)
    : UmbucharError(message), m_zeile(zeile)
{
}

ExportRefused ExportRefused::satz(qint64 zeile, const QString& satz)
{
    return ExportRefused(satz, zeile);
}
