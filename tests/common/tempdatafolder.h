#pragma once

#include "storage/datastore.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// Points a DataFolder at a folder: both the ProgramFolder and the DataFolder (ending with a separator),
// every configuration record at the defaults of a new data folder. Nothing is loaded or made.
inline void useFolder(storage::DataFolder &data, const QString &folder)
{
    const QString path = QDir(folder).path() + u'/';
    data.programFolder = path;
    data.dataFolder = path;
    data.setConfigurationDefaults();
}

// A data folder of a test's own: a temporary directory and the DataFolder over it, every configuration
// record at the defaults of a new data folder. The ProgramFolder and the DataFolder are the directory
// itself, or folders of the names given inside it (made at once). Nothing is loaded or made: the test
// loads or creates what it needs, passing data() as the program passes its DataFolder.
class TempDataFolder
{
public:
    explicit TempDataFolder(const QString &dataFolder = QString(), const QString &programFolder = QString())
    {
        m_data.dataFolder = folder(dataFolder);
        m_data.programFolder = folder(programFolder);
        m_data.setConfigurationDefaults();
    }

    bool isValid() const { return m_dir.isValid(); }
    // The temporary directory, ending with a separator.
    QString path() const { return m_dir.path() + u'/'; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    storage::DataFolder &data() { return m_data; }
    const storage::DataFolder &data() const { return m_data; }

private:
    QString folder(const QString &name) const
    {
        const QString path = name.isEmpty() ? this->path() : m_dir.filePath(name) + u'/';
        QDir().mkpath(path);
        return path;
    }

    QTemporaryDir m_dir; // first: the folders are made in it
    storage::DataFolder m_data;
};
