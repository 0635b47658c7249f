// The grid control itself: addressing, cell kinds and formats, clip text, rows, sorting, pictures, frozen
// columns, events and the virtual mode at full size.
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/beep.h"
#include "platform/inputmethod.h"
#include "storage/cp932.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace grid;

namespace {

// Shows a grid of cols by rows cells and waits until its window is on the screen, since
// visibility, focus, geometry and painting mean nothing before that. A window that is not exposed
// in time only logs a warning, and the test goes on. The fixed size of 520 by 320 pixels matters
// to callers: 20 columns have to scroll sideways in it, and of 20000 rows only a small part is in
// view. The caller owns the grid, which goes away at the end of its scope.
std::unique_ptr<Grid> makeGrid(int cols, int rows)
{
    auto grid = std::make_unique<Grid>();
    grid->setMaxCols(cols);
    grid->setMaxRows(rows);
    grid->resize(520, 320);
    grid->show();
    if (!QTest::qWaitForWindowExposed(grid.get()))
        qWarning("grid window not exposed");
    return grid;
}

// Cells for the tables of written values: "text40" (a 40-byte string item), "number2" (two decimals with
// separators), "number0-500", "date" (an input date), "displayDate" (up to 2100/12/31), "check".
void formatCell(Grid &grid, int col, int row, const QString &cell)
{
    // The address goes straight to the setters, so a row of -1 formats the whole column, as
    // typedLikeWritten does. A name that is not listed here changes nothing and reports nothing: a
    // misspelt table entry would silently test an unformatted cell.
    if (cell == u"text40")
        grid.setTextCell(col, row, 40);
    else if (cell == u"number2")
        grid.setNumberCell(col, row, 2, true);
    else if (cell == u"number0-500")
        grid.setNumberCell(col, row, 0, false, 0, 500);
    else if (cell == u"date")
        grid.setDateCell(col, row);
    else if (cell == u"displayDate")
        grid.setDateCell(col, row, kDateMinimum, kDisplayDateMaximum);
    else if (cell == u"check")
        grid.setCheckCell(col, row);
}

// Reads rows 1 to maxRows, so the entry at r - 1 belongs to row r and the length of the list is
// the row count.
QStringList column(const Grid &grid, int col)
{
    QStringList texts;
    for (int row = 1; row <= grid.maxRows(); ++row)
        texts.append(grid.text(col, row));
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test and calls it once for each row of the slot with the
// same name and the ending _data. The tests build their own grids, so nothing carries over through
// a grid. The clipboard, the beep counter and the input method record are shared by the whole
// process, so a test sets or resets them right before it uses them.
class TestGrid : public QObject
{
    Q_OBJECT

private slots:
    void numberDisplay_data()
    {
        // The table pairs the text as the program writes it with the text the cell gives back.
        // Rounding a tie goes up: 1234.5 without decimals becomes 1,235.
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("thousands");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("shown");
        QTest::newRow("separators and two decimals") << 2 << true << u"1234.5"_s << u"1,234.50"_s;
        QTest::newRow("rounded to no decimals") << 0 << true << u"1234.5"_s << u"1,235"_s;
        QTest::newRow("negative without separators") << 1 << false << u"-98765.43"_s << u"-98765.4"_s;
        // An empty number is a state of its own and must not turn into 0.00.
        QTest::newRow("empty stays empty") << 2 << true << u""_s << u""_s;
        QTest::newRow("full-width digits") << 0 << false << u"１２３"_s << u"123"_s;
    }
    void numberDisplay()
    {
        QFETCH(int, decimals);
        QFETCH(bool, thousands);
        QFETCH(QString, written);
        QFETCH(QString, shown);
        auto grid = makeGrid(1, 1);
        // The cell becomes a number cell before the text arrives, so that the write goes through
        // the number rules.
        grid->setNumberCell(1, 1, decimals, thousands);
        grid->setText(1, 1, written);
        QCOMPARE(grid->text(1, 1), shown);
        // The grid counts columns and rows from 1, column first; the model counts from 0, row
        // first. Cell (1, 1) is therefore index (0, 0). What the view paints must be the same
        // string that text() returns.
        QCOMPARE(grid->gridModel()->data(grid->model()->index(0, 0), Qt::DisplayRole).toString(), shown);
    }

    void numberTyping_data()
    {
        // The last column counts inputRejected signals. A refusal can come at a key or on leaving
        // the cell, and either one counts once.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("rejections");
        QTest::newRow("within range") << u"150.25"_s << u"150.25"_s << 0;
        // The keys 1.2345 are taken and the 6, a fifth decimal, is refused: that is the one
        // rejection. Leaving the cell rounds 1.2345 to 1.23 without another.
        QTest::newRow("fifth decimal refused, the fourth rounded away") << u"1.23456"_s << u"1.23"_s << 1;
        // The three digits are taken as they are typed and the range is checked on leaving; had
        // the last key been refused, 60.00 would be left. The cell goes back to its 7.
        QTest::newRow("above the maximum keeps the old value") << u"600"_s << u"7.00"_s << 1;
        // Only the refused key is lost: 1 and 2 remain and make 12.00. In the same way -5 loses
        // its sign in the next row and becomes 5.00.
        QTest::newRow("letters refused") << u"1a2"_s << u"12.00"_s << 1;
        QTest::newRow("minus not allowed for a positive range") << u"-5"_s << u"5.00"_s << 1;
    }
    void numberTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, rejections);
        // The second row is there to be moved to: leaving the first cell is what ends the typing
        // and applies the cell's rules.
        auto grid = makeGrid(1, 2);
        grid->setNumberCell(1, -1, 2, false, 0, 500);
        grid->setText(1, 1, u"7"_s);
        // The spy starts after the program's own write, so the count covers the typing alone.
        QSignalSpy rejected(grid.get(), &Grid::inputRejected);
        grid->setActiveCell(1, 1);
        // The keys go to the grid, not to the editor. The first one replaces the 7 that was in the
        // cell: typing 150.25 gives 150.25, not 7150.25.
        QTest::keyClicks(grid.get(), typed);
        grid->setActiveCell(1, 2);
        QCOMPARE(grid->text(1, 1), kept);
        QCOMPARE(rejected.count(), rejections);
    }

    // A value the program writes obeys the cell's rules and says how it fared; a rejected value leaves the
    // cell as it was.
    void programWrites_data()
    {
        // Each row writes "before", which has to fit, and then "written"; "fit" is the answer to
        // the second write and "shown" the text afterwards. For a rejected value "shown" is
        // therefore the old value in the cell's display form, such as 7.00 for a 7.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("written");
        QTest::addColumn<CellFit>("fit");
        QTest::addColumn<QString>("shown");
        // The limit of a text cell counts bytes in code page 932, where a kanji takes two: 20 of
        // them are exactly 40 bytes.
        const QString twentyWide(20, u'漢');
        QTest::newRow("text fits") << u"text40"_s << u"旧"_s << u"山田　太郎"_s << CellFit::Fits << u"山田　太郎"_s;
        QTest::newRow("text of 40 bytes fits") << u"text40"_s << u"旧"_s << twentyWide << CellFit::Fits << twentyWide;
        // 21 kanji are 42 bytes; the last one goes and 40 bytes stay.
        QTest::newRow("text over 40 bytes cut")
            << u"text40"_s << u"旧"_s << twentyWide + u"漢"_s << CellFit::Cut << twentyWide;
        // 39 letters and one kana are 41 bytes. Cutting at byte 40 would leave half a character,
        // so the whole kana goes and the cell ends one byte below its limit.
        QTest::newRow("full-width character never split")
            << u"text40"_s << u"旧"_s << QString(39, u'a') + u"あ"_s << CellFit::Cut << QString(39, u'a');
        // TAB and line breaks separate cells and rows in clip text, so a cell holding one could
        // not be read back from a block. Such a text is rejected as a whole instead of being cut.
        QTest::newRow("text with a TAB rejected")
            << u"text40"_s << u"旧"_s << u"a\tb"_s << CellFit::Rejected << u"旧"_s;
        QTest::newRow("text with a line break rejected")
            << u"text40"_s << u"旧"_s << u"一行\r\n二行"_s << CellFit::Rejected << u"旧"_s;
        QTest::newRow("number fits") << u"number2"_s << u"7"_s << u"1234.5"_s << CellFit::Fits << u"1,234.50"_s;
        // The full-width minus, comma and digits are read like their half-width forms, and the
        // cell's two decimals are added.
        QTest::newRow("number with separators, full width")
            << u"number2"_s << u"7"_s << u"－１，２３４"_s << CellFit::Fits << u"-1,234.00"_s;
        // Four decimals are written but the last two are zeros, so nothing is lost and the answer
        // is Fits. Rounded is kept for a value that really changes, as 2.346 to 2.35 in the next
        // row.
        QTest::newRow("trailing zeros are no decimals")
            << u"number2"_s << u"7"_s << u"3.1000"_s << CellFit::Fits << u"3.10"_s;
        QTest::newRow("number rounded to the cell's decimals")
            << u"number2"_s << u"7"_s << u"2.346"_s << CellFit::Rounded << u"2.35"_s;
        QTest::newRow("largest number fits")
            << u"number2"_s << u"7"_s << u"9999999999"_s << CellFit::Fits << u"9,999,999,999.00"_s;
        // One more than the largest whole number of the row before: ten integer digits are the
        // limit of a number cell that was given no range of its own.
        QTest::newRow("number beyond the range rejected")
            << u"number2"_s << u"7"_s << u"10000000000"_s << CellFit::Rejected << u"7.00"_s;
        QTest::newRow("letters rejected") << u"number2"_s << u"7"_s << u"12a"_s << CellFit::Rejected << u"7.00"_s;
        // A minus counts as a sign only in front; inside the text it makes the whole text no
        // number.
        QTest::newRow("two numbers rejected") << u"number2"_s << u"7"_s << u"1-2"_s << CellFit::Rejected << u"7.00"_s;
        QTest::newRow("above the cell's maximum")
            << u"number0-500"_s << u"7"_s << u"501"_s << CellFit::Rejected << u"7"_s;
        QTest::newRow("below the cell's minimum")
            << u"number0-500"_s << u"7"_s << u"-1"_s << CellFit::Rejected << u"7"_s;
        QTest::newRow("date in the cell's form")
            << u"date"_s << u"2000/01/01"_s << u"2004/1/5"_s << CellFit::Fits << u"2004/01/05"_s;
        QTest::newRow("full-width date") << u"date"_s << u"2000/01/01"_s << u"２００４／０５／０１"_s << CellFit::Fits
                                         << u"2004/05/01"_s;
        QTest::newRow("last input date") << u"date"_s << u"2000/01/01"_s << u"2099/12/31"_s << CellFit::Fits
                                         << u"2099/12/31"_s;
        // The day after the last one an input cell takes. The display cell in the next rows is the
        // same kind of cell with a later maximum, so its limit moves to 2100/12/31.
        QTest::newRow("2100 refused by an input cell")
            << u"date"_s << u"2000/01/01"_s << u"2100/01/01"_s << CellFit::Rejected << u"2000/01/01"_s;
        QTest::newRow("2100/12/31 taken by a display cell")
            << u"displayDate"_s << u"2000/01/01"_s << u"2100/12/31"_s << CellFit::Fits << u"2100/12/31"_s;
        QTest::newRow("2101 refused by a display cell")
            << u"displayDate"_s << u"2000/01/01"_s << u"2101/01/01"_s << CellFit::Rejected << u"2000/01/01"_s;
        // 2004 is a leap year, so February has 29 days and the 30th is still refused. The day is
        // not carried over into March.
        QTest::newRow("no such day") << u"date"_s << u"2000/01/01"_s << u"2004/02/30"_s << CellFit::Rejected
                                     << u"2000/01/01"_s;
        QTest::newRow("before 1900") << u"date"_s << u"2000/01/01"_s << u"1899/12/31"_s << CellFit::Rejected
                                     << u"2000/01/01"_s;
        QTest::newRow("partial date") << u"date"_s << u"2000/01/01"_s << u"2004/1"_s << CellFit::Rejected
                                      << u"2000/01/01"_s;
        // H stands for the Heisei era, whose first year is 1989: year 16 is 1988 + 16 = 2004.
        QTest::newRow("era date") << u"date"_s << u"2000/01/01"_s << u"H16/5/1"_s << CellFit::Fits << u"2004/05/01"_s;
        QTest::newRow("eight digits") << u"date"_s << u"2000/01/01"_s << u"20250101"_s << CellFit::Fits
                                      << u"2025/01/01"_s;
        QTest::newRow("month and day without a year")
            << u"date"_s << u"2000/01/01"_s << u"5/1"_s << CellFit::Rejected << u"2000/01/01"_s;
        // An empty text is a valid value for a date cell. It clears the date, and dateValue() then
        // gives 0.
        QTest::newRow("date emptied") << u"date"_s << u"2000/01/01"_s << u""_s << CellFit::Fits << u""_s;
        QTest::newRow("check ticked") << u"check"_s << u"0"_s << u"1"_s << CellFit::Fits << u"1"_s;
        // A check cell takes 1 for ticked and 0 for not ticked; -1 is not read as true.
        QTest::newRow("check other text rejected") << u"check"_s << u"0"_s << u"-1"_s << CellFit::Rejected << u"0"_s;
    }
    void programWrites()
    {
        QFETCH(QString, cell);
        QFETCH(QString, before);
        QFETCH(QString, written);
        QFETCH(CellFit, fit);
        QFETCH(QString, shown);
        auto grid = makeGrid(1, 1);
        formatCell(*grid, 1, 1, cell);
        // The starting value has to fit by itself, otherwise a later Rejected could not be put
        // down to the second write.
        QCOMPARE(grid->setText(1, 1, before), CellFit::Fits);
        QCOMPARE(grid->setText(1, 1, written), fit);
        QCOMPARE(grid->text(1, 1), shown);
        // Of the names formatCell knows, only "date" and "displayDate" end in "ate". dateValue()
        // is the date as one number: 2004/05/01 gives 20040501, and an empty cell gives 0.
        if (cell.endsWith(u"ate"_s))
            QCOMPARE(grid->dateValue(1, 1), shown.isEmpty() ? 0 : QString(shown).remove(u'/').toInt());
    }

