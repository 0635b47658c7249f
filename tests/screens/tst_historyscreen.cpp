// The history input screen: typing into every kind of column and reading the packed texts back, filling
// from a record without counting as an edit (and where the active cell goes), the used-row rule, the five
// row commands with their questions, the total after every kind of change, and the calendar button.
#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/message.h"
#include "screens/historyscreen.h"
#include "storage/values.h"

#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace grid;
using namespace screens;
using platform::Answer;

namespace {

// 300 rows, the limit named in the question that insertAtTheLimit expects.
constexpr int kRows = HistoryScreen::kRows;

// Two decimal places with separators.
storage::ItemDefinitions sampleItems()
{
    storage::ItemDefinitions items;
    // The headings in column order. The third one is empty and belongs to the column between the
    // date and the first string.
    items.historyHeadings = {u"済"_s, u"来店日"_s, u""_s, u"内容"_s, u"担当"_s, u"備考"_s, u"支払"_s, u"金額"_s};
    items.historyIme = {true, true, true, false};
    // The setting is one more than the number of places: 3 gives two, and
    // totalBeyondTheNumberRange uses 5 for four. The expected texts in this file are formatted
    // with the places themselves, as in screenNumberFormat(2, true).
    items.historyDecimals = 3;
    items.historySeparators = true;
    return items;
}

// Returns a shown screen that has its definitions but no record yet. The definitions go first
// because the numbers of a record are formatted by them. The EditState must live longer than the
// screen.
std::unique_ptr<HistoryScreen> makeScreen(EditState *edits)
{
    auto screen = std::make_unique<HistoryScreen>(edits);
    screen->applyItemDefinitions(sampleItems());
    screen->resize(900, 600);
    screen->show();
    // A warning and no failure, because QVERIFY cannot be used in a function that returns a value.
    if (!QTest::qWaitForWindowExposed(screen.get()))
        qWarning("history window not exposed");
    return screen;
}

QString column(const QStringList &cells)
{
    return storage::joinClip(cells, storage::ClipForm::Column);
}

// Reads one cell out of a packed column, with the row counted from 1. Splitting is done for kRows
// rows, which lets a test ask for a row below the last used one, such as row 21 in moveRows.
QString line(const QString &columnText, int row)
{
    return storage::splitClip(columnText, storage::ClipForm::Column, kRows).cells.at(row - 1);
}

// A record whose rows 1..used hold a visit each: row r is dated, named "来店r" and worth r × 100, in the
// cell texts of sampleItems (two places, separators).
storage::CustomerRecord recordWithRows(int used)
{
    storage::CustomerRecord r = storage::newCustomerRecord(u"045123456700"_s);
    // All lists have the full 300 entries, empty beyond the used rows. That makes the packed
    // columns equal to what the screen writes back, so the tests can compare whole fields.
    QStringList checks(kRows), dates(kRows), names(kRows), numbers(kRows);
    for (int row = 1; row <= used; ++row) {
        // Odd rows are ticked and even ones hold 0. The even rows count as used through their
        // other cells.
        checks[row - 1] = row % 2 ? u"1"_s : u"0"_s;
        // Row 1 is dated 2004/01/02, one day after the base date. Each row has a different date,
        // so a move that forgot the date column would be noticed.
        dates[row - 1] = storage::formatDate(storage::storedDateOf(QDate(2004, 1, 1).addDays(row)));
        names[row - 1] = u"来店%1"_s.arg(row);
        numbers[row - 1] = storage::formatNumber(QString::number(row * 100), storage::screenNumberFormat(2, true));
    }
    r.qClpAahChk = column(checks);
    r.qClpAahDte = column(dates);
    // Only the first of the four string columns is filled. The others stay empty for the tests
    // that need an unused column.
    r.qClpAahS[0] = column(names);
    r.qClpAahNum = column(numbers);
    return r;
}

// The total of rows first..last of recordWithRows, as the sum cell shows it.
QString totalOf(int first, int last)
{
    // Computed apart from the screen in whole units and formatted at the end. Rows 1 to 20 give
    // 21,000.00, and an empty range such as 1 to 0 gives 0.00, which fits a record without used
    // rows.
    qint64 sum = 0;
    for (int row = first; row <= last; ++row)
        sum += row * 100;
    return storage::formatNumber(QString::number(sum), storage::screenNumberFormat(2, true));
}

void commitText(QWidget *target, const QString &text)
{
    // Sent as an input-method event because key presses do not carry composed Japanese text. The
    // widget has handled it when sendEvent returns.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
}

// Parts separated by "|": "ime:" + text arrives as input-method text, "space" ticks a check box, anything
// else is typed.
void typeInto(QWidget *target, const QString &input)
{
    // The parts are sent one after the other to the same cell, so a later part meets what the
    // earlier ones left there. An input can therefore not contain the separator itself.
    for (const QString &part : input.split(u'|')) {
        if (part.startsWith(u"ime:"_s))
            commitText(target, part.mid(4));
        else if (part == u"space"_s)
            QTest::keyClick(target, Qt::Key_Space);
        else
            QTest::keyClicks(target, part);
    }
}

QString fieldOfColumn(const storage::CustomerRecord &r, int col)
{
    switch (col) {
    case HistoryScreen::CheckCol:
        return r.qClpAahChk;
    case HistoryScreen::DateCol:
        return r.qClpAahDte;
    case HistoryScreen::NumberCol:
        return r.qClpAahNum;
    default:
        // The four string fields sit in one array, so the index is the distance from String1Col:
        // String4Col gives 3. This needs the string columns to be consecutive and col to be one of
        // them.
        return r.qClpAahS[size_t(col - HistoryScreen::String1Col)];
    }
}

} // namespace

