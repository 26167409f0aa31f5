#pragma once

#include <QFile>
#include <QTemporaryDir>

// A data folder of the test's own, empty at its start, for the record of what was handed over
// (and whatever else Umbuchar keeps there): programs started while it lives use it too.
class FreshDataFolder
{
public:
    FreshDataFolder() : m_vorher(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
    }
    ~FreshDataFolder() { qputenv("XDG_DATA_HOME", m_vorher); }
    FreshDataFolder(const FreshDataFolder&) = delete;
    FreshDataFolder& operator=(const FreshDataFolder&) = delete;

    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_vorher;
};
