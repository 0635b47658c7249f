// The customer list screen: virtual rows from the held entries, marks and their colours, hidden empty
// columns and formats, frozen columns, the Ctrl keys, Enter and double-click, the position and sort texts,
// and the entry operations that follow saves, copies and deletions.
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "grid/gridheader.h"
#include "screens/itemdefinitions.h"
#include "screens/listscreen.h"
#include "storage/settingsfiles.h"
#include "storage/values.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QToolTip>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace grid;
using namespace screens;
using storage::ConditionMark;
using storage::CustomerListEntry;

// Lets the test tables hold a ConditionMark column. The macro has to stand outside every
// namespace.
Q_DECLARE_METATYPE(storage::ConditionMark)

namespace {

// Names for string items 1 and 3..12 (item 2 unnamed, so list column 3 is hidden), number item 1 with two
// places and separators, date item 1 and check item 1.
storage::ItemDefinitions sampleItems()
{
    // Headings not set here stay empty, and a column without a heading is hidden in the list.
    storage::ItemDefinitions items;
    const QStringList names{u"氏名"_s, u""_s,       u"郵便番号"_s, u"住所"_s, u"電話番号"_s, u"フリガナ"_s,
                            u"敬称"_s, u"会社名"_s, u"部署名"_s,   u"携帯"_s, u"FAX"_s,      u"担当"_s};
    for (int i = 0; i < names.size(); ++i)
        items.stringHeadings[size_t(i)] = names.at(i);
    items.numberHeadings[0] = u"売上"_s;
    items.numberHeadings[1] = u"回数"_s;
    // The stored 3 means two decimal places, not three: rowContents expects 1,234.5 to show as
    // 1,234.50.
    items.numberDecimals[0] = 3;
    items.numberSeparators[0] = true;
    items.dateHeadings[0] = u"来店日"_s;
    items.checkHeadings[0] = u"会員"_s;
    return items;
}

// A list line of 75 cells: name, sales, visit date, member tick, update date, history rows and total.
QString listLine(int n)
{
    // Cell i appears in list column i + 2, because column 1 holds the mark and cells count from 0:
    // cells[36] is column 38, cells[74] is column 76. The cells left empty here are blank in the
    // list.
    QStringList cells(storage::kListLineCells);
    // The name carries n, so a test can tell from the shown text which entry a row holds after
    // copies and deletions.
    cells[0] = u"顧客%1"_s.arg(n);
    cells[2] = u"%1-0001"_s.arg(100 + n % 900);
    cells[36] = u"1,234.5"_s;
    cells[48] = u"2004/05/01"_s;
    cells[60] = n % 2 ? u"1"_s : u"0"_s;
    // The day runs from 01 to 28, valid in any month: n = 7 gives 2004/06/08, n = 28 gives
    // 2004/06/01.
    cells[72] = u"2004/06/%1"_s.arg(1 + n % 28, 2, 10, QChar(u'0'));
    cells[73] = u"12"_s;
    cells[74] = u"3,456"_s;
    return storage::joinClip(cells, storage::ClipForm::Row);
}

QList<CustomerListEntry> makeEntries(int count)
{
    QList<CustomerListEntry> entries;
    entries.reserve(count);
    for (int n = 1; n <= count; ++n)
        entries.append({u"%1"_s.arg(n, 12, 10, QChar(u'0')), ConditionMark::Unmarked, listLine(n)});
    return entries;
}

// Builds the screen in a fixed order: definitions, size, show, then entries, so the rows arrive in
// a visible grid. The cursor is then on the last row, which is why many tests move it before they
// act.
std::unique_ptr<ListScreen> makeScreen(int rows, int frozenSetting = 1)
{
    auto screen = std::make_unique<ListScreen>();
    screen->applyItemDefinitions(sampleItems(), frozenSetting);
    screen->resize(900, 500);
    screen->show();
    // QVERIFY contains a plain return and does not compile in a function that returns a value, so
    // a window that fails to appear is reported as a warning.
    if (!QTest::qWaitForWindowExposed(screen.get()))
        qWarning("list window not exposed");
    screen->setEntries(makeEntries(rows));
    return screen;
}

// Long enough to be cut at width 12 and short enough to fit at width 45, as cutTextsShowATooltip
// needs.
const QString kLongAddress = u"新潟県新潟市中央区学校町通一番町６０２番地"_s;

// The view that shows a column: the frozen view for the frozen columns, the grid for the others.
QTableView *viewOf(Grid *grid, int col)
{
    // Frozen columns are counted from column 1 with hidden ones included: with two frozen, columns
    // 1 and 2 come from the child view and column 4 from the grid itself.
    if (col <= grid->frozenCols())
        return grid->findChild<QTableView *>(u"frozenView"_s);
    return grid;
}

// Records the heading texts the style is asked to draw, by section.
class HeadingRecorder : public QProxyStyle
{
public:
    // Mutable because drawControl is const. Keys are section numbers, which count from 0, so grid
    // column 4 is found under 3.
    mutable QHash<int, QString> labels;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_HeaderLabel)
            if (const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option))
                labels.insert(header->section, header->text);
        // Passes the call on so that the heading is still painted as usual.
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// The text a row shows once the grid has asked for it.
QString shown(const ListScreen &screen, int col, int row)
{
    // Rows are filled on demand, so a row that has not been in view holds no text until it is
    // asked for.
    screen.grid()->gridModel()->ensureFilled(row, row);
    return screen.grid()->text(col, row);
}

} // namespace

