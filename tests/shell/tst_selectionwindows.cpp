// The single-select and multi-select windows as the user works them: the preselected row, deciding by
// button and double click, the returned text, sizes; extended selection with click, Ctrl and Shift, the
// warning when nothing is selected, and the list grid mirrored.
#include "shell/selectionwindows.h"

#include "grid/grid.h"
#include "platform/message.h"
#include "platform/twips.h"
#include "screens/conditionmarks.h"
#include "screens/listscreen.h"
#include "storage/config.h"

#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace shell;

namespace {

SingleSelectRequest groupsRequest(int columns, int rows, int preselect)
{
    SingleSelectRequest r;
    r.columns = columns;
    r.rows = rows;
    r.row = preselect;
    r.headings = columns == 2 ? u"クラス名\tグループ名"_s : u"フォント"_s;
    for (int i = 1; i <= rows; ++i)
        r.body += u"クラス%1\tグループ%1\r\n"_s.arg(i);
    r.prompt = u" グループを選択してください。"_s;
    return r;
}

QList<storage::CustomerListEntry> entries(int n)
{
    QList<storage::CustomerListEntry> list;
    list.reserve(n);
    for (int i = 1; i <= n; ++i) {
        QStringList cells(storage::kListLineCells);
        cells[0] = u"顧客%1"_s.arg(i);
        const auto mark = i % 3 == 0   ? storage::ConditionMark::Match
                          : i % 3 == 1 ? storage::ConditionMark::Unmarked
                                       : storage::ConditionMark::NoMatch;
        list.append({u"1%1"_s.arg(i, 11, 10, QChar(u'0')), mark, cells.join(u'\t') + u"\r\n"_s});
    }
    return list;
}

void click(grid::Grid *g, int col, int row, Qt::KeyboardModifiers modifiers = {})
{
    g->scrollTo(g->gridModel()->index(row - 1, col - 1));
    const QRect r = g->visualRect(g->gridModel()->index(row - 1, col - 1));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, modifiers, r.center());
}

} // namespace

