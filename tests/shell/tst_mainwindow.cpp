/*
 * Exercises the shell at three levels: the command table and its dispatcher, the main window built
 * from them, and a Workspace that moves, switches screens, refreshes and quits on top of that
 * window. Window tests raise a screen and compare actions, labels and geometry with literal values
 * or with the rows of commandTable(). Workspace tests put a FakeCursor, an EditState and small
 * callbacks under it, then read the result back from those and from the recorded messages.
 * Dispatcher, window, cursor and edits are declared before the Workspace that holds on to them, so
 * that they outlive it. Answers to message boxes have to be scripted before the step that asks.
 */
#include "grid/editstate.h"
#include "grid/griddelegates.h"
#include "shell/commands.h"
#include "shell/mainwindow.h"
#include "shell/state.h"
#include "shell/workspace.h"

#include "platform/log.h"
#include "platform/message.h"
#include "search/conditionsearch.h"
#include "storage/datastore.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;

namespace {

// A customer list kept in plain members, which the tests set up and read back directly.
// moveCursor() stores whatever row it is given, without a range check, so a navigation that
// overshoots shows up in row instead of being hidden here.
class FakeCursor : public CustomerCursor
{
public:
    int rows = 100;
    int row = 1;
    // Rows, counted from 1, that mark() reports as matches. Left empty, no row matches.
    QList<int> matches;
    int rowCount() const override { return rows; }
    int cursorRow() const override { return row; }
    void moveCursor(int r) override { row = r; }
    // The answer comes from matches alone and does not look at the conditions. A test of condition
    // moves therefore sets both: the conditions, so that a search counts as set, and matches, so
    // that there is something to find.
    storage::ConditionMark mark(int r) const override
    {
        return matches.contains(r) ? storage::ConditionMark::Match : storage::ConditionMark::NoMatch;
    }
};

// One filled row is enough for ConditionSearch to count as set. What the row says has no effect on
// which customers match, since FakeCursor decides that.
search::ConditionSet aSetCondition()
{
    search::ConditionSet set;
    set.rows[0] = {61, u"x"_s, u"「チェックありを検索」"_s, u"1"_s, QString()};
    // The count is kept by hand beside the rows, so a second row added here needs a 2.
    set.activeCount = 1;
    return set;
}

// Gives false both for a disabled action and for a name that finds nothing. A data row that
// expects true on some screen thus also proves that the action exists.
bool actionEnabled(MainWindow &w, const QString &objectName)
{
    auto *a = w.findChild<QAction *>(objectName);
    return a && a->isEnabled();
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

    storage::GeneralSettings m_general; // what the workspaces of the tests navigate by

private slots:
    // Qt Test calls this before every test function and before every data row, so no row inherits
    // answers, recorded messages or settings from the one before.
    void init()
    {
        platform::testing::reset();
        // The jumps of 50 rows that navigation_data() expects rest on these defaults.
        m_general = storage::defaultGeneralSettings();
    }

    void enabling_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("enabledOn"); // the screens (L B H I E) on which it is enabled
        QTest::newRow("保存") << u"menu_sve"_s << u"BHIE"_s;
        QTest::newRow("保存 button") << u"tool_sve"_s << u"BHIE"_s;
        QTest::newRow("切取 button") << u"tool_cut"_s << u"BHIE"_s;
        QTest::newRow("削除 button") << u"tool_del"_s << u"BHIE"_s;
        QTest::newRow("グループ変更") << u"menu_sl2"_s << u"L"_s;
        QTest::newRow("フ削 button") << u"tool_fdl"_s << u"L"_s;
        QTest::newRow("複削") << u"menu_fdx"_s << u"L"_s;
        QTest::newRow("一覧 text input") << u"menu_io1"_s << u"L"_s;
        QTest::newRow("履歴 text output") << u"menu_io4"_s << u"H"_s;
        QTest::newRow("最新の情報に更新") << u"menu_upd"_s << u"L"_s;
        QTest::newRow("条件検索") << u"menu_sch"_s << u"L"_s;
        QTest::newRow("項目移動 button") << u"tool_hdm"_s << u"L"_s;
        QTest::newRow("行挿 button") << u"tool_rin"_s << u"H"_s;
        QTest::newRow("履歴 menu item") << u"menu_rls"_s << u"H"_s;
        QTest::newRow("検索") << u"menu_fnd"_s << u"LH"_s;
        QTest::newRow("並替 button") << u"tool_srt"_s << u"LH"_s;
        QTest::newRow("画像設定") << u"menu_bi1"_s << u"B"_s;
        QTest::newRow("郵便番号→住所変換") << u"menu_zp1"_s << u"B"_s;
        QTest::newRow("ブラウザ起動") << u"menu_brw"_s << u"B"_s;
        QTest::newRow("サイズ７") << u"menu_is7"_s << u"I"_s;
        QTest::newRow("マスタ呼出") << u"menu_msc"_s << u"BHE"_s;
        QTest::newRow("マ編 button") << u"tool_mse"_s << u"BHE"_s;
        QTest::newRow("印刷") << u"menu_prn"_s << u"LBHIE"_s;
        QTest::newRow("新規作成") << u"tool_fnw"_s << u"LBHIE"_s;
        QTest::newRow("初期値設定") << u"menu_ini"_s << u"LBHIE"_s;
        QTest::newRow("移動") << u"menu_m13"_s << u"LBHIE"_s;
        QTest::newRow("バージョン情報") << u"menu_ver"_s << u"LBHIE"_s;
        // An empty string expects the item disabled on every screen. For select all,
        // undoAndSelectAllKeysReachTheControl() shows that the key then works in the focused
        // control.
        QTest::newRow("元に戻す") << u"menu_undo"_s << QString();
        QTest::newRow("すべて選択") << u"menu_selectAll"_s << QString();
        QTest::newRow("一覧選択 menu item") << u"menu_aas"_s << u"BHIE"_s;
        QTest::newRow("画像表示 menu item") << u"menu_aai"_s << u"LBHE"_s;
    }
    void enabling()
    {
        QFETCH(QString, action);
        QFETCH(QString, enabledOn);
        CommandDispatcher commands;
        MainWindow w(commands);
        // The letters stand in the order of kScreens, because letters[i] is taken for kScreens[i].
        // For "LH" the loop expects true, false, true, false, false. A change in the order of
        // kScreens has to be made here too.
        const QString letters = u"LBHIE"_s;
        for (int i = 0; i < 5; ++i) {
            w.raiseScreen(kScreens[size_t(i)]);
            QVERIFY2(actionEnabled(w, action) == enabledOn.contains(letters[i]),
                     qPrintable(action + u" on "_s + screenCode(kScreens[size_t(i)])));
        }
    }

