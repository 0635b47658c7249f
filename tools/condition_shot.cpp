// Renders the condition search window, the four tabs of its editor and the extraction window to PNG
// files:
//   QT_QPA_PLATFORM=offscreen build/bin/condition_shot OUTDIR DATAFOLDER
// over the customers of group 1 of a data folder (for example one filled by bench_generate). The window
// shows three conditions (a memo text, a date range and a check, combined by OR) as confirmed; the
// extraction window shows the customers they match.
#include "features/search/conditioncommands.h"
#include "features/search/conditionwindow.h"
#include "shell/mainwindow.h"
#include "shell/state.h"
#include "app/workbench.h"
#include "shell/worksession.h"

#include "grid/grid.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "screens/listscreen.h"
#include "storage/datastore.h"
#include "storage/startup.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

static void save(QWidget &w, const QString &path)
{
    w.show();
    QApplication::processEvents();
    w.grab().save(path);
    w.hide();
}

static search::ConditionRow conditionRow(const storage::ItemDefinitions &items, int code,
                                         const search::ConditionValues &v)
{
    return {code, search::conditionItemName(items, code), v.description, v.value1, v.value2};
}

int main(int argc, char **argv)
{
    shell::AppSession appSession; // the data folder, installation and current group of the run
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    platform::testing::scriptAnswers(); // nothing may block on a question
    QTemporaryDir folder;
    platform::setSettingsFile(folder.filePath(u"user.ini"_s));
    const QString data = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + u'/';
    appSession.data.dataFolder = data;
    appSession.data.programFolder = data;
    appSession.data.setConfigurationDefaults();
    if (!storage::loadStorageAtStartup(appSession.data))
        return 1;
    shell::Workbench workbench(appSession);
    shell::WorkSession &session = workbench.startSession();
    session.window()->resize(1200, 760);
    session.window()->show();
    session.open();
    const storage::ItemDefinitions &items = appSession.data.config.itemsOfGroup(appSession.currentGroup);

    // A set as the window confirms it: written into a window first, so that the snapshot is the window's.
    search::ConditionSet set;
    set.combine = search::Combine::Or;
    set.rows[0] = conditionRow(items, 73, search::textCondition(u"連絡"_s));
    set.rows[1] = conditionRow(items, 51, search::dateCondition(u"1950/01/01"_s, u"1959/12/31"_s));
    set.rows[2] = conditionRow(items, 61, search::checkCondition(true));
    set.rows[3] = conditionRow(items, 2, {});
    QString snapshot;
    for (const search::ConditionRow &r : set.rows)
        snapshot += (r.itemCode ? u"\t"_s + r.itemName + u"\t\t"_s + QString::number(r.itemCode) + u'\t' + r.description
                                      + u"\t\t"_s + r.value1 + u'\t' + r.value2
                                : QString())
                    + u"\r\n"_s;
    set.snapshot = snapshot;
    set.activeCount = set.setRowCount();

    shell::ConditionWindow window(set, items, appSession.data, session.window(), session.window());
    save(window, out + u"/condition-window.png"_s);

    const search::ConditionRow editorRows[] = {
        conditionRow(items, 73, search::textCondition(u"連絡"_s)),
        conditionRow(items, 37, search::numberCondition(u"1"_s, u"20"_s)),
        conditionRow(items, 51, search::dateCondition(u"1950/01/01"_s, u"1959/12/31"_s)),
        conditionRow(items, 61, search::checkCondition(false)),
    };
    const char16_t *names[] = {u"/editor-text.png", u"/editor-number.png", u"/editor-date.png", u"/editor-check.png"};
    for (int i = 0; i < 4; ++i) {
        shell::ConditionEditor editor(editorRows[i], items, appSession.data, session.window(), &window);
        save(editor, out + QString::fromUtf16(names[i]));
    }
    shell::ConditionEditor master(conditionRow(items, 1, search::textCondition(u"山"_s)), items, appSession.data,
                                  session.window(), &window);
    save(master, out + u"/editor-text-master.png"_s);

    QList<storage::ConditionMark> marks;
    if (!session.conditionSearch().confirm(set, appSession.data.database(appSession.currentGroup),
                                           session.list()->entries(), marks))
        return 1;
    session.showMarks(marks);
    session.window()->grab().save(out + u"/list-marked.png"_s);
    QList<storage::CustomerListEntry> matching;
    for (const storage::CustomerListEntry &e : session.list()->entries())
        if (e.mark == storage::ConditionMark::Match)
            matching.append(e);
    shell::ExtractionWindow extraction(*session.list()->grid(), matching, session.window());
    extraction.resize(1100, 700);
    save(extraction, out + u"/extraction-window.png"_s);
    return 0;
}