class TestSelectionWindows : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        platform::testing::reset();
        platform::testing::scriptAnswers();
    }
    void cleanup() { testing::setModalWindowHook({}); }

    void preselectedRowIsClamped_data()
    {
        QTest::addColumn<int>("preselect");
        QTest::addColumn<int>("active");
        QTest::newRow("0 means row 1") << 0 << 1;
        QTest::newRow("below 0") << -3 << 1;
        QTest::newRow("inside") << 4 << 4;
        QTest::newRow("beyond the list") << 12 << 10;
    }
    void preselectedRowIsClamped()
    {
        QFETCH(int, preselect);
        QFETCH(int, active);
        SingleSelectWindow w(groupsRequest(2, 10, preselect));
        QCOMPARE(w.grid()->activeRow(), active);
        QCOMPARE(w.windowTitle(), u"■ 単一選択 ■"_s);
        QCOMPARE(w.prompt(), u" グループを選択してください。"_s);
    }

    // Through selectOne as a caller uses it: 決定 returns the active row and its first column's text
    // (the class name of a group list); 取消 returns nothing chosen.
    void decidingReturnsRowAndFirstColumn()
    {
        testing::setModalWindowHook([](QDialog *d) {
            auto *w = qobject_cast<SingleSelectWindow *>(d);
            QVERIFY(w);
            grid::Grid *g = w->grid();
            QCOMPARE(g->text(2, 0), u"グループ名"_s);
            QCOMPARE(g->text(2, 7), u"グループ7"_s);
            g->setActiveCell(2, 7);
            w->findChild<QPushButton *>(u"decide"_s)->click();
        });
        SingleSelectRequest r = groupsRequest(2, 10, 3);
        selectOne(r, nullptr);
        QVERIFY(r.chosen);
        QCOMPARE(r.row, 7);
        QCOMPARE(r.text, u"クラス7"_s);

        testing::setModalWindowHook([](QDialog *d) { d->findChild<QPushButton *>(u"cancel"_s)->click(); });
        SingleSelectRequest cancelled = groupsRequest(2, 10, 3);
        selectOne(cancelled, nullptr);
        QVERIFY(!cancelled.chosen);
        QCOMPARE(cancelled.row, 3);
    }

    void doubleClickDecides()
    {
        SingleSelectWindow w(groupsRequest(1, 10, 1));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        grid::Grid *g = w.grid();
        const QRect r = g->visualRect(g->gridModel()->index(4, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QVERIFY(w.chosen());
        QCOMPARE(w.chosenRow(), 5);
        QCOMPARE(w.chosenText(), u"クラス5"_s);
        QVERIFY(!w.isVisible());
    }

    // Ctrl with End and Home jumps to the last and the first row; Enter decides like 決定.
    void ctrlKeysAndEnter()
    {
        SingleSelectWindow w(groupsRequest(2, 10, 4));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(w.grid(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(w.grid()->activeRow(), 10);
        QTest::keyClick(w.grid(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(w.grid()->activeRow(), 1);
        QTest::keyClick(w.grid(), Qt::Key_Down);
        QTest::keyClick(w.grid(), Qt::Key_Return);
        QVERIFY(w.chosen());
        QCOMPARE(w.chosenRow(), 2);
        QCOMPARE(w.chosenText(), u"クラス2"_s);
    }

    // A window without rows cannot be decided.
    void noRowsCannotBeDecided()
    {
        SingleSelectWindow w(groupsRequest(2, 0, 1));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.findChild<QPushButton *>(u"decide"_s)->click();
        QVERIFY(!w.chosen());
        QVERIFY(w.isVisible());
    }

    // Two columns: 1.5 times as wide, the first column 0.8 times its one-column width, the second as wide
    // as the first; the grid keeps its margins when the window is resized, not below the minimum.
    void twoColumnSizes()
    {
        SingleSelectWindow one(groupsRequest(1, 3, 1));
        SingleSelectWindow two(groupsRequest(2, 3, 1));
        QCOMPARE(two.width(), one.width() * 3 / 2);
        QCOMPARE(two.grid()->colWidth(1), one.grid()->colWidth(1) * 0.8);
        QCOMPARE(two.grid()->colWidth(2), two.grid()->colWidth(1));
        two.show();
        QVERIFY(QTest::qWaitForWindowExposed(&two));
        two.resize(800, 500);
        QTRY_COMPARE(two.grid()->geometry().right() + 1, 800 - platform::pixelsFromTwips(120));
        QCOMPARE(two.grid()->geometry().bottom() + 1, 500 - platform::pixelsFromTwips(900));
        QCOMPARE(two.minimumSize(), QSize(platform::pixelsFromTwips(4500), platform::pixelsFromTwips(3000)));
    }

    // The multi-select window mirrors the list grid: headings, hidden columns, widths, frozen bold
    // columns, cells, and each row in the colour of its mark; its prompt names the operation.
    void multiSelectMirrorsTheList()
    {
        screens::ListScreen list;
        storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
        items.stringHeadings[1].clear();
        list.applyItemDefinitions(items, 2);
        list.grid()->setColWidth(2, 17.0);
        const QList<storage::CustomerListEntry> rows = entries(30);
        list.setEntries(rows);
        int started = -1;
        bool ended = false;
        MultiSelectWindow w(u"fmx"_s, *list.grid(), rows, [&](platform::ProgressStep step, int value) {
            if (step == platform::ProgressStep::Start)
                started = value;
            if (step == platform::ProgressStep::End)
                ended = true;
        });
        QCOMPARE(started, 30);
        QVERIFY(ended);
        QCOMPARE(w.windowTitle(), u"■ 顧客ファイル複数選択 ■"_s);
        QCOMPARE(w.prompt(), u" 移動する顧客ファイルを選択してください。（拡張複数選択対応）"_s);
        grid::Grid *g = w.grid();
        QCOMPARE(g->maxRows(), 30);
        QCOMPARE(g->frozenCols(), 3);
        QVERIFY(g->cellStyle(3, 1).bold);
        QVERIFY(!g->cellStyle(4, 1).bold);
        QVERIFY(g->isColHidden(3));
        QCOMPARE(g->colWidth(2), 17.0);
        for (int col = 1; col <= 76; ++col)
            QCOMPARE(g->text(col, 0), list.grid()->text(col, 0));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(g->text(1, 3), u"○"_s);
        QCOMPARE(g->text(2, 3), u"顧客3"_s);
        QCOMPARE(g->cellStyle(5, 3).background, screens::conditionMarkColor(storage::ConditionMark::Match));
        QCOMPARE(g->cellStyle(5, 2).background, screens::conditionMarkColor(storage::ConditionMark::NoMatch));
    }

    // Ctrl-clicks on rows 7, 3 and 5 come back as 3, 5, 7; Ctrl on a selected row takes it out again.
    void ctrlClicksComeBackAscending()
    {
        screens::ListScreen list;
        list.applyItemDefinitions(storage::defaultItemDefinitions(1), 1);
        const QList<storage::CustomerListEntry> rows = entries(20);
        list.setEntries(rows);
        MultiSelectWindow w(u"fcx"_s, *list.grid(), rows, {});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        click(w.grid(), 3, 7);
        click(w.grid(), 3, 3, Qt::ControlModifier);
        click(w.grid(), 3, 9, Qt::ControlModifier);
        click(w.grid(), 3, 5, Qt::ControlModifier);
        click(w.grid(), 3, 9, Qt::ControlModifier);
        const storage::CustomerSelection s = w.selection();
        QCOMPARE(s.size(), 3);
        QCOMPARE(s[0], (storage::SelectedCustomer{3, rows[2].id}));
        QCOMPARE(s[1], (storage::SelectedCustomer{5, rows[4].id}));
        QCOMPARE(s[2], (storage::SelectedCustomer{7, rows[6].id}));
        // A plain click starts again.
        click(w.grid(), 3, 2);
        QCOMPARE(w.selection(), (storage::CustomerSelection{{2, rows[1].id}}));
    }

    // A Shift range over 20,000 rows selects the rows never scrolled into view.
    void shiftRangeOverEveryRow()
    {
        screens::ListScreen list;
        list.applyItemDefinitions(storage::defaultItemDefinitions(1), 1);
        const QList<storage::CustomerListEntry> rows = entries(20000);
        list.setEntries(rows);
        MultiSelectWindow w(u"fdx"_s, *list.grid(), rows, {});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        click(w.grid(), 3, 1);
        click(w.grid(), 3, 20000, Qt::ShiftModifier);
        const storage::CustomerSelection s = w.selection();
        QCOMPARE(s.size(), 20000);
        QCOMPARE(s[9999], (storage::SelectedCustomer{10000, rows[9999].id}));
        QCOMPARE(s.last().row, 20000);
    }

    // The keys of any list, at once when the window opens: arrows and Ctrl+End move and select the row,
    // Shift extends the selection, Space and Ctrl+Space take the active row in or out, Ctrl+A selects all;
    // a selected row is plainly darker on its mark colour.
    void multiSelectKeys()
    {
        screens::ListScreen list;
        list.applyItemDefinitions(storage::defaultItemDefinitions(1), 1);
        const QList<storage::CustomerListEntry> rows = entries(20);
        list.setEntries(rows);
        MultiSelectWindow w(u"fcx"_s, *list.grid(), rows, {});
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        grid::Grid *g = w.grid();
        QTRY_VERIFY(QApplication::focusWidget() == g || g->isAncestorOf(QApplication::focusWidget()));
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers mods = {}) {
            QTest::keyClick(QApplication::focusWidget(), key, mods);
        };
        const auto selected = [&w] {
            QList<int> r;
            for (const storage::SelectedCustomer &s : w.selection())
                r.append(s.row);
            return r;
        };
        press(Qt::Key_Down);
        QCOMPARE(g->activeRow(), 2);
        QCOMPARE(selected(), QList<int>{2});
        press(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(g->activeRow(), 20);
        press(Qt::Key_Up, Qt::ShiftModifier);
        press(Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(selected(), (QList<int>{18, 19, 20}));
        press(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(selected().size(), 20);
        press(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(selected(), QList<int>{1});
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(selected(), QList<int>{});
        press(Qt::Key_Space);
        QCOMPARE(selected(), QList<int>{3});
        QVERIFY(g->selectionModel()->isRowSelected(2, QModelIndex()));
        press(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selected().size(), 20);

        // Rows 1 to 3 selected (one of each mark), rows 4 to 6 not, on the same three colours: each selected
        // row is plainly darker than the unselected row of its colour.
        press(Qt::Key_Home, Qt::ControlModifier);
        press(Qt::Key_Down, Qt::ShiftModifier);
        press(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(selected(), (QList<int>{1, 2, 3}));
        g->repaintNow();
        const QImage shot = g->viewport()->grab().toImage();
        const int col = g->columnAt(g->viewport()->width() / 2);
        QVERIFY(col >= 0);
        const auto shade = [&](int row) {
            const QRect cell = g->visualRect(g->model()->index(row - 1, col));
            return qGray(shot.pixel(cell.left() + 3, cell.center().y()));
        };
        for (int row = 1; row <= 3; ++row) {
            QCOMPARE(g->cellStyle(col + 1, row).background, g->cellStyle(col + 1, row + 3).background);
            QVERIFY2(shade(row + 3) - shade(row) > 50, qPrintable(u"%1 %2"_s.arg(shade(row)).arg(shade(row + 3))));
        }
    }

    // 決定 with nothing selected warns, keeps the window open and the focus on the grid; with rows
    // selected, selectMany returns them.
    void nothingSelectedWarns()
    {
        screens::ListScreen list;
        list.applyItemDefinitions(storage::defaultItemDefinitions(1), 1);
        const QList<storage::CustomerListEntry> rows = entries(10);
        list.setEntries(rows);
        bool stayedOpen = false;
        testing::setModalWindowHook([&](QDialog *d) {
            auto *w = qobject_cast<MultiSelectWindow *>(d);
            QVERIFY(w);
            w->findChild<QPushButton *>(u"decide"_s)->click();
            stayedOpen = w->isVisible();
            click(w->grid(), 3, 4);
            click(w->grid(), 3, 2, Qt::ShiftModifier);
            w->findChild<QPushButton *>(u"decide"_s)->click();
        });
        MultiSelectRequest request;
        request.mode = u"fdx"_s;
        selectMany(request, nullptr, *list.grid(), rows);
        QVERIFY(stayedOpen);
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ 顧客ファイル複数選択 ■"_s);
        QCOMPARE(shown[0].text, u"顧客ファイルが選択されていません。"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Warning);
        QVERIFY(request.chosen);
        QCOMPARE(request.selection, (storage::CustomerSelection{{2, rows[1].id}, {3, rows[2].id}, {4, rows[3].id}}));
    }
};

QTEST_MAIN(TestSelectionWindows)
#include "tst_selectionwindows.moc"
