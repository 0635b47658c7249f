// The grid conventions every screen relies on: byte limits, date leaving, Delete, arrows with their caret
// rules, page keys, Ctrl+Home/End, the edit state under its guard, column snapping, edit commands, busy label.
#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace grid;

namespace {

// A shown grid with the conventions attached, marking the given edit state (none: its edits mark nothing).
std::unique_ptr<Grid> makeGrid(int cols, int rows, EditState *edits, const KeyRange &range = {})
{
    // The caller owns the grid through the returned pointer, so each test destroys its own grid
    // and window when it returns.
    auto grid = std::make_unique<Grid>();
    grid->setMaxCols(cols);
    grid->setMaxRows(rows);
    // The size decides how many rows make a page, and pageKeys() needs more than four of them, so
    // shrinking it here would break that test.
    grid->resize(520, 320);
    // The edit state is lent as a raw pointer. It belongs to m_edits, which init() replaces only
    // between test runs, so it outlives the local grid that marks it.
    grid->setEditState(edits);
    attachConventions(grid.get(), range);
    grid->show();
    // A window that does not appear in time gives only a warning, and the test goes on to its own
    // checks.
    if (!QTest::qWaitForWindowExposed(grid.get()))
        qWarning("grid window not exposed");
    return grid;
}

// Japanese text arrives from the input method as a commit string.
void commitText(QWidget *target, const QString &text)
{
    // sendEvent() delivers at once and does not take ownership, so the event can live on the stack
    // and the text has arrived when this returns.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

// Cells are addressed as column, then row, both counted from 1, and -1 stands for a whole column
// or row. QtTest runs init() before each data row as well, so no modified flag carries over from
// one row to the next.
class TestGridConventions : public QObject
{
    Q_OBJECT

private slots:
    // Every test marks an edit state of its own.
    void init() { m_edits = std::make_unique<EditState>(); }

    void byteLimit_data()
    {
        // The limit counts CP932 bytes, not characters: a full-width character takes two, so
        // twenty of them make 40, while half-width letters and kana take one each.
        QTest::addColumn<QStringList>("typed"); // each entry: "ime:" + commit text, or keys
        QTest::addColumn<QString>("expected");
        const QString forty(40, u'a');
        const QString twentyWide(20, u'漢');
        QTest::newRow("40 half-width, 41st refused") << QStringList{forty, u"b"_s} << forty;
        QTest::newRow("20 full-width fill the cell") << QStringList{u"ime:"_s + twentyWide} << twentyWide;
        QTest::newRow("byte 41 after 20 full-width refused")
            << QStringList{u"ime:"_s + twentyWide, u"x"_s} << twentyWide;
        // 39 bytes plus two would make 41. The character is refused whole although one byte is
        // still free.
        QTest::newRow("full-width char over 39 bytes refused")
            << QStringList{QString(39, u'a'), u"ime:あ"_s} << QString(39, u'a');
        QTest::newRow("half-width kana count one byte")
            << QStringList{u"ime:"_s + QString(40, u'ｱ')} << QString(40, u'ｱ');
    }
    void byteLimit()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, expected);
        auto grid = makeGrid(2, 3, m_edits.get());
        grid->setTextCell(1, -1, 40);
        grid->setImeOn(1, -1, true);
        // Entering the cell comes before any typing, because the parts below go to the editor of
        // the active cell.
        setActiveCell(*grid, 1, 1);
        for (const QString &part : typed) {
            // The four characters of "ime:" are cut off and the rest is committed in one piece,
            // while other entries arrive key by key.
            if (part.startsWith(u"ime:"_s))
                commitText(grid->editor(), part.mid(4));
            else
                QTest::keyClicks(grid.get(), part);
        }
        // The cell is compared while it is still active, so the text must reach it with each edit
        // and not only on leaving.
        QCOMPARE(grid->text(1, 1), expected);
        QCOMPARE(grid->editor()->text(), expected);
    }