    // A block written by the program replaces every cell: a rejected value empties its cell, and the block
    // reports the worst fit.
    void programWritesABlock()
    {
        // The four columns are of four different kinds, so one line of text is judged by four
        // rules.
        auto grid = makeGrid(4, 1);
        const QStringList cells{u"text40"_s, u"number2"_s, u"date"_s, u"check"_s};
        for (int col = 1; col <= 4; ++col)
            formatCell(*grid, col, 1, cells.at(col - 1));
        // In clip text a TAB separates the cells of a row and CR LF ends the row, the last one
        // included.
        QCOMPARE(grid->setClip(1, 1, 4, 1, u"佐藤\t12.5\t2004/05/01\t1\r\n"_s), CellFit::Fits);
        // Here 1.238 is rounded to 1.24 and month 13 is rejected. Rejected is the worse of the two
        // and becomes the answer, but the other cells are written all the same.
        QCOMPARE(grid->setClip(1, 1, 4, 1, u"鈴木\t1.238\t2004/13/01\t0\r\n"_s), CellFit::Rejected);
        QCOMPARE(grid->clip(1, 1, 4, 1), u"鈴木\t1.24\t\t0\r\n"_s);
        // The text is one byte too long and is cut. The line has two fields for four columns: the
        // date and the check behind them are emptied and do not make the answer any worse than
        // Cut.
        QCOMPARE(grid->setClip(1, 1, 4, 1, QString(41, u'x') + u"\t3\r\n"_s), CellFit::Cut);
        QCOMPARE(grid->clip(1, 1, 4, 1), QString(40, u'x') + u"\t3.00\t\t\r\n"_s);
    }

    // Typing a value and leaving the cell keeps what the program would write: the same rule judges both.
    // What the program may not write, typing does not keep (a date is emptied, a number goes back).
    void typedLikeWritten_data()
    {
        // The table holds no expected text: the same value written by the program to row 2 is what
        // the typed one in row 1 is compared with.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("value");
        QTest::newRow("short date") << u"date"_s << u"2004/1/5"_s;
        QTest::newRow("impossible date") << u"date"_s << u"2004/02/30"_s;
        QTest::newRow("2100 in an input cell") << u"date"_s << u"2100/12/31"_s;
        QTest::newRow("2100 in a display cell") << u"displayDate"_s << u"2100/12/31"_s;
        QTest::newRow("number in range") << u"number0-500"_s << u"500"_s;
        QTest::newRow("number above the range") << u"number0-500"_s << u"501"_s;
        QTest::newRow("grouped number") << u"number2"_s << u"1,234.5"_s;
    }
    void typedLikeWritten()
    {
        QFETCH(QString, cell);
        QFETCH(QString, value);
        auto grid = makeGrid(1, 2);
        formatCell(*grid, 1, -1, cell);
        // This write is the reference. Only Rejected means that the value was not taken; a rounded
        // one would count as taken.
        const bool taken = grid->setText(1, 2, value) != CellFit::Rejected;
        grid->setActiveCell(1, 1);
        QTest::keyClicks(grid.get(), value);
        grid->setActiveCell(1, 2);
        QCOMPARE(grid->text(1, 1), grid->text(1, 2));
        // Both cells were empty at the start. A refused date is emptied and a refused number goes
        // back to nothing, so in either case an empty cell shows the refusal.
        QCOMPARE(grid->text(1, 1).isEmpty(), !taken);
    }

    // A point typed into a number cell is a decimal point whatever the cell shows: leaving the cell rounds
    // the value to the cell's decimals as the number display does, and that is what is kept.
    void numberTypedWithAPoint_data()
    {
        // The typed values stay within the four decimals the keys accept, so any change to them
        // comes from leaving the cell. -1234.567 becomes -1,235, -1,234.6 or -1,234.57 with 0, 1
        // or 2 places.
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("thousands");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("0 places, half rounds up") << 0 << false << u"12.5"_s << u"13"_s;
        QTest::newRow("0 places, below half rounds down") << 0 << false << u"12.4"_s << u"12"_s;
        QTest::newRow("0 places, negative with separators") << 0 << true << u"-1234.567"_s << u"-1,235"_s;
        QTest::newRow("1 place, rounded") << 1 << true << u"-1234.567"_s << u"-1,234.6"_s;
        QTest::newRow("1 place, exact") << 1 << false << u"12.5"_s << u"12.5"_s;
        QTest::newRow("2 places, rounded") << 2 << true << u"-1234.567"_s << u"-1,234.57"_s;
        QTest::newRow("2 places, padded") << 2 << false << u"12.5"_s << u"12.50"_s;
    }
    void numberTypedWithAPoint()
    {
        QFETCH(int, decimals);
        QFETCH(bool, thousands);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        auto grid = makeGrid(1, 2);
        grid->setNumberCell(1, -1, decimals, thousands);
        // The beep counter belongs to the whole process and may hold beeps of earlier tests.
        // Rounding on leaving is no refusal, so the count has to stay at 0.
        platform::testing::resetBeepCount();
        grid->setActiveCell(1, 1);
        QTest::keyClicks(grid.get(), typed);
        grid->setActiveCell(1, 2);
        QCOMPARE(grid->text(1, 1), kept);
        // Copied text carries the display form with its separators, and a single cell still ends
        // with CR LF.
        QCOMPARE(grid->clip(1, 1, 1, 1), kept + u"\r\n"_s);
        QCOMPARE(platform::testing::beepCount(), 0);
        // Entering the cell again shows the kept value for editing.
        grid->setActiveCell(1, 1);
        // The editor shows the value without separators: -1,234.57 is edited as -1234.57. That the
        // third decimal is gone here shows that the rounded value is what was stored, not just
        // what is painted.
        QCOMPARE(grid->editor()->text(), QString(kept).remove(u','));
    }

