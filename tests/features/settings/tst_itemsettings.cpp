/*
 * Drives the item settings and initial values windows as a user would and checks what reaches
 * memory, the files and the screens. Tests of the whole path queue a window step with
 * expectWindow, run "hed" or "ini" on the session, and compare state once the command has
 * returned; the step edits the grids and ends the window. Other tests build a window directly and
 * look only at its grids, keys or questions. Window steps and message answers are separate queues,
 * and both must be filled before the action that uses them. A new session fixture is made before
 * each test, and the scripted queue must be empty after it.
 */
#include "shell/scriptedwindows.h"
#include "shell/sessionfixture.h"

#include "faultlayer.h"
#include "features/settings/initialvalueswindow.h"
#include "features/settings/itemsettingswindow.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/errors.h"
#include "screens/basicscreen.h"
#include "screens/extendedscreen.h"
#include "screens/historyscreen.h"
#include "screens/listscreen.h"
#include "shell/help.h"
#include "shell/selectionwindows.h"
#include "storage/customerstore.h"
#include "storage/dispatch.h"
#include "storage/values.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>

#include <cerrno>

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;
using Tab = ItemSettingsWindow::Tab;

namespace {

// The single-select window of the class change: checks its list and chooses a class.
WindowStep chooseClassRow(int row, QString *shown = nullptr)
{
    // The step runs later, while the command has its window open, so the row and the pointer are
    // captured by value and the string behind shown must outlive that run. A failed QVERIFY leaves
    // only this lambda, not the test function.
    return [row, shown](QDialog *d) {
        auto *w = qobject_cast<SingleSelectWindow *>(d);
        QVERIFY(w);
        // Recorded before the active cell is moved, so the last part is the row the window
        // preselected. Opened over class 1 the text ends in "|＜クラス－３＞|1": the name in row 3, then
        // active row 1.
        if (shown)
            *shown = w->prompt() + u'|' + w->grid()->text(1, 0) + u'|' + w->grid()->text(1, 3) + u'|'
                     + QString::number(w->grid()->activeRow());
        // The row is also the class number: with row 3 active, decide makes the dispatcher test
        // receive class 3.
        grid::setActiveCell(*w->grid(), 1, row);
        w->decide();
    };
}

// Window has to be named at the call, since it cannot be deduced from a lambda through
// std::function. The cast comes first, so work receives a non-null pointer of the expected type;
// another kind of dialog fails the test before work runs.
template<typename Window>
WindowStep onWindow(std::function<void(Window *)> work)
{
    return [work](QDialog *d) {
        auto *w = qobject_cast<Window *>(d);
        QVERIFY(w);
        work(w);
    };
}

// Reads the raw file and bypasses the database layer. A file that cannot be opened gives the same
// empty result as an empty one. The lock tests call this again while their Holder is still alive.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the CommonDatabase and the general settings file hold, read without touching memory.
struct Stored
{
    storage::Configuration config;
    storage::GeneralSettings general;
};
// Works on a copy of the folder, whose configuration is put back to defaults before loading, so
// that a value held only in memory cannot pass for a stored one. If either load fails the result
// keeps its default-constructed members, and comparisons with expected values then show the
// failure.
Stored readStored(const storage::DataFolder &data)
{
    storage::DataFolder fresh = data;
    fresh.setConfigurationDefaults();
    Stored s;
    if (storage::load(fresh, u"db1"_s) && storage::load(fresh, u"dt1"_s)) {
        s.config = fresh.config;
        s.general = fresh.general;
    }
    return s;
}

// A customer of the group with string item 1.
QString addCustomer(storage::DataFolder &data, int group, const QString &first)
{
    // The record has to be created before it can be filled and saved. An empty id tells the caller
    // that creating or saving failed; the id is returned only after a successful save.
    storage::CustomerRecord r;
    if (!storage::createCustomerFile(data, group, r))
        return {};
    // One cell for each string item, all empty but the first, because the field holds the whole
    // column as a single clip text.
    QStringList cells(storage::kStringItems);
    cells[0] = first;
    r.qClpAabStr = storage::joinClip(cells, storage::ClipForm::Column);
    return storage::saveCustomer(data, group, r) ? r.qIdu : QString();
}

// Holds a file in another process until destroyed.
class Holder
{
public:
    explicit Holder(const storage::DatabaseFile &file)
    {
        m_process.start(QStringLiteral(LOCK_HOLDER), {file.path, file.password, u"exclusive"_s});
        // Waits until the helper has printed "ready", for up to 30 seconds, so the test goes on
        // only once the helper says it holds the file. Any failed step in the chain leaves ready()
        // false, which callers check before they rely on the lock.
        m_ready = m_process.waitForStarted() && m_process.waitForReadyRead(30000)
                  && m_process.readLine().trimmed() == "ready";
    }
    ~Holder()
    {
        // End of file on its standard input is the signal the helper gets to finish. Waiting
        // afterwards keeps the lock from reaching into the next test when the helper ends within
        // 10 seconds.
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
    }
    bool ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

// Enters text as a committed input method event, so the cell goes through the same editing path as
// real typing, unlike setText. Tests that expect the window to count as changed use this. The
// final commitEdit ends the edit, so the value is in the cell before a button or a close reads it.
void typeInto(grid::Grid *g, int col, int row, const QString &text)
{
    g->setFocus();
    grid::setActiveCell(*g, col, row);
    g->selectAllText(); // as on entering the cell: typing replaces the text
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(g, &event);
    g->commitEdit();
}

} // namespace

// Qt Test runs the private slots, calling init and cleanup around each test function and again for
// each data row; a slot ending in _data supplies the rows for the slot of the same name. The
// fixture is therefore valid only between init and cleanup, and session() must not be used outside
// that span.
class TestItemSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionFixture> m_fx;
    WorkSession &session() { return m_fx->session(); }

private slots:
    void init()
    {
        // A new fixture for each row too, so configuration changed by one test cannot reach the
        // next. Window scripting starts only after the fixture has loaded.
        m_fx = std::make_unique<SessionFixture>();
        QVERIFY(m_fx->loaded());
        scriptWindows();
    }

