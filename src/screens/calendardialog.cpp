/*
 * Lets the user pick a date in a modal window where a month calendar and a one-cell grid with the
 * era date follow each other. Calendar changes reach the cell through showEraOf(), cell changes
 * reach the calendar through onEraTyped() and followEra(), and m_followingEra keeps the second
 * path from setting off the first. Every decision ends in finish(), which fills m_exchange and
 * closes the window. runCalendar() wraps one such session, and pickDateForActiveCell() carries its
 * result into a grid cell and the edit state.
 */
#include "calendardialog.h"

#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/clock.h"
#include "platform/widgets.h"
#include "storage/values.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace screens {

using namespace grid;

namespace {

constexpr int kEraCellBytes = 24;

QDate firstDate()
{
    return storage::dateOfStored(storage::kFirstDate);
}

QDate lastDate()
{
    return storage::dateOfStored(storage::kLastDate);
}

} // namespace

CalendarDialog::CalendarDialog(const QString &dateText, QWidget *parent)
    : ModalWindow(parent), m_calendar(new QCalendarWidget), m_era(new Grid)
{
    setObjectName(u"cal"_s);
    setTitle(u"カレンダ"_s);
    setModal(true);

    m_calendar->setObjectName(u"monthCalendar"_s);
    m_calendar->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    m_calendar->setGridVisible(true);
    m_calendar->setDateRange(firstDate(), lastDate());

    m_era->setObjectName(u"eraCell"_s);
    m_era->setMaxCols(1);
    m_era->setMaxRows(1);
    m_era->setColHeadersShown(false);
    m_era->setRowHeadersShown(false);
    m_era->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_era->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_era->setTextCell(1, 1, kEraCellBytes);
    m_era->setColWidth(1, 16);
    attachConventions(m_era, KeyRange{1, 1, 1, 1});
    dressGrid(*m_era);
    // The cell is exactly its one column and row plus the frame on both sides. The QTableView call
    // counts rows from 0, so its row 0 is the grid's row 1.
    m_era->setFixedSize(m_era->charsToPixels(16) + 2 * m_era->frameWidth(),
                        m_era->QTableView::rowHeight(0) + 2 * m_era->frameWidth());
    auto *eraLabel = new QLabel(u"和暦(&E)："_s);
    eraLabel->setBuddy(m_era);

    // Same order as the Button enum, because button() uses the enum value as the index:
    // Button::Today is 2 and finds 今日.
    const char16_t *captions[4] = {u"決定", u"取消", u"今日(&T)", u"クリア(&C)"};
    for (int i = 0; i < 4; ++i)
        m_buttons[i] = platform::makeButton(QString::fromUtf16(captions[i]));
    button(Button::Decide)->setDefault(true);

    auto *eraRow = new QHBoxLayout;
    eraRow->addWidget(eraLabel);
    eraRow->addWidget(m_era);
    eraRow->addStretch(1);
    auto *buttonRow = new QHBoxLayout;
    for (QPushButton *b : m_buttons)
        buttonRow->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar, 1);
    layout->addLayout(eraRow);
    layout->addLayout(buttonRow);

    // Anything but a date, and dates beyond what a customer file holds, open on today.
    const int stored = storage::parseDate(dateText);
    const QDate start = stored ? storage::dateOfStored(stored) : platform::today();
    m_calendar->setSelectedDate(start);
    // selectionChanged is connected further down, so the era cell's first text has to be written
    // here.
    showEraOf(m_calendar->selectedDate());

    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
        if (!m_followingEra)
            showEraOf(m_calendar->selectedDate());
    });
    // A double-click on a day (or Enter in the calendar) decides it.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &date) { finish(true, date); });
    connect(m_era, &Grid::textChanged, this, &CalendarDialog::onEraTyped);
    // Escape in the era cell takes back its typing without telling anyone: once the cell shows its text
    // again, the calendar follows it, so that the two never show different dates.
    m_era->addKeyHandler(this, [this](const GridKeyEvent &key) {
        // The key has not reached the grid yet, so followEra() is queued to run after the cell has
        // its old text back.
        if (key.key == Qt::Key_Escape && m_era->hasEditToRevert())
            QMetaObject::invokeMethod(this, &CalendarDialog::followEra, Qt::QueuedConnection);
        return false;
    });
    // The buttons act on the press, not the release; a keyboard activation presses them too.
    connect(button(Button::Decide), &QPushButton::pressed, this, [this] { finish(true, m_calendar->selectedDate()); });
    // Goes past finish(), so m_exchange keeps its defaults: not decided, empty text.
    connect(button(Button::Cancel), &QPushButton::pressed, this, &ModalWindow::reject);
    connect(button(Button::Today), &QPushButton::pressed, this, [this] { finish(true, platform::today()); });
    // The invalid date becomes an empty text with decided set, which is how the caller tells "no
    // date" from a cancel.
    connect(button(Button::Clear), &QPushButton::pressed, this, [this] { finish(true, QDate()); });

    adjustSize();
    platform::centreWindow(this);
}

