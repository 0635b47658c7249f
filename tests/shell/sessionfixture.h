#pragma once

#include "tempdatafolder.h"

#include "shell/commands.h"
#include "shell/dialogs.h"
#include "shell/mainwindow.h"
#include "shell/state.h"
#include "app/workbench.h"
#include "shell/worksession.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "storage/datastore.h"
#include "storage/startup.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The messages shown so far, each as "title: text".
inline QStringList shownTexts()
{
    QStringList texts;
    for (const platform::Message &m : platform::testing::shownMessages())
        texts.append(m.title + QStringLiteral(": ") + m.text);
    return texts;
}

// The real main window over a data folder of its own, for tests that work as a user does: the folder is a
// temporary copy of a case under tests/data (or a new, empty folder), storage is loaded as the start of
// work loads it, and commands are triggered through their menu items and buttons. Questions are answered
// in advance through the message seam (platform::testing).
class SessionFixture
{
public:
    // caseName: a folder under tests/data whose files are copied into the data folder first.
    explicit SessionFixture(const QString &caseName = QString())
    {
        platform::testing::reset();
        platform::testing::setNow(QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
        platform::testing::scriptAnswers();
        platform::setSettingsFile(m_dir.filePath(QStringLiteral("user.ini")));
        if (!caseName.isEmpty())
            copyCase(caseName);
        useFolder(m_app.data, m_dir.path());
        m_app.currentGroup = 1;
        shell::testing::resetForcedExit();
        m_loaded = storage::loadStorageAtStartup(m_app.data, {{}, {}, platform::askRetryOnFileError});
    }

    // Whether the data folder was prepared and storage loaded.
    bool loaded() const { return m_loaded; }
    QString dataFolder() const { return m_dir.path() + u'/'; }
    // The AppSession the work session is handed, over the data folder.
    shell::AppSession &appSession() { return m_app; }
    storage::DataFolder &data() { return m_app.data; }

    // The program's composition root with its work session; made on first use, so that a test can prepare
    // stored data before.
    shell::Workbench &workbench()
    {
        if (!m_workbench) {
            m_workbench = std::make_unique<shell::Workbench>(m_app);
            m_workbench->startSession();
        }
        return *m_workbench;
    }
    shell::WorkSession &session() { return workbench().session(); }
    shell::MainWindow *window() { return session().window(); }

    // Starts work in the main window; shown first when asked, so that focus and painting behave as for
    // the user.
    bool open(bool shown = false)
    {
        if (shown) {
            window()->show();
            if (!QTest::qWaitForWindowExposed(window()))
                return false;
        }
        return session().open();
    }

    // Triggers the command as a user would: through its enabled menu item or button, else (a command with
    // no item of its own) through the main window. False when every item of the command is disabled.
    bool run(const QString &code)
    {
        if (!shell::isCommandCode(code))
            return false;
        const QList<QAction *> actions = window()->actionsFor(code);
        if (actions.isEmpty()) {
            window()->runCommandFromMainWindow(code);
            return true;
        }
        for (QAction *action : actions) {
            if (action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
        return false;
    }

private:
    void copyCase(const QString &caseName)
    {
        const QDir from(QStringLiteral(KURAMASU_TEST_DATA) + u'/' + caseName);
        QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = m_dir.filePath(from.relativeFilePath(source));
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(source, target);
            QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    QTemporaryDir m_dir;
    shell::AppSession m_app;
    bool m_loaded = false;
    std::unique_ptr<shell::Workbench> m_workbench;
};
