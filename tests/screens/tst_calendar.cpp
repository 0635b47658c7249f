// The calendar: where it opens, what each button and a double-click decide, the era cell following the
// calendar and moving it while the text being typed stays, the dates it never offers, and the date written
// into a caller's cell.
#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/clock.h"
#include "screens/calendardialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using screens::CalendarDialog;
using Button = screens::CalendarDialog::Button;

// Lets Button travel through QTest's data tables, which store each cell as a QVariant;
// addColumn<Button> and QFETCH(Button, ...) depend on it.
Q_DECLARE_METATYPE(Button)

namespace {

// The day the tests take as today. Rows that fall back to it expect 令和8年, since 2026 - 2018 = 8.
const QDate kToday(2026, 12, 15);

// Presses a button of the calendar once it is shown modally.
void pressWhenShown(Button which, const std::function<void(CalendarDialog *)> &before = {})
{
    // The zero timer fires only once an event loop runs, here the one of the modal calendar. It
    // therefore has to be queued before the call that opens the calendar, because that call does
    // not return until a button has closed it.
    QTimer::singleShot(0, [which, before] {
        auto *dialog = qobject_cast<CalendarDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Runs ahead of the press, as the press closes the calendar and fixes its result.
        if (before)
            before(dialog);
        QTest::mousePress(dialog->button(which), Qt::LeftButton);
    });
}

} // namespace