    void cleanup()
    {
        // Both directions matter. A window nobody scripted is an error, and so is a step left in
        // the queue: its window never opened, so the checks inside it never ran.
        QCOMPARE(unexpectedWindows(), 0);
        QVERIFY(expectedWindows().isEmpty());
        stopScriptingWindows();
        m_fx.reset();
    }

    // The window opens on the class of the current group: group 4 in class 2.
    void opensOnTheCurrentGroupsClass()
    {
        // Groups and classes are numbered from 1 but stored from 0, so group 4 is groups[3] and
        // class 2 is classes[1] and items[1]. Everything is set before the session opens.
        storage::Configuration &c = m_fx->data().config;
        c.groups[3].classNumber = 2;
        c.classes[1].name = u"会員"_s;
        c.items[1].stringHeadings[0] = u"会員番号"_s;
        m_fx->appSession().currentGroup = 4;
        QVERIFY(m_fx->open());
        QString label;
        QString heading;
        expectWindow(onWindow<ItemSettingsWindow>([&](ItemSettingsWindow *w) {
            label = w->classLabel()->text().trimmed();
            heading = w->grid(Tab::BasicTab)->text(2, 1);
            QCOMPARE(w->shownClass(), 2);
            QCOMPARE(w->windowTitle(), u"■ 項目設定 ■"_s);
            // Nothing was edited, so the window closes without a question and no answer has to be
            // scripted.
            w->reject();
        }));
        QVERIFY(m_fx->run(u"hed"_s));
        QCOMPARE(label, u"会員"_s);
        QCOMPARE(heading, u"会員番号"_s);
    }

