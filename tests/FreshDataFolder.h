#pragma once

#include <QFile>
#include <QTemporaryDir>

#include <optional>

// A data folder of the test's own, empty at its start, for the record of what was handed over
// (and whatever else Umbuchar keeps there): programs started while it lives use it too. It is
// set through UMBUCHAR_DATENORDNER, which every platform honours, macOS included.
//
// The data folder is filePath("Umbuchar"), where it lies below XDG_DATA_HOME on Linux, so
// that filePath("Umbuchar/uebergaben.sqlite") is the record.
class FreshDataFolder
{
public:
    FreshDataFolder()
        : m_vorher(qEnvironmentVariableIsSet(variable) ? std::optional(qgetenv(variable))
                                                       : std::nullopt)
    {
        qputenv(variable, QFile::encodeName(m_dir.filePath(QStringLiteral("Umbuchar"))));
    }
    ~FreshDataFolder()
    {
        if (m_vorher)
            qputenv(variable, *m_vorher);
        else
            qunsetenv(variable);
    }
    FreshDataFolder(const FreshDataFolder&) = delete;
    FreshDataFolder& operator=(const FreshDataFolder&) = delete;

    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    static constexpr const char* variable = "UMBUCHAR_DATENORDNER";
    QTemporaryDir m_dir;
    std::optional<QByteArray> m_vorher;
};
