// The extended input screen: typing into every value column and reading the packed texts back, filling
// without counting as an edit, the heading columns that nothing typed can change, the columns the class
// shows, the per-row decimals, the keys that never enter column 1, and the button cells.
#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "screens/extendedscreen.h"
#include "storage/values.h"

#include <QClipboard>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace grid;
using namespace screens;

namespace {

// The row count that line() hands to splitClip. Its value is 20, as the Ctrl+End row further down
// expects the last row to be 20.
constexpr int kRows = ExtendedScreen::kRows;

// Packs cell texts into the one string a record or a definition holds per column. The first list
// entry is row 1, and a list shorter than kRows stands for the top rows only.
QString column(const QStringList &cells)
{
    return storage::joinClip(cells, storage::ClipForm::Column);
}

// The counterpart of column(): takes a packed text apart and returns one cell of it. Rows count
// from 1 as in the grid while the list counts from 0, so row must lie between 1 and kRows.
QString line(const QString &columnText, int row)
{
    return storage::splitClip(columnText, storage::ClipForm::Column, kRows).cells.at(row - 1);
}

// Row 1: 紹介者 (kanji input), row 2: 身長 with one place, row 3: 売上 with two places and separators.
storage::ItemDefinitions sampleItems(bool shown = true)
{
    // The headings are given per kind of value: string, number, date and check. Each kind has a
    // text in row 2, which headingCellsNeverChange needs because it clicks that row in all four
    // heading columns.
    storage::ItemDefinitions items;
    items.extendedHeadings = {column({u"紹介者"_s, u"好み"_s, u"備考"_s}), column({u"人数"_s, u"身長"_s, u"売上"_s}),
                              column({u"紹介日"_s, u"初回"_s}), column({u"紹介状"_s, u"DM不要"_s})};
    items.extendedIme = column({u"1"_s, u"0"_s, u"0"_s});
    items.extendedSeparators = column({u"0"_s, u"0"_s, u"1"_s});
    // The digits are full-width on purpose: decimalsPerRow shows that a half-width digit counts as
    // no decimals.
    items.extendedDecimals = column({u"小数桁０"_s, u"小数桁１"_s, u"小数桁２"_s});
    // The three flags are set or cleared together. With them cleared, columns 5, 7 and 10 are
    // hidden.
    items.extendedShown = {shown, shown, shown};
    return items;
}

// Builds a shown screen with the definitions applied but no record filled in. The screen works
// with the EditState it is given, so that object has to outlive the returned screen.
std::unique_ptr<ExtendedScreen> makeScreen(EditState *edits, const storage::ItemDefinitions &items = sampleItems())
{
    auto screen = std::make_unique<ExtendedScreen>(edits);
    screen->applyItemDefinitions(items);
    screen->resize(1000, 600);
    screen->show();
    // This function returns a value, so it cannot use QVERIFY, which leaves with a plain return. A
    // window that is not exposed therefore only gives a warning.
    if (!QTest::qWaitForWindowExposed(screen.get()))
        qWarning("extended window not exposed");
    return screen;
}

storage::CustomerRecord realisticRecord()
{
    // The numbers are already in the form their rows ask for: no decimals in row 1, one in row 2,
    // two with separators in row 3. Filling and writing back should therefore leave them
    // unchanged, which fillAndWriteBack relies on.
    storage::CustomerRecord r = storage::newCustomerRecord(u"045123456700"_s);
    r.qClpAaeStr = column({u"鈴木　一郎"_s, u"ベージュ系"_s});
    r.qClpAaeNum = column({u"2"_s, u"158.5"_s, u"8,250.50"_s});
    r.qClpAaeDte = column({u"2001/03/30"_s});
    r.qClpAaeChk = column({u"1"_s, u"0"_s});
    return r;
}

void commitText(QWidget *target, const QString &text)
{
    // Japanese text reaches a widget as the commit string of an input-method event and not as key
    // presses. sendEvent delivers it before returning and does not take ownership, so the event
    // can live on the stack.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
}

QString fieldOfColumn(const storage::CustomerRecord &r, int col)
{
    // Maps a grid column to the record field that packs it. Any column not named here ends in the
    // check field, so a wrong col is not noticed by this function.
    switch (col) {
    case ExtendedScreen::StringCol:
        return r.qClpAaeStr;
    case ExtendedScreen::NumberCol:
        return r.qClpAaeNum;
    case ExtendedScreen::DateCol:
        return r.qClpAaeDte;
    default:
        return r.qClpAaeChk;
    }
}

void clickCell(Grid *grid, int col, int row)
{
    // The grid's own calls count columns and rows from 1, the Qt model from 0. The rectangle is in
    // viewport coordinates, which is why the click goes to the viewport.
    const QRect rect = grid->visualRect(grid->model()->index(row - 1, col - 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

// Each test makes its own screen with makeScreen, acts on the grid, and judges the result by the
// packed columns that writeTo puts into a fresh record and by the modified flag of m_edits.
class TestExtendedScreen : public QObject
{
    Q_OBJECT

private slots:
    // A new EditState per data row, so an edit marked in one row cannot show up in the next. The
    // screens are local to the tests and are gone by the time the old object is replaced.
    void init() { m_edits = std::make_unique<EditState>(); }

    void typingIntoEveryColumn_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("input"); // "ime:" + text arrives from the input method, "space" ticks
        QTest::addColumn<QString>("expected");
        // The expected text is the cell's line in its packed column, not what the grid happens to
        // show.
        QTest::newRow("string, Japanese")
            << int(ExtendedScreen::StringCol) << 1 << u"ime:佐藤　花子"_s << u"佐藤　花子"_s;
        // Row 20 is the last one and has no heading, number format or input mode in sampleItems;
        // it must take text all the same.
        QTest::newRow("string, typed") << int(ExtendedScreen::StringCol) << 20 << u"note"_s << u"note"_s;
        // A third decimal is taken as it is typed and rounded to the row's two places on leaving the cell.
        QTest::newRow("number, the row's two places and separators")
            << int(ExtendedScreen::NumberCol) << 3 << u"1234.567"_s << u"1,234.57"_s;
        QTest::newRow("number, the row's one place") << int(ExtendedScreen::NumberCol) << 2 << u"160"_s << u"160.0"_s;
        QTest::newRow("date, complete") << int(ExtendedScreen::DateCol) << 4 << u"2004/2/29"_s << u"2004/02/29"_s;
        // 2003 is no leap year, so the text is complete but names no day. The cell ends up empty,
        // yet the typing still counts as an edit.
        QTest::newRow("date, impossible is dropped") << int(ExtendedScreen::DateCol) << 4 << u"2003/2/29"_s << u""_s;
        QTest::newRow("check, ticked") << int(ExtendedScreen::CheckCol) << 5 << u"space"_s << u"1"_s;
    }
    void typingIntoEveryColumn()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        auto screen = makeScreen(m_edits.get());
        screen->fillFrom(realisticRecord());
        // Filling must leave the flag clear, otherwise the check after the input would pass
        // without any input having been noticed.
        QVERIFY(!m_edits->isModified());
        Grid *grid = screen->grid();
        setActiveCell(*grid, col, row);
        if (input.startsWith(u"ime:"_s))
            commitText(grid, input.mid(4));
        else if (input == u"space"_s)
            QTest::keyClick(grid, Qt::Key_Space);
        else
            QTest::keyClicks(grid, input);
        // Asked before anything leaves the cell: the input itself marks the edit.
        QVERIFY(m_edits->isModified());
        storage::CustomerRecord record;
        // The cell is still the active one here. writeTo has to deliver its finished form
        // nevertheless: 1234.567 in row 3 comes out as 1,234.57, and 160 in row 2 as 160.0.
        screen->writeTo(record);
        QCOMPARE(line(fieldOfColumn(record, col), row), expected);
        QCOMPARE(line(record.qClpAaeStr, 2), u"ベージュ系"_s); // the other rows as they were
    }

    void fillAndWriteBack()
    {
        auto screen = makeScreen(m_edits.get());
        const storage::CustomerRecord stored = realisticRecord();
        screen->fillFrom(stored);
        QVERIFY(!m_edits->isModified());
        QCOMPARE(screen->grid()->text(ExtendedScreen::NumberCol, 2), u"158.5"_s);
        storage::CustomerRecord read;
        screen->writeTo(read);
        // The stored text held two lines. What comes back is compared with all kRows cells packed,
        // so the rows below must be empty and in place.
        QCOMPARE(read.qClpAaeStr, column([] {
                     QStringList cells(kRows);
                     cells[0] = u"鈴木　一郎"_s;
                     cells[1] = u"ベージュ系"_s;
                     return cells;
                 }()));
        QCOMPARE(line(read.qClpAaeNum, 3), u"8,250.50"_s);
        QCOMPARE(line(read.qClpAaeDte, 1), u"2001/03/30"_s);
        // A box stored as unticked is written as 0 again and not as an empty text.
        QCOMPARE(line(read.qClpAaeChk, 2), u"0"_s);
        // The headings are the class's, never the customer's.
        QVERIFY(!read.qClpAaeStr.contains(u"紹介者"_s));
        QVERIFY(!m_edits->isModified());

        // An empty record must clear what the previous one left. Since read is reused, writeTo
        // also has to overwrite the old texts, and a column without any value becomes an empty
        // string rather than twenty blank lines.
        screen->fillFrom(storage::CustomerRecord{});
        screen->writeTo(read);
        for (const QString &text : {read.qClpAaeStr, read.qClpAaeNum, read.qClpAaeDte, read.qClpAaeChk})
            QCOMPARE(text, QString());
        // Headings come from applyItemDefinitions and survive a fill with an empty record.
        QCOMPARE(screen->grid()->text(ExtendedScreen::StringHeadingCol, 1), u"紹介者"_s);
    }

    // A heading cell is a locked label: clicked and then typed at, it keeps its text and nothing is marked.
    void headingCellsNeverChange_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("input");
        // Four heading columns times six ways of input make 24 data rows. The format string gives
        // each one its own name, so a failure tells both the column and the input.
        for (int col : {int(ExtendedScreen::StringHeadingCol), int(ExtendedScreen::NumberHeadingCol),
                        int(ExtendedScreen::DateHeadingCol), int(ExtendedScreen::CheckHeadingCol)}) {
            for (const QString &input : {u"typed"_s, u"ime"_s, u"delete"_s, u"space"_s, u"paste"_s, u"cut"_s})
                QTest::addRow("column %d, %s", col, qPrintable(input)) << col << input;
        }
    }
    void headingCellsNeverChange()
    {
        QFETCH(int, col);
        QFETCH(QString, input);
        auto screen = makeScreen(m_edits.get());
        screen->fillFrom(realisticRecord());
        Grid *grid = screen->grid();
        grid->setFocus();
        // A locked cell can still be made active with the mouse. The next two checks confirm it,
        // because input sent while another cell was active would prove nothing about the heading.
        clickCell(grid, col, 2);
        QCOMPARE(grid->activeCol(), col);
        QCOMPARE(grid->activeRow(), 2);
        const QString heading = grid->text(col, 2);
        // With an empty heading the comparison after the input could not notice a deletion.
        QVERIFY(!heading.isEmpty());
        if (input == u"typed") {
            QTest::keyClicks(grid, u"abc"_s);
        } else if (input == u"ime") {
            commitText(grid, u"見出し"_s);
        } else if (input == u"delete") {
            // Both keys are tried, as each removes text on its own side of the caret.
            QTest::keyClick(grid, Qt::Key_Delete);
            QTest::keyClick(grid, Qt::Key_Backspace);
        } else if (input == u"space") {
            QTest::keyClick(grid, Qt::Key_Space);
        } else if (input == u"paste") {
            // Something has to be on the clipboard, or a paste that does nothing would say little
            // about the lock.
            QApplication::clipboard()->setText(u"貼り付け"_s);
            QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        } else if (input == u"cut") {
            QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
        }
        QCOMPARE(grid->text(col, 2), heading);
        QVERIFY(!m_edits->isModified());
        storage::CustomerRecord read;
        screen->writeTo(read);
        const storage::CustomerRecord stored = realisticRecord();
        // Input refused by the heading must not end up in the value columns of the same row
        // either: row 2 keeps ベージュ系 and 158.5.
        QCOMPARE(line(read.qClpAaeStr, 2), line(stored.qClpAaeStr, 2));
        QCOMPARE(line(read.qClpAaeNum, 2), u"158.5"_s);
    }

    // Without the show-heading flags only columns 1-4, 6, 8, 9 and 11 are shown.
    void columnsShownByTheClass_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("show-heading flags set") << true;
        QTest::newRow("no show-heading flags") << false;
    }
    void columnsShownByTheClass()
    {
        QFETCH(bool, shown);
        auto screen = makeScreen(m_edits.get(), sampleItems(shown));
        Grid *grid = screen->grid();
        QList<int> visible;
        // Columns count from 1 in the screen's constants and from 0 in isColumnHidden, hence col -
        // 1.
        for (int col = 1; col <= ExtendedScreen::kColumns; ++col)
            if (!grid->isColumnHidden(col - 1))
                visible.append(col);
        const QList<int> expected =
            shown ? QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11} : QList<int>{1, 2, 3, 4, 6, 8, 9, 11};
        QCOMPARE(visible, expected);
        // Right arrow from the number goes to the date in either case.
        setActiveCell(*grid, ExtendedScreen::NumberCol, 1);
        // No record was filled in, so the number cell holds no text for the caret to pass through
        // and a single press leaves the cell.
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->activeCol(), int(ExtendedScreen::DateCol));
    }

    // The decimals of a row come from its packed "小数桁n" text; any other text means none.
    void decimalsPerRow_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        // All rows start from 1234.5678. Three places round it to 1234.568, four keep it, and none
        // gives 1235 since the fraction is above one half.
        QTest::newRow("小数桁３") << u"小数桁３"_s << u"1234.568"_s;
        QTest::newRow("小数桁４") << u"小数桁４"_s << u"1234.5678"_s;
        QTest::newRow("小数桁０") << u"小数桁０"_s << u"1235"_s;
        QTest::newRow("empty") << QString() << u"1235"_s;
        QTest::newRow("half-width digit") << u"小数桁3"_s << u"1235"_s;
    }
    void decimalsPerRow()
    {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        storage::ItemDefinitions items = sampleItems();
        // The label under test goes to row 2 and row 1 gets another one. If the decimals were
        // taken from the wrong row, the result would be 1234.6. Row 2 has no separators in
        // sampleItems, so no comma is expected.
        items.extendedDecimals = column({u"小数桁１"_s, label});
        auto screen = makeScreen(m_edits.get(), items);
        storage::CustomerRecord stored;
        stored.qClpAaeNum = column({QString(), u"1234.5678"_s});
        screen->fillFrom(stored);
        QCOMPARE(screen->grid()->text(ExtendedScreen::NumberCol, 2), shown);
        storage::CustomerRecord read;
        screen->writeTo(read);
        // The rounding already takes place on filling, so the stored 1234.5678 is written back in
        // the shown form although nobody typed anything.
        QCOMPARE(line(read.qClpAaeNum, 2), shown);
    }

    // The keyboard reaches columns 2-11 and never column 1.
    void keysNeverEnterColumnOne_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        // There is a column to the left, but it is column 1: the active cell stays where it is
        // instead of moving there.
        QTest::newRow("Left with the caret at the start") << int(Qt::Key_Left) << 0 << 2 << 3;
        QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << int(Qt::ControlModifier) << 2 << 3;
        // The jump goes to the first row, and sideways to column 2 rather than to the corner of
        // the grid.
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << 2 << 1;
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << 11 << 20;
        // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, so that is what has to be
        // sent.
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 2 << 3;
        QTest::newRow("Tab over the number heading") << int(Qt::Key_Tab) << 0 << 6 << 3;
    }
    void keysNeverEnterColumnOne()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, col);
        QFETCH(int, row);
        auto screen = makeScreen(m_edits.get());
        screen->fillFrom(realisticRecord());
        Grid *grid = screen->grid();
        QCOMPARE(grid->activeCol(), int(ExtendedScreen::StringCol)); // where the screen opens
        QCOMPARE(grid->activeRow(), 1);
        // Tab has to start right before the number heading to show that it is passed over. All
        // other keys start next to the forbidden column.
        setActiveCell(*grid, key == Qt::Key_Tab ? ExtendedScreen::MasterRegisterCol : ExtendedScreen::StringCol, 3);
        // With the caret at the very start, a plain Left cannot be used up by moving within the
        // text and really tries to leave the cell.
        grid->setSelStart(0);
        // The data columns hold plain ints, which are turned back into the Qt types here.
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(grid->activeCol(), col);
        QCOMPARE(grid->activeRow(), row);
    }

    void buttonsAnnounceTheirCommands_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("activeCol");
        // A button cell does not stay active: the click hands the active cell to the value column
        // the command is about, the string for msc and msr and the date for cal.
        QTest::newRow("呼出") << int(ExtendedScreen::MasterCallCol) << u"msc"_s << int(ExtendedScreen::StringCol);
        QTest::newRow("登録") << int(ExtendedScreen::MasterRegisterCol) << u"msr"_s << int(ExtendedScreen::StringCol);
        QTest::newRow("カレンダ") << int(ExtendedScreen::CalendarCol) << u"cal"_s << int(ExtendedScreen::DateCol);
    }
    void buttonsAnnounceTheirCommands()
    {
        QFETCH(int, col);
        QFETCH(QString, code);
        QFETCH(int, activeCol);
        auto screen = makeScreen(m_edits.get());
        QSignalSpy requests(screen.get(), &ExtendedScreen::commandRequested);
        clickCell(screen->grid(), col, 6);
        // One click gives one signal. Its arguments are the command code and the row counted from
        // 1, so a receiver does not have to ask the grid for the row.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0][0].toString(), code);
        QCOMPARE(requests[0][1].toInt(), 6);
        QCOMPARE(screen->grid()->activeCol(), activeCol);
        QCOMPARE(screen->grid()->activeRow(), 6);
        // Asking for a command is no edit. Only what the command later writes may count as one.
        QVERIFY(!m_edits->isModified());
    }

private:
    // Shared by init and the tests. Every screen holds this pointer, so it must not be replaced
    // while a screen exists.
    std::unique_ptr<EditState> m_edits;
};

QTEST_MAIN(TestExtendedScreen)
#include "tst_extendedscreen.moc"
