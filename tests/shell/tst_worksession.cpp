/*
 * Drives a whole work session from the user's side: each test writes customers straight into the
 * data folder, opens the session, runs command codes or sends key, mouse and input method events,
 * and then reads the result back through storage as well as from the screen. A fresh fixture per
 * test holds the data folder, the workbench and the session, so customers have to be added before
 * the session is opened for the list to contain them. Answers to message boxes are queued before
 * the step that raises them, and the recorded messages are compared afterwards. Grid and list rows
 * count from 1, the record arrays from 0.
 */
#include "sessionfixture.h"

#include "faultlayer.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/log.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "screens/basicscreen.h"
#include "screens/listscreen.h"
#include "storage/access.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/configstore.h"
#include "storage/dispatch.h"
#include "storage/itemmove.h"
#include "storage/startup.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;

namespace {

// Japanese text arrives from the input method as a commit string.
void commitText(QWidget *target, const QString &text)
{
    // sendEvent delivers synchronously, so the target has handled the text when this returns and
    // callers can check the result at once.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
}

// Types text into a string cell of the basic input screen (column 1, the item's row) as the input method
// commits it.
void typeIntoStringCell(WorkSession &session, int row, const QString &text)
{
    // The order matters: the cell is made active before its editor is fetched, and its text is
    // selected so that the commit replaces the old value instead of being added to it. Row 6 here
    // is index 5 in the stored record.
    grid::Grid *strings = session.basic()->stringGrid();
    strings->setFocus();
    strings->setActiveCell(1, row);
    strings->selectAllText();
    commitText(strings->editor(), text);
}

// Adds a customer whose first string item (the customer code) and sixth (name) are given.
void addCustomer(storage::DataFolder &data, const QString &code, const QString &name)
{
    // The record filled by the creation is the one saved again below, so both calls concern the
    // same customer. A failing QVERIFY returns from this helper only; the calling test is marked
    // as failed but runs on.
    storage::CustomerRecord r;
    QVERIFY(storage::createCustomerFile(data, 1, r));
    QStringList strings(36);
    // All 36 string items are packed into one text, each ended by CR LF, the last one too. Index 0
    // is row 1 of the string grid and index 5 is row 6; the items in between stay empty but still
    // need their separators to keep the positions.
    strings[0] = code;
    strings[5] = name;
    r.qClpAabStr = strings.join(u"\r\n"_s) + u"\r\n"_s;
    QVERIFY(storage::saveCustomer(data, 1, r));
}

} // namespace

// Qt Test runs each private slot as a test of its own, except init() and cleanup(), which it calls
// before and after every one of them.
class TestWorkSession : public QObject
{
    Q_OBJECT

private:
    // Owns everything a test works on; the references that tests take from it are valid only until
    // cleanup().
    std::unique_ptr<SessionFixture> m_fx;

private slots:
    // make_unique would build the new fixture before the assignment destroys the old one, hence
    // the separate reset. If the check at the end fails, Qt Test skips the test function itself.
    void init()
    {
        m_fx.reset(); // the previous session goes before the next one is set up
        m_fx = std::make_unique<SessionFixture>();
        QVERIFY(m_fx->loaded());
    }
    void cleanup() { m_fx.reset(); }

    void emptyGroupGetsOneCustomerFile()
    {
        WorkSession &session = m_fx->session();
        // Starts at -1 so that the later comparison with 0 proves two things: the callback was
        // run, and no message had been shown by then.
        int messagesBeforeTheMenuClosed = -1;
        // The initial menu closes before the list is read, so that it is not on screen behind the message.
        QVERIFY(session.open([&] { messagesBeforeTheMenuClosed = int(platform::testing::shownMessages().size()); }));
        QCOMPARE(messagesBeforeTheMenuClosed, 0);
        QCOMPARE(session.list()->rowCount(), 1);
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ 顧客ファイル新規作成 ■"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Information);
        QCOMPARE(shown[0].text, u"現在のグループ（「＜グループ－１＞」）に顧客ファイルが登録されていませんので、"
                                u"顧客ファイルを一つ新規作成します。"_s);
        QCOMPARE(session.window()->findChild<QLabel *>(u"position"_s)->text(), u"1/1"_s);
        QList<storage::CustomerListEntry> stored;
        // Reads the group again from storage, so the new customer is proved to be in the file and
        // not only in the list on the screen.
        QVERIFY(storage::loadCustomerList(m_fx->data(), 1, {}, stored));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(session.window()->visibleScreen(), Screen::List);
    }

