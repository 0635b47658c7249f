#pragma once

#include <QDate>
#include "platform/dialogkit.h"

class QCalendarWidget;
class QPushButton;

namespace grid {
class EditState;
class Grid;
} // namespace grid

namespace screens {

// What the calendar hands back: whether the user decided, and the date as "yyyy/mm/dd", or empty for
// "no date".
struct CalendarExchange
{
    bool decided = false;
    QString dateText;
};

// The calendar ("■ カレンダ ■"): a month calendar and, below it, the same date in Japanese era notation in
// a cell of its own that also takes typed era dates ("平成16年5月1日", "H16/5/1", "令和元年5月1日").
// The two follow each other: a day picked in the calendar is written into the era cell, a complete date
// typed into the era cell moves the calendar (the text being typed stays as it is). Dates run from
// 1900/01/01 to 2099/12/31, the dates a customer file can hold.
//
// 決定 (or a double-click on a day) decides the calendar's date, 今日 today, クリア no date; 取消 and closing
// decide nothing. The buttons act as soon as they are pressed.
class CalendarDialog : public platform::ModalWindow
{
    Q_OBJECT
public:
    enum class Button { Decide, Cancel, Today, Clear };

    // dateText: the caller's cell; anything that is not a date opens the calendar on today.
    explicit CalendarDialog(const QString &dateText, QWidget *parent = nullptr);

    QCalendarWidget *calendar() const { return m_calendar; }
    grid::Grid *eraCell() const { return m_era; }
    QPushButton *button(Button which) const;

    CalendarExchange exchange() const { return m_exchange; }

private:
    void finish(bool decided, const QDate &date);
    void showEraOf(const QDate &date);
    void onEraTyped();
    void followEra(); // the calendar to the era cell's date (or the cell to the calendar's, when it has none)

    QCalendarWidget *m_calendar;
    grid::Grid *m_era;
    QPushButton *m_buttons[4];
    CalendarExchange m_exchange;
    bool m_followingEra = false;
};

// Shows the calendar modally for a date text and returns what the user decided.
CalendarExchange runCalendar(const QString &dateText, QWidget *parent);

// The calendar for the active cell of a grid (a date cell of an input screen): a decided date goes into
// the cell, クリア empties it, and either marks editState; 取消 changes nothing. Returns whether the cell
// was written.
bool pickDateForActiveCell(grid::Grid &grid, grid::EditState *editState, QWidget *parent);

} // namespace screens