    // Headings and attributes of every kind: stored in the configuration rows, current in memory and shown
    // on every screen.
    void everyKindIsStoredAndShown()
    {
        // The screens exist before the edit, so the later checks prove that the running session
        // was refreshed and not merely opened with the new values.
        QVERIFY(m_fx->open());
        expectWindow(onWindow<ItemSettingsWindow>([](ItemSettingsWindow *w) {
            grid::Grid *basic = w->grid(Tab::BasicTab);
            basic->setText(2, 5, u"勤務先"_s); // string 5
            basic->setText(3, 5, u"0"_s);      // its IME
            basic->setText(5, 2, u"売上"_s);   // number 2
            // The list index is also the stored value, one more than the decimals displayed: index
            // 3 is stored as 3 and the screens show 2 decimals. The history grid follows the same
            // rule, with index 2 stored as 2 and shown as 1.
            basic->setComboIndex(6, 2, 3);     // 小数桁２
            basic->setText(7, 2, u"0"_s);      // no separators
            basic->setText(9, 3, u"来店日"_s); // date 3
            // Clearing the heading takes the item out of the list: its column is expected to be
            // hidden further down.
            basic->setText(11, 12, QString()); // check 12 without heading
            grid::Grid *history = w->grid(Tab::HistoryTab);
            history->setText(2, 4, u"内容"_s); // history string 1
            history->setText(3, 4, u"0"_s);
            history->setComboIndex(4, 8, 2); // 小数桁１
            grid::Grid *extended = w->grid(Tab::ExtendedTab);
            extended->setText(2, 1, u"趣味"_s);
            extended->setText(5, 2, u"身長"_s);
            extended->setComboIndex(6, 2, 2);
            extended->setText(7, 2, u"0"_s);
            grid::Grid *general = w->grid(Tab::GeneralTab);
            general->setText(1, ItemSettingsWindow::ShowDatesRow, u"0"_s);
            // This list starts with the entry for no item, which is stored as 0, so index 40 is
            // stored as 39. The mail list has no such entry, and there index 20 is stored as 20.
            general->setComboIndex(1, ItemSettingsWindow::UniqueRow, 40); // 数値３
            general->setComboIndex(1, ItemSettingsWindow::MailRow, 20);   // 文字２０
            w->decide();
            QCOMPARE(w->result(), int(QDialog::Accepted));
        }));
        QVERIFY(m_fx->run(u"hed"_s));

        // Indexes here are one less than the row edited: string 5 is stringHeadings[4], date 3 is
        // dateHeadings[2], check 12 is checkHeadings[11].
        const storage::ItemDefinitions &d = m_fx->data().config.items[0];
        QCOMPARE(d.stringHeadings[4], u"勤務先"_s);
        QVERIFY(!d.stringIme[4]);
        QCOMPARE(d.numberHeadings[1], u"売上"_s);
        QCOMPARE(d.numberDecimals[1], 3);
        QVERIFY(!d.numberSeparators[1]);
        QCOMPARE(d.dateHeadings[2], u"来店日"_s);
        QVERIFY(d.checkHeadings[11].isEmpty());
        QCOMPARE(d.historyHeadings[3], u"内容"_s);
        // The history IME flags count string items only, while the headings count all rows: row 4
        // is historyHeadings[3] but historyIme[0].
        QVERIFY(!d.historyIme[0]);
        QCOMPARE(d.historyDecimals, 2);
        // The extended definitions are clip texts of many lines, not arrays of strings, so a
        // single item is taken out by its line number, counted from 1.
        QCOMPARE(storage::ItemDefinitions::clipLine(d.extendedHeadings[0], 1), u"趣味"_s);
        QCOMPARE(storage::ItemDefinitions::clipLine(d.extendedHeadings[1], 2), u"身長"_s);
        QCOMPARE(storage::ItemDefinitions::clipLine(d.extendedDecimals, 2), u"小数桁１"_s);
        QCOMPARE(storage::ItemDefinitions::clipLine(d.extendedSeparators, 2), u"0"_s);
        // Only one heading of this kind was edited, yet 20 cells must still be in use: writing
        // back one line may not drop the others.
        QCOMPARE(storage::splitClip(d.extendedHeadings[0], storage::ClipForm::Column, 90).used, 20);
        // The general tab's ShowDatesRow ends up in this flag; with it off, column 7 of the
        // extended grid is hidden.
        QVERIFY(!d.extendedShown[1]);
        QCOMPARE(d.uniqueItem, 39);
        QCOMPARE(d.mailItem, 20);
        // The checks above established what memory holds. Comparing the full set read back from
        // the files then covers every class and field at once.
        QVERIFY(readStored(m_fx->data()).config.items == m_fx->data().config.items);

        // On the screens.
        grid::Grid *list = session().list()->grid();
        // Item numbers run on across the kinds: number 2 is item 38 (36 + 2) and check 12 is item
        // 72 (60 + 12). listColumnOfItem turns such a number into a grid column.
        QCOMPARE(list->text(storage::listColumnOfItem(5), 0), u"勤務先"_s);
        QCOMPARE(list->text(storage::listColumnOfItem(38), 0), u"売上"_s);
        QCOMPARE(list->cellStyle(storage::listColumnOfItem(38), 1).decimals, 2);
        QVERIFY(list->isColHidden(storage::listColumnOfItem(72)));
        screens::BasicScreen *basic = session().basic();
        QCOMPARE(basic->stringGrid()->text(0, 5), u"勤務先"_s);
        QVERIFY(!basic->stringGrid()->cellStyle(1, 5).imeOn);
        QCOMPARE(basic->numberGrid()->text(0, 2), u"売上"_s);
        QCOMPARE(basic->numberGrid()->cellStyle(1, 2).decimals, 2);
        QVERIFY(!basic->numberGrid()->cellStyle(1, 2).thousands);
        QCOMPARE(basic->dateGrid()->text(0, 3), u"来店日"_s);
        // The history screen lays items out across, so row 4 of the settings grid is column 4
        // here, and row 8 is column 8.
        QCOMPARE(session().history()->historyGrid()->text(4, 0), u"内容"_s);
        QCOMPARE(session().history()->historyGrid()->cellStyle(8, 1).decimals, 1);
        grid::Grid *extended = session().extended()->grid();
        QCOMPARE(extended->text(1, 1), u"趣味"_s);
        QCOMPARE(extended->text(5, 2), u"身長"_s);
        QVERIFY(extended->isColHidden(7));
    }