    // The grey band over the screens keeps readable text under a dark desktop palette.
    void sortBandReadsUnderADarkPalette()
    {
        // The palette belongs to the whole application, so it is kept here and put back at the end
        // for the tests that follow.
        const QPalette before = QApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEC));
        QApplication::setPalette(dark);
        {
            // The window is built after the dark palette is set, so that it starts out under it,
            // and it is destroyed at the end of this block, before the old palette returns.
            CommandDispatcher commands;
            MainWindow w(commands);
            const QPalette band = w.findChild<QLabel *>(u"sortLabel"_s)->palette();
            QVERIFY(grid::contrastRatio(band.color(QPalette::WindowText), band.color(QPalette::Window))
                    >= grid::kReadableContrast);
        }
        QApplication::setPalette(before);
    }

    // Looks at the QMenu objects themselves, not at their items. Raising the history screen
    // afterwards in the same window shows that the disabling is undone again and does not stick.
    void wholeMenusOnTheImageScreen()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        w.raiseScreen(Screen::Image);
        QVERIFY(!w.findChild<QMenu *>(u"menu_edit"_s)->isEnabled());
        QVERIFY(!w.findChild<QMenu *>(u"menu_function"_s)->isEnabled());
        QVERIFY(!w.findChild<QMenu *>(u"menu_history"_s)->isEnabled());
        w.raiseScreen(Screen::History);
        QVERIFY(w.findChild<QMenu *>(u"menu_history"_s)->isEnabled());
        QVERIFY(actionEnabled(w, u"menu_rin"_s));
    }

    void screenStrip()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        w.raiseScreen(Screen::History);
        for (Screen screen : kScreens) {
            const QString code = screenCode(screen);
            auto *label = w.findChild<QLabel *>(u"stripLabel_"_s + code);
            // The label of the raised screen is bright red and the other four are dark red, while
            // the yellow text is the same on all five.
            QCOMPARE(label->palette().color(QPalette::Window),
                     screen == Screen::History ? QColor(255, 0, 0) : QColor(64, 0, 0));
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 255, 0));
            // The button of the screen already shown is disabled, the other four can be pressed.
            QCOMPARE(w.findChild<QToolButton *>(u"strip_"_s + code)->isEnabled(), screen != Screen::History);
        }
        // The caption has a line break between its two characters, so it reads downwards in the
        // narrow strip.
        QCOMPARE(w.findChild<QLabel *>(u"stripLabel_aab"_s)->text(), u"基\n本"_s);
        QCOMPARE(w.findChild<QToolButton *>(u"strip_aai"_s)->toolTip(), u"「画像表示」画面"_s);
        QCOMPARE(w.findChild<QToolButton *>(u"nav_m22"_s)->toolTip(), u"後の条件検索に合致した顧客に移動"_s);
    }

    void menuCaptionsAndToolbarCaptions()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        QStringList menus;
        for (QAction *a : w.menuBar()->actions())
            menus << a->text();
        // Comparing whole lists fixes the order of the menus and their letters as well as their
        // names, and an extra menu fails too.
        QCOMPARE(menus, (QStringList{u"画面(&A)"_s, u"ファイル(&F)"_s, u"編集(&E)"_s, u"表示(&V)"_s, u"機能(&U)"_s,
                                     u"移動(&M)"_s, u"履歴(&R)"_s, u"設定(&S)"_s, u"ヘルプ(&H)"_s}));
        auto *zp2 = w.findChild<QAction *>(u"menu_zp2"_s);
        QCOMPARE(zp2->text(), u"住所→郵便番号変換(&A)"_s);
        QCOMPARE(zp2->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5));
        QCOMPARE(w.findChild<QAction *>(u"menu_aah"_s)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F12));
        auto *web = w.findChild<QAction *>(u"tool_web"_s);
        QCOMPARE(web->text(), u"Web"_s);
        QCOMPARE(web->toolTip(), u"ハルカ工房Ｗｅｂサイト表示"_s);
        QCOMPARE(w.findChild<QAction *>(u"tool_rls"_s)->text(), u"後移"_s);
    }

    // Five codes are dispatched and just one handler may run. The others are an unknown code with
    // a handler, an unknown code without one, a toolbar code that is not a command, and a known
    // command without a handler; each has to pass without effect.
    void dispatch()
    {
        CommandDispatcher commands;
        QStringList ran;
        commands.setHandler(u"grp"_s, [&](const CommandContext &) { ran << u"grp"_s; });
        commands.setHandler(u"xyz"_s, [&](const CommandContext &) { ran << u"xyz"_s; }); // not a code: never registered
        commands.setHandler(u"cut"_s,
                            [&](const CommandContext &) { ran << u"cut"_s; }); // an edit button, not a command
        commands.dispatch(u"xyz"_s);
        commands.dispatch(u"abc"_s);
        commands.dispatch(u"cut"_s);
        commands.dispatch(u"prn"_s); // known, nothing registered yet
        commands.dispatch(u"grp"_s);
        QCOMPARE(ran, QStringList{u"grp"_s});
        // p14 and p15 mark the edge: the first is still a command code, the next one is not.
        QVERIFY(isCommandCode(u"p14"_s));
        QVERIFY(!isCommandCode(u"p15"_s));
    }

    // Every code has one row; shortcuts never repeat; every row with a menu or a toolbar has its item there
    // with the caption, key and tooltip of the row.
    void commandTableBuildsTheWindow()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        QSet<QString> codes;
        QSet<int> keys;
        // The two sets collect what earlier rows used, so a repeated code or shortcut fails at its
        // second row and the message names that row's code.
        for (const CommandInfo &c : commandTable()) {
            QVERIFY2(!codes.contains(c.code), qPrintable(c.code));
            codes.insert(c.code);
            if (c.kind == CommandKind::Command)
                QCOMPARE(c.code.size(), 3);
            // A row without a shortcut holds a default QKeyCombination. Many rows may share it, so
            // it must stay out of the check for repeats.
            if (c.shortcut != QKeyCombination()) {
                QVERIFY2(!keys.contains(c.shortcut.toCombined()), qPrintable(c.code));
                keys.insert(c.shortcut.toCombined());
            }
            auto *menuItem = w.findChild<QAction *>(u"menu_"_s + c.code);
            // Tested in both directions: a row that names a menu must have an item, and a row that
            // names none must not have one. The toolbar check below works the same way.
            QCOMPARE(menuItem != nullptr, c.menu != MenuId::NoMenu);
            if (menuItem) {
                QCOMPARE(menuItem->text(), c.menuCaption);
                QCOMPARE(menuItem->shortcut(), QKeySequence(c.shortcut));
            }
            auto *button = w.findChild<QAction *>(u"tool_"_s + c.code);
            QCOMPARE(button != nullptr, c.toolbar != ToolbarId::NoToolbar);
            if (button) {
                QCOMPARE(button->text(), c.shortCaption);
                QCOMPARE(button->toolTip(), c.tooltip);
            }
        }
        for (const QString &code : commandCodes())
            QVERIFY(findCommand(code) && isCommandCode(code));
        QVERIFY(isCommandCode(u"p14"_s));
        QVERIFY(!isCommandCode(u"p15"_s));
        // The window does have a tool_cut button, yet cut is no command code, which is why
        // dispatch() can ignore it.
        QVERIFY(!isCommandCode(u"cut"_s));
        // Screen to code and back again must give the same screen for all five. A code that
        // belongs to a command but not to a screen, such as sve, gives no value.
        for (Screen screen : kScreens)
            QCOMPARE(screenOfCode(screenCode(screen)), std::optional<Screen>(screen));
        QCOMPARE(screenOfCode(u"sve"_s), std::nullopt);
    }

    // The items of a dispatched command are enabled on a screen exactly when its row says so, unless its
    // whole menu is off there.
    void enablingFollowsTheTable()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        for (Screen screen : kScreens) {
            w.raiseScreen(screen);
            for (const CommandInfo &c : commandTable()) {
                if (c.kind != CommandKind::Command)
                    continue;
                // On the image screen the Edit and Function menus are off as a whole, which makes
                // their items read as disabled whatever the row says. Toolbar buttons do not
                // depend on a menu, so the check on them leaves menuOff out.
                const bool menuOff = (c.menu == MenuId::Edit || c.menu == MenuId::Function) && screen == Screen::Image;
                if (auto *item = w.findChild<QAction *>(u"menu_"_s + c.code))
                    QVERIFY2(item->isEnabled() == (isEnabledOn(c, screen) && !menuOff),
                             qPrintable(c.code + u" on "_s + screenCode(screen)));
                if (auto *button = w.findChild<QAction *>(u"tool_"_s + c.code))
                    QVERIFY2(button->isEnabled() == isEnabledOn(c, screen),
                             qPrintable(c.code + u" button on "_s + screenCode(screen)));
            }
        }
    }

    // A value typed into a grid cell is committed before the command runs.
    void cellEditCommittedBeforeSave()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        auto *screen = new QWidget;
        auto *table = new QTableWidget(3, 2, screen);
        (new QVBoxLayout(screen))->addWidget(table);
        w.setScreen(Screen::Basic, screen);
        w.raiseScreen(Screen::Basic);
        w.show();
        // Focus and typing need a window that is really on screen, so the test waits for that
        // before it opens an editor.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        table->setFocus();
        table->setCurrentCell(0, 0);
        // A new QTableWidget has no items and item(0, 0) is null, while editItem() needs one. The
        // comma expression first puts an empty item in the cell and then returns it.
        table->editItem(table->item(0, 0) ? table->item(0, 0)
                                          : (table->setItem(0, 0, new QTableWidgetItem), table->item(0, 0)));
        QLineEdit *editor = table->findChild<QLineEdit *>();
        QVERIFY(editor);
        // No Enter follows, so the text is still in the open editor and not yet in the table's
        // item when the command is triggered.
        QTest::keyClicks(editor, u"A001"_s);
        QString seen;
        // The handler reads the item at the moment it runs. If the commit came after the command,
        // seen would stay empty and the comparison would fail.
        w.commands().setHandler(u"sve"_s, [&](const CommandContext &) { seen = table->item(0, 0)->text(); });
        w.findChild<QAction *>(u"tool_sve"_s)->trigger();
        QCOMPARE(seen, u"A001"_s);
    }

    // An exception that escapes a command does not reach the event loop: it goes to the log, and the next
    // command runs as usual.
    void escapedExceptionIsLogged()
    {
        QTemporaryDir dir;
        // Logging goes to a temporary folder, so the test reads a log that holds its own lines and
        // leaves nothing behind.
        platform::setLogFolder(dir.path());
        CommandDispatcher commands;
        MainWindow w(commands);
        commands.setHandler(u"sve"_s, [](const CommandContext &) { throw std::runtime_error("the disk went away"); });
        w.runCommandFromMainWindow(u"sve"_s);
        bool ran = false;
        // Setting a handler again for the same code replaces the throwing one. That this one runs
        // shows that the exception left the dispatcher usable.
        commands.setHandler(u"sve"_s, [&](const CommandContext &) { ran = true; });
        w.runCommandFromMainWindow(u"sve"_s);
        QVERIFY(ran);
        QFile log(platform::logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        // The folder is set back before the last check, and so before dir deletes the folder at
        // the end of the function.
        platform::setLogFolder(QString());
        // The entry names the command as the place and carries the text of what(), set apart by
        // tabs and ended by a newline.
        QVERIFY(logged.contains(u"\tcommand sve\t\tthe disk went away\n"_s));
    }

    void tooSmallSnapsBack()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        w.show();
        // Integer division makes this a request for 6 by 6 pixels. The window must not follow it
        // below 600 by 400.
        w.resize(100 / 15, 100 / 15);
        QVERIFY(w.width() >= 600);
        QVERIFY(w.height() >= 400);
    }

    // At the smallest size the position stays readable beside the navigation buttons, and at any size
    // every toolbar button is on screen (the main toolbar takes a second line when it must).
    void smallestWindowKeepsEverythingInReach()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The smallest size allowed, one a little above 600 by 400, and a roomy one. They are
        // applied to the same window in turn, so the layout also has to adapt while the window
        // grows.
        for (const QSize size : {w.minimumSize(), QSize(640, 453), QSize(1200, 800)}) {
            w.resize(size);
            // Lets the resize and the new layout take effect, since the geometry read below would
            // otherwise be that of the size before.
            QCoreApplication::processEvents();
            auto *position = w.findChild<QLabel *>(u"position"_s);
            position->setText(u"20,000/20,000"_s);
            const QRect label = position->geometry();
            // The needed width is measured in the label's own font, so the check holds whatever
            // font the platform supplies.
            QVERIFY(label.width() >= position->fontMetrics().horizontalAdvance(position->text()));
            for (auto *button : w.findChildren<QToolButton *>()) {
                // geometry() is relative to the parent, so comparing the two rectangles makes
                // sense as long as the buttons and the label have the same parent.
                if (button->objectName().startsWith(u"nav_"_s))
                    QVERIFY2(!button->geometry().intersects(label), qPrintable(button->objectName()));
            }
            for (const CommandInfo &c : commandTable()) {
                auto *action = w.findChild<QAction *>(u"tool_"_s + c.code);
                if (!action)
                    continue;
                // The action has no place on the screen itself. The QToolButton that shows it is
                // found among the objects associated with the action.
                QWidget *button = nullptr;
                for (QObject *o : action->associatedObjects())
                    if (auto *b = qobject_cast<QToolButton *>(o))
                        button = b;
                QVERIFY2(button && button->isVisible(), qPrintable(c.code));
                // A button can count as visible and still be cut off by the window's edge, so its
                // rectangle is converted to window coordinates and must lie wholly inside.
                const QRect inWindow(button->mapTo(&w, QPoint(0, 0)), button->size());
                QVERIFY2(w.rect().contains(inWindow), qPrintable(c.code));
            }
        }
    }

    void undoAndSelectAllKeysReachTheControl()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        auto *screen = new QWidget;
        auto *edit = new QLineEdit(u"山田太郎"_s, screen);
        (new QVBoxLayout(screen))->addWidget(edit);
        w.setScreen(Screen::Basic, screen);
        w.raiseScreen(Screen::Basic);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        edit->setFocus();
        // Starts without a selection, so that the one found below can come from Ctrl+A alone.
        edit->deselect();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(edit->selectedText(), u"山田太郎"_s);
        // The menu item is disabled, and a disabled action does not take its shortcut. That leaves
        // Ctrl+A to the line edit.
        QVERIFY(!w.findChild<QAction *>(u"menu_selectAll"_s)->isEnabled());
    }

    // A loop that reports every row for a quarter of a second of work: the bar shows every report's value
    // but paints at the start, the end and at most once per 40 ms of work between.
    void progressPaintsAtMostOncePerIntervalOfWork()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        w.resize(1200, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Paints still pending from showing the window are dealt with now, before the counter is
        // installed, so they are not counted.
        QApplication::processEvents();
        // Counts the paint events on their way to the bar. The filter returns false, so each event
        // still reaches the bar and it paints as usual.
        struct PaintCounter : QObject
        {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                paints += e->type() == QEvent::Paint;
                return false;
            }
        } counter;
        w.progressBar()->installEventFilter(&counter);
        using platform::ProgressStep;
        // 2000 rows of 125 microseconds each give the quarter of a second of work.
        constexpr int rows = 2000;
        QElapsedTimer work;
        work.start();
        w.progress(ProgressStep::Start, rows);
        for (int row = 1; row <= rows; ++row) {
            QElapsedTimer step;
            step.start();
            // Spins without running the event loop, as a busy command does, so the bar gets no
            // chance to paint here and depends on progress() for it.
            while (step.nsecsElapsed() < 125'000) {} // a row's work
            w.progress(ProgressStep::Advance, 1);
            // The value must be right after every report, including those that did not lead to a
            // paint.
            QCOMPARE(w.progressBar()->value(), row);
        }
        w.progress(ProgressStep::End);
        const qint64 elapsed = work.elapsed();
        w.progressBar()->removeEventFilter(&counter);
        QVERIFY(counter.paints >= 2);
        // The limit grows with the time really taken, so a slow machine does not fail the test.
        // With 250 ms and an interval of 40 ms it is 2 + 6 = 8 paints, against 2000 reports.
        QVERIFY2(counter.paints <= 2 + elapsed / platform::ProgressBar::kPaintIntervalMs,
                 qPrintable(u"%1 paints in %2 ms"_s.arg(counter.paints).arg(elapsed)));
    }

    void progressAndStatus()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        using platform::ProgressStep;
        w.progress(ProgressStep::Start, 3);
        w.progress(ProgressStep::Advance, 1);
        QCOMPARE(w.progressBar()->value(), 1);
        w.progress(ProgressStep::Advance, 5);
        QCOMPARE(w.progressBar()->value(), 3); // never beyond the maximum
        w.clearProgress();
        QCOMPARE(w.progressBar()->value(), 0);
        // Clearing puts the value back to 0 but keeps the range, so ending now fills the bar to
        // the earlier maximum of 3.
        w.progress(ProgressStep::End);
        QCOMPARE(w.progressBar()->value(), 3);
        // An empty list: the bar must not turn into a busy indicator that never clears.
        w.progress(ProgressStep::Start, 0);
        w.progress(ProgressStep::End);
        w.clearProgress();
        // QProgressBar shows its busy animation when minimum and maximum are both 0, so a start
        // with 0 rows must not leave that range behind.
        QVERIFY(w.progressBar()->maximum() > w.progressBar()->minimum());
        QCOMPARE(w.progressBar()->value(), 0);
        w.showWaitMessage(true, u"しばらくお待ちください…"_s);
        QCOMPARE(w.statusText(), u"しばらくお待ちください…"_s);
        QVERIFY(QApplication::overrideCursor());
        // Qt keeps override cursors on a stack. Ending the wait has to take off the one it put on,
        // as well as empty the status text.
        w.showWaitMessage(false);
        QCOMPARE(w.statusText(), QString());
        QVERIFY(!QApplication::overrideCursor());
    }

    // The single steps and the jumps stop at the ends of the list. With a width of 50, m02 from
    // row 20 would reach -30 and stops at 1, m12 from row 90 would reach 140 and stops at 100, and
    // m12 from row 20 of 200 lands on 70.
    void navigation_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("m03 on row 1") << u"m03"_s << 100 << 1 << 1;
        QTest::newRow("m11 on the last row") << u"m11"_s << 100 << 100 << 100;
        QTest::newRow("m02 from 20 with width 50") << u"m02"_s << 100 << 20 << 1;
        QTest::newRow("m12 near the end") << u"m12"_s << 100 << 90 << 100;
        QTest::newRow("m12 in the middle") << u"m12"_s << 200 << 20 << 70;
        QTest::newRow("m01") << u"m01"_s << 100 << 57 << 1;
        QTest::newRow("m13") << u"m13"_s << 100 << 57 << 100;
        QTest::newRow("m11") << u"m11"_s << 100 << 57 << 58;
    }
    // Each row runs with unsaved edits, so a move has to ask, drop the edits and load once, while
    // a command that leaves the row as it is must do none of this.
    void navigation()
    {
        QFETCH(QString, code);
        QFETCH(int, rows);
        QFETCH(int, from);
        QFETCH(int, to);
        CommandDispatcher commands;
        MainWindow w(commands);
        FakeCursor cursor;
        cursor.rows = rows;
        cursor.row = from;
        int loads = 0;
        grid::EditState edits;
        // The callbacks go by position, as the tests below show: load the customer, save, reload
        // the list, reload the settings, apply them, shut down. A callback put in the wrong place
        // may still compile, since the first four all return bool.
        Workspace ws(&w, &cursor, &edits,
                     {[&] {
                          ++loads;
                          return true;
                      },
                      {},
                      {},
                      {},
                      {},
                      {}},
                     nullptr, m_general);
        w.raiseScreen(Screen::Basic);
        edits.setModified(true); // an unmoving command must not ask
        // Scripted for every data row. Where from equals to, the answer simply stays unused, and
        // the message count of 0 proves that nothing asked for it.
        platform::testing::scriptAnswers({Answer::No});
        ws.navigate(code);
        QCOMPARE(cursor.row, to);
        QCOMPARE(loads, from == to ? 0 : 1);
        QCOMPARE(platform::testing::shownMessages().size(), from == to ? 0 : 1);
        QCOMPARE(edits.isModified(), from == to); // No drops the edits only when moving
    }

    void conditionMatchMoves()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        FakeCursor cursor;
        cursor.row = 50;
        grid::EditState edits;
        search::ConditionSearch conditions;
        Workspace ws(&w, &cursor, &edits, {}, &conditions, m_general);
        // One Ok for each of the two notices expected: no conditions set, and no match after the
        // current row.
        platform::testing::scriptAnswers({Answer::Ok, Answer::Ok});
        ws.navigate(u"m21"_s);
        QCOMPARE(cursor.row, 50);
        QCOMPARE(platform::testing::shownMessages().value(0).title, u"■ 顧客移動 ■"_s);
        QCOMPARE(platform::testing::shownMessages().value(0).text, u"条件検索が設定されていません。"_s);

        conditions.setConditions(aSetCondition());
        // Both matches lie above row 50, so the search downwards finds nothing and leaves the
        // cursor alone. The searches upwards take the nearest match first, 30, and then go on from
        // there to 10 without finding 30 again.
        cursor.matches = {10, 30};
        ws.navigate(u"m22"_s); // the only matches are above
        QCOMPARE(cursor.row, 50);
        QCOMPARE(platform::testing::shownMessages().value(1).kind, platform::MessageKind::Warning);
        QCOMPARE(platform::testing::shownMessages().value(1).text,
                 u"現在行より後に、条件検索に合致した顧客はありませんでした。"_s);
        ws.navigate(u"m21"_s);
        QCOMPARE(cursor.row, 30);
        ws.navigate(u"m21"_s);
        QCOMPARE(cursor.row, 10);
        // Fails if something asked a question that had no scripted answer.
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // The columns after the answer give the state expected after one m11 from row 1: the row,
    // whether edits remain, and how often save was called.
    void unsavedPrompt_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveSucceeds");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<int>("saves");
        QTest::newRow("Yes saves and moves") << int(Answer::Yes) << true << 2 << false << 1;
        // A refused save must lose nothing: save was tried once, but the cursor stays on row 1 and
        // the edits stay marked.
        QTest::newRow("Yes, save refused: stays") << int(Answer::Yes) << false << 1 << true << 1;
        QTest::newRow("No drops and moves") << int(Answer::No) << true << 2 << false << 0;
        QTest::newRow("Cancel keeps everything") << int(Answer::Cancel) << true << 1 << true << 0;
    }
    void unsavedPrompt()
    {
        QFETCH(int, answer);
        QFETCH(bool, saveSucceeds);
        QFETCH(int, row);
        QFETCH(bool, dirty);
        QFETCH(int, saves);
        CommandDispatcher commands;
        MainWindow w(commands);
        FakeCursor cursor;
        int saveCalls = 0;
        grid::EditState edits;
        // The load callback is left empty and the moves still have to succeed, so an empty one
        // must not count as a failed load. The save callback does not touch edits, so it is the
        // workspace that clears the mark after a successful save.
        Workspace ws(&w, &cursor, &edits,
                     {{},
                      [&] {
                          ++saveCalls;
                          return saveSucceeds;
                      },
                      {},
                      {},
                      {},
                      {}},
                     nullptr, m_general);
        w.raiseScreen(Screen::Basic);
        edits.setModified(true);
        // The data table carries the answer as an int, so it is turned back into the enum here.
        platform::testing::scriptAnswers({Answer(answer)});
        ws.navigate(u"m11"_s);
        QCOMPARE(cursor.row, row);
        QCOMPARE(edits.isModified(), dirty);
        QCOMPARE(saveCalls, saves);
        // value(0) gives a default message when the list is empty, so a prompt that never came
        // fails in the comparisons below instead of reading past the end.
        const auto m = platform::testing::shownMessages().value(0);
        QCOMPARE(m.title, u"■ 保存 ■"_s);
        QCOMPARE(m.text, u"保存されていません。\r保存しますか？"_s);
        QCOMPARE(m.buttons, platform::Buttons::YesNoCancel);
    }

    void switchingScreens()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        FakeCursor cursor;
        int loads = 0;
        grid::EditState edits;
        Workspace ws(&w, &cursor, &edits,
                     {[&] {
                          ++loads;
                          return true;
                      },
                      {},
                      {},
                      {},
                      {},
                      {}},
                     nullptr, m_general);
        // Connects the command codes to this workspace. Without it the dispatches below would find
        // no handler and do nothing.
        ws.registerCommands();
        // Starts with no answers, since the first two switches must not ask anything. Later
        // answers are queued one at a time, right before the switch that needs them.
        platform::testing::scriptAnswers({});
        w.commands().dispatch(u"aab"_s);
        QCOMPARE(w.visibleScreen(), Screen::Basic);
        QCOMPARE(loads, 1);
        edits.setModified(true);
        w.commands().dispatch(u"aah"_s); // between input screens: no question, no reload, edits kept
        QCOMPARE(w.visibleScreen(), Screen::History);
        QCOMPARE(loads, 1);
        QVERIFY(edits.isModified());
        QVERIFY(platform::testing::shownMessages().isEmpty());
        platform::testing::queueAnswer(Answer::Cancel);
        // Going back to the list leaves the input screens, so this switch does ask. Cancel keeps
        // the history screen up, and the No below drops the edits and goes on.
        w.commands().dispatch(u"aas"_s);
        QCOMPARE(w.visibleScreen(), Screen::History);
        platform::testing::queueAnswer(Answer::No);
        w.commands().dispatch(u"aas"_s);
        QCOMPARE(w.visibleScreen(), Screen::List);
        QVERIFY(!edits.isModified());
    }

    void loadFailureFallsBackToTheList()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        FakeCursor cursor;
        bool loadWorks = true;
        grid::EditState edits;
        // The callback holds loadWorks by reference, so the test can let the first load succeed
        // and then make the next one fail.
        Workspace ws(&w, &cursor, &edits, {[&] { return loadWorks; }, {}, {}, {}, {}, {}}, nullptr, m_general);
        platform::testing::scriptAnswers({Answer::Ok});
        ws.showScreen(Screen::Basic);
        loadWorks = false;
        ws.navigate(u"m11"_s);
        QCOMPARE(w.visibleScreen(), Screen::List);
        QCOMPARE(platform::testing::shownMessages().value(0).title, u"■ ファイルエラー ■"_s);
        QCOMPARE(
            platform::testing::shownMessages().value(0).text,
            u"ファイルエラーのため移動できません。\r安全のために「一覧選択」画面に移ります。\r\r"
            u"その後「最新の情報に更新」機能を実行するか、必要ならば一度『クラマス 3.0』を終了して再起動してください。"_s);
        // Opening an input screen from the list fails quietly and stays on the list.
        ws.showScreen(Screen::Basic);
        QCOMPARE(w.visibleScreen(), Screen::List);
        // Still the one message from the failed move, so the second failure added none.
        QCOMPARE(platform::testing::shownMessages().size(), 1);
    }

    void quitWithUnsavedEditsAndYes()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        FakeCursor cursor;
        QStringList calls;
        grid::EditState edits;
        Workspace ws(&w, &cursor, &edits,
                     {{},
                      [&] {
                          calls << u"save"_s;
                          return true;
                      },
                      {},
                      {},
                      {},
                      [&] { calls << u"shutdown"_s; }},
                     nullptr, m_general);
        edits.setModified(true);
        // Two quits, two answers. Cancel leaves the edits marked, which is why the second request
        // asks again and can be answered with Yes.
        platform::testing::scriptAnswers({Answer::Cancel, Answer::Yes});
        QVERIFY(!ws.requestQuit());
        QVERIFY(calls.isEmpty());
        QVERIFY(ws.requestQuit());
        // The order matters as much as the calls: the edits are saved before anything is shut
        // down.
        QCOMPARE(calls, (QStringList{u"save"_s, u"shutdown"_s}));
    }

    void refresh()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        FakeCursor cursor;
        search::ConditionSearch conditions;
        QStringList calls;
        grid::EditState edits;
        // Each callback records its name in one shared list, so the check sees both which steps
        // ran and in what order.
        Workspace ws(&w, &cursor, &edits,
                     {{},
                      {},
                      [&] {
                          calls << u"list"_s;
                          return true;
                      },
                      [&] {
                          calls << u"config"_s;
                          return true;
                      },
                      [&] { calls << u"apply"_s; },
                      {}},
                     &conditions, m_general);
        // The No belongs to the first refresh and must leave calls empty. The Yes belongs to the
        // second, which reloads the list, then the settings, and then applies them.
        platform::testing::scriptAnswers({Answer::No, Answer::Yes});
        ws.refreshAll();
        QVERIFY(calls.isEmpty());
        QCOMPARE(platform::testing::shownMessages().value(0).title, u"■ 最新の情報に更新 ■"_s);
        QCOMPARE(platform::testing::shownMessages().value(0).text,
                 u"顧客ファイルに加えて、設定関係も最新の情報に更新します。\r\rよろしいですか？"_s);
        ws.refreshAll();
        QCOMPARE(calls, (QStringList{u"list"_s, u"config"_s, u"apply"_s}));
        calls.clear();
        conditions.setConditions(aSetCondition()); // the release is declined: nothing happens
        // Forgets the earlier messages too, so that value(0) below is the question of this third
        // refresh.
        platform::testing::reset();
        platform::testing::scriptAnswers({Answer::No});
        ws.refreshAll();
        QVERIFY(calls.isEmpty());
        QCOMPARE(platform::testing::shownMessages().value(0).title, u"■ 条件検索解除 ■"_s);
        QCOMPARE(platform::testing::shownMessages().value(0).text,
                 u"最新更新処理には、条件検索を解除する必要があります。\r\r条件検索を解除してよろしいですか？"_s);
        // Declining must keep the search in place, besides reloading nothing.
        QVERIFY(conditions.isSet());
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The moc file is
// included below because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