    void dateLeftIncomplete_data()
    {
        // An empty "kept" means that leaving the cell throws the typed text away.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("year and month only") << u"2004/1"_s << u""_s;
        QTest::newRow("complete date kept") << u"2004/01/15"_s << u"2004/01/15"_s;
        QTest::newRow("short month and day padded") << u"2004/1/5"_s << u"2004/01/05"_s;
        QTest::newRow("no such day") << u"2004/02/30"_s << u""_s;
        QTest::newRow("before 1900") << u"1899/12/31"_s << u""_s;
        QTest::newRow("year only") << u"2004"_s << u""_s;
    }
    void dateLeftIncomplete()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        auto grid = makeGrid(2, 3, m_edits.get());
        grid->setDateCell(1, -1);
        // The spy is connected before the cell is entered, so it counts whatever the whole visit
        // emits.
        QSignalSpy left(grid.get(), &Grid::changedCellLeft);
        setActiveCell(*grid, 1, 1);
        QTest::keyClicks(grid.get(), typed);
        // Moving down is what triggers the date check. The row is compared first, which shows that
        // an incomplete date does not hold the user in the cell.
        QTest::keyClick(grid.get(), Qt::Key_Down);
        QCOMPARE(grid->activeRow(), 2);
        QCOMPARE(grid->text(1, 1), kept);
        // The date value is the number made of the digits, so 2004/01/15 gives 20040115, and an
        // empty cell gives 0. remove() changes "kept" itself, so the text has to be compared
        // before this; the check after it asks only whether "kept" is empty, which stays the same.
        QCOMPARE(grid->dateValue(1, 1), kept.isEmpty() ? 0 : kept.remove(u'/').toInt());
        QCOMPARE(left.count(), kept.isEmpty() ? 0 : 1); // emptied again: nothing changed
    }

    void deleteKey_data()
    {
        QTest::addColumn<bool>("numberCell");
        QTest::addColumn<bool>("marksRecord");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("dirty");
        QTest::newRow("number cell emptied, record changed") << true << true << u""_s << true;
        QTest::newRow("number cell in a grid that never marks") << true << false << u""_s << false;
        // With the caret at 1 in "abcd" only the "b" goes, whereas the number cells lose their
        // whole content wherever the caret stands.
        QTest::newRow("string cell loses one character") << false << true << u"acd"_s << true;
    }
    void deleteKey()
    {
        QFETCH(bool, numberCell);
        QFETCH(bool, marksRecord);
        QFETCH(QString, expected);
        QFETCH(bool, dirty);
        // Without an edit state the grid has nothing to mark, so m_edits must stay unmodified
        // although the cell is emptied.
        auto grid = makeGrid(2, 3, marksRecord ? m_edits.get() : nullptr);
        if (numberCell)
            grid->setNumberCell(1, -1, 0, true);
        else
            grid->setTextCell(1, -1, 40);
        {
            // The guard keeps the filling and the entering from counting as edits. Its block must
            // end before the key is pressed, or the deletion would not be marked either.
            EditState::Guard filling(m_edits.get());
            grid->setText(1, 1, numberCell ? u"1234"_s : u"abcd"_s);
            grid->setActiveCell(1, 1);
        }
        // Placing the caret also drops the selection that entering made. With the whole text
        // selected, Delete would empty the string cell too.
        grid->editor()->setCursorPosition(1);
        QTest::keyClick(grid.get(), Qt::Key_Delete);
        QCOMPARE(grid->text(1, 1), expected);
        QCOMPARE(m_edits->isModified(), dirty);
    }

    void rightArrow_data()
    {
        QTest::addColumn<int>("decimals"); // -1: a string cell
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret"); // -1: the whole text selected
        QTest::addColumn<int>("expectedCol");
        QTest::addColumn<int>("expectedCaret");
        // The expected caret is compared only when the cell stays in column 1. Rows that move on
        // carry a 0 there that is never read.
        QTest::newRow("string, caret in the middle moves the caret") << -1 << u"abcd"_s << 2 << 1 << 3;
        QTest::newRow("string, everything selected moves the cell") << -1 << u"abcd"_s << -1 << 2 << 0;
        QTest::newRow("string, caret at the end moves the cell") << -1 << u"abcd"_s << 4 << 2 << 0;
        QTest::newRow("string, empty moves the cell") << -1 << u""_s << 0 << 2 << 0;
        // "12.34" has five characters, so caret 4 stands before the "4". With two decimals that
        // already counts as the end and the cell moves.
        QTest::newRow("two decimals, caret before the last digit") << 2 << u"12.34"_s << 4 << 2 << 0;
        QTest::newRow("two decimals, caret before the point") << 2 << u"12.34"_s << 2 << 1 << 3;
        // Without decimals the rule above does not apply: from 3 the caret still steps to 4, the
        // real end of "1234".
        QTest::newRow("no decimals, caret before the last digit") << 0 << u"1234"_s << 3 << 1 << 4;
    }
    void rightArrow()
    {
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, expectedCol);
        QFETCH(int, expectedCaret);
        auto grid = makeGrid(3, 3, m_edits.get());
        if (decimals < 0)
            grid->setTextCell(1, -1, 40);
        else
            grid->setNumberCell(1, -1, decimals, false);
        grid->setText(1, 1, text);
        setActiveCell(*grid, 1, 1);
        // For -1 the caret is left alone, which keeps the selection of the whole text made on
        // entering.
        if (caret >= 0)
            grid->editor()->setCursorPosition(caret);
        QTest::keyClick(grid.get(), Qt::Key_Right);
        QCOMPARE(grid->activeCol(), expectedCol);
        if (expectedCol == 1)
            QCOMPARE(grid->editor()->cursorPosition(), expectedCaret);
        // Neither the unguarded setText() before the cell was entered nor the arrow itself may
        // mark the record.
        QCOMPARE(m_edits->isModified(), false);
    }

    void leftArrow_data()
    {
        QTest::addColumn<int>("startCol");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("expectedCol");
        QTest::newRow("caret at the start moves left") << 2 << 0 << 1;
        QTest::newRow("caret inside moves the caret") << 2 << 2 << 2;
        QTest::newRow("first column stays") << 1 << 0 << 1;
        // A selected text has no caret inside it to move, so the arrow leaves the cell at once.
        QTest::newRow("whole text selected counts as the start") << 2 << -1 << 1;
    }
    void leftArrow()
    {
        QFETCH(int, startCol);
        QFETCH(int, caret);
        QFETCH(int, expectedCol);
        auto grid = makeGrid(3, 3, m_edits.get());
        grid->setTextCell(-1, -1, 40);
        grid->setText(startCol, 1, u"abc"_s);
        setActiveCell(*grid, startCol, 1);
        if (caret >= 0)
            grid->editor()->setCursorPosition(caret);
        // The spy starts after the caret is placed, so that this setup step is not counted as a
        // movement caused by the key.
        QSignalSpy keys(grid->editor(), &QLineEdit::cursorPositionChanged);
        QTest::keyClick(grid.get(), Qt::Key_Left);
        QCOMPARE(grid->activeCol(), expectedCol);
        // A consumed key never reaches the editor of a cell that stays.
        if (expectedCol == startCol && caret == 0)
            QCOMPARE(keys.count(), 0);
    }

    void pageKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("activeRow");
        QTest::addColumn<int>("lastRangeRow");
        QTest::addColumn<QList<int>>("lockedRows");
        QTest::addColumn<int>("expectedRow");
        // From 27 a page of at least five rows would reach 32 or beyond, so the target is held at
        // 30.
        QTest::newRow("page down near the end lands on the last row")
            << int(Qt::Key_PageDown) << 27 << 30 << QList<int>{} << 30;
        // The grid has 30 rows here as well, but the range ends at 20 and the key stops there.
        QTest::newRow("page down never leaves the range") << int(Qt::Key_PageDown) << 18 << 20 << QList<int>{} << 20;
        // The target is first held at 30, and as 30 and 29 are locked the search turns back up to
        // 28.
        QTest::newRow("page down onto the last navigable row")
            << int(Qt::Key_PageDown) << 26 << 30 << QList<int>{29, 30} << 28;
        QTest::newRow("page up near the start lands on row 1") << int(Qt::Key_PageUp) << 3 << 30 << QList<int>{} << 1;
        // The target is row 1, and with rows 1 and 2 locked the search goes down to 3, the first
        // row that can be entered.
        QTest::newRow("page up skips locked rows downwards") << int(Qt::Key_PageUp) << 4 << 30 << QList<int>{1, 2} << 3;
    }
    void pageKeys()
    {
        QFETCH(int, key);
        QFETCH(int, activeRow);
        QFETCH(int, lastRangeRow);
        QFETCH(QList<int>, lockedRows);
        QFETCH(int, expectedRow);
        auto grid = makeGrid(2, 30, m_edits.get(), {1, 0, 1, lastRangeRow});
        grid->setTextCell(-1, -1, 40);
        for (int row : lockedRows)
            grid->setLocked(1, row, true);
        // No start row is more than four rows from the edge it heads for, so a page above four is
        // sure to overshoot in each case. With a smaller page the expected rows would not follow.
        QVERIFY(pageSize(*grid) > 4);
        setActiveCell(*grid, 1, activeRow);
        QTest::keyClick(grid.get(), Qt::Key(key));
        QCOMPARE(grid->activeRow(), expectedRow);
    }

    void pageSizeRule()
    {
        auto grid = makeGrid(2, 100, m_edits.get());
        grid->setRowHeight(-1, 15); // 300 twips
        grid->setRowHeight(0, 18);  // 360 twips
        // The frame takes its width at the top and at the bottom, so adding it twice leaves
        // exactly 200 pixels inside.
        grid->resize(400, 2 * grid->frameWidth() + 200);
        // (200 px × 15 − 360) / (300 + 20) = 2640 / 320 = 8.25
        QCOMPARE(pageSize(*grid), 8);
        // Here 30 × 15 − 360 leaves 90, and 90 / 320 is below one row. The result is raised to 1,
        // so a page key still moves.
        grid->resize(400, 2 * grid->frameWidth() + 30);
        QCOMPARE(pageSize(*grid), 1);
    }

    void ctrlHomeEnd_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<int>>("hiddenRows");
        QTest::addColumn<int>("lockedCol"); // a column locked in every row, 0 for none
        QTest::addColumn<int>("expectedCol");
        QTest::addColumn<int>("expectedRow");
        QTest::newRow("ctrl+home over a hidden first row") << int(Qt::Key_Home) << QList<int>{1} << 0 << 1 << 2;
        // Column 1 cannot be entered in any row, so the key lands on the next column of the first
        // row.
        QTest::newRow("ctrl+home skips a locked first column") << int(Qt::Key_Home) << QList<int>{} << 1 << 2 << 1;
        QTest::newRow("ctrl+end over hidden last rows") << int(Qt::Key_End) << QList<int>{9, 10} << 0 << 3 << 8;
        QTest::newRow("ctrl+end skips a locked last column") << int(Qt::Key_End) << QList<int>{} << 3 << 2 << 10;
    }
    void ctrlHomeEnd()
    {
        QFETCH(int, key);
        QFETCH(QList<int>, hiddenRows);
        QFETCH(int, lockedCol);
        QFETCH(int, expectedCol);
        QFETCH(int, expectedRow);
        auto grid = makeGrid(3, 10, m_edits.get());
        grid->setTextCell(-1, -1, 40);
        for (int row : hiddenRows)
            grid->setRowHidden(row, true);
        if (lockedCol)
            grid->setLocked(lockedCol, -1, true);
        // The start lies in the middle, away from each expected cell, so a key that does nothing
        // cannot pass.
        setActiveCell(*grid, 2, 5);
        QTest::keyClick(grid.get(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(grid->activeCol(), expectedCol);
        QCOMPARE(grid->activeRow(), expectedRow);
    }

    void upDownSkipUnnavigable()
    {
        auto grid = makeGrid(2, 6, m_edits.get());
        grid->setTextCell(-1, -1);
        // Row 2 is hidden and row 3 is a label, two different reasons to be skipped, so a single
        // Up from row 4 has to land on row 1.
        grid->setRowHidden(2, true);
        grid->setLabelCell(1, 3);
        setActiveCell(*grid, 1, 4);
        QTest::keyClick(grid.get(), Qt::Key_Up);
        QCOMPARE(grid->activeRow(), 1);
        // No row is left above, so the active cell stays where it is and does not wrap round.
        QTest::keyClick(grid.get(), Qt::Key_Up);
        QCOMPARE(grid->activeRow(), 1);
        // With Ctrl the key goes straight to the last row and not to the next one that can be
        // entered, which would be row 4.
        QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(grid->activeRow(), 6);
    }

    void ctrlAAndF2()
    {
        auto grid = makeGrid(2, 2, m_edits.get());
        grid->setTextCell(-1, -1);
        grid->setText(1, 1, u"あいう"_s);
        setActiveCell(*grid, 1, 1);
        QCOMPARE(grid->selLength(), 6); // entering selects the whole text, counted in CP932 bytes
        // F2 switches between two states: from the whole text selected to the caret at the end,
        // and with the next press back again.
        QTest::keyClick(grid.get(), Qt::Key_F2);
        QCOMPARE(grid->selLength(), 0);
        QCOMPARE(grid->selStart(), 6);
        QTest::keyClick(grid.get(), Qt::Key_F2);
        QCOMPARE(grid->selLength(), 6);
        // selStart counts bytes while the editor counts characters: two bytes are one full-width
        // character, so the caret stands at 1.
        grid->setSelStart(2);
        QCOMPARE(grid->editor()->cursorPosition(), 1);
        QTest::keyClick(grid.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(grid->selStart(), 0);
        QCOMPARE(grid->selLength(), 6);
    }

    void fillingNeverMarksRecord()
    {
        auto grid = makeGrid(3, 4, m_edits.get());
        grid->setTextCell(1, -1, 40);
        grid->setNumberCell(2, -1, 2, true);
        grid->setCheckCell(3, -1);
        setActiveCell(*grid, 1, 1);
        {
            EditState::Guard filling(m_edits.get());
            grid->setText(1, 1, u"山田太郎"_s);
            // Tabs separate the columns and line ends the rows, so the text fills columns 1 to 3
            // of rows 2 and 3.
            grid->setClip(1, 2, 3, 3, u"佐藤\t12.5\t1\r\n鈴木\t-3\t0\r\n"_s);
            grid->setText(2, 1, u"1234.5"_s);
            // Changing the active cell also runs the leaving of the old one, so it belongs under
            // the guard with the filling.
            setActiveCell(*grid, 2, 2);
        }
        QCOMPARE(m_edits->isModified(), false);
        // Text set by the program is formatted by the cell type too: 1234.5 gains its second
        // decimal and the thousands separator.
        QCOMPARE(grid->text(2, 1), u"1,234.50"_s);
        // The same grid does mark the record once the user types.
        QTest::keyClicks(grid.get(), u"7"_s);
        QCOMPARE(m_edits->isModified(), true);
    }

    void checkClickMarksRecord()
    {
        auto grid = makeGrid(2, 2, m_edits.get());
        grid->setCheckCell(1, -1);
        grid->setColWidth(1, 6);
        setActiveCell(*grid, 1, 1);
        // The model counts from 0 with the row first, so index(0, 0) is cell (1, 1). The rectangle
        // is in viewport coordinates, which is why the click goes to the viewport and not to the
        // grid.
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(grid->text(1, 1), u"1"_s);
        QCOMPARE(m_edits->isModified(), true);
        // The flag is cleared by hand, as the user's click has set it and the check below could
        // not tell a new mark from the old one.
        m_edits->setModified(false);
        {
            // A click made by the program still toggles the box back to 0, but under the guard it
            // leaves the record unmarked.
            EditState::Guard program(m_edits.get());
            grid->clickCell(1, 1);
        }
        QCOMPARE(grid->text(1, 1), u"0"_s);
        QCOMPARE(m_edits->isModified(), false);
    }

    void narrowColumnSnapsBack_data()
    {
        QTest::addColumn<double>("narrowedTo");
        QTest::addColumn<double>("expected");
        QTest::newRow("1 character") << 1.0 << 3.0;
        QTest::newRow("just under 3") << 2.5 << 3.0;
        QTest::newRow("6 stays") << 6.0 << 6.0;
    }
    void narrowColumnSnapsBack()
    {
        QFETCH(double, narrowedTo);
        QFETCH(double, expected);
        auto grid = makeGrid(3, 3, m_edits.get());
        QSignalSpy changed(grid.get(), &Grid::colWidthChanged);
        // The header resize is what a drag by the user does.
        grid->horizontalHeader()->resizeSection(1, grid->charsToPixels(narrowedTo));
        // Snapping back resizes the column a second time, yet listeners may hear of the change
        // only once.
        QCOMPARE(changed.count(), 1);
        // A width in characters is rounded to whole pixels and converted back, so it is compared
        // with a tolerance.
        QVERIFY(qAbs(grid->colWidth(2) - expected) < 0.2);
        QCOMPARE(grid->columnWidth(1), grid->charsToPixels(grid->colWidth(2)));
    }

    void editCommands()
    {
        auto grid = makeGrid(2, 2, m_edits.get());
        grid->setNumberCell(1, -1, 0, false);
        grid->setText(1, 1, u"55"_s);
        setActiveCell(*grid, 1, 1);
        // The command acts on the grid's editor, yet the cell empties and the record is marked as
        // with the Delete key.
        QVERIFY(editCommand(grid->editor(), EditCommand::Delete));
        QCOMPARE(grid->text(1, 1), u""_s);
        QCOMPARE(m_edits->isModified(), true);

        // The commands also work on a line edit that stands outside any grid.
        QLineEdit box;
        box.setText(u"メモ"_s);
        QVERIFY(editCommand(&box, EditCommand::SelectAll));
        QCOMPARE(box.selectedText(), u"メモ"_s);
        QLabel label;
        // A label holds no editable text, so the command reports false and does nothing.
        QVERIFY(!editCommand(&label, EditCommand::Copy));
    }

    void busyLabel_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("11") << 11 << u" 変換中です（処理にしばらく時間がかかります）・・・"_s;
        QTest::newRow("21") << 21 << u" 項目変更中です（処理にしばらく時間がかかります）・・・"_s;
        QTest::newRow("31") << 31 << u" フォント選択中です・・・"_s;
    }
    void busyLabel()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QWidget window;
        auto *label = new QLabel(u"グループ１"_s, &window);
        label->setAlignment(Qt::AlignCenter);
        // The label starts hidden and centred, which lets the end of the test prove that both are
        // restored along with the text.
        label->hide();
        QVERIFY(busyLabelOn(label, code));
        QCOMPARE(label->text(), text);
        // isHidden() asks for the label's own state. isVisible() would be false throughout, since
        // the parent window is never shown.
        QVERIFY(!label->isHidden());
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(label->palette().color(QPalette::Window), QColor(0xFF, 0xA0, 0xFF));
        busyLabelOff(label);
        QCOMPARE(label->text(), u"グループ１"_s);
        // QCOMPARE needs the same type on both sides, and a single flag has to be turned into
        // Qt::Alignment first.
        QCOMPARE(label->alignment(), Qt::Alignment(Qt::AlignCenter));
        QVERIFY(label->isHidden());
        // A code without a text is refused and the label keeps its own content.
        QVERIFY(!busyLabelOn(label, 12));
        QCOMPARE(label->text(), u"グループ１"_s);
    }

    void dressing()
    {
        auto grid = makeGrid(3, 2, m_edits.get());
        grid->setCheckCell(1, -1);
        grid->setButtonCell(2, -1, u"呼出"_s);
        grid->setButtonCell(3, 1, u"カレンダ"_s); // only row 1: judged per column, or per cell
        dressGrid(*grid, DressMode::PerColumn);
        // The colour is read from the running application's palette, so the comparison holds under
        // any desktop style.
        const QColor face = QApplication::palette().color(QPalette::Button);
        QCOMPARE(grid->outsideColor(), face);
        QCOMPARE(grid->cellStyle(1, 2).background, QColor(0xE0, 0xE0, 0xE0));
        QCOMPARE(grid->cellStyle(2, 2).buttonColor, face);
        // Row 2 of this column has no button of its own. It is coloured all the same, because one
        // button in row 1 decides for the whole column.
        QCOMPARE(grid->cellStyle(3, 2).background, QColor(0xE0, 0xE0, 0xE0));

        auto perCell = makeGrid(1, 2, m_edits.get());
        perCell->setButtonCell(1, 1, u"画像設定"_s);
        dressGrid(*perCell, DressMode::PerCell);
        QCOMPARE(perCell->cellStyle(1, 1).background, QColor(0xE0, 0xE0, 0xE0));
        // Judged cell by cell, row 2 has no button and keeps an invalid colour, which means that
        // no background was set.
        QVERIFY(!perCell->cellStyle(1, 2).background.isValid());
    }

private:
    // Made anew by init() and still alive when a test's local grid is destroyed.
    std::unique_ptr<EditState> m_edits;
};

// The macro supplies main() with the QApplication that the widgets need. The moc output is
// included below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestGridConventions)
#include "tst_gridconventions.moc"