    // Stored values and the list entries they select, both ways; values outside their lists fall back.
    void generalListsFill_data()
    {
        // The readBack column differs from stored where the value is not in the list. Zip 0
        // becomes 3, URL 37 becomes 14 since strings end at 36, and unique 61 becomes 0 since
        // dates end at 60. For the schedule 0 is a valid choice of no item, but 13 is outside the
        // 12 dates and becomes 3.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("readBack");
        const int unique = ItemSettingsWindow::UniqueRow;
        QTest::newRow("unique 0") << unique << 0 << u"＜指定なし＞"_s << 0;
        QTest::newRow("unique 39") << unique << 39 << u"数値３"_s << 39;
        QTest::newRow("unique 60") << unique << 60 << u"日付１２"_s << 60;
        QTest::newRow("unique 61") << unique << 61 << u"＜指定なし＞"_s << 0;
        QTest::newRow("zip 0") << int(ItemSettingsWindow::ZipRow) << 0 << u"文字３"_s << 3;
        QTest::newRow("zip 36") << int(ItemSettingsWindow::ZipRow) << 36 << u"文字３６"_s << 36;
        QTest::newRow("url 37") << int(ItemSettingsWindow::UrlRow) << 37 << u"文字１４"_s << 14;
        QTest::newRow("honorific 3 -1") << int(ItemSettingsWindow::Honorific3Row) << -1 << u"文字８"_s << 8;
        QTest::newRow("schedule 0") << int(ItemSettingsWindow::ScheduleRow) << 0 << u"＜指定なし＞"_s << 0;
        QTest::newRow("schedule 13") << int(ItemSettingsWindow::ScheduleRow) << 13 << u"日付３"_s << 3;
    }
    void generalListsFill()
    {
        QFETCH(int, row);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QFETCH(int, readBack);
        const auto field = [row](storage::ItemDefinitions &d) -> int & {
            // The position in this array is the row's distance from UniqueRow, so the order must
            // follow the general tab's rows; an entry out of place would write and check another
            // field. Returning a reference lets one lookup serve both setting the value and
            // reading it back.
            int *fields[] = {&d.uniqueItem,        &d.zipItem,           &d.addressItem,
                             &d.honorificItems[0], &d.honorificItems[1], &d.honorificItems[2],
                             &d.mailItem,          &d.urlItem,           &d.scheduleItem};
            return *fields[row - ItemSettingsWindow::UniqueRow];
        };
        ItemDefinitionsSet items = storage::defaultConfiguration().items;
        field(items[0]) = stored;
        // Built directly with class 1 shown, so items[0] is the entry under test. readBack moves
        // the grid contents into the definitions without showing or deciding the window.
        ItemSettingsWindow w(items, storage::defaultConfiguration().classes, 1);
        QCOMPARE(w.grid(Tab::GeneralTab)->text(1, row), shown);
        w.readBack();
        storage::ItemDefinitions back = w.definitions()[0];
        QCOMPARE(field(back), readBack);
    }

    // Edits of class 1, a switch to class 2 through the single-select window, edits there: 決定 stores both.
    void classChangeKeepsTheEditsOfBoth()
    {
        QVERIFY(m_fx->open());
        QString shown;
        expectWindow(onWindow<ItemSettingsWindow>([&](ItemSettingsWindow *w) {
            w->grid(Tab::BasicTab)->setText(2, 1, u"会員番号"_s);
            // Queued inside the outer step, because the chooser opens while the settings window is
            // still running. It has to be in place before the click, which returns only after the
            // chooser has closed.
            expectWindow(chooseClassRow(2, &shown));
            w->button(ItemSettingsWindow::Button::ChangeClass)->click();
            QCOMPARE(w->shownClass(), 2);
            QCOMPARE(w->classLabel()->text().trimmed(), u"＜クラス－２＞"_s);
            // The same cell shows class 2's default heading, so the edit made for class 1 has not
            // leaked into the class now shown.
            QCOMPARE(w->grid(Tab::BasicTab)->text(2, 1), u"文字項目１"_s);
            w->grid(Tab::BasicTab)->setText(2, 1, u"社員番号"_s);
            w->decide();
        }));
        QVERIFY(m_fx->run(u"hed"_s));
        QCOMPARE(shown, u" クラスを選択してください。|クラス名|＜クラス－３＞|1"_s);
        const Stored stored = readStored(m_fx->data());
        QCOMPARE(stored.config.items[0].stringHeadings[0], u"会員番号"_s);
        QCOMPARE(stored.config.items[1].stringHeadings[0], u"社員番号"_s);
        // The current group still belongs to class 1, so the list takes that class's heading
        // although the window was last on class 2.
        QCOMPARE(session().list()->grid()->text(2, 0), u"会員番号"_s);
    }

    // "slc" dispatched from a window: the class chooser over it with the class it hands over preselected; the
    // chosen class is told back, a cancelled chooser tells nothing.
    void classChooserThroughTheDispatcher()
    {
        QVERIFY(m_fx->open());
        // A list rather than a single number, so that a second call from the cancelled chooser
        // would show up as an extra entry.
        QList<int> chosen;
        CommandContext context;
        context.origin = m_fx->window();
        context.classNumber = 2;
        context.numberChosen = [&chosen](int cls) { chosen << cls; };
        QString shown;
        expectWindow(chooseClassRow(3, &shown));
        m_fx->workbench().commands().dispatch(u"slc"_s, context);
        QCOMPARE(shown, u" クラスを選択してください。|クラス名|＜クラス－３＞|2"_s);
        expectWindow([](QDialog *d) { d->reject(); });
        m_fx->workbench().commands().dispatch(u"slc"_s, context);
        QCOMPARE(chosen, QList<int>{3});
    }