    void listShowsTheGroupAndTheSortLabel()
    {
        addCustomer(m_fx->data(), u"A001"_s, u"山田太郎"_s);
        addCustomer(m_fx->data(), u"A002"_s, u"佐藤花子"_s);
        WorkSession &session = m_fx->session();
        QVERIFY(session.open());
        QVERIFY(platform::testing::shownMessages().isEmpty());
        QCOMPARE(session.list()->rowCount(), 2);
        // Opening puts the cursor on the last row. Other tests rely on this: they call
        // moveCursor(1) when they want the first customer, and open the input screen directly when
        // they want the last.
        QCOMPARE(session.cursorRow(), 2); // the last row
        // Rows count from 1 but the tab-separated fields from 0, so field 5 of row 1 is the sixth
        // string item of the first customer, the name.
        QCOMPARE(session.list()->entry(1).listLine.split(u'\t').value(5), u"山田太郎"_s);
        QCOMPARE(session.window()->findChild<QLabel *>(u"position"_s)->text(), u"2/2"_s);
        QCOMPARE(session.window()->findChild<QLabel *>(u"sortLabel"_s)->text(), u" 並べ替え列： 新規作成順 〔昇順〕"_s);
        QCOMPARE(session.list()->groupName(), u"＜グループ－１＞"_s);
    }

    // Typing into the basic input screen and "sve" write the customer file, the list row and the update date.
    void typeAndSaveEndToEnd()
    {
        addCustomer(m_fx->data(), u"A001"_s, u"山田太郎"_s);
        addCustomer(m_fx->data(), u"A002"_s, u"佐藤花子"_s);
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        session.moveCursor(1);
        QVERIFY(m_fx->run(u"aab"_s));
        QCOMPARE(session.window()->visibleScreen(), Screen::Basic);
        grid::Grid *strings = session.basic()->stringGrid();
        QCOMPARE(strings->text(1, 6), u"山田太郎"_s);
        QVERIFY(!session.editState().isModified()); // loading is not an edit

        strings->setFocus();
        strings->setActiveCell(1, 6);
        strings->selectAllText();
        commitText(strings->editor(), u"山田次郎"_s);
        QVERIFY(session.editState().isModified());
        // The clock is fixed before the save because the save stamps the date: 5 December 2026
        // becomes 2026 * 10000 + 12 * 100 + 5 = 20261205.
        platform::testing::setNow(QDateTime(QDate(2026, 12, 5), QTime(9, 0)));
        session.window()->findChild<QAction *>(u"tool_sve"_s)->trigger();
        QVERIFY(!session.editState().isModified());
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);