// Tests that change rows follow one pattern: fill from recordWithRows, whose every cell can be
// computed from its row number, run one command or input, then compare grid texts, total, used
// rows and the modified flag. Distinct amounts per row make a wrongly moved or lost row visible in
// the sum.
class TestHistoryScreen : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_edits = std::make_unique<EditState>();
        platform::testing::reset();
        // The row commands ask the user before they drop anything. With scripted answers no
        // message box waits for a person: a test queues its answer first and afterwards reads what
        // was asked from shownMessages.
        platform::testing::scriptAnswers();
    }
    void cleanup() { platform::testing::reset(); }

    void typingIntoEveryColumn_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // the cell's line in its packed column
        QTest::newRow("check, ticked") << int(HistoryScreen::CheckCol) << u"space"_s << u"1"_s;
        QTest::newRow("date, complete") << int(HistoryScreen::DateCol) << u"2004/1/5"_s << u"2004/01/05"_s;
        // The text has no day and is dropped. Typing it still counts as an edit, but the row does
        // not become a used one.
        QTest::newRow("date, partial is dropped") << int(HistoryScreen::DateCol) << u"2004/1"_s << u""_s;
        QTest::newRow("string 1, Japanese") << int(HistoryScreen::String1Col) << u"ime:カット"_s << u"カット"_s;
        QTest::newRow("string 2, Japanese") << int(HistoryScreen::String2Col) << u"ime:山田"_s << u"山田"_s;
        // Twenty kanji at two bytes each fill the 40 bytes of the cell. The 21st would start at
        // byte 41, so it is refused and the first twenty stay.
        QTest::newRow("string 3, 41st byte refused")
            << int(HistoryScreen::String3Col) << u"ime:"_s + QString(20, u'漢') + u"|ime:漢"_s << QString(20, u'漢');
        QTest::newRow("string 4, typed") << int(HistoryScreen::String4Col) << u"card"_s << u"card"_s;
        QTest::newRow("number, places and separators")
            << int(HistoryScreen::NumberCol) << u"12345.6"_s << u"12,345.60"_s;
    }
    void typingIntoEveryColumn()
    {
        QFETCH(int, col);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        auto screen = makeScreen(m_edits.get());
        screen->fillFrom(recordWithRows(3));
        QVERIFY(!m_edits->isModified());
        Grid *grid = screen->historyGrid();
        // Row 4 is the first free one below the three filled rows, so whatever is typed there
        // decides alone whether the row counts as used.
        setActiveCell(*grid, col, 4);
        typeInto(grid, input);
        QVERIFY(m_edits->isModified());
        storage::CustomerRecord record;
        // The cell has not been left yet. The written text must be in its final form all the same,
        // for example 12345.6 as 12,345.60.
        screen->writeTo(record);
        QCOMPARE(line(fieldOfColumn(record, col), 4), expected);
        QCOMPARE(line(record.qClpAahS[0], 2), u"来店2"_s); // the other rows as they were
        // Every input that leaves a text behind moves the last used row from 3 to 4. The dropped
        // partial date leaves it at 3.
        QCOMPARE(screen->lastUsedRow(), expected.isEmpty() ? 3 : 4);
    }

    // Filling never counts as an edit, the active cell goes to column 1 below the last used row (the last
    // row itself when every row is used), and the total is that of the rows.
    void fillPlacesTheActiveCell_data()
    {
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("activeRow");
        // The expected row is the last used one plus one, but no more than 300: 0 gives 1, 12
        // gives 13, 299 gives 300, and 300 stays 300.
        QTest::newRow("no row used") << 0 << 1;
        QTest::newRow("12 rows used") << 12 << 13;
        QTest::newRow("299 rows used") << 299 << 300;
        QTest::newRow("every row used") << kRows << kRows;
    }
    void fillPlacesTheActiveCell()
    {
        QFETCH(int, used);
        QFETCH(int, activeRow);
        auto screen = makeScreen(m_edits.get());
        Grid *grid = screen->historyGrid();
        // The active cell is first taken far away from any expected place, so the test fails if
        // filling leaves either the column or the row as it was.
        setActiveCell(*grid, HistoryScreen::NumberCol, 150);
        screen->fillFrom(recordWithRows(used));
        QVERIFY(!m_edits->isModified());
        QCOMPARE(grid->activeCol(), int(HistoryScreen::CheckCol));
        QCOMPARE(grid->activeRow(), activeRow);
        QCOMPARE(screen->lastUsedRow(), used);
        QCOMPARE(screen->sumText(), totalOf(1, used));

        // "rls" goes to the same row in the column it is in.
        setActiveCell(*grid, HistoryScreen::String2Col, 7);
        // Unlike a fill, this keeps the column: started in the second string column at row 7, it
        // changes only the row.
        screen->goBelowLastUsedRow();
        QCOMPARE(grid->activeCol(), int(HistoryScreen::String2Col));
        QCOMPARE(grid->activeRow(), activeRow);
        QVERIFY(!m_edits->isModified());
    }

    void fillAndWriteBack()
    {
        auto screen = makeScreen(m_edits.get());
        storage::CustomerRecord stored = recordWithRows(20);
        // The middle entry is empty on purpose. A gap must keep its line, so that カード stays in row
        // 3 and does not slip up to row 2.
        stored.qClpAahS[3] = column({u"現金"_s, QString(), u"カード"_s});
        screen->fillFrom(stored);
        QCOMPARE(screen->historyGrid()->text(HistoryScreen::NumberCol, 20), u"2,000.00"_s);
        storage::CustomerRecord read;
        screen->writeTo(read);
        // Whole packed fields are compared, so rows 21 to 300 have to come back empty and no line
        // may be added or lost.
        QCOMPARE(read.qClpAahChk, stored.qClpAahChk);
        QCOMPARE(read.qClpAahDte, stored.qClpAahDte);
        QCOMPARE(read.qClpAahS[0], stored.qClpAahS[0]);
        // The stored text had three lines. The screen writes the column out for all rows.
        QCOMPARE(read.qClpAahS[3], column([] {
                     QStringList cells(kRows);
                     cells[0] = u"現金"_s;
                     cells[2] = u"カード"_s;
                     return cells;
                 }()));
        QCOMPARE(read.qClpAahS[1], QString()); // an unused column is stored empty
        QCOMPARE(line(read.qClpAahNum, 20), u"2,000.00"_s);
        QVERIFY(!m_edits->isModified());

        // A record without history empties every row.
        screen->fillFrom(storage::CustomerRecord{});
        screen->writeTo(read);
        QCOMPARE(read.qClpAahChk, QString());
        QCOMPARE(read.qClpAahNum, QString());
        // Without any number the total is still shown with the two places of the definitions and
        // not as an empty cell.
        QCOMPARE(screen->sumText(), u"0.00"_s);
    }

    // Only a ticked check or a cell with text makes a row used; an unticked box (stored "0") does not.
    void untickedBoxIsNoUse()
    {
        auto screen = makeScreen(m_edits.get());
        storage::CustomerRecord stored = recordWithRows(5);
        QStringList checks = storage::splitClip(stored.qClpAahChk, storage::ClipForm::Column, kRows).cells;
        // Index 9 is row 10, well below the five used rows. Counting every non-empty stored text
        // as use would give 10 here.
        checks[9] = u"0"_s;
        stored.qClpAahChk = column(checks);
        screen->fillFrom(stored);
        QCOMPARE(screen->lastUsedRow(), 5);
        // The active cell goes by the same rule as lastUsedRow: to row 6 and not below the stored
        // 0.
        QCOMPARE(screen->historyGrid()->activeRow(), 6);
        setActiveCell(*screen->historyGrid(), HistoryScreen::CheckCol, 12);
        QTest::keyClick(screen->historyGrid(), Qt::Key_Space); // ticked: used
        QCOMPARE(screen->lastUsedRow(), 12);
        QTest::keyClick(screen->historyGrid(), Qt::Key_Space); // unticked again: no longer used
        // The box in row 12 was touched and still exists, but without a tick it counts for
        // nothing, so the answer falls back to 5.
        QCOMPARE(screen->lastUsedRow(), 5);
        storage::CustomerRecord read;
        screen->writeTo(read);
        // The count taken from the written record must agree with the screen's, although rows 10
        // and 12 had a box that was stored or clicked as unticked.
        QCOMPARE(storage::usedHistoryRows(read), 5);
    }

    // "rin": with the last row in use the user is asked first; No changes nothing, Yes drops row 300.
    void insertAtTheLimit_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void insertAtTheLimit()
    {
        QFETCH(bool, yes);
        auto screen = makeScreen(m_edits.get());
        screen->fillFrom(recordWithRows(kRows));
        Grid *grid = screen->historyGrid();
        setActiveCell(*grid, HistoryScreen::String1Col, 10);
        // The answer has to be queued before the command, which asks its question and goes on
        // within the same call.
        platform::testing::queueAnswer(yes ? Answer::Yes : Answer::No);
        screen->insertRowBeforeActive();
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, platform::MessageKind::Question);
        QCOMPARE(shown[0].buttons, platform::Buttons::YesNo);
        QCOMPARE(shown[0].title, u"■ 履歴行挿入 ■"_s);
        // The whole text is compared, including the two carriage returns that separate the warning
        // from the question.
        QCOMPARE(shown[0].text, u"履歴行数が最大数（300）に達していますので、行挿入すると最後の行が消失します。\r\r"
                                u"行挿入を実行してよろしいですか？"_s);
        // Answering No must leave no trace, not even a set modified flag.
        QCOMPARE(m_edits->isModified(), yes);
        if (yes) {
            // Row 10 is now a new empty row, and everything from the old row 10 on has moved down
            // by one. The old row 299 therefore stands in row 300, and 来店300 is gone.
            QCOMPARE(grid->text(HistoryScreen::String1Col, 10), QString());
            QCOMPARE(grid->text(HistoryScreen::DateCol, 10), QString());
            QCOMPARE(grid->text(HistoryScreen::String1Col, 11), u"来店10"_s);
            QCOMPARE(grid->text(HistoryScreen::String1Col, 300), u"来店299"_s);
            // The total loses exactly the dropped row: 4,515,000.00 less 30,000.00 is
            // 4,485,000.00.
            QCOMPARE(screen->sumText(), totalOf(1, 299));
        } else {
            QCOMPARE(grid->text(HistoryScreen::String1Col, 10), u"来店10"_s);
            QCOMPARE(grid->text(HistoryScreen::String1Col, 300), u"来店300"_s);
            QCOMPARE(screen->sumText(), totalOf(1, kRows));
        }
        // The row number stays the same for both answers. After Yes the active cell is therefore
        // in the new empty row.
        QCOMPARE(grid->activeRow(), 10);
    }

    void insertBelowTheLimitAsksNothing()
    {
        auto screen = makeScreen(m_edits.get());
        screen->fillFrom(recordWithRows(12));
        setActiveCell(*screen->historyGrid(), HistoryScreen::DateCol, 3);
        screen->insertRowBeforeActive();
        // Row 300 is free, so nothing can be lost and no question is due.
        QVERIFY(platform::testing::shownMessages().isEmpty());
        QVERIFY(m_edits->isModified());
        QCOMPARE(screen->historyGrid()->text(HistoryScreen::String1Col, 3), QString());
        // Rows 3 to 12 have moved to 4 to 13, which also raises the last used row to 13. The empty
        // row adds nothing, so the total stays that of the twelve visits.
        QCOMPARE(screen->historyGrid()->text(HistoryScreen::String1Col, 13), u"来店12"_s);
        QCOMPARE(screen->lastUsedRow(), 13);
        QCOMPARE(screen->sumText(), totalOf(1, 12));
    }

    // "rdl" names the row in full-width digits; Yes moves the rows below up and lowers the total at once.
    void deleteAsksForTheRow_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void deleteAsksForTheRow()
    {
        QFETCH(bool, yes);
        auto screen = makeScreen(m_edits.get());
        screen->fillFrom(recordWithRows(20));
        Grid *grid = screen->historyGrid();
        // The command works on the row of the active cell whatever the column. A two-digit row is
        // used so that both digits of the number in the question have to be full-width.
        setActiveCell(*grid, HistoryScreen::NumberCol, 12);
        platform::testing::queueAnswer(yes ? Answer::Yes : Answer::No);
        screen->deleteActiveRow();
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, platform::MessageKind::Question);
        QCOMPARE(shown[0].buttons, platform::Buttons::YesNo);
        QCOMPARE(shown[0].title, u"■ 履歴行削除 ■"_s);
        QCOMPARE(shown[0].text, u"現在の履歴行（１２行目）を削除してよろしいですか？"_s);
        QCOMPARE(m_edits->isModified(), yes);
        // After Yes the old row 13 has taken the place of row 12, and row 20 is empty because its
        // content now stands in row 19.
        QCOMPARE(grid->text(HistoryScreen::String1Col, 12), yes ? u"来店13"_s : u"来店12"_s);
        QCOMPARE(grid->text(HistoryScreen::String1Col, 20), yes ? QString() : u"来店20"_s);
        // Rows 1 to 20 add up to 21,000. Without the 1,200 of row 12 the total must be 19,800.00.
        QCOMPARE(screen->sumText(),
                 yes ? storage::formatNumber(QString::number(21000 - 1200), storage::screenNumberFormat(2, true))
                     : totalOf(1, 20));
        QCOMPARE(screen->lastUsedRow(), yes ? 19 : 20);
    }

    // "rup" and "rdn" exchange the whole rows and the active cell follows; at the edges nothing happens.
    void moveRows_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("target"); // 0: nothing moves
        QTest::newRow("up from row 5") << true << 5 << 20 << 4;
        QTest::newRow("down from row 5") << false << 5 << 20 << 6;
        QTest::newRow("up in row 1") << true << 1 << 20 << 0;
        QTest::newRow("down in row 300") << false << kRows << kRows << 0;
        // The row below is empty, but the exchange takes place all the same: the visit moves to
        // row 21 and leaves row 20 empty between used rows.
        QTest::newRow("down from the last used row") << false << 20 << 20 << 21;
    }
    void moveRows()
    {
        QFETCH(bool, up);
        QFETCH(int, row);
        QFETCH(int, used);
        QFETCH(int, target);
        auto screen = makeScreen(m_edits.get());
        const storage::CustomerRecord stored = recordWithRows(used);
        screen->fillFrom(stored);
        Grid *grid = screen->historyGrid();
        setActiveCell(*grid, HistoryScreen::String1Col, row);
        up ? screen->moveActiveRowUp() : screen->moveActiveRowDown();
        QCOMPARE(grid->activeCol(), int(HistoryScreen::String1Col));
        storage::CustomerRecord read;
        screen->writeTo(read);
        // At an edge the command has nothing to exchange with. The active cell, the packed texts
        // and the modified flag all have to be as before.
        if (target == 0) {
            QVERIFY(!m_edits->isModified());
            QCOMPARE(grid->activeRow(), row);
            QCOMPARE(read.qClpAahS[0], stored.qClpAahS[0]);
            QCOMPARE(read.qClpAahNum, stored.qClpAahNum);
            return;
        }
        QVERIFY(m_edits->isModified());
        QCOMPARE(grid->activeRow(), target);
        for (const auto &[field, before] :
             {std::pair{read.qClpAahChk, stored.qClpAahChk}, std::pair{read.qClpAahDte, stored.qClpAahDte},
              std::pair{read.qClpAahS[0], stored.qClpAahS[0]}, std::pair{read.qClpAahNum, stored.qClpAahNum}}) {
            // Both directions are checked in each filled column: the moved row arrives at target
            // and the displaced one lands in row. A plain overwrite would pass only the first of
            // the two.
            QCOMPARE(line(field, target), line(before, row));
            QCOMPARE(line(field, row), line(before, target));
        }
        // The editor shows the moved row's text.
        QCOMPARE(grid->editor()->text(), u"来店%1"_s.arg(row));
        // An exchange changes the order of the amounts but not their sum.
        QCOMPARE(screen->sumText(), totalOf(1, used));
    }

    // The total follows every change of the number column at once, not only when a cell is left.
    void totalFollowsEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("total");
        const auto amount = [](qint64 value) {
            return storage::formatNumber(QString::number(value), storage::screenNumberFormat(2, true));
        };
        // Rows 1..5 hold 100..500 (1,500 in all); the active cell is the number of row 3 (300).
        QTest::newRow("typing, keystroke by keystroke") << u"type"_s << amount(1500 - 300 + 12);
        // Deleting takes the 300 of row 3 out of the total while the cell is still active, which
        // leaves 1,200.00.
        QTest::newRow("Delete in the number cell") << u"delete"_s << amount(1500 - 300);
        QTest::newRow("Escape after typing") << u"escape"_s << amount(1500);
        // Rows 3 to 5 lose 300, 400 and 500 and get 1, 2 and 3, so 1,500 becomes 306.00.
        QTest::newRow("a pasted block of three rows") << u"paste"_s << amount(1500 - 300 - 400 - 500 + 1 + 2 + 3);
        QTest::newRow("a cut block") << u"cut"_s << amount(1500 - 300 - 400);
        QTest::newRow("a sort of the rows") << u"sort"_s << amount(1500);
        // 9,999,999,999.99 replaces the 300 and joins the remaining 1,200.
        QTest::newRow("a value the program writes") << u"program"_s << u"10,000,001,199.99"_s;
    }
    void totalFollowsEveryChange()
    {
        QFETCH(QString, change);
        QFETCH(QString, total);
        auto screen = makeScreen(m_edits.get());
        screen->fillFrom(recordWithRows(5));
        Grid *grid = screen->historyGrid();
        setActiveCell(*grid, HistoryScreen::NumberCol, 3);
        if (change == u"type") {
            QTest::keyClick(grid, Qt::Key_1);
            // The first key replaces the old text of the cell: 1,200 from the other rows plus 1 is
            // 1,201. The second key makes it 12 and the total 1,212, so the sum is right between
            // the keys as well.
            QCOMPARE(screen->sumText(), storage::formatNumber(u"1201"_s, storage::screenNumberFormat(2, true)));
            QTest::keyClick(grid, Qt::Key_2);
        } else if (change == u"delete") {
            QTest::keyClick(grid, Qt::Key_Delete);
        } else if (change == u"escape") {
            QTest::keyClicks(grid, u"9999"_s);
            QTest::keyClick(grid, Qt::Key_Escape);
            // Escape brings back the text from before the typing, and the total has to return with
            // it.
            QCOMPARE(grid->text(HistoryScreen::NumberCol, 3), u"300.00"_s);
        } else if (change == u"paste") {
            // One line per row, beginning at the active cell in row 3, so the third value lands in
            // row 5 and takes the two places of the column.
            QApplication::clipboard()->setText(u"1\r\n2\r\n3\r\n"_s);
            QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(grid->text(HistoryScreen::NumberCol, 5), u"3.00"_s);
        } else if (change == u"cut") {
            // The block is given as first column, first row, last column, last row: the numbers of
            // rows 3 and 4. Their 300 and 400 leave 800.00.
            grid->setSelectedBlock({HistoryScreen::NumberCol, 3, HistoryScreen::NumberCol, 4});
            QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
        } else if (change == u"sort") {
            // The range covers all 300 rows, most of them empty. The 500 must reach row 1 even in
            // descending order, so empty cells may not be placed above the numbers. The total does
            // not depend on the order.
            grid->sortRows({1, 1, HistoryScreen::kColumns, kRows}, {HistoryScreen::NumberCol, Qt::DescendingOrder});
            QCOMPARE(grid->text(HistoryScreen::NumberCol, 1), u"500.00"_s);
        } else if (change == u"program") {
            // No key or clipboard is involved here: setText from code has to update the total too.
            grid->setText(HistoryScreen::NumberCol, 3, u"9999999999.99"_s);
        }
        QCOMPARE(screen->sumText(), total);
    }

    // 300 rows at the top of the number range add up beyond that range: the total shows them all.
    void totalBeyondTheNumberRange()
    {
        auto screen = makeScreen(m_edits.get());
        storage::ItemDefinitions items = sampleItems();
        items.historyDecimals = 5; // four places
        // The definitions are applied a second time to a screen that is already shown, and the
        // later ones must win.
        screen->applyItemDefinitions(items);
        storage::CustomerRecord stored;
        stored.qClpAahNum = column(QStringList(kRows, u"9999999999.9999"_s));
        screen->fillFrom(stored);
        // 300 times 9,999,999,999.9999 is 3,000,000,000,000 less 0.03. Counted in steps of 0.0001
        // this is about 3 × 10^16, more than the 2^53 up to which a double holds every whole
        // number, so a sum kept in such steps needs an exact type.
        QCOMPARE(screen->sumText(), u"2,999,999,999,999.9700"_s);
        // The stored total adds the same texts the same way.
        storage::CustomerRecord read;
        screen->writeTo(read);
        // historyTotalText works on the packed column without a screen. It takes the setting (5)
        // and not the number of places, and must give the very same text as the sum cell.
        QCOMPARE(storage::historyTotalText(read.qClpAahNum, items.historyDecimals, true), screen->sumText());
        // The cell that shows the total takes no input, so it can only change through the number
        // column.
        QVERIFY(screen->sumGrid()->isLocked(2, 1));
    }

    void calendarButtonAnnouncesItsRow()
    {
        auto screen = makeScreen(m_edits.get());
        QSignalSpy requests(screen.get(), &HistoryScreen::commandRequested);
        Grid *grid = screen->historyGrid();
        // The grid was never filled, so the button works in an empty row too. The signal carries
        // the row, and the active cell goes to the date the calendar is meant for.
        grid->clickCell(HistoryScreen::CalendarCol, 7);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0][0].toString(), u"cal"_s);
        QCOMPARE(requests[0][1].toInt(), 7);
        QCOMPARE(grid->activeCol(), int(HistoryScreen::DateCol));
        QCOMPARE(grid->activeRow(), 7);
        // The click only asks for the calendar. Until a date is written, nothing has been edited.
        QVERIFY(!m_edits->isModified());
    }

private:
    // Replaced by init before each data row. The screens keep the raw pointer but live only as
    // long as one test call, so none is left holding the old object.
    std::unique_ptr<EditState> m_edits;
};

QTEST_MAIN(TestHistoryScreen)
#include "tst_historyscreen.moc"