    // Another process holds the CommonDatabase: the save fails, the window stays open with its edits, and
    // 取消 leaves memory and file as they were, the class switched away from included.
    void failedSaveThenCancelChangesNothing()
    {
        QVERIFY(m_fx->open());
        const storage::Configuration before = m_fx->data().config;
        const QByteArray file = fileBytes(m_fx->data().databasePath(0));
        // Kept until the test function ends, so the file stays locked during the save attempt and
        // the closing questions that follow.
        Holder holder(m_fx->data().database(0));
        QVERIFY(holder.ready());
        platform::testing::reset();
        // Used in order: No to retrying the save, No to the first closing question, Yes to the
        // second.
        platform::testing::scriptAnswers({Answer::No, Answer::No, Answer::Yes});
        expectWindow(onWindow<ItemSettingsWindow>([](ItemSettingsWindow *w) {
            typeInto(w->grid(Tab::BasicTab), 2, 1, u"会員番号"_s);
            expectWindow(chooseClassRow(3));
            w->changeClass();
            typeInto(w->grid(Tab::BasicTab), 2, 2, u"氏名"_s);
            QVERIFY(w->changed());
            w->decide(); // retry: No
            // Rejected is also a dialog's result before it finishes, so this shows only that the
            // failed save did not accept the window. The edit checked below shows that the grid
            // was not refilled.
            QCOMPARE(w->result(), int(QDialog::Rejected));
            QVERIFY(w->statusText().isEmpty());
            QCOMPARE(w->grid(Tab::BasicTab)->text(2, 2), u"氏名"_s);
            w->reject(); // No: stays open
            // Declining to close puts the focus on the decide button.
            QCOMPARE(w->focusWidget(), w->button(ItemSettingsWindow::Button::Decide));
            w->reject(); // Yes
        }));
        QVERIFY(m_fx->run(u"hed"_s));
        const QString close = u"■ 項目設定 ■: 項目設定データが変更されています。\r\rこのまま終了してよろしいですか？"_s;
        QCOMPARE(shownTexts(),
                 (QStringList{u"■ ファイルエラー ■: "_s + platform::fileErrorText(u"保存"_s), close, close}));
        // Both edits, in class 1 before the switch and in class 3 after it, lived only in the
        // window, so the session's configuration must equal the copy taken at the start.
        QVERIFY(m_fx->data().config == before);
        QCOMPARE(session().list()->grid()->text(2, 0), u"顧客コード"_s);
        QCOMPARE(fileBytes(m_fx->data().databasePath(0)), file);
    }

    // Which edits mark the window changed, so that 取消 asks: typing, a list choice and every check box,
    // the general tab's three included; nothing the window filled itself.
    void changeMark_data()
    {
        // The tab number serves both as the index in the tab widget and as the window's Tab value.
        // With an empty action the cell is only read, and the window must close without asking.
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("asks");
        QTest::newRow("hed nothing") << u"hed"_s << 0 << u""_s << 2 << 1 << false;
        QTest::newRow("hed heading") << u"hed"_s << 0 << u"type"_s << 2 << 1 << true;
        QTest::newRow("hed ime") << u"hed"_s << 0 << u"click"_s << 3 << 1 << true;
        QTest::newRow("hed decimals") << u"hed"_s << 0 << u"choose"_s << 6 << 1 << true;
        QTest::newRow("hed history separator") << u"hed"_s << 1 << u"click"_s << 5 << 8 << true;
        QTest::newRow("hed general check") << u"hed"_s << 3 << u"click"_s << 1 << 2 << true;
        QTest::newRow("hed general list") << u"hed"_s << 3 << u"choose"_s << 1 << 5 << true;
        QTest::newRow("ini nothing") << u"ini"_s << 0 << u""_s << 1 << 1 << false;
        QTest::newRow("ini jump") << u"ini"_s << 0 << u"type"_s << 1 << 2 << true;
        QTest::newRow("ini start screen") << u"ini"_s << 0 << u"choose"_s << 1 << 3 << true;
        QTest::newRow("ini find ime") << u"ini"_s << 0 << u"click"_s << 1 << 4 << true;
        QTest::newRow("ini group class") << u"ini"_s << 1 << u"choose"_s << 1 << 2 << true;
        QTest::newRow("ini class name") << u"ini"_s << 2 << u"type"_s << 1 << 3 << true;
    }
    void changeMark()
    {
        QFETCH(QString, window);
        QFETCH(int, tab);
        QFETCH(QString, action);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(bool, asks);
        const storage::DataFolder &s = m_fx->data();
        std::unique_ptr<QDialog> dialog;
        grid::Grid *g = nullptr;
        if (window == u"hed") {
            // The concrete pointer is needed to fetch the grid; after that the dialog is owned and
            // handled through its base class, so both windows share the rest of the test.
            auto *w = new ItemSettingsWindow(s.config.items, s.config.classes, 1);
            g = w->grid(Tab(tab));
            dialog.reset(w);
        } else {
            auto *w = new InitialValuesWindow({s.general, s.config.classes, s.config.groups});
            g = w->grid(InitialValuesWindow::Tab(tab));
            dialog.reset(w);
        }
        dialog->show();
        // Key and focus handling need a window that is really on screen, and the grid's tab must
        // be the current one before the grid can take focus.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->findChild<QTabWidget *>(u"tabs"_s)->setCurrentIndex(tab);
        const QString before = g->text(col, row);
        if (action == u"type") {
            typeInto(g, col, row, u"2"_s);
        } else if (action == u"click") {
            g->clickCell(col, row);
        } else if (action == u"choose") {
            g->setFocus();
            grid::setActiveCell(*g, col, row);
            // Shift+Down moves the cell's list to another entry from the keyboard, as a user
            // would, where setComboIndex would set it from code.
            QTest::keyClick(g, Qt::Key_Down, Qt::ShiftModifier);
        }
        // Makes sure the action altered the cell; otherwise a missing question could come from an
        // edit that never happened.
        if (!action.isEmpty())
            QVERIFY(g->text(col, row) != before);
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        platform::testing::reset();
        // With No scripted, a window that asks stays open: one message, no finished signal. One
        // that does not ask closes at once: no message, one signal. The two counts must be
        // opposites.
        platform::testing::scriptAnswers({Answer::No});
        dialog->reject();
        QCOMPARE(platform::testing::shownMessages().size(), asks ? 1 : 0);
        QCOMPARE(finished.size(), asks ? 0 : 1);
    }