class TestListScreen : public QObject
{
    Q_OBJECT

private slots:
    void twentyThousandRowsVirtual()
    {
        QElapsedTimer timer;
        // Started before the screen is built, so the limit covers making the entries, loading
        // them, the jump to the end and the painting.
        timer.start();
        auto screen = makeScreen(storage::kMaxCustomersPerGroup);
        QSignalSpy position(screen.get(), &ListScreen::positionChanged);
        // A loaded list starts on its last row, so without this step Ctrl+End would have no row to
        // change and the signal would prove nothing.
        screen->setCursorRow(1);
        QTest::keyClick(screen->grid(), Qt::Key_End, Qt::ControlModifier);
        // Paints at once, so that the time includes drawing the last rows and those rows are
        // filled before the checks below.
        screen->grid()->repaintNow();
        QVERIFY2(timer.elapsed() < 3000, qPrintable(u"%1 ms"_s.arg(timer.elapsed())));
        QCOMPARE(screen->grid()->activeCol(), 76);
        QCOMPARE(screen->grid()->activeRow(), 20000);
        QCOMPARE(screen->positionText(), u"20,000/20,000"_s);
        QCOMPARE(position.last().at(0).toString(), u"20,000/20,000"_s);
        // Only rows in view were filled: the last row is, the middle of the list is not.
        QVERIFY(screen->grid()->gridModel()->isRowFilled(20000));
        // Fails if loading or jumping ever fills the whole list, even when the time limit still
        // holds.
        QVERIFY(!screen->grid()->gridModel()->isRowFilled(10000));
        QCOMPARE(screen->grid()->text(2, 20000), u"顧客20000"_s);
    }

    void loadedListStartsOnLastRow()
    {
        auto screen = makeScreen(30);
        QCOMPARE(screen->cursorRow(), 30);
        QCOMPARE(screen->grid()->activeCol(), 1);
        QCOMPARE(screen->positionText(), u"30/30"_s);
    }