class TestCalendar : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each data row as well as each plain test, so every dialog is built
    // with the clock already at 2026/12/15 09:00.
    void init() { platform::testing::setNow(QDateTime(kToday, QTime(9, 0))); }
    void cleanup() { platform::testing::setNow({}); }

    void opening_data()
    {
        QTest::addColumn<QString>("handed");
        QTest::addColumn<QDate>("selected");
        QTest::addColumn<QString>("era");
        // With nothing handed over, the calendar opens on the clock's date.
        QTest::newRow("empty") << QString() << kToday << u"令和8年12月15日"_s;
        // Heisei years count from 1988, so 2004 is year 16.
        QTest::newRow("leap day") << u"2004/02/29"_s << QDate(2004, 2, 29) << u"平成16年2月29日"_s;
        // The lowest date on offer: 1900 - 1867 gives Meiji 33.
        QTest::newRow("first") << u"1900/01/01"_s << QDate(1900, 1, 1) << u"明治33年1月1日"_s;
        QTest::newRow("last") << u"2099/12/31"_s << QDate(2099, 12, 31) << u"令和81年12月31日"_s;
        QTest::newRow("not a date") << u"2004/13/01"_s << kToday << u"令和8年12月15日"_s;
        // A real date, but one day past the last on offer. It opens on today and is not pulled
        // back to 2099/12/31.
        QTest::newRow("beyond the range") << u"2100/01/01"_s << kToday << u"令和8年12月15日"_s;
        QTest::newRow("text") << u"あした"_s << kToday << u"令和8年12月15日"_s;
    }
    void opening()
    {
        QFETCH(QString, handed);
        QFETCH(QDate, selected);
        QFETCH(QString, era);
        CalendarDialog dialog(handed);
        QCOMPARE(dialog.windowTitle(), u"■ カレンダ ■"_s);
        QCOMPARE(dialog.calendar()->selectedDate(), selected);
        // The page on view can differ from the selected date in a QCalendarWidget, so year and
        // month are checked separately.
        QCOMPARE(dialog.calendar()->yearShown(), selected.year());
        QCOMPARE(dialog.calendar()->monthShown(), selected.month());
        QCOMPARE(dialog.eraCell()->text(1, 1), era);
        // Nothing beyond what a customer file can hold is ever offered.
        QCOMPARE(dialog.calendar()->minimumDate(), QDate(1900, 1, 1));
        QCOMPARE(dialog.calendar()->maximumDate(), QDate(2099, 12, 31));
        // Selecting past the maximum lands on the maximum, unlike text handed to the constructor,
        // which falls back to today.
        dialog.calendar()->setSelectedDate(QDate(2100, 1, 1));
        QCOMPARE(dialog.calendar()->selectedDate(), QDate(2099, 12, 31));
    }

    void buttons_data()
    {
        QTest::addColumn<Button>("button");
        QTest::addColumn<bool>("decided");
        QTest::addColumn<QString>("date");
        QTest::newRow("決定") << Button::Decide << true << u"2004/02/29"_s;
        QTest::newRow("今日") << Button::Today << true << u"2026/12/15"_s;
        // クリア and 取消 both leave an empty date; only the decided flag tells "write an empty cell"
        // from "leave the cell alone".
        QTest::newRow("クリア") << Button::Clear << true << QString();
        QTest::newRow("取消") << Button::Cancel << false << QString();
    }
    void buttons()
    {
        QFETCH(Button, button);
        QFETCH(bool, decided);
        QFETCH(QString, date);
        CalendarDialog dialog(u"2004/02/29"_s);
        QCOMPARE(dialog.button(Button::Decide)->text(), u"決定"_s);
        QCOMPARE(dialog.button(Button::Today)->text(), u"今日(&T)"_s);
        QCOMPARE(dialog.button(Button::Clear)->text(), u"クリア(&C)"_s);
        QVERIFY(dialog.button(Button::Decide)->isDefault());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The press alone acts.
        QTest::mousePress(dialog.button(button), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.exchange().decided, decided);
        QCOMPARE(dialog.exchange().dateText, date);
    }

    void doubleClickDecides()
    {
        CalendarDialog dialog(u"2004/02/29"_s);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // QCalendarWidget has no public access to its day cells, so the table view inside it is
        // looked up by type.
        auto *view = dialog.calendar()->findChild<QTableView *>();
        QVERIFY(view);
        // The current index is the cell of the selected day, so the clicks land on 2004/02/29 and
        // the expected date is the one handed in.
        const QModelIndex day = view->currentIndex();
        const QPoint centre = view->visualRect(day).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
        QVERIFY(dialog.exchange().decided);
        QCOMPARE(dialog.exchange().dateText, u"2004/02/29"_s);
    }

    void eraCellMovesTheCalendar_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("selected");
        QTest::newRow("letter") << u"H1/1/8"_s << QDate(1989, 1, 8);
        // Showa 64 and Heisei 1 are both 1989 (1925 + 64 and 1988 + 1). This row and the one above
        // sit on either side of the change of era.
        QTest::newRow("last Showa day") << u"S64/1/7"_s << QDate(1989, 1, 7);
        QTest::newRow("Reiwa") << u"R1/5/1"_s << QDate(2019, 5, 1);
        QTest::newRow("Meiji 33") << u"M33/1/1"_s << QDate(1900, 1, 1);
        // Without a day the text is no date yet, so the calendar stays on the date it opened with.
        QTest::newRow("incomplete") << u"H1/1/"_s << QDate(2004, 2, 29);
        // 2018 + 82 = 2100, one day past the range. No shorter part of the text is a full date
        // either, so the calendar must not move at any keystroke.
        QTest::newRow("2100 is no date here") << u"R82/1/1"_s << QDate(2004, 2, 29);
        // 1867 + 32 = 1899, the day before the first date on offer.
        QTest::newRow("before 1900") << u"M32/12/31"_s << QDate(2004, 2, 29);
    }
    void eraCellMovesTheCalendar()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, selected);
        CalendarDialog dialog(u"2004/02/29"_s);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        grid::Grid *era = dialog.eraCell();
        era->setFocus();
        // With the whole text selected, the first key replaces the era date already there.
        era->selectAllText();
        QTest::keyClicks(era, typed);
        // Compared without waiting: the calendar has to follow within the keystroke itself.
        QCOMPARE(dialog.calendar()->selectedDate(), selected);
        // What the user typed stays, the caret after it.
        QCOMPARE(era->text(1, 1), typed);
        QCOMPARE(era->editor()->cursorPosition(), typed.size());
        QTest::mousePress(dialog.button(Button::Decide), Qt::LeftButton);
        // 決定 takes the calendar's date, not the typed text, so the rows that never moved it still
        // give 2004/02/29.
        QCOMPARE(dialog.exchange().dateText, selected.toString(u"yyyy/MM/dd"_s));
    }

    void calendarMovesTheEraCell()
    {
        CalendarDialog dialog(u"1989/01/07"_s);
        QCOMPARE(dialog.eraCell()->text(1, 1), u"昭和64年1月7日"_s);
        // One day further crosses into Heisei, whose first year is written 元年 and not 1年.
        dialog.calendar()->setSelectedDate(QDate(1989, 1, 8));
        QCOMPARE(dialog.eraCell()->text(1, 1), u"平成元年1月8日"_s);
    }

    void anEmptiedEraCellIsFilledAgain()
    {
        CalendarDialog dialog(u"2019/05/01"_s);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        grid::Grid *era = dialog.eraCell();
        era->setFocus();
        era->selectAllText();
        QTest::keyClick(era, Qt::Key_Backspace);
        // The refill may need the event loop, hence the retrying compare. The text comes from the
        // calendar's date, which emptying the cell leaves alone.
        QTRY_COMPARE(era->text(1, 1), u"令和元年5月1日"_s);
        QCOMPARE(dialog.calendar()->selectedDate(), QDate(2019, 5, 1));
    }

    // Escape takes back what was typed into the era cell, and the calendar goes back with it: 決定 writes
    // the date both show. A second Escape closes the calendar deciding nothing.
    void escapeTakesTheCalendarBackWithTheEraCell()
    {
        CalendarDialog dialog(u"2004/05/04"_s);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        grid::Grid *era = dialog.eraCell();
        era->setFocus();
        era->selectAllText();
        QTest::keyClicks(era, u"H2/1/1"_s); // 平成2年1月1日
        QCOMPARE(dialog.calendar()->selectedDate(), QDate(1990, 1, 1));
        // Sent to the cell's editor, which has the keyboard while text is being typed.
        QTest::keyClick(era->editor(), Qt::Key_Escape);
        QCOMPARE(era->text(1, 1), u"平成16年5月4日"_s);
        QTRY_COMPARE(dialog.calendar()->selectedDate(), QDate(2004, 5, 4));
        // The first Escape is used up by the era cell and must not reach the dialog as a request
        // to close.
        QVERIFY(dialog.isVisible());
        QTest::mousePress(dialog.button(Button::Decide), Qt::LeftButton);
        QVERIFY(dialog.exchange().decided);
        QCOMPARE(dialog.exchange().dateText, u"2004/05/04"_s);

        // The first dialog was closed by 決定, so the second Escape needs a fresh one.
        CalendarDialog again(u"2004/05/04"_s);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        again.eraCell()->setFocus();
        QTest::keyClicks(again.eraCell(), u"H2/1/1"_s);
        QTest::keyClick(again.eraCell()->editor(), Qt::Key_Escape);
        QTRY_COMPARE(again.calendar()->selectedDate(), QDate(2004, 5, 4));
        QTest::keyClick(again.eraCell()->editor(), Qt::Key_Escape);
        QTRY_VERIFY(!again.isVisible());
        QVERIFY(!again.exchange().decided);
    }

    // The caller's cell: a decided date or クリア is written and counts as an edit; 取消 changes nothing.
    void theCallersCell_data()
    {
        QTest::addColumn<Button>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("modified");
        QTest::newRow("決定") << Button::Decide << u"1989/01/08"_s << true;
        QTest::newRow("クリア") << Button::Clear << QString() << true;
        // The calendar is moved to 1989/01/08 before this press too, so the row shows that a
        // changed selection is dropped.
        QTest::newRow("取消") << Button::Cancel << u"2004/02/29"_s << false;
    }
    void theCallersCell()
    {
        QFETCH(Button, button);
        QFETCH(QString, text);
        QFETCH(bool, modified);
        grid::EditState state;
        grid::Grid cells;
        cells.setMaxCols(1);
        cells.setMaxRows(2);
        cells.setDateCell(1, -1);
        cells.setEditState(&state);
        grid::attachConventions(&cells);
        cells.setText(1, 2, u"2004/02/29"_s);
        grid::setActiveCell(cells, 1, 2);
        // Filling the cell from code does not count as an edit, so a modified state at the end can
        // only come from the pick.
        QVERIFY(!state.isModified());
        pressWhenShown(button, [](CalendarDialog *dialog) {
            // The calendar opens on the date in the active cell.
            QCOMPARE(dialog->calendar()->selectedDate(), QDate(2004, 2, 29));
            dialog->calendar()->setSelectedDate(QDate(1989, 1, 8));
        });
        // True for クリア as well: the result says whether something was decided, not whether a date
        // was chosen.
        QCOMPARE(screens::pickDateForActiveCell(cells, &state, nullptr), button != Button::Cancel);
        QCOMPARE(cells.text(1, 2), text);
        QCOMPARE(state.isModified(), modified);
    }
};

// Supplies the QApplication that widgets need. The moc include after it is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