    // Down arrow on the tab strip enters the shown grid at its first column; Up in row 1 goes back.
    void tabStripKeys()
    {
        const storage::DataFolder &s = m_fx->data();
        ItemSettingsWindow w(s.config.items, s.config.classes, 1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (Tab tab : {Tab::BasicTab, Tab::GeneralTab}) {
            w.tabs()->setCurrentIndex(tab);
            grid::Grid *g = w.grid(tab);
            // Starts away from the target, at row 3 and on the basic tab at column 5, so landing
            // in row 1 at the first editable column (2 there, 1 on the general tab) proves that
            // Down moved the cell.
            grid::setActiveCell(*g, tab == Tab::GeneralTab ? 1 : 5, 3);
            w.tabs()->tabBar()->setFocus();
            QTest::keyClick(w.tabs()->tabBar(), Qt::Key_Down);
            // The grid may hand the focus to a child such as its editor, so a descendant counts as
            // well.
            QCOMPARE(w.focusWidget() == g || g->isAncestorOf(w.focusWidget()), true);
            QCOMPARE(g->activeCol(), tab == Tab::GeneralTab ? 1 : 2);
            QCOMPARE(g->activeRow(), 1);
            QTest::keyClick(g, Qt::Key_Up);
            QCOMPARE(w.focusWidget(), w.tabs()->tabBar());
        }
    }

    // Headings take 16 bytes, group and class names 40 (a full-width character counts 2).
    void nameLimits_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("bytes");
        QTest::newRow("string heading") << u"hed"_s << 0 << 2 << 16;
        QTest::newRow("history heading") << u"hed"_s << 1 << 2 << 16;
        QTest::newRow("extended check heading") << u"hed"_s << 2 << 11 << 16;
        QTest::newRow("group name") << u"ini"_s << 1 << 2 << 40;
        QTest::newRow("class name") << u"ini"_s << 2 << 1 << 40;
    }
    void nameLimits()
    {
        QFETCH(QString, window);
        QFETCH(int, tab);
        QFETCH(int, col);
        QFETCH(int, bytes);
        const storage::DataFolder &s = m_fx->data();
        ItemSettingsWindow hed(s.config.items, s.config.classes, 1);
        InitialValuesWindow ini({s.general, s.config.classes, s.config.groups});
        grid::Grid *g = window == u"hed" ? hed.grid(Tab(tab)) : ini.grid(InitialValuesWindow::Tab(tab));
        // For a limit of 16 this is 8 full-width characters, which fit exactly. A ninth would need
        // 18 bytes, so setText reports Cut and keeps the first 8. With half-width letters, 17 are
        // cut to 16.
        const QString full(bytes / 2, QChar(u'あ'));
        QCOMPARE(g->setText(col, 1, full), grid::CellFit::Fits);
        QCOMPARE(g->setText(col, 1, full + u'い'), grid::CellFit::Cut);
        QCOMPARE(g->text(col, 1), full);
        QCOMPARE(g->setText(col, 1, QString(bytes + 1, u'a')), grid::CellFit::Cut);
        QCOMPARE(g->text(col, 1), QString(bytes, u'a'));
    }

    // Frozen columns 0 and a jump step of 0: stored as 0 and 1 (the bytes of the general settings file),
    // the list freezes its mark column only, and the values are current at once.
    void frozenColumnsAndJumpStep()
    {
        QVERIFY(m_fx->open());
        expectWindow(onWindow<InitialValuesWindow>([](InitialValuesWindow *w) {
            QCOMPARE(w->windowTitle(), u"■ 初期値設定 ■"_s);
            grid::Grid *g = w->grid(InitialValuesWindow::GeneralTab);
            QCOMPARE(g->text(1, InitialValuesWindow::FrozenRow), u"1"_s);
            QVERIFY(g->isRowHidden(InitialValuesWindow::NoticeRow));
            g->setText(1, InitialValuesWindow::FrozenRow, u"0"_s);
            g->setText(1, InitialValuesWindow::JumpRow, u"0"_s);
            g->setText(1, InitialValuesWindow::PrefectureRow, u"0"_s);
            w->decide();
        }));
        QVERIFY(m_fx->run(u"ini"_s));
        // Compares the file as a whole, so a changed size, order or value anywhere in the record
        // fails, not only the fields edited here.
        QCOMPARE(fileBytes(m_fx->data().generalSettingsPath()), QByteArray::fromHex("00000000"
                                                                                    "01000000"
                                                                                    "01000000"
                                                                                    "ffff"
                                                                                    "0000"
                                                                                    "ffff"
                                                                                    "00000000"));
        QCOMPARE(m_fx->data().general.frozenColumns, 0);
        QCOMPARE(m_fx->data().general.jumpStep, 1);
        grid::Grid *list = session().list()->grid();
        // The grid's count includes the mark column, so it is one more than the setting: 0 gives
        // 1, and the default of 1 gives 2. Column 2, the first after the mark column, is then no
        // longer frozen and must not be bold.
        QCOMPARE(list->frozenCols(), 1);
        QVERIFY(!list->cellStyle(2, 1).bold);
    }