    // The list is read while its grid is hidden (as at the start of work): once shown, the frozen columns
    // show the same rows as the rest of the grid, the last row's.
    void listLoadedWhileHidden()
    {
        auto screen = std::make_unique<ListScreen>();
        screen->applyItemDefinitions(sampleItems(), 1);
        screen->resize(700, 300);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        // Hides the grid alone; the screen around it stays shown, so the entries arrive while the
        // grid has no visible layout to scroll in.
        screen->grid()->hide();
        screen->setEntries(makeEntries(80));
        screen->grid()->show();
        QApplication::processEvents();
        auto *frozen = screen->grid()->findChild<QTableView *>(u"frozenView"_s);
        QVERIFY(frozen);
        // Makes sure the list really scrolled. Otherwise both scroll bars would stand at 0 and the
        // comparison below would pass without meaning.
        QVERIFY(screen->grid()->verticalScrollBar()->value() > 0);
        // Retries because the two views may come into step only once the event loop has run.
        QTRY_COMPARE(frozen->verticalScrollBar()->value(), screen->grid()->verticalScrollBar()->value());
        // Equal scroll values alone do not prove equal content, so the row at the top edge is
        // compared too.
        QCOMPARE(frozen->rowAt(0), screen->grid()->rowAt(0));
    }