    // The range of a number cell holds for the value rounded to the cell's decimals, as it is shown and
    // saved: a value that rounds past either end is refused, typed (a beep, the old value stays) or written.
    void numberRangeAfterRounding_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown"); // empty: refused
        QTest::addColumn<bool>("typable");  // the keys can enter it: ten integer digits, four decimals
        // Adds four rows for one number of decimals: inside and outside the range, at the upper
        // and at the lower bound. With 2 places, 9999999999.994 rounds to 9999999999.99 and is
        // kept, while 9999999999.995 rounds to 10000000000.00 and is refused. The lower bound
        // mirrors this with a minus sign.
        const auto both = [](int decimals, const QString &fraction, const QString &in, const QString &out) {
            const QString whole = u"9999999999"_s;
            // Without decimals no point is shown, so the kept text is the ten digits alone.
            const QString kept = decimals == 0 ? whole : whole + u'.' + fraction;
            for (const QString &sign : {QString(), u"-"_s}) {
                const QString side = sign.isEmpty() ? u"upper"_s : u"lower"_s;
                // The values carry one decimal more than the cell shows. For a cell of 4 places
                // that makes five, which the keys refuse, so those rows are tested by writing
                // alone.
                QTest::addRow("%d places, %s bound, rounds inside", decimals, qPrintable(side))
                    << decimals << sign + whole + u'.' + in << sign + kept << (decimals < 4);
                QTest::addRow("%d places, %s bound, rounds outside", decimals, qPrintable(side))
                    << decimals << sign + whole + u'.' + out << QString() << (decimals < 4);
            }
        };
        both(0, QString(), u"4"_s, u"5"_s);
        both(1, u"9"_s, u"94"_s, u"95"_s);
        both(2, u"99"_s, u"994"_s, u"995"_s);
        both(3, u"999"_s, u"9994"_s, u"9995"_s);
        both(4, u"9999"_s, u"99994"_s, u"99995"_s);
        // With 4 places the largest value needs no rounding and can be typed, so both ends of the
        // range are also reached by the keyboard.
        QTest::newRow("4 places, the largest value") << 4 << u"9999999999.9999"_s << u"9999999999.9999"_s << true;
        QTest::newRow("4 places, the smallest value") << 4 << u"-9999999999.9999"_s << u"-9999999999.9999"_s << true;
        // Fifteen digits are more than the keys let in, so this value reaches the cell only by a
        // write, which has to refuse it.
        QTest::newRow("more digits than any cell") << 0 << u"123456789012345"_s << QString() << false;
    }
    void numberRangeAfterRounding()
    {
        QFETCH(int, decimals);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(bool, typable);
        // The 7 in the form the cell shows it: 7 with 0 places, 7.00 with 2. This is what a
        // refused typed value has to go back to.
        const QString old = decimals == 0 ? u"7"_s : u"7."_s + QString(decimals, u'0');
        auto grid = makeGrid(1, 2);
        grid->setNumberCell(1, -1, decimals, false);
        grid->setText(1, 1, u"7"_s);
        // Row 2 is empty before the write and takes no part in the typing. A refused value leaves
        // it empty, which is the same empty text the table uses to mark a refusal.
        QCOMPARE(grid->setText(1, 2, value) == CellFit::Rejected, shown.isEmpty());
        QCOMPARE(grid->text(1, 2), shown);
        if (!typable)
            return;
        platform::testing::resetBeepCount();
        // Created after the program's write to row 2, so the count belongs to the typed value in
        // row 1.
        QSignalSpy rejected(grid.get(), &Grid::inputRejected);
        grid->setActiveCell(1, 1);
        QTest::keyClicks(grid.get(), value);
        grid->setActiveCell(1, 2);
        QCOMPARE(grid->text(1, 1), shown.isEmpty() ? old : shown);
        QCOMPARE(rejected.count(), shown.isEmpty() ? 1 : 0);
        QCOMPARE(platform::testing::beepCount(), shown.isEmpty() ? 1 : 0);
    }

    // Dates typed the common ways become the cell's form when the cell is left; a text that is still no
    // date is emptied with a beep.
    void dateForms_data()
    {
        // The kanji forms are pasted because QTest::keyClicks sends Latin-1 characters and could
        // not type them.
        QTest::addColumn<QString>("how"); // keys or paste
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("beeps");
        QTest::newRow("the cell's form") << u"keys"_s << u"2004/01/15"_s << u"2004/01/15"_s << 0;
        QTest::newRow("eight digits") << u"keys"_s << u"20250101"_s << u"2025/01/01"_s << 0;
        QTest::newRow("hyphens") << u"keys"_s << u"2025-01-01"_s << u"2025/01/01"_s << 0;
        QTest::newRow("points, short month and day") << u"keys"_s << u"2025.1.1"_s << u"2025/01/01"_s << 0;
        QTest::newRow("era letter") << u"keys"_s << u"H16/5/1"_s << u"2004/05/01"_s << 0;
        // R is the Reiwa era, whose first year is 2019: year 7 is 2018 + 7 = 2025. The letter is
        // taken in either case, and points separate as well as slashes do.
        QTest::newRow("era letter, lower case, points") << u"keys"_s << u"r7.1.15"_s << u"2025/01/15"_s << 0;
        QTest::newRow("era in kanji, pasted") << u"paste"_s << u"平成16年5月1日"_s << u"2004/05/01"_s << 0;
        // The first year of an era is written with 元 in place of the number: the first year of
        // Reiwa is 2019.
        QTest::newRow("first era year, pasted") << u"paste"_s << u"令和元年5月1日"_s << u"2019/05/01"_s << 0;
        QTest::newRow("eight digits, pasted") << u"paste"_s << u"20250101"_s << u"2025/01/01"_s << 0;
        // The eight digits have the right form, but February 2025 has 28 days, so the text is
        // emptied like any other that is no date.
        QTest::newRow("eight digits, no such day") << u"keys"_s << u"20250230"_s << u""_s << 1;
        QTest::newRow("no such month") << u"keys"_s << u"2025/13/01"_s << u""_s << 1;
        QTest::newRow("year and month only") << u"keys"_s << u"2004/1"_s << u""_s << 1;
        QTest::newRow("month and day without a year") << u"keys"_s << u"5/1"_s << u""_s << 1;
        // One digit short: where year, month and day would divide is not clear, so nothing is made
        // of it.
        QTest::newRow("seven digits") << u"keys"_s << u"2025011"_s << u""_s << 1;
    }
    void dateForms()
    {
        QFETCH(QString, how);
        QFETCH(QString, entered);
        QFETCH(QString, kept);
        QFETCH(int, beeps);
        auto grid = makeGrid(1, 2);
        grid->setDateCell(1, -1);
        // The cell starts with a valid date on purpose. A text that is no date has to leave the
        // cell empty; if the old date came back instead, as a number does, the comparison with
        // "kept" would fail.
        grid->setText(1, 1, u"2000/02/02"_s);
        grid->setActiveCell(1, 1);
        platform::testing::resetBeepCount();
        if (how == u"paste"_s) {
            QApplication::clipboard()->setText(entered);
            QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(grid.get(), entered);
        }
        // While the cell is being edited the text stays as it was entered. The change to the
        // cell's form comes with the move to row 2.
        QCOMPARE(grid->editor()->text(), entered);
        grid->setActiveCell(1, 2);
        QCOMPARE(grid->text(1, 1), kept);
        QCOMPARE(grid->dateValue(1, 1), kept.isEmpty() ? 0 : QString(kept).remove(u'/').toInt());
        QCOMPARE(platform::testing::beepCount(), beeps);
    }

    // A paste longer than a text cell holds is cut after the last whole character that fits, and the user
    // hears it; it is never dropped.
    void pasteCutToTheCellsLimit_data()
    {
        QTest::addColumn<QString>("before"); // the cell's text; the paste goes after it
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("beeps");
        // 27 full-width characters: 54 bytes.
        const QString address = u"新潟県新潟市中央区学校町通一番町６０２番地１県庁ビル５"_s;
        // 20 full-width characters fill the 40 bytes; the other 7 are cut, and one beep tells of
        // it.
        QTest::newRow("54-byte address into an empty cell") << u""_s << address << address.left(20) << 1;
        // AB takes 2 bytes and leaves 38, which is room for 19 characters.
        QTest::newRow("after text already there") << u"AB"_s << address << u"AB"_s + address.left(19) << 1;
        // 9 letters and 15 full-width characters are 39 bytes. The 16th would need bytes 40 and
        // 41, so the last byte stays unused.
        QTest::newRow("a full-width character is never split")
            << QString(9, u'a') << address << QString(9, u'a') + address.left(15) << 1;
        QTest::newRow("half-width over the limit") << u""_s << QString(45, u'x') << QString(40, u'x') << 1;
        // Nothing of the paste fits, and the user still hears the beep. The text does not change,
        // so textChanged must not fire either.
        QTest::newRow("a cell already full") << QString(20, u'漢') << address << QString(20, u'漢') << 1;
        // Exactly at the limit nothing is cut and nothing beeps.
        QTest::newRow("exactly 40 bytes") << u""_s << address.left(20) << address.left(20) << 0;
        // The line end does not count as text and does not make the paste a block: the address
        // still goes into the editor of the one cell.
        QTest::newRow("with a line end from another program") << u""_s << address + u"\r\n"_s << address.left(20) << 1;
    }
    void pasteCutToTheCellsLimit()
    {
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QFETCH(int, beeps);
        auto grid = makeGrid(1, 2);
        grid->setTextCell(1, -1, 40);
        grid->setImeOn(1, -1, true); // an address item: typed in Japanese, its full-width digits kept
        grid->setText(1, 1, before);
        grid->setActiveCell(1, 1);
        // Puts the cursor behind the text and drops any selection, so that the paste is added to
        // the text and does not replace it.
        grid->editor()->end(false);
        QSignalSpy changed(grid.get(), &Grid::textChanged);
        platform::testing::resetBeepCount();
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(grid->editor()->text(), kept);
        QCOMPARE(platform::testing::beepCount(), beeps);
        // textChanged follows a real change only. It stays silent just where the kept text equals
        // the earlier one, as in the cell that is already full.
        QCOMPARE(changed.isEmpty(), kept == before);
        grid->setActiveCell(1, 2);
        QCOMPARE(grid->text(1, 1), kept);
        // The limit holds for the code page 932 length, not for the number of characters.
        QVERIFY(storage::cp932::byteLength(grid->text(1, 1)) <= 40);
    }

    // In a block paste every cell that is too short for its value keeps what fits; one paste beeps once.
    void pasteBlockCutsEachCell()
    {
        auto grid = makeGrid(3, 2);
        grid->setTextCell(-1, -1, 4);
        grid->setActiveCell(1, 1);
        platform::testing::resetBeepCount();
        // With 4 bytes for each cell, あいう (6 bytes) becomes あい, abcdef becomes abcd and かきくけ (8
        // bytes) becomes かき. Three cells are cut, but the beep belongs to the paste and sounds
        // once.
        QApplication::clipboard()->setText(u"あいう\tab\tabcdef\r\nxyz\tかきくけ\t\r\n"_s);
        QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(grid->clip(1, 1, 3, 2), u"あい\tab\tabcd\r\nxyz\tかき\t\r\n"_s);
        QCOMPARE(platform::testing::beepCount(), 1);
    }

    // How each kind of cell is typed: only a text cell of an item with kanji input lets the input method
    // in and switches it on when the cell gains the focus; every other cell keeps it out and switches it
    // off, with the hints of its kind.
    void inputMethodPerCell_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("kanji"); // the item's kanji-input flag; -1: a cell of no item (never set)
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("hints");
        QTest::addColumn<int>("switches"); // -1 none, 0 off, 1 on
        // The hints shared by the cells that are typed directly. Number and date cells add one of
        // their own, and the test compares the whole set, so a hint too many fails as well.
        const int direct = Qt::ImhPreferLatin | Qt::ImhNoPredictiveText;
        QTest::newRow("text with kanji input") << u"text40"_s << 1 << true << int(Qt::ImhNone) << 1;
        QTest::newRow("text without kanji input") << u"text40"_s << 0 << false << direct << 0;
        // Where the flag was never set the input method stays usable, but gaining the focus leaves
        // it in the state the user chose. That is what -1 for the switches means.
        QTest::newRow("text of no item") << u"text40"_s << -1 << true << int(Qt::ImhNone) << -1;
        QTest::newRow("number") << u"number2"_s << 0 << false << int(direct | Qt::ImhFormattedNumbersOnly) << 0;
        // The kind of the cell outweighs the flag: a number cell keeps the input method out even
        // if its item asks for kanji input. The date cell below does the same.
        QTest::newRow("number of a kanji item")
            << u"number2"_s << 1 << false << int(direct | Qt::ImhFormattedNumbersOnly) << 0;
        QTest::newRow("date") << u"date"_s << 0 << false << int(direct | Qt::ImhPreferNumbers) << 0;
        QTest::newRow("date of a kanji item") << u"date"_s << 1 << false << int(direct | Qt::ImhPreferNumbers) << 0;
    }
    void inputMethodPerCell()
    {
        QFETCH(QString, cell);
        QFETCH(int, kanji);
        QFETCH(bool, enabled);
        QFETCH(int, hints);
        QFETCH(int, switches);
        auto grid = makeGrid(2, 1);
        grid->setTextCell(1, 1, 40);
        grid->setImeOn(1, 1, !enabled); // the cell before is of the other mode, so that entering changes it
        formatCell(*grid, 2, 1, cell);
        // With -1 the setter is not called at all. That is a third state besides on and off.
        if (kanji >= 0)
            grid->setImeOn(2, 1, kanji == 1);
        grid->setActiveCell(1, 1);
        grid->setActiveCell(2, 1);
        QLineEdit *editor = grid->editor();
        QCOMPARE(editor->testAttribute(Qt::WA_InputMethodEnabled), enabled);
        QCOMPARE(int(editor->inputMethodHints()), hints);
        // Qt::ImEnabled is what the input method side asks a widget with the focus. The answer has
        // to agree with the attribute tested above, or composing would start in a cell that keeps
        // it out.
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QCoreApplication::sendEvent(editor, &query);
        QCOMPARE(query.value(Qt::ImEnabled).toBool(), enabled);
        // Gaining the focus switches the framework to the cell's mode.
        platform::testing::recordInputMethodSwitches(true);
        // The event is sent straight to the editor, so the result does not depend on whether the
        // window system has given this window the focus. Recording starts just before it, so the
        // cell moves above are not counted.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(editor, &focusIn);
        const platform::testing::SwitchRecord record = platform::testing::inputMethodSwitches();
        // The record is read first and recording is then turned off, so that later tests do not
        // run with it.
        platform::testing::recordInputMethodSwitches(false);
        QCOMPARE(record.count, switches < 0 ? 0 : 1);
        // lastOn says something only if a switch took place, so it is left out where none is
        // expected.
        if (switches >= 0)
            QCOMPARE(record.lastOn, switches == 1);
    }

    // Under the offscreen platform no input method framework is reached: switching does nothing and says so.
    void noInputMethodFrameworkOffscreen()
    {
        QCOMPARE(platform::inputMethodFramework(), platform::InputMethodFramework::None);
        QVERIFY(!platform::switchInputMethod(true));
    }

    // Full-width letters, digits and signs typed, committed by an input method or pasted into a text cell of
    // an item without kanji input are stored half-width; a kanji-input cell keeps what it gets, and kana
    // and kanji are never touched.
    void fullWidthAsciiFolded_data()
    {
        QTest::addColumn<int>("kanji");   // as in inputMethodPerCell
        QTest::addColumn<QString>("how"); // "typed", "committed", "pasted", "pasted block"
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("stored");
        const QString fax = u"０３１２３４５６７８"_s;
        const QString mixed = u"ＡＢＣ－ｘｙｚ＠ｅｘ．ｊｐ　＃１"_s;
        // The five cases are run for four ways into a cell. Folding has to happen in each of them,
        // since a key, a commit, a paste into the editor and a block paste bring the text in
        // differently.
        for (const QString &how : {u"typed"_s, u"committed"_s, u"pasted"_s, u"pasted block"_s}) {
            QTest::addRow("%s fax number", qPrintable(how)) << 0 << how << fax << u"0312345678"_s;
            // The full-width space is folded along with the letters, digits and signs.
            QTest::addRow("%s letters and signs", qPrintable(how)) << 0 << how << mixed << u"ABC-xyz@ex.jp #1"_s;
            // Only the last character changes. The half-width kana at the front are not widened
            // and the full-width kana are not narrowed.
            QTest::addRow("%s kana stay", qPrintable(how))
                << 0 << how << u"ｶﾅかなカナ漢字１"_s << u"ｶﾅかなカナ漢字1"_s;
            QTest::addRow("%s kanji cell keeps full width", qPrintable(how)) << 1 << how << fax << fax;
            QTest::addRow("%s cell of no item keeps full width", qPrintable(how)) << -1 << how << fax << fax;
        }
    }
    void fullWidthAsciiFolded()
    {
        QFETCH(int, kanji);
        QFETCH(QString, how);
        QFETCH(QString, entered);
        QFETCH(QString, stored);
        auto grid = makeGrid(1, 2);
        grid->setTextCell(1, -1, 40);
        if (kanji >= 0)
            grid->setImeOn(1, -1, kanji == 1);
        // Two lines make the paste a block, which is written to the cells and not into the editor.
        // Row 2 shows that a cell that is not being edited is folded too.
        if (how == u"pasted block") {
            grid->setActiveCell(1, 1);
            QApplication::clipboard()->setText(entered + u"\r\n"_s + entered + u"\r\n"_s);
            QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(grid->text(1, 2), stored);
        } else {
            grid->setActiveCell(1, 1);
            if (how == u"typed") {
                // The key events are built by hand because QTest::keyClicks turns its characters
                // into Latin-1 and would lose the full-width ones.
                for (const QChar c : entered) {
                    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                    QCoreApplication::sendEvent(grid.get(), &key);
                }
            } else if (how == u"committed") {
                // An input method hands over finished text as a commit event to the widget that is
                // being edited, so this one goes to the editor and not to the grid.
                QInputMethodEvent commit;
                commit.setCommitString(entered);
                QCoreApplication::sendEvent(grid->editor(), &commit);
            } else {
                QApplication::clipboard()->setText(entered);
                QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
            }
            // The folded text already stands in the editor, before the cell is left: the user sees
            // what will be stored.
            QCOMPARE(grid->editor()->text(), stored);
            grid->setActiveCell(1, 2);
        }
        QCOMPARE(grid->text(1, 1), stored);
    }

    // What setClip writes, clip gives back unchanged as long as each field suits its cell. The
    // second row begins with an empty field, which must not shift the fields after it: the 2 lands
    // in column 2.
    void clipRoundTrip()
    {
        auto grid = makeGrid(3, 3);
        grid->setCheckCell(3, -1);
        const QString block = u"顧客\tＡ\t1\r\n\t2\t0\r\n"_s;
        grid->setClip(1, 2, 3, 3, block);
        QCOMPARE(grid->clip(1, 2, 3, 3), block);
        QCOMPARE(grid->text(2, 3), u"2"_s);
        // Row 1 lies above the block that was written. Two empty cells read as a single TAB and
        // the line end.
        QCOMPARE(grid->clip(1, 1, 2, 1), u"\t\r\n"_s);
        // Headings sit in row 0 and column 0.
        grid->setText(2, 0, u"氏名"_s);
        grid->setText(0, 3, u"三"_s);
        QCOMPARE(grid->text(2, 0), u"氏名"_s);
        // Header sections count from 0: section 1 is column 2, and section 2 on the next line is
        // row 3.
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), u"氏名"_s);
        QCOMPARE(grid->model()->headerData(2, Qt::Vertical).toString(), u"三"_s);
        // A column whose heading was never written shows its letter.
        QCOMPARE(grid->text(1, 0), u"A"_s);
    }

    // Four settings overlap at cell (2, 3), and the narrowest wins: a cell's own before its row's,
    // the row's before its column's, and the column's before that of the whole grid.
    void formatLayers()
    {
        auto grid = makeGrid(3, 3);
        grid->setBackground(-1, -1, Qt::yellow);
        grid->setBackground(2, -1, Qt::green);
        grid->setBackground(-1, 3, Qt::blue);
        grid->setBackground(2, 3, Qt::red);
        // Each of the four cells is reached by a different layer: (1, 1) by the grid alone, (2, 1)
        // by its column, (1, 3) by its row, and (2, 3) by its own setting.
        QCOMPARE(grid->cellStyle(1, 1).background, QColor(Qt::yellow));
        QCOMPARE(grid->cellStyle(2, 1).background, QColor(Qt::green));
        QCOMPARE(grid->cellStyle(1, 3).background, QColor(Qt::blue));
        QCOMPARE(grid->cellStyle(2, 3).background, QColor(Qt::red));
        // A later whole-column setting replaces the cells' own settings in that column.
        grid->setBackground(2, -1, Qt::white);
        // With its own red gone the cell falls back to the layers below. It turns blue and not
        // white, since the row still goes before the column that was just set.
        QCOMPARE(grid->cellStyle(2, 3).background, QColor(Qt::blue));
        grid->setLabelCell(1, 1);
        // Making a cell a label is enough to lock it and to take it out of the cells the keyboard
        // stops at; neither has to be set apart.
        QVERIFY(grid->isLocked(1, 1));
        QVERIFY(!grid->isNavigable(1, 1));
    }

    void rows_data()
    {
        // The grid starts with rows r1 to r5. With a fixed count an insert pushes the last row out
        // and a delete adds a blank one at the end, so there are 5 rows in both cases. Without a
        // fixed count the insert makes a sixth.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("insert before 2, last row drops")
            << u"insert"_s << 2 << true << QStringList{u"r1"_s, u""_s, u"r2"_s, u"r3"_s, u"r4"_s};
        QTest::newRow("insert before 1") << u"insert"_s << 1 << true
                                         << QStringList{u""_s, u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s};
        QTest::newRow("insert before the last row")
            << u"insert"_s << 5 << true << QStringList{u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s, u""_s};
        QTest::newRow("insert grows without a fixed count")
            << u"insert"_s << 3 << false << QStringList{u"r1"_s, u"r2"_s, u""_s, u"r3"_s, u"r4"_s, u"r5"_s};
        QTest::newRow("delete 2, last row blank")
            << u"delete"_s << 2 << true << QStringList{u"r1"_s, u"r3"_s, u"r4"_s, u"r5"_s, u""_s};
        QTest::newRow("delete the last row")
            << u"delete"_s << 5 << true << QStringList{u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s, u""_s};
    }
    void rows()
    {
        QFETCH(QString, operation);
        QFETCH(int, row);
        QFETCH(bool, fixed);
        QFETCH(QStringList, expected);
        auto grid = makeGrid(2, 5);
        grid->setFixedRowCount(fixed);
        // Both %1 marks are filled by the one arg() call, so row 3 holds r3 and x3. The shared
        // number is what lets the test check that the two columns moved together.
        for (int r = 1; r <= 5; ++r)
            grid->setClip(1, r, 2, r, u"r%1\tx%1\r\n"_s.arg(r));
        if (operation == u"insert"_s)
            grid->insertRow(row);
        else
            grid->deleteRow(row);
        // The count comes first: column() reads up to maxRows, and the loop below uses the same
        // range as an index into the expected list.
        QCOMPARE(grid->maxRows(), int(expected.size()));
        QCOMPARE(column(*grid, 1), expected);
        // Whole rows move: column 2 follows column 1.
        for (int r = 1; r <= grid->maxRows(); ++r)
            QCOMPARE(grid->text(2, r), expected.at(r - 1).isEmpty() ? QString() : u"x"_s + expected.at(r - 1).mid(1));
    }

    // A row operation while a cell is being edited first leaves the cell with its rules: a partial date
    // never moves with the rows.
    void rowOperationsLeaveTheEditedCellFirst_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("insert") << u"insert"_s;
        QTest::newRow("delete") << u"delete"_s;
        QTest::newRow("sort") << u"sort"_s;
    }
    void rowOperationsLeaveTheEditedCellFirst()
    {
        QFETCH(QString, operation);
        auto grid = makeGrid(2, 4);
        grid->setDateCell(2, -1);
        // Column 1 holds 4, 3, 2, 1 from top to bottom, so that the ascending sort really moves
        // the rows. Without that it could not show the date being carried along.
        for (int row = 1; row <= 4; ++row)
            grid->setText(1, row, QString::number(5 - row));
        grid->setFocus();
        grid->setActiveCell(2, 2);
        // The keys go to the editor and the cell is not left, so 2004/1 is still unfinished when
        // the row operation begins. text() returns it even in this state.
        QTest::keyClicks(grid->editor(), u"2004/1"_s);
        QCOMPARE(grid->text(2, 2), u"2004/1"_s);
        if (operation == u"insert")
            grid->insertRow(1);
        else if (operation == u"delete")
            grid->deleteRow(1);
        else
            grid->sortRows({1, 1, 2, 4}, {1, Qt::AscendingOrder});
        // The whole column is searched, because an unfinished text that was moved would turn up in
        // a different row for each operation: in row 3 after the insert, in row 1 after the
        // delete.
        for (int row = 1; row <= 4; ++row)
            QVERIFY2(grid->text(2, row).isEmpty(), qPrintable(grid->text(2, row)));
    }

    // The editor of the active cell gives the text as much room as the painted cell: a date fills a
    // column of 10 character widths in both.
    void editorShowsWhatTheCellShows()
    {
        auto grid = makeGrid(1, 2);
        grid->setFont(QFont(u"IPAPGothic"_s, 9)); // the program's face
        grid->setDateCell(1, -1);
        // Ten characters of width for a date of ten characters: the editor has nothing to spare,
        // and a little more margin than the painted cell has would cut off the last digit.
        grid->setColWidth(1, 10);
        grid->setText(1, 1, u"2004/05/11"_s);
        grid->setFocus();
        grid->setActiveCell(1, 1);
        QLineEdit *editor = grid->editor();
        QVERIFY(editor && editor->isVisible());
        // QLineEdit keeps two pixels free on each side of its text.
        const int room = editor->width() - 4 - editor->textMargins().left() - editor->textMargins().right();
        // The message prints the room in pixels, which is what a failure here turns on.
        QVERIFY2(QFontMetrics(editor->font()).horizontalAdvance(u"2004/05/11"_s) <= room,
                 qPrintable(QString::number(room)));
    }

    // Entering the active cell again drops a block selected before: copying then copies the cell alone.
    void reenteringTheActiveCellDropsTheBlock()
    {
        auto grid = makeGrid(2, 2);
        grid->setClip(1, 1, 2, 2, u"a\tb\r\nc\td\r\n"_s);
        grid->setActiveCell(1, 1);
        // A block is given as first column, first row, last column, last row. The active cell
        // stays (1, 1), the corner of the block.
        grid->setSelectedBlock({1, 1, 2, 2});
        QCOMPARE(grid->selectedBlock(), (GridBlock{1, 1, 2, 2}));
        // The active cell does not change here, yet the call must not return early: the block has
        // to shrink to the one cell.
        grid->setActiveCell(1, 1);
        QCOMPARE(grid->selectedBlock(), (GridBlock{1, 1, 1, 1}));
    }

    void sortTwoKeys_data()
    {
        // Both sort keys are column numbers. In the first row the two かとう tie by name, so the
        // second key puts 20 before 9; 山田 follows the names in kana.
        QTest::addColumn<int>("key1");
        QTest::addColumn<int>("order1");
        QTest::addColumn<int>("key2");
        QTest::addColumn<int>("order2");
        QTest::addColumn<QStringList>("expected"); // name and amount of rows 1..5 after sorting
        // rows: name (text), amount (number), date
        QTest::newRow("kana ascending, amount descending")
            << 1 << int(Qt::AscendingOrder) << 2 << int(Qt::DescendingOrder)
            << QStringList{u"あおき 1,000"_s, u"かとう 20"_s, u"かとう 9"_s, u"さとう 100"_s, u"山田 -5"_s};
        // The amounts compare as numbers: -5, 9, 20, 100, 1000. As texts, 20 would come before 9.
        QTest::newRow("amount ascending numerically, then name descending")
            << 2 << int(Qt::AscendingOrder) << 1 << int(Qt::DescendingOrder)
            << QStringList{u"山田 -5"_s, u"かとう 9"_s, u"かとう 20"_s, u"さとう 100"_s, u"あおき 1,000"_s};
        // かとう 9 and 山田 share 2003/01/01, so the name decides between those two; the other dates
        // differ.
        QTest::newRow("date descending, then name ascending")
            << 3 << int(Qt::DescendingOrder) << 1 << int(Qt::AscendingOrder)
            << QStringList{u"さとう 100"_s, u"かとう 20"_s, u"かとう 9"_s, u"山田 -5"_s, u"あおき 1,000"_s};
    }
    void sortTwoKeys()
    {
        QFETCH(int, key1);
        QFETCH(int, order1);
        QFETCH(int, key2);
        QFETCH(int, order2);
        QFETCH(QStringList, expected);
        // Six rows, of which the sort takes five: the sixth shows that rows outside the block stay
        // where they are, although its date is the earliest.
        auto grid = makeGrid(3, 6);
        grid->setTextCell(1, -1);
        grid->setNumberCell(2, -1, 0, true);
        grid->setDateCell(3, -1);
        grid->setClip(1, 1, 3, 6,
                      u"さとう\t100\t2004/05/01\r\n"
                      "かとう\t9\t2003/01/01\r\n"
                      "山田\t-5\t2003/01/01\r\n"
                      "あおき\t1000\t2002/12/31\r\n"
                      "かとう\t20\t2004/01/15\r\n"
                      "最後\t1\t2000/01/01\r\n"_s);
        grid->sortRows({1, 1, 3, 5}, {key1, Qt::SortOrder(order1)}, SortKey{key2, Qt::SortOrder(order2)});
        QStringList sorted;
        // text() gives the display form, which is why the expected list has 1,000 with its
        // separator while the block was written with 1000.
        for (int r = 1; r <= 5; ++r)
            sorted.append(grid->text(1, r) + u' ' + grid->text(2, r));
        QCOMPARE(sorted, expected);
        QCOMPARE(grid->clip(1, 6, 3, 6), u"最後\t1\t2000/01/01\r\n"_s); // outside the block
        // The date column moves with its row too.
        QCOMPARE(grid->text(3, sorted.indexOf(u"あおき 1,000"_s) + 1), u"2002/12/31"_s);
    }

    // Texts equal but for width, kana type or case are equal keys: the second key decides between them,
    // not their codes; the texts as written decide only where both keys tie.
    void sortTakesEqualTextsAsEqual()
    {
        // The rows form two groups of equal names: KATO and kato, and the four kana spellings.
        // Within a group the amount decides, the larger first.
        auto grid = makeGrid(2, 6);
        grid->setTextCell(1, -1);
        grid->setNumberCell(2, -1, 0, true);
        grid->setClip(1, 1, 2, 6,
                      u"かとう\t3\r\n"
                      "ｶﾄｳ\t1\r\n"
                      "カトウ\t2\r\n"
                      "KATO\t2\r\n"
                      "kato\t1\r\n"
                      "ｶﾄｳ\t3\r\n"_s);
        grid->sortRows({1, 1, 2, 6}, {1, Qt::AscendingOrder}, SortKey{2, Qt::DescendingOrder});
        QStringList sorted;
        for (int r = 1; r <= 6; ++r)
            sorted.append(grid->text(1, r) + u' ' + grid->text(2, r));
        // The kana group has the amounts 3, 3, 2, 1. For the two with 3 both keys tie, and only
        // there does the text as written count: the hiragana かとう goes before the half-width ｶﾄｳ.
        // Were the spelling part of the first key, the two ｶﾄｳ rows would stand next to each
        // other.
        QCOMPARE(sorted, (QStringList{u"KATO 2"_s, u"kato 1"_s, u"かとう 3"_s, u"ｶﾄｳ 3"_s, u"カトウ 2"_s, u"ｶﾄｳ 1"_s}));
    }

    void pictures()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(u"写真.png"_s);
        // A tiny picture whose sides differ, so that swapped or scaled sides would show in the
        // size.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(good));
        const QString broken = dir.filePath(u"壊れた.jpg"_s);
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();

        auto grid = makeGrid(1, 2);
        grid->setPictureCell(1, -1);
        QVERIFY(grid->setPicture(1, 1, good));
        QCOMPARE(grid->gridModel()->picture(1, 1).size(), QSize(8, 6));
        // The cell held a good picture before this. A file that cannot be read has to remove it,
        // or the cell would go on showing a picture that is not the one asked for.
        QVERIFY(!grid->setPicture(1, 1, broken));
        QVERIFY(grid->gridModel()->picture(1, 1).isNull());
        // A file that does not exist is treated like a broken one: false, and no picture.
        QVERIFY(!grid->setPicture(1, 2, dir.filePath(u"ない.png"_s)));
        QVERIFY(grid->gridModel()->picture(1, 2).isNull());
        QVERIFY(!grid->isNavigable(1, 1));

        // A camera-sized photo, with an upper-case extension, is decoded down to the size asked for.
        const QString photo = dir.filePath(u"DSC0001.JPG"_s);
        // 5000 by 4000 has to fit into 400 by 400 with its proportions kept: the factor is 400 /
        // 5000, which gives 400 by 320.
        QImage big(5000, 4000, QImage::Format_RGB32);
        big.fill(Qt::darkGreen);
        QVERIFY(big.save(photo, "JPEG"));
        QVERIFY(grid->setPicture(1, 2, photo, QSize(400, 400)));
        QCOMPARE(grid->gridModel()->picture(1, 2).size(), QSize(400, 320));
        // The middle pixel of the 400 by 320 result. Qt::darkGreen has a green value of 128 and no
        // red or blue; the margin of 8 allows for what JPEG loses.
        const QColor middle = grid->gridModel()->picture(1, 2).toImage().pixelColor(200, 160);
        QVERIFY2(qAbs(middle.green() - 128) < 8 && middle.red() < 8 && middle.blue() < 8, qPrintable(middle.name()));
        // Without a size: the cell's own.
        grid->setRowHeight(2, 60);
        QVERIFY(grid->setPicture(1, 2, photo));
        // The picture is measured in device pixels, so the cell's size is multiplied by the ratio
        // of the screen. The base class is named for the row height because the grid's own
        // rowHeight() counts rows from 1 and answers in points.
        const QSizeF cell = QSizeF(grid->columnWidth(0), grid->QTableView::rowHeight(1)) * grid->devicePixelRatioF();
        const QSize shown = grid->gridModel()->picture(1, 2).size();
        // The photo has to lie within the cell and reach at least one of its sides to within a
        // pixel of rounding. Reaching both cannot be asked, as the proportions are kept.
        QVERIFY(shown.width() <= cell.width() && shown.height() <= cell.height());
        QVERIFY(shown.width() >= cell.width() - 1 || shown.height() >= cell.height() - 1);
        // A small picture is never blown up.
        QVERIFY(grid->setPicture(1, 1, good, QSize(400, 400)));
        QCOMPARE(grid->gridModel()->picture(1, 1).size(), QSize(8, 6));
    }

    void events()
    {
        auto grid = makeGrid(3, 3);
        grid->setTextCell(1, -1, 40);
        grid->setButtonCell(2, -1, u"呼出"_s);
        grid->setColWidth(2, 6);
        // The cell is made active before the spies are created, so the first move they see starts
        // at (3, 3).
        grid->setActiveCell(3, 3);
        QSignalSpy moved(grid.get(), &Grid::activeCellMoved);
        QSignalSpy editMode(grid.get(), &Grid::editModeChanged);
        QSignalSpy changed(grid.get(), &Grid::textChanged);
        QSignalSpy left(grid.get(), &Grid::changedCellLeft);
        QSignalSpy clicked(grid.get(), &Grid::buttonClicked);
        QSignalSpy typed(grid.get(), &Grid::characterTyped);

        grid->setActiveCell(1, 1);
        QCOMPARE(moved.count(), 1);
        // The arguments are the column and row left and then the column and row entered.
        QCOMPARE(moved.last(), (QList<QVariant>{3, 3, 1, 1}));
        QCOMPARE(editMode.last(), (QList<QVariant>{1, 1, true}));
        QTest::keyClicks(grid.get(), u"ab"_s);
        // textChanged comes with each key and not just on leaving, and characterTyped goes along
        // with it.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(typed.count(), 2);
        grid->setActiveCell(1, 2); // leaving a changed cell
        QCOMPARE(left.count(), 1);
        QCOMPARE(left.last(), (QList<QVariant>{1, 1}));
        // Moving from one cell to the next sends two signals, off for the old cell and then on for
        // the new one. The one before the last is therefore the end of editing in (1, 1).
        QCOMPARE(editMode.at(editMode.count() - 2), (QList<QVariant>{1, 1, false}));
        // The cell was entered but nothing was typed in it, so changedCellLeft stays at the one
        // from before.
        grid->setActiveCell(1, 3); // leaving an unchanged one
        QCOMPARE(left.count(), 1);

        // Index (1, 1) of the model is row 2, column 2 of the grid.
        const QRect button = grid->visualRect(grid->model()->index(1, 1));
        // One click does two things, making the cell active and pressing its button. The Space key
        // below presses the active button again without the mouse.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, button.center());
        QCOMPARE(grid->activeCol(), 2);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.last(), (QList<QVariant>{2, 2}));
        QTest::keyClick(grid.get(), Qt::Key_Space);
        QCOMPARE(clicked.count(), 2);

        // A key consumed by a handler never reaches the grid.
        grid->addKeyHandler(this, [](const GridKeyEvent &key) { return key.key == Qt::Key_Down; });
        QTest::keyClick(grid.get(), Qt::Key_Down);
        // The active row is still the 2 that the click set.
        QCOMPARE(grid->activeRow(), 2);
    }

    // A combo cell holds one of its entries and nothing else, whoever writes it.
    void comboWrites()
    {
        auto grid = makeGrid(2, 2);
        // The entries are numbered from 1 in comboIndex and setComboIndex, and 0 means that no
        // entry is chosen.
        grid->setComboCell(1, -1, {u"小数桁０"_s, u"小数桁１"_s, u"小数桁２"_s});
        QCOMPARE(grid->setText(1, 1, u"小数桁２"_s), CellFit::Fits);
        QCOMPARE(grid->comboIndex(1, 1), 3);
        // The text is refused and the earlier choice stays, as with the other kinds of cell. The
        // index 7 below works differently: it empties the cell.
        QCOMPARE(grid->setText(1, 1, u"小数桁９"_s), CellFit::Rejected);
        QCOMPARE(grid->text(1, 1), u"小数桁２"_s);
        grid->setComboIndex(1, 2, 2);
        QCOMPARE(grid->text(1, 2), u"小数桁１"_s);
        grid->setComboIndex(1, 2, 7); // no such entry: empty
        QCOMPARE(grid->text(1, 2), QString());
        QCOMPARE(grid->comboIndex(1, 2), 0);
        // Of the two combo cells in the block one value is an entry and the other is not. The
        // first is written all the same, and the answer for the block is Rejected.
        QCOMPARE(grid->setClip(1, 1, 2, 2, u"小数桁０\tx\r\nabc\ty\r\n"_s), CellFit::Rejected);
        QCOMPARE(grid->text(1, 1), u"小数桁０"_s);
        QCOMPARE(grid->text(1, 2), QString());
        QVERIFY(grid->isNavigable(1, 1));
    }

    // The user's choices: Shift+arrows step through the list, a typed character finds the next entry
    // that starts with it, plain arrows leave the cell, and only a change is an edit.
    void comboKeys_data()
    {
        // The entries are apple 1, banana 2, blueberry 3 and cherry 4. The active cell starts in
        // row 2 of three, so that plain arrows have a row to go to in both directions.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("activeRow");
        QTest::addColumn<int>("edits");
        const int shift = int(Qt::ShiftModifier);
        QTest::newRow("shift down") << 1 << int(Qt::Key_Down) << shift << QString() << 2 << 2 << 1;
        // The list does not wrap at its end for Shift+Down. The entry stays, and since nothing
        // changed there is neither a signal nor a modified flag.
        QTest::newRow("shift down at the last") << 4 << int(Qt::Key_Down) << shift << QString() << 4 << 2 << 0;
        QTest::newRow("shift up") << 3 << int(Qt::Key_Up) << shift << QString() << 2 << 2 << 1;
        // From no choice at all Shift+Up goes to the first entry.
        QTest::newRow("shift up from nothing") << 0 << int(Qt::Key_Up) << shift << QString() << 1 << 2 << 1;
        QTest::newRow("down moves") << 2 << int(Qt::Key_Down) << 0 << QString() << 2 << 3 << 0;
        QTest::newRow("up moves") << 2 << int(Qt::Key_Up) << 0 << QString() << 2 << 1 << 0;
        // From banana the search starts at the entry after it and finds blueberry. From blueberry,
        // in the next row, it runs past cherry and on from the top to banana.
        QTest::newRow("typed: next match") << 2 << int(Qt::Key_B) << 0 << u"b"_s << 3 << 2 << 1;
        QTest::newRow("typed: wraps to the top") << 3 << int(Qt::Key_B) << 0 << u"b"_s << 2 << 2 << 1;
        // With no entry to match, the choice stays and nothing counts as an edit.
        QTest::newRow("typed: no entry") << 2 << int(Qt::Key_Z) << 0 << u"z"_s << 2 << 2 << 0;
    }

    void comboKeys()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, typed);
        QFETCH(int, index);
        QFETCH(int, activeRow);
        QFETCH(int, edits);
        auto grid = makeGrid(1, 3);
        attachConventions(grid.get());
        EditState state;
        // The state is attached before the program sets the starting entry below. The rows with 0
        // edits thereby also show that the program's own choice does not mark the document
        // modified.
        grid->setEditState(&state);
        grid->setComboCell(1, -1, {u"apple"_s, u"banana"_s, u"blueberry"_s, u"cherry"_s});
        grid->setComboIndex(1, 2, start);
        grid->setActiveCell(1, 2);
        grid->setFocus();
        QSignalSpy chosen(grid.get(), &Grid::comboChosen);
        QTest::keyClick(grid.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers),
                        typed.isEmpty() ? 0 : typed.at(0).toLatin1());
        QCOMPARE(grid->comboIndex(1, 2), index);
        QCOMPARE(grid->activeRow(), activeRow);
        QCOMPARE(chosen.count(), edits);
        QCOMPARE(state.isModified(), edits > 0);
    }

    // The list opens under the cell with F4, Alt+Down or a click; Enter or a click chooses, Escape keeps
    // what the cell held.
    void comboList()
    {
        // The combo cells are in column 2 and hold three entries; the list starts from entry 1.
        auto grid = makeGrid(2, 3);
        attachConventions(grid.get());
        grid->setComboCell(2, -1, {u"，（コンマ）"_s, u"；（セミコロン）"_s, u"{タブ}"_s});
        grid->setComboIndex(2, 1, 1);
        grid->setActiveCell(2, 1);
        grid->setFocus();
        QSignalSpy chosen(grid.get(), &Grid::comboChosen);

        QTest::keyClick(grid.get(), Qt::Key_F4);
        QWidget *list = grid->comboList();
        QVERIFY(list);
        // The keys go to the list, which takes the keyboard while it is open. Two steps down reach
        // the third entry, so Escape has a move to undo.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!grid->comboList());
        QCOMPARE(grid->comboIndex(2, 1), 1);
        QCOMPARE(chosen.count(), 0);

        QTest::keyClick(grid.get(), Qt::Key_Down, Qt::AltModifier);
        list = grid->comboList();
        QVERIFY(list);
        // Alt+Down opens the list and must not also act as the plain arrow: the active cell is
        // still in row 1.
        QCOMPARE(grid->activeRow(), 1);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!grid->comboList());
        QCOMPARE(grid->text(2, 1), u"{タブ}"_s);
        QCOMPARE(chosen.count(), 1);
        // The arguments are the column, the row and the number of the entry, counted from 1. It is
        // the first signal of the test, as Escape sent none.
        QCOMPARE(chosen.last(), (QList<QVariant>{2, 1, 3}));

        // A click on another combo cell makes it active and opens its list; a click in the list chooses.
        const QRect cell = grid->visualRect(grid->model()->index(2, 1));
        // Index (2, 1) of the model is row 3 of column 2. One click is enough to move there and
        // open the list.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(grid->activeRow(), 3);
        auto *listWidget = qobject_cast<QListWidget *>(grid->comboList());
        QVERIFY(listWidget);
        // The list widget counts from 0, so item 1 is the second entry.
        const QRect second = listWidget->visualItemRect(listWidget->item(1));
        QTest::mouseClick(listWidget->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(grid->text(2, 3), u"；（セミコロン）"_s);
        QVERIFY(!grid->comboList());

        // A locked combo opens nothing.
        grid->setLocked(2, 2, true);
        // Uses the grid's own click on a cell, so no position on the screen is needed.
        grid->clickCell(2, 2);
        QVERIFY(!grid->comboList());
    }

    // Key handlers run in the order they were added until one consumes the key; a handler whose context
    // is gone is skipped, and the grid acts on the key again.
    void keyHandlersInOrder()
    {
        auto grid = makeGrid(1, 5);
        grid->setActiveCell(1, 1);
        QStringList seen;
        // Consumes the Up key alone, so a Down key is noted here and handed on to the second
        // handler.
        grid->addKeyHandler(this, [&](const GridKeyEvent &key) {
            seen << u"first"_s;
            return key.key == Qt::Key_Up;
        });
        auto context = std::make_unique<QObject>();
        // Consumes whatever reaches it. Its context is an object of its own, so that the test can
        // destroy it while the first handler, tied to the test object, stays.
        grid->addKeyHandler(context.get(), [&](const GridKeyEvent &) {
            seen << u"second"_s;
            return true;
        });
        QTest::keyClick(grid.get(), Qt::Key_Down);
        QCOMPARE(seen, (QStringList{u"first"_s, u"second"_s}));
        // Both handlers saw the key and the second consumed it, so the grid did not move.
        QCOMPARE(grid->activeRow(), 1);
        // Destroying the context is all it takes to end the handler; nothing is unregistered by
        // name.
        context.reset();
        seen.clear();
        QTest::keyClick(grid.get(), Qt::Key_Down);
        QCOMPARE(seen, QStringList{u"first"_s});
        QCOMPARE(grid->activeRow(), 2);
    }

    void pasteBlock()
    {
        auto grid = makeGrid(3, 3);
        // Each column meets its own obstacle: a 4-byte limit, a number format and, in column 3,
        // one locked cell in row 2.
        grid->setTextCell(1, -1, 4);
        grid->setNumberCell(2, -1, 0, true);
        grid->setLocked(3, 2, true);
        QSignalSpy rejected(grid.get(), &Grid::inputRejected);
        grid->setActiveCell(1, 1);
        QApplication::clipboard()->setText(u"ab\t1234\tc\r\nあいう\tx\td\r\n"_s);
        // The active cell is the top left corner of the block that is pasted.
        QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
        // Six bytes cut to four; letters refused by a number cell.
        QCOMPARE(grid->clip(1, 1, 3, 2), u"ab\t1,234\tc\r\nあい\t\t\r\n"_s);
        // The d meant for the locked cell is left out. The cut, the refused letter and the locked
        // cell together give a single inputRejected, since the paste reports once.
        QCOMPARE(rejected.count(), 1);
        // The copy takes the selected block, not just the active cell, and gives the number as
        // displayed, with its separator.
        grid->setSelectedBlock({1, 1, 2, 1});
        QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), u"ab\t1,234\r\n"_s);
    }

    void frozenColumns()
    {
        // More columns and rows than the window can show, so that the grid has to scroll in both
        // directions.
        auto grid = makeGrid(20, 30);
        grid->setTextCell(-1, -1);
        grid->setFrozenCols(2);
        grid->setText(1, 1, u"固定"_s);
        // The frozen columns are painted by a second table view, a child of the grid with this
        // name. Each column is visible in one of the two views: column 1 is hidden in the grid
        // itself, and column 3 is hidden in the frozen view.
        auto *frozen = grid->findChild<QTableView *>(u"frozenView"_s);
        QVERIFY(frozen);
        QVERIFY(frozen->isVisible());
        QVERIFY(!frozen->isColumnHidden(0));
        QVERIFY(frozen->isColumnHidden(2));
        QVERIFY(grid->QTableView::isColumnHidden(0));
        // Scrolling to the far right leaves the frozen columns in place and the editor over its cell.
        grid->setActiveCell(20, 30);
        QVERIFY(grid->horizontalScrollBar()->value() > 0);
        // The two views show the same rows, so their vertical positions must agree after any
        // scrolling; otherwise the frozen cells would stand beside the wrong rows.
        QCOMPARE(frozen->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
        // The editor is a child of the viewport it is shown in. Moving from column 20 into a
        // frozen column has to hand it over to the other view.
        grid->setActiveCell(1, 30);
        QCOMPARE(grid->editor()->parentWidget(), frozen->viewport());
        QVERIFY(frozen->viewport()->rect().intersects(grid->editor()->geometry()));
        // Without frozen columns the second view must be gone from the grid's children at once,
        // and the grid has to show the columns again that it hid for it.
        grid->setFrozenCols(0);
        QVERIFY(!grid->findChild<QTableView *>(u"frozenView"_s));
        QVERIFY(!grid->QTableView::isColumnHidden(0));
    }

    // Moving across the frozen-column boundary by the keyboard, as in the bulk change window (whose first
    // column is hidden): each key moves one cell, and the editor lies over the active cell and takes what
    // is typed into it.
    void editorFollowsTheActiveCellAcrossFrozenColumns_data()
    {
        // 0 to 3 visible frozen columns, so the boundary lies at a different step of the walk each
        // time.
        QTest::addColumn<int>("frozen");
        for (int frozen = 0; frozen <= 3; ++frozen)
            QTest::newRow(qPrintable(u"%1 frozen"_s.arg(frozen))) << frozen;
    }
    void editorFollowsTheActiveCellAcrossFrozenColumns()
    {
        QFETCH(int, frozen);
        constexpr int kCols = 12;
        auto grid = makeGrid(kCols, 3);
        grid->setTextCell(-1, -1);
        grid->setColWidth(-1, 12);
        grid->setColHidden(1, true);
        // The hidden first column counts as a frozen one, so one more than the visible number is
        // frozen. With 0 visible ones only the hidden column is.
        grid->setFrozenCols(frozen + 1);
        attachConventions(grid.get(), {2, kCols, 1, 0});
        auto *frozenView = grid->findChild<QTableView *>(u"frozenView"_s);
        // A failed QVERIFY or QCOMPARE in here returns from the lambda alone. The failure is
        // recorded, but the walk goes on.
        const auto checkEditorOnActiveCell = [&] {
            const int col = grid->activeCol();
            // Columns up to frozenCols() belong to the second view, the others to the grid. The
            // rectangle of the cell has to be asked of the same view, as each has its own viewport
            // coordinates.
            QTableView *view = col <= grid->frozenCols() ? frozenView : grid.get();
            QVERIFY(view);
            QCOMPARE(grid->editor()->parentWidget(), view->viewport());
            QVERIFY(grid->editor()->isVisible());
            // The editor leaves one pixel free on each side of the cell.
            QCOMPARE(grid->editor()->geometry(),
                     view->visualRect(grid->model()->index(0, col - 1)).adjusted(1, 1, -1, -1));
        };
        grid->setFocus();
        grid->setActiveCell(2, 1);
        // The focus may arrive only after the event loop has run, so the test waits for it. From
        // here on keys go to whatever widget has it.
        QTRY_VERIFY(grid->editor()->hasFocus());
        // The last frozen column is frozen + 1, so the walk ends three columns past the boundary.
        // With 2 visible ones that is column 6, with column 3 the last frozen one.
        const int last = frozen + 4;
        for (int col = 3; col <= last; ++col) {
            // The key goes to the widget that has the focus, as from a real keyboard. Sent to the
            // grid, it would hide a lost focus after the editor changed views.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QCOMPARE(grid->activeCol(), col);
            checkEditorOnActiveCell();
            QTest::keyClicks(QApplication::focusWidget(), u"r"_s + QString::number(col));
        }
        // On the way back the cells hold text and the cursor stands behind it. Home takes it to
        // the start, so that Left leaves the cell instead of moving within the text; End then
        // makes the l go behind what is there.
        for (int col = last - 1; col >= 2; --col) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
            QCOMPARE(grid->activeCol(), col);
            checkEditorOnActiveCell();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            QTest::keyClicks(QApplication::focusWidget(), u"l"_s);
        }
        // The l in column 2 is still being edited; the edit has to end before the cells are
        // compared.
        grid->commitEdit();
        // Column 1 is hidden and gets nothing. Column 2 is the start of the walk and gets only the
        // l of the way back.
        QStringList expected{QString(), u"l"_s};
        // Columns passed in both directions hold both marks, such as r3l. The turning point holds
        // r and its number alone, and the columns beyond it stay empty. A key that went to the
        // wrong cell would show here.
        for (int col = 3; col <= kCols; ++col)
            expected.append(col < last ? u"r%1l"_s.arg(col) : col == last ? u"r%1"_s.arg(col) : QString());
        QStringList typed;
        for (int col = 1; col <= kCols; ++col)
            typed.append(grid->text(col, 1));
        QCOMPARE(typed, expected);
    }

    void virtualRowsAtFullSize()
    {
        // The grid starts without rows, so nothing can be asked for before the source is in place.
        auto grid = makeGrid(76, 0);
        grid->setVirtualMode(true);
        grid->setTextCell(-1, -1);
        attachConventions(grid.get());
        QList<QPair<int, int>> asked;
        // The source gets the first row and the number of rows wanted, fills them with setClip and
        // returns how many it delivered. The requests are noted so that the test can see how much
        // was asked for.
        grid->setRowSource([&](int first, int count) {
            asked.append({first, count});
            for (int row = first; row < first + count; ++row)
                grid->setClip(1, row, 2, row, u"%1\t顧客%1\r\n"_s.arg(row));
            return count;
        });
        grid->setMaxRows(20000);
        grid->setActiveCell(1, 1);
        // Rows are asked for when they are to be shown, which may come only after the event loop
        // has run.
        QTRY_VERIFY(!asked.isEmpty());
        QCOMPARE(asked.first().first, 1);
        QVERIFY(asked.first().second < 100); // only the rows in view
        // Ctrl+End goes to the last row and the last column in one step.
        QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid->activeRow(), 20000);
        QCOMPARE(grid->activeCol(), 76);
        // Painting at once brings the rows around the new position in from the source; without it
        // the text of row 20000 might not be there yet.
        grid->repaintNow();
        QCOMPARE(grid->text(2, 20000), u"顧客20000"_s);
        // The jump from the top to the end must not fetch the rows it passes over.
        QVERIFY(!grid->gridModel()->isRowFilled(10000));
        // A new row count asks for the rows again.
        asked.clear();
        // The count is the same as before, and that must not make the call do nothing: the rows
        // already filled are given up and asked for again.
        grid->setMaxRows(20000);
        grid->repaintNow();
        QVERIFY(!asked.isEmpty());
    }

    void redrawOff()
    {
        auto grid = makeGrid(2, 2);
        // Listens to the model, since a dataChanged for each write is what makes a long fill slow.
        QSignalSpy data(grid->model(), &QAbstractItemModel::dataChanged);
        grid->setRedraw(false);
        for (int i = 0; i < 10; ++i)
            grid->setText(1, 1, QString::number(i));
        // The writes take effect while redrawing is off, but the views are not told.
        QCOMPARE(data.count(), 0);
        QVERIFY(!grid->viewport()->updatesEnabled());
        grid->setRedraw(true);
        // The ten held-back changes arrive as one signal, and the cell has the last of the ten
        // values.
        QCOMPARE(data.count(), 1);
        QVERIFY(grid->viewport()->updatesEnabled());
        QCOMPARE(grid->text(1, 1), u"9"_s);
    }

    void sizesAndConversions()
    {
        auto grid = makeGrid(2, 3);
        grid->setColWidth(1, 12);
        // A width is given in characters; the pixels are rounded and a fixed padding is added.
        QCOMPARE(grid->columnWidth(0), qRound(12 * grid->charWidthPixels()) + Grid::kColumnPadding);
        // The width reads back as the 12 that was set. Worked out again from the rounded pixels,
        // it could be slightly off.
        QVERIFY(qAbs(grid->colWidth(1) - 12) < 1e-9);
        grid->setColHidden(1, true);
        QVERIFY(qAbs(grid->colWidth(1) - 12) < 1e-9); // a hidden column keeps its width
        grid->setRowHeight(2, 18);
        // A point has 20 twips: 18 points are 360.
        QCOMPARE(Grid::pointsToTwips(18), 360);
        // Row heights are set in points while the view works in pixels: 18 points at 96 pixels to
        // the inch are 18 * 96 / 72 = 24. The grid's own rowHeight() still answers in points.
        QCOMPARE(grid->QTableView::rowHeight(1), 24);
        QCOMPARE(grid->rowHeight(2), 18.0);
    }

    // Columns that share the room a wider grid gives: evenly, never below their own widths, which stay
    // what is remembered; the other columns keep theirs.
    void stretchColumnsShareTheRoom_data()
    {
        // Three rows are wide enough to leave room to share, 1001 pixels being a width that may
        // not divide evenly. At 200 pixels the columns do not fit and there is nothing to share.
        QTest::addColumn<QList<int>>("stretch");
        QTest::addColumn<int>("gridWidth");
        QTest::newRow("one column, wide") << QList<int>{2} << 900;
        QTest::newRow("two columns, wide") << QList<int>{2, 4} << 1200;
        QTest::newRow("three columns, odd room") << QList<int>{1, 2, 3} << 1001;
        QTest::newRow("narrow: own widths, scrolling") << QList<int>{2, 4} << 200;
    }

    void stretchColumnsShareTheRoom()
    {
        QFETCH(QList<int>, stretch);
        QFETCH(int, gridWidth);
        // Built here and not by makeGrid, so that the widths and the stretching columns are set
        // before the grid is first shown.
        Grid grid;
        grid.setMaxCols(4);
        grid.setMaxRows(3);
        const double chars[4] = {6, 10, 8, 12};
        for (int col = 1; col <= 4; ++col)
            grid.setColWidth(col, chars[col - 1]);
        grid.setStretchCols(stretch);
        grid.resize(gridWidth, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        int total = 0;
        QList<int> extra;
        for (int col = 1; col <= 4; ++col) {
            // Stretching changes the pixels and not the remembered width: colWidth() still gives
            // the characters that were set.
            QCOMPARE(grid.colWidth(col), chars[col - 1]);
            // The pixels of the column's own width are the least a stretching column may have and
            // exactly what the others must have.
            const int least = grid.charsToPixels(chars[col - 1]);
            const int px = grid.columnWidth(col - 1);
            total += px;
            if (stretch.contains(col)) {
                QVERIFY(px >= least);
                extra.append(px - least);
            } else {
                QCOMPARE(px, least);
            }
        }
        const int room = grid.viewport()->width();
        if (gridWidth > 400) {
            // The columns together fill the viewport to the pixel, with no gap at the right and
            // nothing to scroll.
            QCOMPARE(total, room);
            // Pixels that do not divide evenly are spread, so the shares may differ by one. The
            // rounding must not pile up in a single column.
            for (const int e : std::as_const(extra))
                QVERIFY2(qAbs(e - extra.first()) <= 1, "shared evenly");
            QVERIFY(extra.first() > 0);
        } else {
            QVERIFY(total > room);
            // Where there is no room to share the stretching columns keep their own widths, and
            // the grid scrolls instead.
            for (const int e : std::as_const(extra))
                QCOMPARE(e, 0);
        }
        // A column narrowed by the program gives its room to the stretching ones.
        if (gridWidth > 400) {
            const int before = grid.columnWidth(stretch.first() - 1);
            // Picks a column that does not stretch: column 1, or column 4 where column 1 is one of
            // those that do.
            const int fixedCol = stretch.contains(1) ? 4 : 1;
            if (!stretch.contains(fixedCol)) {
                // Three characters less give their pixels back to the room that is shared. The new
                // shares may come a little later, hence the waiting check.
                grid.setColWidth(fixedCol, chars[fixedCol - 1] - 3);
                QTRY_VERIFY(grid.columnWidth(stretch.first() - 1) > before);
            }
        }
    }

    // A button column is never narrower than its captions, whatever width it is given.
    void buttonCaptionsAreNeverCut()
    {
        Grid grid;
        grid.setMaxCols(2);
        grid.setMaxRows(3);
        // Column 1 gets its width before it becomes a button column, and column 2 gets it
        // afterwards. The caption has to win in either order.
        grid.setColWidth(1, 2);
        grid.setButtonCell(1, -1, u"郵便番号→住所"_s);
        // A button in a single cell is enough to widen its whole column.
        grid.setButtonCell(2, 2, u"カレンダ"_s);
        grid.setColWidth(2, 1);
        // The caption is measured in bold, which takes more room than the plain face, and 6 pixels
        // are asked for on top of it.
        QFont bold = grid.font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        QVERIFY(grid.columnWidth(0) >= metrics.horizontalAdvance(u"郵便番号→住所"_s) + 6);
        QVERIFY(grid.columnWidth(1) >= metrics.horizontalAdvance(u"カレンダ"_s) + 6);
        // The widths that were asked for are still remembered, although the columns are shown
        // wider.
        QCOMPARE(grid.colWidth(1), 2.0);
        QCOMPARE(grid.colWidth(2), 1.0);
    }
};

// Creates the QApplication that widgets, the clipboard and the focus need, and then runs the
// tests.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