    // Group 2, the current group, moved to class 3: class 3's headings everywhere, the list read again in
    // class 3's order with the cursor on the same customer, the widths kept under the class they belong to.
    void currentGroupMovedToAnotherClass()
    {
        m_fx->appSession().currentGroup = 2;
        // A reference to the live data, so the same name first prepares class 3, which is index 2,
        // and later shows what the command changed.
        storage::DataFolder &s = m_fx->data();
        s.config.items[2].stringHeadings[0] = u"会員番号"_s;
        s.config.items[2].historyHeadings[3] = u"内容"_s;
        s.config.items[2].extendedHeadings[0] = u"趣味\r\n"_s;
        s.installation.listSortKeys[2][0] = 2; // class 3: string item 1, descending
        s.installation.listSortOrders[2][0] = 2;
        // Width indexes are one less than the grid column: entry 2 belongs to column 3.
        s.installation.listWidths[2][2] = 20.0f;
        const QString first = addCustomer(m_fx->data(), 2, u"あ"_s);
        const QString second = addCustomer(m_fx->data(), 2, u"い"_s);
        QVERIFY(m_fx->open(true));
        screens::ListScreen *list = session().list();
        QCOMPARE(list->entry(1).id, first);
        list->setCursorRow(1);
        // Set while the group is still in class 1, so the move has to save this width under class
        // 1 before it loads the widths of class 3.
        list->grid()->setColWidth(3, 15);
        expectWindow(onWindow<InitialValuesWindow>([](InitialValuesWindow *w) {
            w->grid(InitialValuesWindow::GroupTab)->setComboIndex(1, 2, 3);
            w->decide();
        }));
        QVERIFY(m_fx->run(u"ini"_s));

        QCOMPARE(readStored(m_fx->data()).config.groups[1].classNumber, 3);
        QCOMPARE(list->grid()->text(2, 0), u"会員番号"_s);
        QCOMPARE(session().basic()->stringGrid()->text(0, 1), u"会員番号"_s);
        QCOMPARE(session().history()->historyGrid()->text(4, 0), u"内容"_s);
        QCOMPARE(session().extended()->grid()->text(1, 1), u"趣味"_s);
        // Class 3 sorts descending, so い now comes before あ and the two customers swap places. The
        // cursor stays with the first customer and therefore moves from row 1 to row 2.
        QCOMPARE((QStringList{list->entry(1).id, list->entry(2).id}), (QStringList{second, first}));
        QCOMPARE(list->cursorRow(), 2);
        QCOMPARE(s.installation.listWidths[0][2], 15.0f);
        QCOMPARE(list->grid()->colWidth(3), 20.0);

        // A width changed after the move must go to class 3. Closing the session window writes the
        // settings file, which is then read into a fresh structure so that memory cannot hide a
        // missing write.
        list->grid()->setColWidth(4, 17);
        QVERIFY(session().window()->close());
        storage::InstallationSettings written;
        QVERIFY(storage::loadInstallationSettings(m_fx->data().installationSettingsPath(), &written));
        QCOMPARE(written.listWidths[2][3], 17.0f);
        QCOMPARE(written.listWidths[2][2], 20.0f);
        QCOMPARE(written.listWidths[0][2], 15.0f);
    }