    void ctrlKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // QPoint is used as a pair: x is the column and y the row, both counted from 1.
        QTest::addColumn<QPoint>("from"); // (column, row)
        QTest::addColumn<QPoint>("to");
        const int ctrl = int(Qt::ControlModifier);
        const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
        // Frozen setting 1: columns 1 and 2 frozen; column 3 is hidden, so column 4 is the first scrollable.
        QTest::newRow("Ctrl+Home: first scrollable column of row 1")
            << int(Qt::Key_Home) << ctrl << QPoint(10, 50) << QPoint(4, 1);
        QTest::newRow("Ctrl+End: column 76 of the last row")
            << int(Qt::Key_End) << ctrl << QPoint(10, 50) << QPoint(76, 100);
        QTest::newRow("Ctrl+Left: first scrollable column")
            << int(Qt::Key_Left) << ctrl << QPoint(10, 50) << QPoint(4, 50);
        QTest::newRow("Ctrl+Right: column 76") << int(Qt::Key_Right) << ctrl << QPoint(10, 50) << QPoint(76, 50);
        QTest::newRow("Ctrl+Up: row 1") << int(Qt::Key_Up) << ctrl << QPoint(10, 50) << QPoint(10, 1);
        QTest::newRow("Ctrl+Down: last row") << int(Qt::Key_Down) << ctrl << QPoint(10, 50) << QPoint(10, 100);
        QTest::newRow("Ctrl+Shift+End like Ctrl+End")
            << int(Qt::Key_End) << ctrlShift << QPoint(5, 2) << QPoint(76, 100);
        QTest::newRow("Down without Ctrl: one row") << int(Qt::Key_Down) << 0 << QPoint(10, 50) << QPoint(10, 51);
    }
    void ctrlKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        auto screen = makeScreen(100);
        // The start cell is set before the spy is created, so the spy holds nothing but the
        // signals caused by the key.
        grid::setActiveCell(*screen->grid(), from.x(), from.y());
        QSignalSpy position(screen.get(), &ListScreen::positionChanged);
        QTest::keyClick(screen->grid(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QPoint(screen->grid()->activeCol(), screen->grid()->activeRow()), to);
        QCOMPARE(screen->positionText(), listPositionText(to.y(), 100));
        // Ctrl+Left and Ctrl+Right stay on row 50, where no signal is required; last() on an empty
        // spy would not be valid.
        if (to.y() != from.y())
            QCOMPARE(position.last().at(0).toString(), listPositionText(to.y(), 100));
    }

    void frozenColumns_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("frozen");
        // The mark column is always frozen, so the number of frozen columns is the setting plus
        // one.
        QTest::newRow("setting 0: only the mark column, no item column bold") << 0 << 1;
        QTest::newRow("setting 1 (default)") << 1 << 2;
        QTest::newRow("setting 3") << 3 << 4;
    }
    void frozenColumns()
    {
        QFETCH(int, setting);
        QFETCH(int, frozen);
        auto screen = makeScreen(10, setting);
        QCOMPARE(screen->grid()->frozenCols(), frozen);
        // Bold marks the frozen item columns: setting 3 freezes four columns, so 2, 3 and 4 are
        // bold and 5 and 6 are not. Hidden column 3 takes up one of the frozen places.
        for (int col = 2; col <= 6; ++col)
            QCOMPARE(screen->grid()->cellStyle(col, 1).bold, col <= frozen);
    }

    void marks_data()
    {
        QTest::addColumn<ConditionMark>("mark");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("background");
        QTest::newRow("unmarked") << ConditionMark::Unmarked << u"－"_s << QColor(0xC0, 0xC0, 0xFF);
        QTest::newRow("match") << ConditionMark::Match << u"○"_s << QColor(0xC0, 0xFF, 0xC0);
        QTest::newRow("no match") << ConditionMark::NoMatch << u"×"_s << QColor(0xFF, 0xC0, 0xC0);
        QTest::newRow("unset shows as unmarked") << ConditionMark::Unset << u"－"_s << QColor(0xC0, 0xC0, 0xFF);
    }
    void marks()
    {
        QFETCH(ConditionMark, mark);
        QFETCH(QString, text);
        QFETCH(QColor, background);
        // Starts empty because the mark has to be in the entries before they are loaded;
        // markChangesWithoutReload covers changing it afterwards.
        auto screen = makeScreen(0);
        QList<CustomerListEntry> entries = makeEntries(4);
        // List index 2 is row 3, the row read below.
        entries[2].mark = mark;
        screen->setEntries(entries);
        QCOMPARE(shown(*screen, 1, 3), text);
        QCOMPARE(screen->grid()->cellStyle(1, 3).background, background);
        // The rest of the row keeps the alternating colours: row 3 is odd.
        QCOMPARE(screen->grid()->gridModel()->rowColor(3), QColor(0xF8, 0xF8, 0xF8));
        QCOMPARE(screen->grid()->gridModel()->rowColor(4), QColor(0xF0, 0xF0, 0xF0));
    }

    void markChangesWithoutReload()
    {
        auto screen = makeScreen(0);
        QList<CustomerListEntry> entries = makeEntries(5);
        entries[1].mark = ConditionMark::Match;
        screen->setEntries(entries);
        // Row 2 is chosen because a reload would put the cursor on the last row, 5. Finding it
        // still on 2 further down shows that the mark changed in place.
        screen->setCursorRow(2);
        QCOMPARE(shown(*screen, 1, 2), u"○"_s);
        QVERIFY(screen->setEntryMark(2, ConditionMark::NoMatch));
        QCOMPARE(shown(*screen, 1, 2), u"×"_s);
        QCOMPARE(screen->grid()->cellStyle(1, 2).background, QColor(0xFF, 0xC0, 0xC0));
        QCOMPARE(screen->cursorRow(), 2);
        // Row 6 lies past the five entries, so the request is refused.
        QVERIFY(!screen->setEntryMark(6, ConditionMark::Match));
    }

    void rowContents()
    {
        auto screen = makeScreen(8);
        QVERIFY(!screen->grid()->isColHidden(2));
        QVERIFY(screen->grid()->isColHidden(3)); // string item 2 has no name
        QVERIFY(!screen->grid()->isColHidden(38));
        // Number items start at column 38, so item 3 is column 40; sampleItems names just the
        // first two.
        QVERIFY(screen->grid()->isColHidden(40)); // number item 3 has no name
        QVERIFY(!screen->grid()->isColHidden(76));
        QCOMPARE(screen->grid()->text(2, 0), u"氏名"_s);
        QCOMPARE(screen->grid()->text(1, 0), u"条件検索結果"_s);
        QCOMPARE(screen->grid()->text(75, 0), u"履歴行数"_s);
        QCOMPARE(shown(*screen, 2, 7), u"顧客7"_s);
        // The held line has 1,234.5; the second decimal place is added when the row is filled.
        QCOMPARE(shown(*screen, 38, 7), u"1,234.50"_s); // two places and separators from the item
        QCOMPARE(shown(*screen, 50, 7), u"2004/05/01"_s);
        // Entry 7 is odd, so listLine gave it the member tick.
        QCOMPARE(shown(*screen, 62, 7), u"1"_s);
        QCOMPARE(shown(*screen, 74, 7), u"2004/06/08"_s);
        QCOMPARE(shown(*screen, 75, 7), u"12"_s);
    }

    void enterAndDoubleClickOpenInputScreen()
    {
        auto screen = makeScreen(20);
        screen->setCursorRow(1);
        QSignalSpy open(screen.get(), &ListScreen::openInputScreen);
        QTest::keyClick(screen->grid(), Qt::Key_Return);
        QCOMPARE(open.count(), 1);
        // Enter on the number pad has a key code of its own, separate from Return, so both are
        // tried.
        QTest::keyClick(screen->grid(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(open.count(), 2);
        // Index (2, 4) is row 3, column 5, away from the cursor on row 1, so the final cursor
        // check shows that the mouse moved it.
        const QRect cell = screen->grid()->visualRect(screen->grid()->model()->index(2, 4));
        // A user's double-click starts with a click that makes the row active.
        QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(screen->grid()->viewport(), Qt::LeftButton, {}, cell.center());
        // One more than before: the single click opens nothing and the double-click opens the
        // screen once, not twice.
        QCOMPARE(open.count(), 3);
        QCOMPARE(screen->cursorRow(), 3);
    }

    void mouseRowChangeUpdatesPositionOnly()
    {
        auto screen = makeScreen(40);
        // Moved off the last row before the spies exist, so the single signal counted below comes
        // from the click.
        screen->setCursorRow(1);
        QSignalSpy position(screen.get(), &ListScreen::positionChanged);
        QSignalSpy open(screen.get(), &ListScreen::openInputScreen);
        // Index (4, 5) is row 5, column 6, hence the position text 5/40.
        const QRect cell = screen->grid()->visualRect(screen->grid()->model()->index(4, 5));
        QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(screen->cursorRow(), 5);
        QCOMPARE(position.count(), 1);
        QCOMPARE(position.last().at(0).toString(), u"5/40"_s);
        QCOMPARE(open.count(), 0);
    }

    void groupChangeButton()
    {
        auto screen = makeScreen(3);
        screen->setGroupName(u"東京本店"_s);
        QCOMPARE(screen->findChild<QLabel *>(u"groupNameLabel"_s)->text(), u"東京本店"_s);
        auto *button = screen->findChild<QPushButton *>(u"groupChangeButton"_s);
        QCOMPARE(button->text(), u"グループ変更(&G)"_s);
        QSignalSpy requested(screen.get(), &ListScreen::groupChangeRequested);
        button->click();
        QCOMPARE(requested.count(), 1);
        // The focus has to be back on the grid after the button, so that the list's keys work
        // without another click.
        QCOMPARE(screen->focusWidget(), screen->grid());
    }

    void entryOperations()
    {
        auto screen = makeScreen(5);
        // A copy of the entries as loaded; the later comparisons use it to trace where each
        // surviving or copied row came from.
        const QList<CustomerListEntry> before = screen->entries();
        screen->setCursorRow(3);

        // Replacing a line must leave the cursor where it was, unlike loading the list anew.
        QVERIFY(screen->replaceEntryLine(3, listLine(99)));
        QCOMPARE(shown(*screen, 2, 3), u"顧客99"_s);
        QCOMPARE(screen->cursorRow(), 3);

        QVERIFY(screen->setEntryMark(2, ConditionMark::Match));
        // Copies go to the end in the order of the rows given, not in list order: row 6 comes from
        // row 2 and row 7 from row 1. A copy takes over mark and line and gets the id at the same
        // place in the second list.
        QVERIFY(screen->appendCopies({2, 1}, {u"900000000001"_s, u"900000000002"_s}));
        QCOMPARE(screen->rowCount(), 7);
        QCOMPARE(screen->entry(6), (CustomerListEntry{u"900000000001"_s, ConditionMark::Match, before[1].listLine}));
        QCOMPARE(screen->entry(7), (CustomerListEntry{u"900000000002"_s, ConditionMark::Unmarked, before[0].listLine}));
        QCOMPARE(shown(*screen, 1, 6), u"○"_s);

        // Refused requests change nothing.
        const QList<CustomerListEntry> seven = screen->entries();
        // One row but no id: the two lists must have the same length.
        QVERIFY(!screen->appendCopies({1}, {}));
        // Row 8 does not exist in a list of seven.
        QVERIFY(!screen->appendCopies({8}, {u"900000000003"_s}));
        // Rows to remove must be given in ascending order.
        QVERIFY(!screen->removeEntries({4, 2}));
        // Row 2 is valid and 8 is not; the whole request is refused, so no part of it is carried
        // out.
        QVERIFY(!screen->removeEntries({2, 8}));
        // Rows count from 1, so 0 names no entry.
        QVERIFY(!screen->replaceEntryLine(0, listLine(1)));
        QCOMPARE(screen->entries(), seven);

        // The numbers refer to the list before the removal: without rows 1, 3 and 7, the old rows
        // 2, 4, 5 and 6 become 1 to 4.
        QVERIFY(screen->removeEntries({1, 3, 7}));
        QCOMPARE(screen->rowCount(), 4);
        QCOMPARE(screen->entry(1).id, before[1].id);
        QCOMPARE(screen->entry(2).id, before[3].id);
        QCOMPARE(screen->entry(3).id, before[4].id);
        QCOMPARE(screen->entry(4).id, u"900000000001"_s);
        // Compares with the cursor wherever it ended up, so the test asks for agreement between
        // text and cursor and not for a certain row.
        QCOMPARE(screen->positionText(), listPositionText(screen->cursorRow(), 4));
        // The row texts must follow the entries: row 2 now shows the customer who was in row 4.
        QCOMPARE(shown(*screen, 2, 2), u"顧客4"_s);
    }

    // A heading too wide for its column is drawn cut at its end, never on both sides; one that fits is
    // drawn whole.
    void cutHeadingEndsInAnEllipsis_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("cut");
        // Columns 1 and 4 are tried because they are drawn by different headers, the frozen view's
        // and the grid's own.
        QTest::newRow("mark column at its narrowest") << 1 << 3.0 << true;
        QTest::newRow("mark column wide enough") << 1 << 14.0 << false;
        QTest::newRow("scrolling column too narrow") << 4 << 3.0 << true;
        QTest::newRow("scrolling column wide enough") << 4 << 10.0 << false;
    }
    void cutHeadingEndsInAnEllipsis()
    {
        QFETCH(int, col);
        QFETCH(double, width);
        QFETCH(bool, cut);
        HeadingRecorder recorder; // outlives the screen that draws with it
        auto screen = makeScreen(3);
        Grid *grid = screen->grid();
        grid->setColWidth(col, width);
        QHeaderView *header = viewOf(grid, col)->horizontalHeader();
        // A widget does not take ownership of its style, so the recorder stays with this function.
        header->setStyle(&recorder);
        // Grabbing draws the header at once, and that drawing fills the recorder's labels.
        header->grab();
        const QString full = grid->text(col, 0);
        QVERIFY(recorder.labels.contains(col - 1));
        const QString drawn = recorder.labels.value(col - 1);
        if (cut) {
            // What stands before the ellipsis must be the beginning of the full heading: 条件…
            // passes for 条件検索結果, while a text cut on both sides, such as …検索…, fails.
            QVERIFY2(drawn.endsWith(u'…') && full.startsWith(drawn.chopped(1)), qPrintable(drawn));
            // The shortened text must itself fit the section, or the style would cut it again.
            QVERIFY(header->fontMetrics().horizontalAdvance(drawn) <= header->sectionSize(col - 1));
        } else {
            QCOMPARE(drawn, full);
        }
        // Back to the application's style while both the header and the recorder still exist.
        header->setStyle(nullptr);
    }

    // At the widths of a new installation every heading shows whole, the mark column's "条件検索結果" too,
    // in a window of the common 1366 pixels; the columns of a class with few items share the window's
    // width.
    void defaultWidthsShowWholeHeadings_data()
    {
        QTest::addColumn<bool>("fewItems");
        QTest::newRow("more columns than the window shows") << false;
        QTest::newRow("two named items") << true;
    }
    void defaultWidthsShowWholeHeadings()
    {
        QFETCH(bool, fewItems);
        auto screen = makeScreen(3);
        if (fewItems) {
            // Fresh definitions with two named string items; the other item columns become hidden,
            // which leaves room to spare in the window.
            storage::ItemDefinitions items;
            items.stringHeadings[0] = u"氏名"_s;
            items.stringHeadings[3] = u"住所"_s;
            screen->applyItemDefinitions(items, 1);
        }
        Grid *grid = screen->grid();
        // The two null arguments stand for grids this test does not have; only the list's widths
        // are restored.
        screens::restoreColumnWidths(storage::defaultInstallationSettings(), 1, grid, nullptr, nullptr);
        screen->resize(1366, 600);
        // The new size has to reach the headers before their widths are measured.
        QApplication::processEvents();
        int scrolling = 0;
        for (int col = 1; col <= grid->maxCols(); ++col) {
            if (grid->isColHidden(col))
                continue;
            // The cast relies on both the frozen view and the grid using a GridHeader, since isCut
            // belongs to that class.
            const auto *header = static_cast<GridHeader *>(viewOf(grid, col)->horizontalHeader());
            QVERIFY2(!header->isCut(col - 1), qPrintable(grid->text(col, 0)));
            // Frozen columns are left out of the sum, because the viewport width compared below
            // has to be filled by the scrolling columns alone.
            if (col > grid->frozenCols())
                scrolling += grid->columnWidth(col - 1);
        }
        // With few columns the widths must add up to the viewport exactly, neither a gap nor a
        // scroll range. With many they must exceed it, so the headings are not squeezed to fit.
        if (fewItems)
            QCOMPARE(scrolling, grid->viewport()->width());
        else
            QVERIFY(scrolling > grid->viewport()->width());
    }

    // Pointing at a heading or a cell cut by its column shows the whole text; one that fits shows nothing.
    void cutTextsShowATooltip_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row"); // 0: the heading
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("cut");
        QTest::newRow("mark heading, frozen") << 1 << 0 << 3.0 << true;
        QTest::newRow("address heading that fits") << 5 << 0 << 10.0 << false;
        QTest::newRow("postal heading, cut") << 4 << 0 << 3.0 << true;
        QTest::newRow("long address cell") << 5 << 1 << 12.0 << true;
        QTest::newRow("address cell wide enough") << 5 << 1 << 45.0 << false;
        QTest::newRow("name cell, frozen and cut") << 2 << 1 << 3.0 << true;
        QTest::newRow("number cell that fits") << 38 << 1 << 12.0 << false;
    }
    void cutTextsShowATooltip()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(double, width);
        QFETCH(bool, cut);
        auto screen = makeScreen(0);
        QList<CustomerListEntry> entries = makeEntries(1);
        QStringList cells = storage::splitClip(entries[0].listLine, storage::ClipForm::Row, 75).cells;
        // Cell 3 is shown in column 5, the address column of the test table.
        cells[3] = kLongAddress;
        entries[0].listLine = storage::joinClip(cells, storage::ClipForm::Row);
        screen->setEntries(entries);
        Grid *grid = screen->grid();
        grid->setColWidth(col, width);
        QTableView *view = viewOf(grid, col);
        // Columns such as 38 start outside the window and have to be scrolled in before a position
        // in them can be pointed at. Frozen columns are in view already. For a heading, the first
        // row serves as the scroll target.
        if (col > grid->frozenCols())
            grid->scrollTo(grid->model()->index(row > 0 ? row - 1 : 0, col - 1));
        grid->repaintNow();
        QToolTip::hideText();
        // A tooltip from the previous table row may close with a delay; if it were still up, a
        // text that fits would seem to have one.
        QTRY_VERIFY(!QToolTip::isVisible());

        QWidget *target = view->viewport();
        // For a heading this index is invalid, as row - 1 is -1; the position is replaced in the
        // branch below.
        QPoint pos = view->visualRect(view->model()->index(row - 1, col - 1)).center();
        if (row == 0) {
            QHeaderView *header = view->horizontalHeader();
            target = header->viewport();
            // The middle of the section as it stands after scrolling: a section at 100 that is 40
            // wide gives x = 120.
            pos = QPoint(header->sectionViewportPosition(col - 1) + header->sectionSize(col - 1) / 2,
                         header->height() / 2);
        }
        QHelpEvent help(QEvent::ToolTip, pos, target->mapToGlobal(pos));
        // Sent straight to the widget, so the test does not wait for the hover delay or depend on
        // where the real pointer is.
        QCoreApplication::sendEvent(target, &help);
        if (cut) {
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), grid->text(col, row));
            // Compares with the known full texts as well; if the grid itself returned a shortened
            // text, the check above would still agree with the tooltip.
            QVERIFY(row == 0 || grid->text(col, row) == (col == 5 ? kLongAddress : u"顧客1"_s));
        } else {
            QVERIFY(!QToolTip::isVisible());
        }
    }

    void positionText_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("text");
        QTest::newRow("thousands") << 1234 << 20000 << u"1,234/20,000"_s;
        QTest::newRow("small") << 7 << 999 << u"7/999"_s;
        // With no rows there is no current row either, and the position is written as 0/0.
        QTest::newRow("empty list") << 0 << 0 << u"0/0"_s;
    }
    void positionText()
    {
        QFETCH(int, row);
        QFETCH(int, rows);
        QFETCH(QString, text);
        QCOMPARE(listPositionText(row, rows), text);
    }

    void sortText_data()
    {
        // Key 1 is the creation order; the other keys are list column numbers, so 39 is number
        // item 2 and 62 is check item 1.
        QTest::addColumn<int>("key");
        // 1 sorts ascending, 2 descending.
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("text");
        QTest::newRow("creation order") << 1 << 1 << u" 並べ替え列： 新規作成順 〔昇順〕"_s;
        QTest::newRow("string item 1 descending") << 2 << 2 << u" 並べ替え列： 氏名 〔降順〕"_s;
        QTest::newRow("number item 2") << 39 << 1 << u" 並べ替え列： 回数 〔昇順〕"_s;
        QTest::newRow("check item 1") << 62 << 1 << u" 並べ替え列： 会員 〔昇順〕"_s;
        QTest::newRow("update date") << 74 << 2 << u" 並べ替え列： 更新日 〔降順〕"_s;
        QTest::newRow("history rows") << 75 << 1 << u" 並べ替え列： 履歴行数 〔昇順〕"_s;
        QTest::newRow("history total") << 76 << 2 << u" 並べ替え列： 履歴数値合計 〔降順〕"_s;
        // Column 3 has no heading in sampleItems, so nothing stands between the two spaces; the
        // text is still built around it.
        QTest::newRow("unnamed item") << 3 << 1 << u" 並べ替え列：  〔昇順〕"_s;
    }
    void sortText()
    {
        QFETCH(int, key);
        QFETCH(int, order);
        QFETCH(QString, text);
        QCOMPARE(listSortText(sampleItems(), key, order), text);
    }
};

QTEST_MAIN(TestListScreen)
#include "tst_listscreen.moc"
