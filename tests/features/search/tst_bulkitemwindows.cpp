/*
 * Drives the bulk change and item move windows end to end: a test queues handlers for the dialogs
 * it expects, runs a command code such as "chg" or "hdm" through the session, then checks the
 * message texts, the stored records and the list. The handlers run while run() is still in
 * progress, so their checks see the live window, and the checks after run() see what was stored.
 * Order matters: expectWindow() comes before the step that opens the dialog, with the range
 * dialog's handler ahead of the bulk change window's, and queueAnswer() comes before the action
 * that asks. Each test starts from the same six customers of group 1.
 */
#include "shell/scriptedwindows.h"
#include "shell/sessionfixture.h"

#include "faultlayer.h"
#include "features/search/bulkchangewindow.h"
#include "features/settings/itemmovewindow.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/errors.h"
#include "platform/log.h"
#include "screens/listscreen.h"
#include "shell/selectionwindows.h"
#include "storage/configstore.h"
#include "storage/customerstore.h"
#include "storage/itemmove.h"
#include "storage/startup.h"
#include "storage/values.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cerrno>

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;

namespace {

// A customer of group 1 whose string items 1..3 are "c<n>s1".."c<n>s3" and number 1 is n.
QString addCustomer(storage::DataFolder &data, int n)
{
    // Created and saved on 2004/01/01, one second apart: the list's creation order is n.
    platform::testing::setNow(QDateTime(QDate(2004, 1, 1), QTime(9, 0, n)));
    // qIdu is not assigned in this function; the store calls fill it in, and it is returned as the
    // key that rowOf() seeks.
    storage::CustomerRecord r;
    if (!storage::createCustomerFile(data, 1, r))
        return {};
    // The list has one entry for each string item, so joinClip() gets every slot in its place; for
    // n = 3 the first three are "c3s1", "c3s2" and "c3s3" and the rest stay empty.
    QStringList strings(storage::kStringItems);
    for (int i = 0; i < 3; ++i)
        strings[i] = u"c%1s%2"_s.arg(n).arg(i + 1);
    r.qClpAabStr = storage::joinClip(strings, storage::ClipForm::Column);
    QStringList numbers(storage::kNumberItems);
    numbers[0] = QString::number(n);
    r.qClpAabNum = storage::joinClip(numbers, storage::ClipForm::Column);
    const bool ok = storage::saveCustomer(data, 1, r).ok();
    // Leaves the 2004 date behind once the record is saved, so that a later write can be told
    // apart by its update date; editedRowsAreWritten() expects 20261201.
    platform::testing::setNow(QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    // An empty id reports the failure; init() looks for one after adding all six.
    return ok ? r.qIdu : QString();
}

// Returns the whole file for a byte by byte comparison of before and after, or an empty array if
// it cannot be opened.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the group file anew on each call, shared and read-only, so the result is what is stored
// and not what the session or a window holds in memory. An empty map stands for any failure: file
// not opened, table or index not there, id not found.
QVariantMap rowOf(storage::DataFolder &data, const QString &id)
{
    storage::Database db;
    if (!db.open(data.databasePath(1), storage::Access::SharedReadOnly, data.password))
        return {};
    storage::Cursor *c = db.openTable(u"TblCst"_s);
    // The index has to be set before the seek, since the id is looked up in it; the short-circuit
    // keeps that order and stops at a null cursor.
    if (!c || !c->setIndex(u"qIduIDX"_s) || c->seek({id}) != storage::SeekResult::Found)
        return {};
    // All fields go in under their names, so comparing two maps compares the complete record,
    // update date included.
    QVariantMap row;
    for (const QString &field : c->fieldNames())
        row.insert(field, c->value(field));
    return row;
}

// Types a value into a cell as the user does: the cell made active, the keys, the cell left.
void typeInto(grid::Grid *g, int col, int row, const QString &keys, int backspaces = 0)
{
    grid::setActiveCell(*g, col, row);
    // The cursor goes behind the existing text, so keys are appended and backspaces take off the
    // last characters: "x" typed into "c3s2" gives "c3s2x".
    QTest::keyClick(g, Qt::Key_End);
    for (int i = 0; i < backspaces; ++i)
        QTest::keyClick(g, Qt::Key_Backspace);
    QTest::keyClicks(g, keys);
    // Ends the edit as leaving the cell would, so that the cell texts and row marks checked next
    // include it.
    g->commitEdit();
}

// Builds the handler that answers the range dialog. The texts are captured by value because the
// handler runs after this function has returned; seen is captured as a pointer, so the string
// behind it must live until run() is over.
WindowStep rangeDialog(const QString &start, const QString &end, QString *seen = nullptr)
{
    return [=](QDialog *d) {
        auto *w = qobject_cast<BulkRangeDialog *>(d);
        QVERIFY(w);
        // Taken before the two cells are overwritten, so the joined text holds the values the
        // dialog proposed: 1 and 6 for a list of six customers.
        if (seen)
            *seen = w->windowTitle() + u'|' + w->grid()->text(0, 1) + u'|' + w->grid()->text(2, 1) + u'|'
                    + w->grid()->text(1, 1) + u'|' + w->grid()->text(1, 2) + u'|' + w->caption()->text();
        w->grid()->setText(1, 1, start);
        w->grid()->setText(1, 2, end);
        w->decide();
    };
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each data row of a
// function that has them, so no session or record is carried from one to the next.
class TestBulkItemWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionFixture> m_fx;
    // Ids in creation order, which is also the list order: m_ids[i] is customer i + 1 and stands
    // in list row i + 1.
    QStringList m_ids;
    screens::ListScreen *list() { return m_fx->session().list(); }

private slots:
    // The customers are stored before open(), so that the list loads them, and window scripting
    // starts before open() as well, so a dialog that appears during opening is already under its
    // control.
    void init()
    {
        m_fx = std::make_unique<SessionFixture>();
        QVERIFY(m_fx->loaded());
        m_ids.clear();
        for (int n = 1; n <= 6; ++n)
            m_ids << addCustomer(m_fx->data(), n);
        QVERIFY(!m_ids.contains(QString()));
        scriptWindows();
        QVERIFY(m_fx->open());
        QCOMPARE(list()->rowCount(), 6);
        platform::testing::reset();
        platform::testing::scriptAnswers();
    }

    // The counts are read before scripting stops and the session goes. A handler still waiting
    // means its window did not open and the checks inside it did not run, which has to fail the
    // test.
    void cleanup()
    {
        QCOMPARE(unexpectedWindows(), 0);
        QVERIFY(expectedWindows().isEmpty());
        stopScriptingWindows();
        m_fx.reset();
    }

    // Each row gives the two cell texts and the pair expected for a list of 60 rows. With "7" and
    // "-3" the end is raised to 1 and the pair 7, 1 is then exchanged, giving 1 to 7; with "3" and
    // "999" the end comes down to 60.
    void rangeIsNormalized_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("start after end exchanged") << u"50"_s << u"10"_s << 10 << 50;
        QTest::newRow("start 0 becomes 1") << u"0"_s << u"5"_s << 1 << 5;
        // Two empty cells mean row 1 alone, neither an error nor the whole list.
        QTest::newRow("empty cells become 1") << QString() << QString() << 1 << 1;
        QTest::newRow("negative end becomes 1, then exchanged") << u"7"_s << u"-3"_s << 1 << 7;
        QTest::newRow("end beyond the list clamped") << u"3"_s << u"999"_s << 3 << 60;
        QTest::newRow("one row") << u"8"_s << u"8"_s << 8 << 8;
    }
    void rangeIsNormalized()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, first);
        QFETCH(int, last);
        QCOMPARE(normalizedRange(start, end, 60), std::make_pair(first, last));
    }

    // Rows 2..5 (asked as 5 to 2): an edit of list row 3, list row 5 typed back to its old value and a
    // pasted block over rows 3 and 4 that changes nothing; rows 3, 4 and 5 are written, 2 and 6 are not.
    void editedRowsAreWritten()
    {
        QString rangeSeen;
        expectWindow(rangeDialog(u"5"_s, u"2"_s, &rangeSeen));
        // Read before the command runs, as the reference for the rows that must come out
        // untouched.
        QList<QVariantMap> before;
        for (const QString &id : m_ids)
            before << rowOf(m_fx->data(), id);
        expectWindow([&](QDialog *d) {
            auto *w = qobject_cast<BulkChangeWindow *>(d);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), u"■ 一覧変更 ■"_s);
            grid::Grid *g = w->grid();
            // The range 2 to 5 gives four rows, so row r of this grid is list row r + 1; string
            // item n stands in column n + 1.
            QCOMPARE(g->maxRows(), 4);
            QCOMPARE(g->text(0, 1), u"2"_s);
            QCOMPARE(w->rangeGrid()->text(1, 1), u"2"_s);
            QCOMPARE(w->rangeGrid()->text(1, 2), u"5"_s);
            QVERIFY(g->isColHidden(1) && g->isColHidden(74) && g->isColHidden(76));
            QVERIFY(!g->isColHidden(2));
            QCOMPARE(g->text(2, 0), u"顧客コード"_s);
            QCOMPARE(g->cellStyle(2, 1).maxBytes, 60);
            QCOMPARE(g->text(2, 2), list()->grid()->text(2, 3));
            QVERIFY(w->renewUpdateDate()->isChecked());
            QVERIFY(!w->isChanged());

            typeInto(g, 3, 2, u"x"_s); // list row 3, string 2
            // Typing and deleting the "z" leaves the text as it was, yet the row counts as marked:
            // the mark follows the editing and is not a comparison of old and new values.
            typeInto(g, 2, 4, u"z"_s);
            typeInto(g, 2, 4, QString(), 1); // back to the old value
            QCOMPARE(g->text(2, 4), list()->entry(5).listLine.section(u'\t', 0, 0));
            QVERIFY(w->isRowMarked(4));
            QVERIFY(!w->isRowMarked(3));
            // Copies string 3 of grid rows 2 and 3 and pastes it over the same two cells. No text
            // changes, but grid row 3, list row 4, gets its mark from the paste alone.
            QApplication::clipboard()->setText(g->clip(4, 2, 4, 3));
            grid::setActiveCell(*g, 4, 2);
            g->setSelectedBlock({4, 2, 4, 3});
            QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
            QVERIFY(!w->isRowMarked(1));
            QVERIFY(w->isRowMarked(2) && w->isRowMarked(3) && w->isRowMarked(4));
            w->decide();
            QVERIFY(!w->isVisible());
        });
        QVERIFY(m_fx->run(u"chg"_s));
        QCOMPARE(rangeSeen, u"■ 一覧変更範囲指定 ■|変更開始行|（1～6）|1|6|"_s
                            u"変更する範囲が広いと処理に時間がかかりますので、\n"_s
                            u"必要最低限の範囲を指定されることをおすすめいたします。"_s);
        QCOMPARE(shownTexts(), QStringList());
        for (int i = 0; i < m_ids.size(); ++i) {
            const QVariantMap after = rowOf(m_fx->data(), m_ids[i]);
            const int listRow = i + 1;
            // List rows 2 to 5 were in the window, but only 3 to 5 were marked. Row 2 therefore
            // has to match its old record in every field, just as rows 1 and 6 outside the range
            // do.
            if (listRow < 3 || listRow > 5) {
                QCOMPARE(after, before[i]);
                continue;
            }
            // The renew box was left checked, so rows 4 and 5 get the new date too, although none
            // of their texts differ.
            QCOMPARE(after[u"lDteUpd"_s].toInt(), 20261201);
            // The list has to take over the stored line without being reloaded by the test, so its
            // entry is compared with the record's own qClpAas.
            QCOMPARE(list()->entry(listRow).listLine, after[u"qClpAas"_s].toString());
        }
        QCOMPARE(rowOf(m_fx->data(), m_ids[2])[u"qStr02"_s].toString(), u"c3s2x"_s);
        QCOMPARE(rowOf(m_fx->data(), m_ids[4])[u"qStr01"_s].toString(), u"c5s1"_s);
        QCOMPARE(list()->grid()->text(3, 3), u"c3s2x"_s);
    }

    // 取消 with edits asks; No keeps the window and its edits, Yes closes it and writes nothing.
    void closingWithEditsAsks()
    {
        expectWindow(rangeDialog(u"1"_s, u"6"_s));
        const QVariantMap before = rowOf(m_fx->data(), m_ids[0]);
        expectWindow([](QDialog *d) {
            auto *w = qobject_cast<BulkChangeWindow *>(d);
            QVERIFY(w);
            w->button(BulkChangeWindow::Button::Cancel)->click(); // nothing changed: closes at once
            QVERIFY(!w->isVisible());
        });
        QVERIFY(m_fx->run(u"chg"_s));
        QCOMPARE(shownTexts(), QStringList());

        // The command is run a second time, so both handlers are queued again, the range dialog's
        // first.
        expectWindow(rangeDialog(u"1"_s, u"6"_s));
        expectWindow([](QDialog *d) {
            auto *w = qobject_cast<BulkChangeWindow *>(d);
            QVERIFY(w);
            w->grid()->clickCell(62, 1); // check 1 of row 1
            // One click on a check cell is enough to mark the row; no edit has to be committed as
            // with typed text.
            QVERIFY(w->isRowMarked(1));
            // The question is asked inside click(), so its answer must already be waiting.
            platform::testing::queueAnswer(Answer::No);
            w->button(BulkChangeWindow::Button::Cancel)->click();
            QVERIFY(w->isVisible());
            QVERIFY(w->isRowMarked(1));
            platform::testing::queueAnswer(Answer::Yes);
            w->button(BulkChangeWindow::Button::Cancel)->click();
            QVERIFY(!w->isVisible());
        });
        QVERIFY(m_fx->run(u"chg"_s));
        const QString question =
            u"■ 一覧変更 ■: 顧客基本データが変更されています。\r\rこのまま終了してよろしいですか？"_s;
        QCOMPARE(shownTexts(), (QStringList{question, question}));
        // Yes agrees to close and not to save, so the record still equals the one read at the
        // start, date included.
        QCOMPARE(rowOf(m_fx->data(), m_ids[0]), before);
    }

    // A write that fails (the file held by another installation) and is given up keeps the window open
    // with its edits; decided again once the file is free, the row is written.
    void failedWriteKeepsTheWindow()
    {
        expectWindow(rangeDialog(u"1"_s, u"1"_s));
        expectWindow([this](QDialog *d) {
            auto *w = qobject_cast<BulkChangeWindow *>(d);
            QVERIFY(w);
            w->grid()->setText(3, 1, u"held"_s); // as a master call writes it
            // The typed "!" goes behind the text set directly, giving "held!", and the typing is
            // what marks the row.
            typeInto(w->grid(), 3, 1, u"!"_s);
            // A separate process takes the group file exclusively. Its first output is awaited as
            // the sign that it has the file, since decide() would otherwise race with it; closing
            // its input lets it end and free the file.
            QProcess holder;
            holder.start(QStringLiteral(LOCK_HOLDER),
                         {m_fx->data().databasePath(1), m_fx->data().password, u"exclusive"_s});
            QVERIFY(holder.waitForStarted());
            QVERIFY(holder.waitForReadyRead(30000));
            platform::testing::queueAnswer(Answer::No);
            w->decide();
            QVERIFY(w->isVisible());
            QVERIFY(w->isRowMarked(1));
            QCOMPARE(w->grid()->text(3, 1), u"held!"_s);
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(10000));
            // No answer is queued this time, because the write should go through without a
            // question; the single text counted after run() confirms that.
            w->decide();
            QVERIFY(!w->isVisible());
        });
        QVERIFY(m_fx->run(u"chg"_s));
        QCOMPARE(shownTexts().size(), 1); // the file-error question
        QCOMPARE(rowOf(m_fx->data(), m_ids[0])[u"qStr02"_s].toString(), u"held!"_s);
    }

    // The window opened before another installation moved string items 1 and 2 and decided after: nothing
    // is written (the window's cells stand in the old slots), the user is told to refresh, and the window
    // stays open with its edits.
    void windowOpenedBeforeAnItemMoveWritesNothing()
    {
        expectWindow(rangeDialog(u"1"_s, u"6"_s));
        // Filled inside the handler, after the other installation's move. That move itself changes
        // the records, so a copy taken earlier could not show that decide() wrote nothing.
        QList<QVariantMap> before;
        expectWindow([&](QDialog *d) {
            auto *w = qobject_cast<BulkChangeWindow *>(d);
            QVERIFY(w);
            typeInto(w->grid(), 3, 1, u"x"_s); // row 1, string 2
            QVERIFY(w->isRowMarked(1));
            // A second DataFolder on the same directory plays the other installation: it loads its
            // own definitions, while those held by the session stay as they were when the window
            // opened.
            storage::DataFolder other;
            useFolder(other, m_fx->dataFolder());
            QVERIFY(storage::loadStorageAtStartup(other));
            // The index is the slot less one and the value a 1-based item number. Starting from
            // the identity, 2 and 1 in the first two places exchange strings 1 and 2, so customer
            // 1 goes from "c1s1", "c1s2" to "c1s2", "c1s1".
            storage::ItemMove move = storage::ItemMove::identity();
            move.strings[0] = 2;
            move.strings[1] = 1;
            QVERIFY(storage::moveItems(other, 1, move));
            for (const QString &id : m_ids)
                before << rowOf(m_fx->data(), id);
            platform::testing::queueAnswer(Answer::Ok);
            w->decide();
            QVERIFY(w->isVisible());
            QVERIFY(w->isRowMarked(1));
            QCOMPARE(w->grid()->text(3, 1), u"c1s2x"_s);
            platform::testing::queueAnswer(Answer::Yes); // close, dropping the edits
            w->button(BulkChangeWindow::Button::Cancel)->click();
            QVERIFY(!w->isVisible());
        });
        QVERIFY(m_fx->run(u"chg"_s));
        const QStringList shown = shownTexts();
        // Only the first text is the refresh message; the question about closing comes after it.
        // With nothing shown, value(0) gives an empty string and the comparison fails.
        QCOMPARE(shown.value(0), u"■ 項目設定変更 ■: "_s + storage::itemDefinitionsChangedText(true));
        for (int i = 0; i < m_ids.size(); ++i)
            QCOMPARE(rowOf(m_fx->data(), m_ids[i]), before[i]);
        // The move put string 2 of every row into slot 1; the window's "c1s2x" is nowhere.
        QCOMPARE(rowOf(m_fx->data(), m_ids[0])[u"qStr01"_s].toString(), u"c1s2"_s);
        QCOMPARE(rowOf(m_fx->data(), m_ids[0])[u"qStr02"_s].toString(), u"c1s1"_s);
    }

    // 補助 and F4 call the master of a string column (here an empty one, which says so); in a number column
    // they do nothing; nothing is marked.
    void assistCallsTheMasterOfStringColumns()
    {
        expectWindow(rangeDialog(u"1"_s, u"2"_s));
        expectWindow([this](QDialog *d) {
            auto *w = qobject_cast<BulkChangeWindow *>(d);
            QVERIFY(w);
            // The master is called in three ways: by F4 in column 3 (string 2), by the button in
            // number column 38, and by the command "chx" in column 4 (string 3). Two messages are
            // expected, since the number column gives none.
            grid::setActiveCell(*w->grid(), 3, 1);
            QTest::keyClick(w->grid(), Qt::Key_F4);
            grid::setActiveCell(*w->grid(), 38, 2);
            w->button(BulkChangeWindow::Button::Assist)->click();
            grid::setActiveCell(*w->grid(), 4, 2);
            // This command runs while "chg" is still in progress with its window open, and has to
            // reach that window.
            QVERIFY(m_fx->run(u"chx"_s));
            QVERIFY(!w->isRowMarked(1) && !w->isRowMarked(2));
            // No row is marked, so the window closes without a question and no answer is queued.
            w->reject();
        });
        QVERIFY(m_fx->run(u"chg"_s));
        QCOMPARE(shownTexts(), (QStringList{u"■ マスタ呼出 ■: マスタ呼出する「登録形態」のデータがありません。"_s,
                                            u"■ マスタ呼出 ■: マスタ呼出する「郵便番号」のデータがありません。"_s}));
    }

    // With a condition search set, both commands ask to release it first; No opens nothing.
    void releaseQuestionFirst_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lead");
        QTest::newRow("bulk change") << u"chg"_s << u"一覧変更処理には、条件検索を解除する必要があります。"_s;
        QTest::newRow("item move") << u"hdm"_s << u"項目移動処理には、条件検索を解除する必要があります。"_s;
    }
    void releaseQuestionFirst()
    {
        QFETCH(QString, code);
        QFETCH(QString, lead);
        // The set holds no conditions of its own; an active count of 1 is enough for the session
        // to treat a condition search as set.
        search::ConditionSet set;
        set.activeCount = 1;
        m_fx->session().conditionSearch().setConditions(set);
        // No window is expected here, so one that opened in spite of the refusal would be caught
        // in cleanup(). run() still returns true after a No.
        platform::testing::queueAnswer(Answer::No);
        QVERIFY(m_fx->run(code));
        QCOMPARE(shownTexts(),
                 QStringList{u"■ 条件検索解除 ■: "_s + lead + u"\r\r条件検索を解除してよろしいですか？"_s});
        QVERIFY(m_fx->session().conditionSearch().isSet());
    }

    // String 3 (郵便番号) moved up twice to slot 1: the window shows it, the records, the definitions and the
    // list follow; the postal-code assignment keeps its slot number.
    void itemMoveThroughTheWindow()
    {
        expectWindow([](QDialog *d) {
            auto *w = qobject_cast<ItemMoveWindow *>(d);
            QVERIFY(w);
            // Headings and items share one column of rows: strings begin in row 2 below their
            // heading, numbers in row 39 and checks in row 65. String 3 is thus in row 4 and
            // number 1 in row 39.
            grid::Grid *g = w->grid();
            QCOMPARE(w->windowTitle(), u"■ 項目移動 ■"_s);
            QCOMPARE(w->classLabel()->text(), u"＜クラス－１＞"_s);
            QCOMPARE(g->text(ItemMoveWindow::HeadingCol, 1), u"文字項目"_s);
            QCOMPARE(g->text(ItemMoveWindow::HeadingCol, 38), u"数値項目"_s);
            QCOMPARE(g->text(ItemMoveWindow::HeadingCol, 64), u"チェック項目"_s);
            QCOMPARE(g->text(ItemMoveWindow::SlotCol, 4), u"文字３"_s);
            QCOMPARE(g->text(ItemMoveWindow::SlotCol, 65), u"チェック１"_s);
            QCOMPARE(g->text(ItemMoveWindow::FormerTextCol, 4), u"（旧文字３）"_s);
            // The first item of a section has no button for moving up and the last none for moving
            // down; a plain label stands there instead.
            QCOMPARE(g->cellKind(ItemMoveWindow::UpCol, 2), grid::CellKind::Label);
            QCOMPARE(g->cellKind(ItemMoveWindow::UpCol, 3), grid::CellKind::Button);
            QCOMPARE(g->cellKind(ItemMoveWindow::DownCol, 37), grid::CellKind::Label);
            QCOMPARE(g->text(ItemMoveWindow::UpCol, 3), u"↑上移動"_s);
            // The window opens on the first button that can be used, which is in row 3 because row
            // 2 has only a label in that column.
            QCOMPARE(g->activeCol(), int(ItemMoveWindow::UpCol));
            QCOMPARE(g->activeRow(), 3);
            QVERIFY(!w->moveUp(39)); // the first number cannot leave its section
            // The second click is one row higher because the item has moved: from row 4 to 3, then
            // from 3 to 2. Strings 1 and 2 are each pushed down by one, so the slots hold the
            // former 3, 1, 2.
            g->clickCell(ItemMoveWindow::UpCol, 4);
            g->clickCell(ItemMoveWindow::UpCol, 3);
            QCOMPARE(g->text(ItemMoveWindow::HeadingCol, 2), u"郵便番号"_s);
            QCOMPARE(g->text(ItemMoveWindow::FormerTextCol, 2), u"（旧文字３）"_s);
            QCOMPARE(g->text(ItemMoveWindow::SlotCol, 2), u"文字１"_s);
            QVERIFY(w->isMovedRow(2) && w->isMovedRow(4));
            QVERIFY(!w->isMovedRow(5));
            // Down and up again: the first order back, the text stays red.
            QVERIFY(w->moveDown(40));
            QVERIFY(w->moveUp(41));
            // The pending move describes the final order only, so it equals the identity again,
            // while isMovedRow() still reports the row as moved.
            QCOMPARE(w->pendingMove().numbers, storage::ItemMove::identity().numbers);
            QVERIFY(w->isMovedRow(40));
            w->button(ItemMoveWindow::Button::Decide)->click();
            QVERIFY(!w->isVisible());
        });
        QVERIFY(m_fx->run(u"hdm"_s));
        QCOMPARE(shownTexts(), QStringList());
        const QVariantMap first = rowOf(m_fx->data(), m_ids[0]);
        // The order 3, 1, 2 has to reach the records as well: customer 1 now reads "c1s3", "c1s1",
        // "c1s2".
        QCOMPARE(first[u"qStr01"_s].toString(), u"c1s3"_s);
        QCOMPARE(first[u"qStr02"_s].toString(), u"c1s1"_s);
        QCOMPARE(first[u"qStr03"_s].toString(), u"c1s2"_s);
        const storage::ItemDefinitions &items = m_fx->data().config.itemsOfClass(1);
        QCOMPARE(items.stringHeadings[0], u"郵便番号"_s);
        QCOMPARE(items.zipItem, 3);
        QCOMPARE(list()->grid()->text(2, 0), u"郵便番号"_s);
        QCOMPARE(list()->grid()->text(2, 1), u"c1s3"_s);
        QCOMPARE(list()->rowCount(), 6);
    }

    // Closing or changing the class with pending moves asks; a failed store keeps the moves pending.
    void itemMoveQuestionsAndFailure()
    {
        // The lambda is called at once and keeps the bytes of the common file from before the
        // command. Dropped moves in class 1 and a failed store in class 2 must both leave them
        // identical.
        const QByteArray common = [this] {
            QFile f(m_fx->data().databasePath(0));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        expectWindow([this](QDialog *d) {
            auto *w = qobject_cast<ItemMoveWindow *>(d);
            QVERIFY(w);
            QVERIFY(w->moveDown(2));
            platform::testing::queueAnswer(Answer::No);
            w->button(ItemMoveWindow::Button::Cancel)->click();
            QVERIFY(w->isVisible());
            QVERIFY(w->isChanged());

            // Class change: Cancel stays, No drops the moves and opens the class choice.
            platform::testing::queueAnswer(Answer::Cancel);
            w->changeClass();
            QCOMPARE(w->shownClass(), 1);
            QVERIFY(w->isChanged());
            QString prompt;
            // The class choice opens inside changeClass(), while this handler is still running, so
            // its own handler is queued here. It is not queued for the Cancel above, where no
            // choice opens.
            expectWindow([&prompt](QDialog *d) {
                auto *s = qobject_cast<SingleSelectWindow *>(d);
                QVERIFY(s);
                prompt = s->prompt() + u'|' + s->grid()->text(1, 0) + u'|' + s->grid()->text(1, 2);
                // Row 2 is the second class, so the window goes on with class 2.
                grid::setActiveCell(*s->grid(), 1, 2);
                s->decide();
            });
            platform::testing::queueAnswer(Answer::No);
            w->changeClass();
            QCOMPARE(prompt, u" クラスを選択してください。|クラス名|＜クラス－２＞"_s);
            QCOMPARE(w->shownClass(), 2);
            QCOMPARE(w->classLabel()->text(), u"＜クラス－２＞"_s);
            QVERIFY(!w->isChanged());

            // A group file held elsewhere: the store fails, the user gives up, the moves stay.
            QVERIFY(w->moveDown(2));
            // Only the file of group 7 is held, not the common file. The store of class 2 fails on
            // it, and the comparison at the end shows that the definitions were not written ahead
            // of the records.
            QProcess holder;
            holder.start(QStringLiteral(LOCK_HOLDER),
                         {m_fx->data().databasePath(7), m_fx->data().password, u"exclusive"_s});
            QVERIFY(holder.waitForStarted());
            QVERIFY(holder.waitForReadyRead(30000));
            platform::testing::queueAnswer(Answer::No);
            w->decide();
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(10000));
            QVERIFY(w->isVisible());
            QVERIFY(w->isChanged());
            QCOMPARE(w->classLabel()->text(), u"＜クラス－２＞"_s);
            platform::testing::queueAnswer(Answer::Yes);
            w->reject();
            QVERIFY(!w->isVisible());
        });
        QVERIFY(m_fx->run(u"hdm"_s));
        const QStringList texts = shownTexts();
        // In order: the question on closing (No), the one on changing class (Cancel), the same
        // again (No), the file error (No), and the question on closing (Yes).
        QCOMPARE(texts.size(), 5);
        QCOMPARE(texts[0], u"■ 項目移動 ■: 項目移動が変更されています。\r\rこのまま終了してよろしいですか？"_s);
        QCOMPARE(texts[1], u"■ 項目移動 ■: クラス（＜クラス－１＞）の項目移動が変更されています。\r\r保存しますか？"_s);
        QCOMPARE(texts[2], texts[1]);
        QCOMPARE(texts[4], texts[0]);
        QFile f(m_fx->data().databasePath(0));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), common);
        QCOMPARE(m_fx->data().config.itemsOfClass(2).stringHeadings[0], u"文字項目１"_s);
    }

    // Moves chosen before another installation moved string items 1 and 2, decided after: nothing is
    // written, the user is told to refresh, and the window keeps the moves.
    void itemMoveChosenBeforeAnotherMoveWritesNothing()
    {
        // The log goes to a folder of its own, so that the lines read at the end come from this
        // test.
        QTemporaryDir logs;
        platform::setLogFolder(logs.path());
        QByteArray common;
        QList<QVariantMap> before;
        // A copy, not a reference, so that it can be compared at the end with whatever the session
        // then holds.
        const storage::ItemDefinitions items = m_fx->data().config.itemsOfClass(1);
        expectWindow([&](QDialog *d) {
            auto *w = qobject_cast<ItemMoveWindow *>(d);
            QVERIFY(w);
            QVERIFY(w->moveDown(3)); // strings 2 and 3
            storage::DataFolder other;
            useFolder(other, m_fx->dataFolder());
            QVERIFY(storage::loadStorageAtStartup(other));
            storage::ItemMove move = storage::ItemMove::identity();
            move.strings[0] = 2;
            move.strings[1] = 1;
            QVERIFY(storage::moveItems(other, 1, move));
            // Read after the other installation's move, which changes this file itself; from here
            // on decide() must leave it alone.
            QFile f(m_fx->data().databasePath(0));
            QVERIFY(f.open(QIODevice::ReadOnly));
            common = f.readAll();
            for (const QString &id : std::as_const(m_ids))
                before << rowOf(m_fx->data(), id);
            platform::testing::queueAnswer(Answer::Ok);
            w->decide();
            QVERIFY(w->isVisible());
            QVERIFY(w->isChanged());
            platform::testing::queueAnswer(Answer::Yes);
            w->reject();
            QVERIFY(!w->isVisible());
        });
        QVERIFY(m_fx->run(u"hdm"_s));
        QCOMPARE(shownTexts().value(0), u"■ 項目設定変更 ■: "_s + storage::itemDefinitionsChangedText(true));
        QFile f(m_fx->data().databasePath(0));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), common);
        for (int i = 0; i < m_ids.size(); ++i)
            QCOMPARE(rowOf(m_fx->data(), m_ids[i]), before[i]);
        QVERIFY(m_fx->data().config.itemsOfClass(1) == items); // what the window showed, until the refresh
        QFile log(platform::logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString lines = QString::fromUtf8(log.readAll());
        // Set back before the last check, because a failing QVERIFY2 returns from the function at
        // once.
        platform::setLogFolder(QString());
        // The tabs on both sides make the phrase match as a whole field of the log line.
        QVERIFY2(lines.contains(u"\twrite refused\t"_s), qPrintable(lines));
    }

    // On a full disk the file-error question of a bulk change or an item move names the cause after
    // "保存できません。"; the window stays open with its edits and the files as they were.
    void fullDiskIsNamed_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("bulk change") << u"chg"_s;
        QTest::newRow("item move") << u"hdm"_s;
    }
    void fullDiskIsNamed()
    {
        QFETCH(QString, code);
        // Both files are compared byte by byte for both commands, which is stricter than comparing
        // records: a partly written file shows up too.
        const QByteArray group = bytesOf(m_fx->data().databasePath(1));
        const QByteArray common = bytesOf(m_fx->data().databasePath(0));
        const QString folder = QDir(m_fx->dataFolder()).absolutePath();
        // A generic lambda, so that both window types can use it. A failing QVERIFY in it returns
        // from the lambda only, and the handler goes on with its own checks.
        const auto decideOnAFullDisk = [folder](auto *w) {
            // The fault is armed just around decide(), so typing, closing and the reads at the end
            // are not affected. fired() then shows that a write was attempted and failed, and that
            // the window did not merely refuse beforehand.
            faultlayer::arm(folder, faultlayer::Call::Write, 1, faultlayer::Outcome::Fail, ENOSPC);
            platform::testing::queueAnswer(Answer::No);
            w->decide();
            faultlayer::disarm();
            QVERIFY(faultlayer::fired());
            QVERIFY(w->isVisible());
        };
        // Only the bulk change asks for a range first; the item move opens its window directly and
        // needs a single handler.
        if (code == u"chg"_s) {
            expectWindow(rangeDialog(u"1"_s, u"1"_s));
            expectWindow([&](QDialog *d) {
                auto *w = qobject_cast<BulkChangeWindow *>(d);
                QVERIFY(w);
                typeInto(w->grid(), 3, 1, u"!"_s);
                decideOnAFullDisk(w);
                QVERIFY(w->isRowMarked(1));
                // The edit is still pending after the failed write, so closing asks, and Yes drops
                // it.
                platform::testing::queueAnswer(Answer::Yes);
                w->button(BulkChangeWindow::Button::Cancel)->click();
            });
        } else {
            expectWindow([&](QDialog *d) {
                auto *w = qobject_cast<ItemMoveWindow *>(d);
                QVERIFY(w);
                QVERIFY(w->moveDown(3));
                decideOnAFullDisk(w);
                QVERIFY(w->isChanged());
                platform::testing::queueAnswer(Answer::Yes);
                w->reject();
            });
        }
        QVERIFY(m_fx->run(code));
        // The file error is the first text; the question on closing follows it.
        QCOMPARE(shownTexts().value(0),
                 u"■ ファイルエラー ■: "_s + platform::fileErrorText(u"保存"_s, platform::FileCause::NoSpace));
        QCOMPARE(bytesOf(m_fx->data().databasePath(1)), group);
        QCOMPARE(bytesOf(m_fx->data().databasePath(0)), common);
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output is included below, where
// the class is already complete.
QTEST_MAIN(TestBulkItemWindows)
#include "tst_bulkitemwindows.moc"