QPushButton *CalendarDialog::button(Button which) const
{
    return m_buttons[int(which)];
}

void CalendarDialog::showEraOf(const QDate &date)
{
    m_era->setText(1, 1, storage::formatEraDate(storage::storedDateOf(date)));
}

void CalendarDialog::onEraTyped()
{
    const QString text = m_era->text(1, 1);
    if (text.isEmpty()) {
        // The cell never stays empty: once the key is done, it shows the calendar's date again.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Looked at again because the cell may have been filled between the queuing and
                // this call.
                if (m_era->text(1, 1).isEmpty())
                    showEraOf(m_calendar->selectedDate());
            },
            Qt::QueuedConnection);
        return;
    }
    // A complete date moves the calendar; the text being typed is left as the user has it.
    if (const int stored = storage::parseDate(text)) {
        // setSelectedDate() emits selectionChanged before it returns. Without the flag, typing
        // "H16/5/1" would move the calendar to 2004/05/01 and showEraOf() would then overwrite the
        // text under the user's caret.
        m_followingEra = true;
        m_calendar->setSelectedDate(storage::dateOfStored(stored));
        m_followingEra = false;
    }
}

void CalendarDialog::followEra()
{
    const int stored = storage::parseDate(m_era->text(1, 1));
    if (!stored) {
        showEraOf(m_calendar->selectedDate());
        return;
    }
    m_followingEra = true;
    m_calendar->setSelectedDate(storage::dateOfStored(stored));
    m_followingEra = false;
}

void CalendarDialog::finish(bool decided, const QDate &date)
{
    // The first decision stands; a second signal neither changes the result nor accepts again.
    if (m_exchange.decided)
        return;
    m_exchange.decided = decided;
    m_exchange.dateText = date.isValid() ? storage::formatDate(storage::storedDateOf(date)) : QString();
    accept();
}

CalendarExchange runCalendar(const QString &dateText, QWidget *parent)
{
    CalendarDialog dialog(dateText, parent);
    dialog.exec();
    return dialog.exchange();
}

bool pickDateForActiveCell(Grid &grid, EditState *editState, QWidget *parent)
{
    // Brings text still being typed into the cell, so that the calendar opens on it.
    grid.commitEdit();
    const int col = grid.activeCol(), row = grid.activeRow();
    if (col < 1 || row < 1)
        return false;
    const CalendarExchange result = runCalendar(grid.text(col, row), parent);
    if (!result.decided)
        return false;
    {
        // The write itself runs under the guard and does not count as an edit; markModified()
        // below records the change once the guard is gone.
        EditState::Guard guard(editState);
        grid.setText(col, row, result.dateText);
    }
    if (editState)
        editState->markModified();
    grid.setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace screens