    // Another process holds the CommonDatabase: the initial values are not stored, the window stays open,
    // and 取消 leaves memory, files and the list as they were.
    void failedInitialValuesSaveChangesNothing()
    {
        QVERIFY(m_fx->open());
        const storage::DataFolder before = m_fx->data();
        const QByteArray dt1 = fileBytes(m_fx->data().generalSettingsPath());
        const QByteArray common = fileBytes(m_fx->data().databasePath(0));
        Holder holder(m_fx->data().database(0));
        QVERIFY(holder.ready());
        platform::testing::reset();
        // Used in order: No to retrying the save, then Yes to closing with unsaved changes.
        platform::testing::scriptAnswers({Answer::No, Answer::Yes});
        expectWindow(onWindow<InitialValuesWindow>([](InitialValuesWindow *w) {
            typeInto(w->grid(InitialValuesWindow::GeneralTab), 1, InitialValuesWindow::FrozenRow, u"3"_s);
            typeInto(w->grid(InitialValuesWindow::GroupTab), 2, 1, u"本店"_s);
            w->grid(InitialValuesWindow::GroupTab)->setComboIndex(1, 1, 2);
            w->decide(); // retry: No
            QCOMPARE(w->result(), int(QDialog::Rejected));
            // Reads the grids again after the failed save: the typed 3 is still there, while the
            // session's own settings are untouched.
            QCOMPARE(w->readBack().general.frozenColumns, 3);
            w->reject(); // Yes
        }));
        QVERIFY(m_fx->run(u"ini"_s));
        QCOMPARE(
            shownTexts(),
            (QStringList{u"■ ファイルエラー ■: "_s + platform::fileErrorText(u"保存"_s),
                         u"■ 初期値設定 ■: 初期値データが変更されています。\r\rこのまま終了してよろしいですか？"_s}));
        QVERIFY(m_fx->data().config == before.config);
        QVERIFY(m_fx->data().general == before.general);
        QCOMPARE(fileBytes(m_fx->data().generalSettingsPath()), dt1);
        QCOMPARE(fileBytes(m_fx->data().databasePath(0)), common);
        // Two is the mark column plus the one frozen column in force before the edit; the
        // abandoned value of 3 would have given four.
        QCOMPARE(session().list()->grid()->frozenCols(), 2);
    }

    // On a full disk the save of the item settings or of the initial values names the cause after
    // "保存できません。"; the window keeps its edits and the files stay as they were.
    void fullDiskIsNamed_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("item settings") << u"hed"_s;
        QTest::newRow("initial values") << u"ini"_s;
    }
    void fullDiskIsNamed()
    {
        QFETCH(QString, code);
        QVERIFY(m_fx->open());
        const QByteArray dt1 = fileBytes(m_fx->data().generalSettingsPath());
        const QByteArray common = fileBytes(m_fx->data().databasePath(0));
        const QString folder = QDir(m_fx->dataFolder()).absolutePath();
        platform::testing::reset();
        platform::testing::scriptAnswers({Answer::No, Answer::Yes});
        // The disk fills once the edits are made; the window then gives up on the retry and is closed.
        const auto decideOnAFullDisk = [folder](auto *w) {
            faultlayer::arm(folder, faultlayer::Call::Write, 1, faultlayer::Outcome::Fail, ENOSPC);
            w->decide(); // retry: No
            faultlayer::disarm();
            QCOMPARE(w->result(), int(QDialog::Rejected));
            w->reject(); // Yes
        };
        if (code == u"hed"_s)
            expectWindow(onWindow<ItemSettingsWindow>([&](ItemSettingsWindow *w) {
                typeInto(w->grid(Tab::BasicTab), 2, 1, u"会員番号"_s);
                decideOnAFullDisk(w);
                QCOMPARE(w->grid(Tab::BasicTab)->text(2, 1), u"会員番号"_s);
            }));
        else
            expectWindow(onWindow<InitialValuesWindow>([&](InitialValuesWindow *w) {
                typeInto(w->grid(InitialValuesWindow::GroupTab), 2, 1, u"本店"_s);
                decideOnAFullDisk(w);
                QCOMPARE(w->grid(InitialValuesWindow::GroupTab)->text(2, 1), u"本店"_s);
            }));
        QVERIFY(m_fx->run(code));
        // Proves that the save really ran into the injected failure; without this an error from
        // another cause could be mistaken for the full disk.
        QVERIFY(faultlayer::fired());
        // The first message is the save error and the closing question comes after it. value(0)
        // gives an empty string when nothing was shown, so the comparison fails instead of reading
        // past the list.
        QCOMPARE(shownTexts().value(0),
                 u"■ ファイルエラー ■: "_s + platform::fileErrorText(u"保存"_s, platform::FileCause::NoSpace));
        QCOMPARE(fileBytes(m_fx->data().databasePath(0)), common);
        QCOMPARE(fileBytes(m_fx->data().generalSettingsPath()), dt1);
    }

    // ヘルプ(&H) opens each window's own page.
    void helpTopics()
    {
        // Cleared again at the end, so that later tests do not start with this help folder set.
        testing::setHelpFolder(QStringLiteral(KURAMASU_HELP));
        const storage::DataFolder &s = m_fx->data();
        ItemSettingsWindow hed(s.config.items, s.config.classes, 1);
        hed.button(ItemSettingsWindow::Button::Help)->click();
        QVERIFY(testing::helpWindow());
        QCOMPARE(testing::helpWindow()->currentTopic(), u"hed"_s);
        InitialValuesWindow ini({s.general, s.config.classes, s.config.groups});
        // The help window is still on the first page at this point, so seeing "ini" afterwards
        // shows that the second button changed the topic.
        ini.button(InitialValuesWindow::Button::Help)->click();
        QCOMPARE(testing::helpWindow()->currentTopic(), u"ini"_s);
        testing::helpWindow()->close();
        testing::setHelpFolder({});
    }
};

// Supplies main with the application object that widgets need. The moc output is included below it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestItemSettings)
#include "tst_itemsettings.moc"