        storage::CustomerRecord stored;
        // One save has to leave four places in agreement: the typed field and the packed line in
        // the file, the row of the list, and the date shown on the input screen.
        QCOMPARE(storage::loadCustomer(m_fx->data(), 1, session.list()->entry(1).id, stored),
                 storage::CustomerLoad::Loaded);
        QCOMPARE(stored.qStr[5], u"山田次郎"_s);
        QCOMPARE(stored.lDteUpd, 20261205);
        QCOMPARE(session.list()->entry(1).listLine, stored.qClpAas);
        QVERIFY(stored.qClpAas.split(u'\t').value(5) == u"山田次郎"_s);
        QCOMPARE(session.basic()->shownUpdateDate(), 20261205);
    }

    // Every kind of cell typed on the basic input screen reaches the file: the packed texts, the typed
    // fields and the list line; reloading puts every value back into its cell.
    void everyKindOfCellRoundTrips()
    {
        addCustomer(m_fx->data(), u"A001"_s, u"山田太郎"_s);
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aab"_s));
        screens::BasicScreen *basic = session.basic();
        // Brings the tab to the front before focusing its grid, then picks the receiver of the
        // input: the cell editor for text, number and date cells, the grid itself for check cells,
        // which are toggled by a key and not typed into.
        const auto typeInCell = [&](int tab, grid::Grid *grid, int row, const std::function<void(QWidget *)> &type) {
            basic->selectTab(tab);
            grid->setFocus();
            grid->setActiveCell(1, row);
            grid->selectAllText();
            type(grid->editor() && grid->cellKind(1, row) != grid::CellKind::Check
                     ? static_cast<QWidget *>(grid->editor())
                     : grid);
        };
        typeInCell(0, basic->stringGrid(), 4, [](QWidget *w) { commitText(w, u"東京都千代田区丸の内１－１"_s); });
        typeInCell(0, basic->stringGrid(), 13, [](QWidget *w) { QTest::keyClicks(w, u"taro@example.jp"_s); });
        typeInCell(1, basic->numberGrid(), 2, [](QWidget *w) { QTest::keyClicks(w, u"1234567"_s); });
        // Typed without leading zeros on purpose: 2024/4/1 has to be stored as the number 20240401
        // and come back as 2024/04/01 in both the list line and the cell.
        typeInCell(2, basic->dateGrid(), 1, [](QWidget *w) { QTest::keyClicks(w, u"2024/4/1"_s); });
        typeInCell(3, basic->checkGrid(), 2, [](QWidget *w) { QTest::keyClick(w, Qt::Key_Space); });
        basic->selectTab(4);
        basic->memo()->setFocus();
        commitText(basic->memo(), u"来店時に要確認"_s);
        QVERIFY(session.editState().isModified());
        // Saves through the keyboard shortcut, sent to the window and not to the focused memo. The
        // next check polls for a while instead of expecting the save to be over at once.
        QTest::keyClick(session.window(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!session.editState().isModified());

        storage::CustomerRecord stored;
        const QString id = session.list()->entry(1).id;
        QCOMPARE(storage::loadCustomer(m_fx->data(), 1, id, stored), storage::CustomerLoad::Loaded);
        QCOMPARE(stored.qStr[3], u"東京都千代田区丸の内１－１"_s);
        QCOMPARE(stored.qStr[12], u"taro@example.jp"_s);
        QCOMPARE(stored.dNum[1], 1234567.0);
        QCOMPARE(stored.lDte[0], 20240401);
        QCOMPARE(stored.iChk[1], qint16(1));
        QCOMPARE(stored.qOboe, u"来店時に要確認"_s);
        // The last two characters are cut off before the split so that they do not cling to the
        // last field. The 36 strings take fields 0 to 35, so number item 2 is field 36 + 1 = 37;
        // date item 1 is field 48 and check item 2 is field 61.
        const QStringList line = stored.qClpAas.chopped(2).split(u'\t');
        QCOMPARE(line.value(3), u"東京都千代田区丸の内１－１"_s);
        QCOMPARE(line.value(37), u"1,234,567"_s);
        QCOMPARE(line.value(48), u"2024/04/01"_s);
        QCOMPARE(line.value(61), u"1"_s);
        QCOMPARE(session.list()->entry(1).listLine, stored.qClpAas);

        // Back to the list and in again: the cells are filled from the file.
        QVERIFY(m_fx->run(u"aas"_s));
        // Wipes the screen with an empty record first. Without this the checks below could pass on
        // values left over from the typing, even if nothing were loaded.
        basic->fillFrom(storage::CustomerRecord{}, storage::ConditionMark::Unmarked);
        QVERIFY(m_fx->run(u"aab"_s));
        QCOMPARE(basic->stringGrid()->text(1, 4), u"東京都千代田区丸の内１－１"_s);
        QCOMPARE(basic->numberGrid()->text(1, 2), u"1,234,567"_s);
        QCOMPARE(basic->dateGrid()->text(1, 1), u"2024/04/01"_s);
        QCOMPARE(basic->checkGrid()->text(1, 2), u"1"_s);
        QCOMPARE(basic->memo()->toPlainText(), u"来店時に要確認"_s);
    }

    // Two saves on different days: with "更新日を更新" the date follows the clock, without it it stays.
    void updateDateRule()
    {
        addCustomer(m_fx->data(), u"A001"_s, u"山田太郎"_s);
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aab"_s));
        grid::Grid *strings = session.basic()->stringGrid();
        // Sets the clock, replaces the name and saves through the menu action. The name must
        // differ on each call so that there is an edit to save and a way to tell the saves apart.
        const auto editAndSave = [&](const QString &name, const QDate &day) {
            platform::testing::setNow(QDateTime(day, QTime(12, 0)));
            strings->setFocus();
            strings->setActiveCell(1, 6);
            strings->selectAllText();
            commitText(strings->editor(), name);
            session.window()->findChild<QAction *>(u"menu_sve"_s)->trigger();
        };
        editAndSave(u"山田一郎"_s, QDate(2026, 12, 7));
        QCOMPARE(session.basic()->shownUpdateDate(), 20261207);
        // From here on a save keeps the stored date: the clock says 9 December, yet the date stays
        // at 20261207 from the first save.
        session.basic()->setRenewUpdateDate(false);
        editAndSave(u"山田二郎"_s, QDate(2026, 12, 9));
        QCOMPARE(session.basic()->shownUpdateDate(), 20261207);
        storage::CustomerRecord stored;
        QCOMPARE(storage::loadCustomer(m_fx->data(), 1, session.list()->entry(1).id, stored),
                 storage::CustomerLoad::Loaded);
        // The second name is in the file, which shows that the second save did write and that the
        // unchanged date is not the result of a save that never happened.
        QCOMPARE(stored.qStr[5], u"山田二郎"_s);
        QCOMPARE(stored.lDteUpd, 20261207);
        // Field 72 of the list line carries the update date, formatted with slashes, and has to
        // follow the same rule as the numeric field.
        QCOMPARE(stored.qClpAas.split(u'\t').value(72), u"2026/12/07"_s);
    }

    // The screen that becomes visible takes the keyboard, and a click on a navigation button leaves it there.
    void keyboardFocusFollowsTheVisibleScreen()
    {
        addCustomer(m_fx->data(), u"A001"_s, u"山田太郎"_s);
        addCustomer(m_fx->data(), u"A002"_s, u"佐藤花子"_s);
        WorkSession &session = m_fx->session();
        session.window()->show();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus checks make sense only after this wait.
        QVERIFY(QTest::qWaitForWindowActive(session.window()));
        QVERIFY(session.open());
        QTRY_VERIFY(session.list()->isAncestorOf(QApplication::focusWidget()));
        // The cursor starts on row 2, the last one, so arriving at row 1 shows that the click
        // worked; the focus must still be inside the list afterwards.
        QTest::mouseClick(session.window()->findChild<QToolButton *>(u"nav_m01"_s), Qt::LeftButton);
        QCOMPARE(session.cursorRow(), 1);
        QVERIFY(session.list()->isAncestorOf(QApplication::focusWidget()));
        // The key goes to whatever holds the focus, as it would for a user. It reaches the list
        // only because the click above did not take the focus away.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(session.window()->visibleScreen(), Screen::Basic);
        // Either the grid itself or a child such as its cell editor may hold the focus, and
        // isAncestorOf() is false for the widget itself, hence the two conditions.
        QVERIFY(session.basic()->stringGrid()->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == session.basic()->stringGrid());
        QTest::mouseClick(session.window()->findChild<QToolButton *>(u"nav_m11"_s), Qt::LeftButton);
        QCOMPARE(session.cursorRow(), 2);
        QVERIFY(session.basic()->isAncestorOf(QApplication::focusWidget()));
    }

    // Refreshing keeps the widths the user gave the list's columns and the active cell.
    void refreshKeepsWidthsAndTheActiveCell()
    {
        addCustomer(m_fx->data(), u"A001"_s, u"山田太郎"_s);
        addCustomer(m_fx->data(), u"A002"_s, u"佐藤花子"_s);
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        grid::Grid *grid = session.list()->grid();
        // Width and active column are set to values whose survival can be checked, and the cursor
        // goes to row 1 because row 2 is where opening puts it anyway.
        grid->setColWidth(7, 20);
        grid::setActiveCell(*grid, 7, 1);
        // The refresh asks for confirmation while the command runs, so the answer has to be
        // waiting beforehand.
        platform::testing::queueAnswer(Answer::Yes);
        QVERIFY(m_fx->run(u"upd"_s));
        QCOMPARE(platform::testing::shownMessages().value(0).title, u"■ 最新の情報に更新 ■"_s);
        QCOMPARE(grid->colWidth(7), 20.0);
        QCOMPARE(grid->activeCol(), 7);
        QCOMPARE(session.cursorRow(), 1);
    }

    void duplicateUniqueItemIsRefused()
    {
        // Item 1, the customer code, is made unique and the setting is saved before the session
        // opens.
        m_fx->data().config.items[0].uniqueItem = 1;
        QVERIFY(storage::save(m_fx->data(), u"hed"_s));
        addCustomer(m_fx->data(), u"A001"_s, u"山田太郎"_s);
        addCustomer(m_fx->data(), u"A002"_s, u"佐藤花子"_s);
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aab"_s)); // the second customer (last row)
        grid::Grid *strings = session.basic()->stringGrid();
        strings->setFocus();
        strings->setActiveCell(1, 1);
        strings->selectAllText();
        // Gives the second customer the code of the first, A001 in place of A002, which is the
        // clash the save has to detect.
        QTest::keyClicks(strings->editor(), u"A001"_s);
        platform::testing::queueAnswer(Answer::Ok);
        session.window()->findChild<QAction *>(u"tool_sve"_s)->trigger();
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ 重複禁止 ■"_s);
        QCOMPARE(shown[0].text, u"重複禁止設定されている項目〔顧客コード〕には、すでに\"A001\"のデータがあります。\r\r"
                                u"別の値を入力してください。"_s);
        // A refused save leaves the edit pending, so the user can correct the value; the record
        // read back below still has its old code A002.
        QVERIFY(session.editState().isModified());
        storage::CustomerRecord stored;
        QCOMPARE(storage::loadCustomer(m_fx->data(), 1, session.list()->entry(2).id, stored),
                 storage::CustomerLoad::Loaded);
        QCOMPARE(stored.qStr[0], u"A002"_s);
    }

    // PC B edits 名前２ while PC A moves string items 1 and 2 (two installations on one folder): B's save
    // writes nothing, tells B to refresh and keeps the typing on the screen, still unsaved.
    void saveAfterAnotherInstallationMovedItemsIsRefused()
    {
        addCustomer(m_fx->data(), u"C002500"_s, u"山田太郎"_s);
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aab"_s));
        const QString id = session.list()->entry(1).id;
        typeIntoStringCell(session, 2, u"紹介"_s);
        QVERIFY(session.editState().isModified());
        const grid::Grid *strings = session.basic()->stringGrid();

        // A second DataFolder on the same directory plays the other installation. It loads its own
        // copy of the definitions, so the move made through it is not known to the session's copy.
        storage::DataFolder other;
        useFolder(other, m_fx->dataFolder());
        QVERIFY(storage::loadStorageAtStartup(other));
        // Starts from a mapping that moves nothing and swaps two entries. Both must be set, so
        // that each item still has exactly one place.
        storage::ItemMove move = storage::ItemMove::identity();
        move.strings[0] = 2;
        move.strings[1] = 1;
        QVERIFY(storage::moveItems(other, 1, move));

        platform::testing::scriptAnswers({Answer::Ok});
        QVERIFY(m_fx->run(u"sve"_s));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ 項目設定変更 ■"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Warning);
        QCOMPARE(shown[0].text, storage::itemDefinitionsChangedText(true));
        QVERIFY(shown[0].text.contains(u"最新の情報に更新"_s));
        QVERIFY(session.editState().isModified());
        QCOMPARE(strings->text(1, 2), u"紹介"_s);
        storage::CustomerRecord stored;
        QCOMPARE(storage::loadCustomer(m_fx->data(), 1, id, stored), storage::CustomerLoad::Loaded);
        // The move has put the code into item 2 and left item 1 empty. Had the save gone through
        // with the old arrangement, it would have written the code back to item 1 and put the
        // typed text over item 2.
        QCOMPARE(stored.qStr[0], QString());
        QCOMPARE(stored.qStr[1], u"C002500"_s);
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // A save on a full disk: the file-error question names the cause, the failure and the question are in
    // the log, and giving up keeps the typing unsaved.
    void saveOnAFullDiskSaysSo()
    {
        QTemporaryDir logs;
        // Sends the log to a folder of this test's own, so the lines searched below come from this
        // test alone.
        platform::setLogFolder(logs.path());
        addCustomer(m_fx->data(), u"A001"_s, u"山田太郎"_s);
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aab"_s));
        typeIntoStringCell(session, 6, u"山田次郎"_s);

        // Armed only after the customer has been created, the session opened and the text typed,
        // so that the failing write belongs to the save and not to the preparation.
        faultlayer::arm(m_fx->dataFolder(), faultlayer::Call::Write, 1, faultlayer::Outcome::Fail, ENOSPC);
        platform::testing::scriptAnswers({Answer::No});
        QVERIFY(m_fx->run(u"sve"_s));
        // Disarmed before anything is checked so that later file access is not hit. fired() then
        // confirms that the save failed because of the injected error.
        faultlayer::disarm();
        QVERIFY(faultlayer::fired());
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ ファイルエラー ■"_s);
        QCOMPARE(shown[0].text, platform::fileErrorText(u"保存"_s, platform::FileCause::NoSpace));
        QVERIFY(shown[0].text.contains(u"保存できません。"_s));
        QVERIFY(shown[0].text.contains(u"ディスクの空き容量が足りません"_s));
        QVERIFY(session.editState().isModified());
        QFile log(platform::logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString lines = QString::fromUtf8(log.readAll());
        QVERIFY2(lines.contains(u"\tsave\t"_s) && lines.contains(u"mlx30x01.mdb"_s), qPrintable(lines));
        QVERIFY2(lines.contains(u"file error dialog"_s) && lines.contains(u"no space left"_s), qPrintable(lines));
        // Stops logging into the temporary folder before QTemporaryDir deletes it at the end of
        // the scope.
        platform::setLogFolder(QString());
    }

    // Storage only reports; the session asks: the retry of a check that cannot run ("処理") and of a write
    // that fails ("保存"), giving up writes nothing and keeps the edits; a record deleted meanwhile is named.
    void storageFailuresAreAskedByTheSession()
    {
        addCustomer(m_fx->data(), u"A001"_s, u"山田太郎"_s);
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aab"_s));
        const QString id = session.list()->entry(1).id;
        grid::Grid *strings = session.basic()->stringGrid();
        strings->setFocus();
        strings->setActiveCell(1, 6);
        strings->selectAllText();
        commitText(strings->editor(), u"山田次郎"_s);
        QVERIFY(session.editState().isModified());

        const QString path = m_fx->data().databasePath(1);
        // With a unique item the save first has to look for duplicates, and that check fails on
        // the absent file, so the question says "処理". Without one the save goes straight to
        // writing and the question says "保存" with the cause.
        for (const int unique : {1, 0}) {
            m_fx->data().config.items[0].uniqueItem = unique;
            QVERIFY(QFile::rename(path, path + u".away"_s));
            // Yes retries while the file is still away, so the same failure is asked about again;
            // No then gives up. That makes exactly two messages per pass.
            platform::testing::scriptAnswers({Answer::Yes, Answer::No});
            QVERIFY(m_fx->run(u"sve"_s));
            const auto shown = platform::testing::shownMessages();
            QCOMPARE(shown.size(), 2);
            // The save names the cause: its file is not there.
            QCOMPARE(shown.last().text, unique ? platform::fileErrorText(u"処理"_s)
                                               : platform::fileErrorText(u"保存"_s, platform::FileCause::Missing));
            QVERIFY(session.editState().isModified());
            // The file goes back before the next pass, which renames it again, and the recorded
            // messages are cleared so that the count of two holds for each pass on its own.
            QVERIFY(QFile::rename(path + u".away"_s, path));
            platform::testing::reset();
        }
        storage::CustomerRecord stored;
        QCOMPARE(storage::loadCustomer(m_fx->data(), 1, id, stored), storage::CustomerLoad::Loaded);
        QCOMPARE(stored.qStr[5], u"山田太郎"_s);

        // Deleted by another installation while this one shows the list.
        platform::testing::scriptAnswers({Answer::No});
        // The edits are still unsaved, so leaving the screen raises a question, answered with No.
        // It is message 0 of this part, which is why the missing customer is looked up as message
        // 1 below.
        QVERIFY(m_fx->run(u"aas"_s));
        {
            // The table is opened for exclusive use, so it has to be closed, with the removal
            // committed, before the session touches the file again.
            storage::TableSession s;
            QVERIFY(s.openTable(m_fx->data().database(1), storage::AccessMode::ExclusiveReadWrite, u"TblCst"_s, true));
            QCOMPARE(s.seekKey(u"qIduIDX"_s, {id}), storage::kFound);
            QVERIFY(s.cursor()->remove());
            QVERIFY(s.closeAll(storage::CloseAction::Commit));
        }
        platform::testing::scriptAnswers({Answer::Ok});
        QVERIFY(m_fx->run(u"aab"_s));
        // The input screen must not open for a customer that no longer exists; the list stays
        // visible.
        QCOMPARE(session.window()->visibleScreen(), Screen::List);
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.value(1).title, u"■ 顧客データ非存在 ■"_s);
        QCOMPARE(shown.value(1).kind, platform::MessageKind::Error);
        QCOMPARE(shown.value(1).text, storage::customerNotFoundText());
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // Back on the list from an input screen, the cursor row is in full view.
    void listShowsTheCursorRowAgain()
    {
        // Forty customers, A000 to A039, are more than the small window can show, so the cursor on
        // row 40 depends on scrolling.
        for (int i = 0; i < 40; ++i)
            addCustomer(m_fx->data(), u"A%1"_s.arg(i, 3, 10, QLatin1Char('0')), u"山田太郎"_s);
        WorkSession &session = m_fx->session();
        session.window()->resize(640, 453);
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aah"_s));
        // The window shrinks while the list is hidden behind the input screen. A scroll position
        // that suited the taller window would now cut off the bottom row.
        session.window()->resize(640, 420);
        QVERIFY(m_fx->run(u"aas"_s));
        grid::Grid *g = session.list()->grid();
        QCOMPARE(g->activeRow(), 40);
        // activeRow() counts from 1 and the viewport functions from 0, hence the - 1. Full view
        // means that the top edge is not above the viewport and the bottom edge, top plus height,
        // is not below it.
        const auto rowInView = [g] {
            const int top = g->rowViewportPosition(g->activeRow() - 1);
            return top >= 0 && top + g->rowHeight(g->activeRow() - 1) <= g->viewport()->height();
        };
        QTRY_VERIFY(rowInView());
    }

    void newCustomerFileCommand()
    {
        addCustomer(m_fx->data(), u"A001"_s, u"山田太郎"_s);
        WorkSession &session = m_fx->session();
        QVERIFY(session.open());
        // Moves away from the end of the list first, so that the cursor on row 2 afterwards is the
        // work of the command, which selects the new customer.
        session.moveCursor(1);
        QVERIFY(m_fx->run(u"fnw"_s));
        QCOMPARE(session.list()->rowCount(), 2);
        QCOMPARE(session.cursorRow(), 2);
        QCOMPARE(session.window()->findChild<QLabel *>(u"position"_s)->text(), u"2/2"_s);
        QList<storage::CustomerListEntry> stored;
        QVERIFY(storage::loadCustomerList(m_fx->data(), 1, {}, stored));
        QCOMPARE(stored.size(), 2);
    }

    // The list cannot be read: the retry is declined and the program ends with the forced-exit message.
    void unreadableListForcesTheExit()
    {
        WorkSession &session = m_fx->session();
        m_fx->data().password = u"wrongpwd"_s;
        // No declines the retry of the read, and Ok closes the forced-exit message that follows.
        platform::testing::scriptAnswers({Answer::No, Answer::Ok});
        QVERIFY(!session.open());
        const auto shown = platform::testing::shownMessages();
        QVERIFY(shown.size() >= 2);
        QVERIFY(shown[0].text.contains(u"読み込めません。"_s));
        QCOMPARE(shown[1].title, u"■ 強制終了 ■"_s);
        QVERIFY(forcedExitRequested());
        m_fx->data().password = u"tzq58vne"_s;
    }

    // Quitting with unsaved edits and Yes saves them, then the shut-down writes dt2, "grp" and the placement.
    void quitWithUnsavedEditsSavesFirst()
    {
        addCustomer(m_fx->data(), u"A001"_s, u"山田太郎"_s);
        m_fx->appSession().currentGroup = 1;
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aab"_s));
        grid::Grid *strings = session.basic()->stringGrid();
        strings->setFocus();
        strings->setActiveCell(1, 6);
        strings->selectAllText();
        commitText(strings->editor(), u"鈴木一郎"_s);
        // Removed so that its existence after closing proves that the shut-down wrote it.
        QFile::remove(m_fx->data().installationSettingsPath());
        platform::testing::queueAnswer(Answer::Yes);
        // close() returns true only when the window accepts the close event, so this also shows
        // that the answer Yes did not keep the window open.
        QVERIFY(session.window()->close());
        storage::CustomerRecord stored;
        QCOMPARE(storage::loadCustomer(m_fx->data(), 1, session.list()->entry(1).id, stored),
                 storage::CustomerLoad::Loaded);
        QCOMPARE(stored.qStr[5], u"鈴木一郎"_s);
        QVERIFY(QFile::exists(m_fx->data().installationSettingsPath()));
        QCOMPARE(platform::readSetting(platform::userkeys::kGroup), u"1"_s);
        QVERIFY(!platform::readSetting(platform::userkeys::kWindowState).isEmpty());
    }

    // Every command code of the table either dispatches (the program has registered a handler for it) or is
    // marked as run by its own window, with the reason; never both. The initial menu's codes dispatch before
    // work starts.
    void everyCommandCodeDispatchesOrIsMarked()
    {
        // A workbench on which no session has been opened stands for the time when only the
        // initial menu is up.
        Workbench beforeWork(m_fx->appSession());
        for (const QString &code : {u"sl1"_s, u"slc"_s, u"wef"_s, u"ver"_s})
            QVERIFY2(beforeWork.commands().hasHandler(code), qPrintable(code));
        const CommandDispatcher &commands = m_fx->workbench().commands();
        QStringList marked;
        for (const CommandInfo &c : commandTable()) {
            if (c.kind != CommandKind::Command)
                continue;
            // The comparison works as an exclusive or. Handler and no mark gives true != false and
            // passes; both give true != true, neither gives false != false, and both of these fail
            // with the code as the message.
            QVERIFY2(commands.hasHandler(c.code) != !c.inWindow.isEmpty(), qPrintable(c.code));
            if (!c.inWindow.isEmpty())
                marked << c.code;
        }
        // Compared as an ordered list, so the codes have to be given in the order of the command
        // table. A code newly marked as run by its own window has to be added here.
        QCOMPARE(marked, (QStringList{u"slh"_s, u"scs"_s, u"scx"_s})); // the condition window's own
    }
};

// QTEST_MAIN creates the QApplication that the widgets need. The moc output is included after it
// because the class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestWorkSession)
#include "tst_worksession.moc"
