/*
 * Edits the item definitions of all classes in four tabs, one grid per tab, showing one class at a
 * time. The window works on its own set in m_items: fill() copies the shown class into the grids
 * and readBack() copies the grids into it again. Changing the class reads back before filling, so
 * edits to several classes gather in the set, and decide() hands the complete set to the saver.
 * The four grids share one edit state, m_changes. Grid rows and list positions count from 1 and
 * the arrays from 0, which explains the offsets throughout.
 */
#include "itemsettingswindow.h"

#include "shell/help.h"
#include "shell/selectionwindows.h"
#include "shell/versionwindow.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/errors.h"
#include "platform/message.h"
#include "platform/widgets.h"
#include "storage/values.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {
namespace {

const QString kTitle = u"項目設定"_s;
constexpr int kHeadingBytes = 16; // 8 full-width characters
// Codes 1 to 5 stand for 0 to 4 decimal places, so a code is also the position in the list of
// decimalPlacesEntries(): code 3 selects two places.
constexpr int kDecimalCodes = 5;

// Columns of the basic and extended tabs.
enum Col {
    // The order matters: the width tables list their values in it, and fillItemRows() blanks the
    // run from NumberLabelCol to CheckHeadingCol.
    StringLabelCol = 1,
    StringHeadingCol,
    StringImeCol,
    NumberLabelCol,
    NumberHeadingCol,
    NumberDecimalsCol,
    NumberSeparatorCol,
    DateLabelCol,
    DateHeadingCol,
    CheckLabelCol,
    CheckHeadingCol
};
// Columns of the history tab.
enum HistoryCol { HistoryLabelCol = 1, HistoryHeadingCol, HistoryImeCol, HistoryDecimalsCol, HistorySeparatorCol };
// The only history row with decimal places and a separator switch; the other rows have empty
// labels in those columns.
constexpr int kHistoryNumberRow = 8;

// The default string items of the assignments zip .. URL (rows 5..11), used for stored values outside 1..36.
constexpr std::array<int, 7> kAssignmentDefaults = {3, 4, 6, 7, 8, 13, 14};

QString numbered(const QString &stem, int n)
{
    return stem + storage::fullWidthDigits(n);
}

QStringList numberedEntries(const QString &stem, int count)
{
    QStringList entries;
    for (int n = 1; n <= count; ++n)
        entries << numbered(stem, n);
    return entries;
}

// Check cells hold their state as this text, and reading back regards nothing but "1" as on.
QString switchText(bool on)
{
    return on ? u"1"_s : u"0"_s;
}

// The list position (1-based) that selects a decimal places code: 1..5, anything else the first.
int decimalsEntry(int code)
{
    // Serves both directions, since code and list position are the same number. A stored 0 or 9
    // shows the first entry and is then read back as 1.
    return code >= 1 && code <= kDecimalCodes ? code : 1;
}

void setLabel(grid::Grid *g, int col, int row, const QString &text)
{
    g->setLabelCell(col, row);
    g->setText(col, row, text);
}

// A combo cell whose index is `entry` when it lies within the list, else `fallback`.
void choose(grid::Grid *g, int col, int row, int entry, int fallback)
{
    // The limit comes from the cell's own list, so the combo must have been set up before. The
    // fallback itself is not checked: a zip item of 0 selects position 3, which has to exist.
    const int count = int(g->comboEntries(col, row).size());
    g->setComboIndex(col, row, entry >= 1 && entry <= count ? entry : fallback);
}

} // namespace

// The extended tab stores these texts themselves, not codes. Changing the wording would keep
// stored lines from being found in fill(), which would then show the first entry.
QStringList decimalPlacesEntries()
{
    QStringList entries;
    for (int places = 0; places < kDecimalCodes; ++places)
        entries << u"小数桁"_s + storage::fullWidthDigits(places);
    return entries;
}

namespace {

// Rows 1..rows of an item grid, each with a text item; the rows up to fullRows also with a number, a date
// and a check item, the others blank there.
void fillItemRows(grid::Grid *g, int rows, int fullRows)
{
    // The number, date and check items share one limit, fullRows. The basic tab passes its number
    // item count, so rows after that carry a string item alone; the extended tab passes the same
    // value twice and has no blank rows.
    const QStringList decimals = decimalPlacesEntries();
    for (int r = 1; r <= rows; ++r) {
        setLabel(g, StringLabelCol, r, numbered(u"文字"_s, r));
        g->setTextCell(StringHeadingCol, r, kHeadingBytes);
        g->setCheckCell(StringImeCol, r);
        if (r > fullRows) {
            for (int col = NumberLabelCol; col <= CheckHeadingCol; ++col)
                setLabel(g, col, r, QString());
            continue;
        }
        setLabel(g, NumberLabelCol, r, numbered(u"数値"_s, r));
        g->setTextCell(NumberHeadingCol, r, kHeadingBytes);
        g->setComboCell(NumberDecimalsCol, r, decimals);
        g->setCheckCell(NumberSeparatorCol, r);
        setLabel(g, DateLabelCol, r, numbered(u"日付"_s, r));
        g->setTextCell(DateHeadingCol, r, kHeadingBytes);
        setLabel(g, CheckLabelCol, r, numbered(u"チェック"_s, r));
        g->setTextCell(CheckHeadingCol, r, kHeadingBytes);
    }
}

} // namespace

// Order matters here: the grids must exist before they are added as tabs, and fill() comes last
// because it writes into the grids and the class label. The items are copied, so edits do not
// reach the caller's set except through the saver.
ItemSettingsWindow::ItemSettingsWindow(const ItemDefinitionsSet &items, const ClassInfoSet &classes, int shownClass,
                                       QWidget *parent)
    : ModalWindow(parent), m_items(items), m_classes(classes), m_tabs(new QTabWidget(this)),
      m_classLabel(new QLabel(this)), m_status(new QStatusBar(this))
{
    setObjectName(u"hed"_s);
    setTitle(kTitle);
    setWindowIcon(programIcon());
    setHelpTopic(u"hed"_s);
    connect(this, &ModalWindow::helpRequested, this, &showHelp);
    setCloseQuestion(
        u"項目設定データ"_s, [this] { return changed(); },
        [this] { button(Button::Decide)->setFocus(Qt::OtherFocusReason); });

    m_buttons[int(Button::Decide)] = makeDecideButton();
    m_buttons[int(Button::Cancel)] = makeCancelButton();
    m_buttons[int(Button::Help)] = makeHelpButton();
    m_buttons[int(Button::ChangeClass)] = platform::makeButton(u"クラス変更(&C)"_s, u"changeClass"_s, this);
    connect(button(Button::Decide), &QPushButton::clicked, this, &ItemSettingsWindow::decide);
    connect(button(Button::ChangeClass), &QPushButton::clicked, this, &ItemSettingsWindow::changeClass);

    m_classLabel->setObjectName(u"className"_s);
    m_classLabel->setFrameShape(QFrame::Panel);
    m_classLabel->setFrameShadow(QFrame::Sunken);
    m_classLabel->setMargin(3);
    m_classLabel->setAutoFillBackground(true);
    QPalette grey = m_classLabel->palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    m_classLabel->setPalette(grey);
    // Leaves room for about 22 full-width characters, measured in the label's own font.
    m_classLabel->setMinimumWidth(m_classLabel->fontMetrics().horizontalAdvance(u'あ') * 22);

    m_tabs->setObjectName(u"tabs"_s);
    // The basic grid has to be built before the extended one, which copies its column headings and
    // widths.
    buildBasicGrid();
    buildHistoryGrid();
    buildExtendedGrid();
    buildGeneralGrid();
    // The tabs must be added in the order of the Tab values, because the current tab index is cast
    // to Tab and used to pick the grid.
    m_tabs->addTab(m_grids[BasicTab], u"基本入力(&1)"_s);
    m_tabs->addTab(m_grids[HistoryTab], u"履歴入力(&2)"_s);
    m_tabs->addTab(m_grids[ExtendedTab], u"拡張入力(&3)"_s);
    m_tabs->addTab(m_grids[GeneralTab], u"一般(&4)"_s);
    // Down arrow on the tab strip goes into the shown tab's grid.
    m_tabs->tabBar()->installEventFilter(this);

    m_status->setObjectName(u"status"_s);
    m_status->setSizeGripEnabled(false);

    auto *top = new QHBoxLayout;
    for (Button b : {Button::Decide, Button::Cancel, Button::Help})
        top->addWidget(m_buttons[int(b)]);
    top->addStretch(1);
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_buttons[int(Button::ChangeClass)]);
    bar->addWidget(m_classLabel);
    bar->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bar);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_status);

    fill(shownClass);
}

// Common last step for the four grids, called once cells and widths are set. firstCol is the first
// column with values: with 2, the label column before it is frozen, while the general grid passes
// 1 and has nothing to freeze.
void ItemSettingsWindow::finishGrid(grid::Grid *g, int firstCol, int lastCol)
{
    g->setEditState(&m_changes);
    // The label column stays in view when the grid scrolls sideways.
    if (firstCol > 1)
        g->setFrozenCols(firstCol - 1);
    // Up arrow in the first row goes back to the tab strip; before the grid's own keys.
    g->addKeyHandler(this, [this, g](const grid::GridKeyEvent &key) {
        // Returning false leaves the key to the grid, so the up arrow moves as usual in the other
        // rows and together with a modifier.
        if (key.key != Qt::Key_Up || key.modifiers != Qt::NoModifier || g->activeRow() != 1)
            return false;
        m_tabs->tabBar()->setFocus(Qt::OtherFocusReason);
        return true;
    });
    grid::dressGrid(*g, grid::DressMode::PerCell);
    grid::attachConventions(g, grid::KeyRange{firstCol, lastCol, 1, 0});
    grid::setActiveCell(*g, firstCol, 1);
}

void ItemSettingsWindow::buildBasicGrid()
{
    auto *g = new grid::Grid(this);
    m_grids[BasicTab] = g;
    g->setObjectName(u"basicGrid"_s);
    g->setMaxCols(CheckHeadingCol);
    g->setMaxRows(storage::kStringItems);
    g->setRowHeadersShown(false);
    // All captions are emptied first and the value columns named afterwards, which leaves the
    // label columns without one.
    for (int col = 1; col <= CheckHeadingCol; ++col)
        g->setText(col, 0, QString());
    g->setText(StringHeadingCol, 0, u"文字見出し"_s);
    g->setText(StringImeCol, 0, u"漢字入力"_s);
    g->setText(NumberHeadingCol, 0, u"数値見出し"_s);
    g->setText(NumberDecimalsCol, 0, u"桁"_s);
    g->setText(NumberSeparatorCol, 0, u"コンマ付加"_s);
    g->setText(DateHeadingCol, 0, u"日付見出し"_s);
    g->setText(CheckHeadingCol, 0, u"チェック見出し"_s);
    fillItemRows(g, storage::kStringItems, storage::kNumberItems);
    // One width per column in the order of Col, so column 2 takes widths[1], 18. A new column
    // needs its value in the same place.
    const double widths[] = {8, 18, 8, 8, 18, 10, 10, 8, 18, 10, 18};
    for (int col = 1; col <= CheckHeadingCol; ++col)
        g->setColWidth(col, widths[col - 1]);
    finishGrid(g, StringHeadingCol, CheckHeadingCol);
}

void ItemSettingsWindow::buildHistoryGrid()
{
    auto *g = new grid::Grid(this);
    m_grids[HistoryTab] = g;
    g->setObjectName(u"historyGrid"_s);
    g->setMaxCols(HistorySeparatorCol);
    g->setMaxRows(storage::kHistoryHeadings);
    g->setRowHeadersShown(false);
    g->setText(HistoryLabelCol, 0, QString());
    g->setText(HistoryHeadingCol, 0, u"見出し"_s);
    g->setText(HistoryImeCol, 0, u"漢字入力"_s);
    g->setText(HistoryDecimalsCol, 0, u"桁"_s);
    g->setText(HistorySeparatorCol, 0, u"コンマ付加"_s);
    for (int r = 1; r <= storage::kHistoryHeadings; ++r) {
        setLabel(g, HistoryLabelCol, r, numbered(u"履歴列"_s, r));
        g->setTextCell(HistoryHeadingCol, r, kHeadingBytes);
        // Only history rows 4 to 7 have an input switch. They match the entries 0 to 3 of
        // historyIme, so this range must agree with the loops in fill() and readBack().
        if (r >= 4 && r <= 7)
            g->setCheckCell(HistoryImeCol, r);
        else
            setLabel(g, HistoryImeCol, r, QString());
        if (r == kHistoryNumberRow) {
            g->setComboCell(HistoryDecimalsCol, r, decimalPlacesEntries());
            g->setCheckCell(HistorySeparatorCol, r);
        } else {
            setLabel(g, HistoryDecimalsCol, r, QString());
            setLabel(g, HistorySeparatorCol, r, QString());
        }
    }
    const double widths[] = {10, 18, 8, 10, 10};
    for (int col = 1; col <= HistorySeparatorCol; ++col)
        g->setColWidth(col, widths[col - 1]);
    finishGrid(g, HistoryHeadingCol, HistorySeparatorCol);
}

void ItemSettingsWindow::buildExtendedGrid()
{
    auto *g = new grid::Grid(this);
    m_grids[ExtendedTab] = g;
    g->setObjectName(u"extendedGrid"_s);
    g->setMaxCols(CheckHeadingCol);
    g->setMaxRows(kExtendedRows);
    g->setRowHeadersShown(false);
    // Taken from the basic tab, so a caption or width has to be changed in one place only.
    for (int col = 1; col <= CheckHeadingCol; ++col)
        g->setText(col, 0, m_grids[BasicTab]->text(col, 0));
    fillItemRows(g, kExtendedRows, kExtendedRows);
    for (int col = 1; col <= CheckHeadingCol; ++col)
        g->setColWidth(col, m_grids[BasicTab]->colWidth(col));
    finishGrid(g, StringHeadingCol, CheckHeadingCol);
}

// Unlike the other tabs, this one has a setting per row: the name in header column 0, the value in
// column 1 and an explanation in column 2.
void ItemSettingsWindow::buildGeneralGrid()
{
    auto *g = new grid::Grid(this);
    m_grids[GeneralTab] = g;
    g->setObjectName(u"generalGrid"_s);
    g->setMaxCols(2);
    g->setMaxRows(ScheduleRow);
    g->setText(1, 0, u"設定値"_s);
    g->setText(2, 0, QString());
    // The texts follow the row numbers, with labels[0] for row 1, so a new row needs its label at
    // the matching place.
    const QString labels[] = {u"拡張入力数値見出し"_s,   u"拡張入力日付見出し"_s,   u"拡張入力チェック見出し"_s,
                              u"重複禁止項目"_s,         u"郵便番号項目"_s,         u"住所項目"_s,
                              u"印刷時敬称付加項目１"_s, u"印刷時敬称付加項目２"_s, u"印刷時敬称付加項目３"_s,
                              u"メール項目"_s,           u"ＵＲＬ項目"_s,           u"＜お知らせ日項目＞"_s};
    for (int r = 1; r <= ScheduleRow; ++r)
        g->setText(0, r, labels[r - 1]);

    const QStringList strings = numberedEntries(u"文字"_s, storage::kStringItems);
    // "None" takes position 1, so item number n stands at position n + 1: 0 selects "none" and 3
    // the third string item. Strings, numbers and dates must follow in this order for the position
    // to match the item number. The schedule list has the same shift.
    QStringList unique{u"＜指定なし＞"_s};
    unique << strings << numberedEntries(u"数値"_s, storage::kNumberItems)
           << numberedEntries(u"日付"_s, storage::kDateItems);
    QStringList schedule{u"＜指定なし＞"_s};
    schedule << numberedEntries(u"日付"_s, storage::kDateItems);

    // The check box cells have no caption of their own: it stands in the description column beside them.
    for (int r = ShowNumbersRow; r <= ShowChecksRow; ++r) {
        g->setCheckCell(1, r);
        setLabel(g, 2, r, u"表示する"_s);
    }
    g->setComboCell(1, UniqueRow, unique);
    setLabel(g, 2, UniqueRow, u"基本文字／数値／日付項目"_s);
    for (int r = ZipRow; r <= UrlRow; ++r) {
        g->setComboCell(1, r, strings);
        setLabel(g, 2, r, u"基本文字項目"_s);
    }
    g->setComboCell(1, ScheduleRow, schedule);
    setLabel(g, 2, ScheduleRow, u"基本日付項目"_s);
    // The row is hidden but still filled and read back, so the stored schedule item passes through
    // a save.
    g->setRowHidden(ScheduleRow, true);
    g->setColWidth(0, 24);
    g->setColWidth(1, 20);
    g->setColWidth(2, 30);
    finishGrid(g, 1, 1);
}

QString ItemSettingsWindow::statusText() const
{
    return m_status->currentMessage();
}

// Shows one class and makes it the current one; a number out of range is taken as class 1. Edits
// still in the grids are overwritten, so a caller that wants to keep them must call readBack()
// first, while m_class still names the old class.
void ItemSettingsWindow::fill(int classNumber)
{
    m_class = classNumber >= 1 && classNumber <= storage::kClasses ? classNumber : 1;
    const storage::ItemDefinitions &d = m_items[size_t(m_class - 1)];
    grid::EditState::Guard guard(&m_changes);
    for (grid::Grid *g : m_grids)
        g->setRedraw(false);

    grid::Grid *basic = m_grids[BasicTab];
    for (int r = 1; r <= storage::kStringItems; ++r) {
        basic->setText(StringHeadingCol, r, d.stringHeadings[size_t(r - 1)]);
        basic->setText(StringImeCol, r, switchText(d.stringIme[size_t(r - 1)]));
    }
    // Dates and checks run in the number items' loop, so their arrays must hold at least
    // kNumberItems entries.
    for (int r = 1; r <= storage::kNumberItems; ++r) {
        basic->setText(NumberHeadingCol, r, d.numberHeadings[size_t(r - 1)]);
        basic->setComboIndex(NumberDecimalsCol, r, decimalsEntry(d.numberDecimals[size_t(r - 1)]));
        basic->setText(NumberSeparatorCol, r, switchText(d.numberSeparators[size_t(r - 1)]));
        basic->setText(DateHeadingCol, r, d.dateHeadings[size_t(r - 1)]);
        basic->setText(CheckHeadingCol, r, d.checkHeadings[size_t(r - 1)]);
    }

    grid::Grid *history = m_grids[HistoryTab];
    for (int r = 1; r <= storage::kHistoryHeadings; ++r)
        history->setText(HistoryHeadingCol, r, d.historyHeadings[size_t(r - 1)]);
    for (int r = 4; r <= 7; ++r)
        history->setText(HistoryImeCol, r, switchText(d.historyIme[size_t(r - 4)]));
    history->setComboIndex(HistoryDecimalsCol, kHistoryNumberRow, decimalsEntry(d.historyDecimals));
    history->setText(HistorySeparatorCol, kHistoryNumberRow, switchText(d.historySeparators));

    grid::Grid *extended = m_grids[ExtendedTab];
    using storage::ItemDefinitions;
    // The extended settings are stored as texts with one line per row, so row r takes line r of
    // each text, whereas the basic settings have an array entry per item.
    for (int r = 1; r <= kExtendedRows; ++r) {
        extended->setText(StringHeadingCol, r, ItemDefinitions::clipLine(d.extendedHeadings[0], r));
        extended->setText(StringImeCol, r, switchText(ItemDefinitions::clipLine(d.extendedIme, r) == u"1"));
        extended->setText(NumberHeadingCol, r, ItemDefinitions::clipLine(d.extendedHeadings[1], r));
        // indexOf() gives -1 for an unknown text, which becomes 0 here and then selects the first
        // entry below. The text for two places has index 2 and becomes position 3.
        const int entry = int(decimalPlacesEntries().indexOf(ItemDefinitions::clipLine(d.extendedDecimals, r))) + 1;
        extended->setComboIndex(NumberDecimalsCol, r, entry >= 1 ? entry : 1);
        extended->setText(NumberSeparatorCol, r,
                          switchText(ItemDefinitions::clipLine(d.extendedSeparators, r) == u"1"));
        extended->setText(DateHeadingCol, r, ItemDefinitions::clipLine(d.extendedHeadings[2], r));
        extended->setText(CheckHeadingCol, r, ItemDefinitions::clipLine(d.extendedHeadings[3], r));
    }

    grid::Grid *general = m_grids[GeneralTab];
    for (int r = ShowNumbersRow; r <= ShowChecksRow; ++r)
        general->setText(1, r, switchText(d.extendedShown[size_t(r - ShowNumbersRow)]));
    choose(general, 1, UniqueRow, d.uniqueItem + 1, 1);
    // The order is that of the rows from ZipRow to UrlRow, of kAssignmentDefaults and of the
    // pointer list in readBack(). All of them must change together, or an item would be saved
    // under another assignment.
    const int assignments[] = {d.zipItem,  d.addressItem, d.honorificItems[0], d.honorificItems[1], d.honorificItems[2],
                               d.mailItem, d.urlItem};
    for (int i = 0; i < 7; ++i)
        choose(general, 1, ZipRow + i, assignments[i], kAssignmentDefaults[size_t(i)]);
    // Position 4 is date item 3 because of the "none" entry in front. A stored number beyond the
    // list therefore comes back from readBack() as 3.
    choose(general, 1, ScheduleRow, d.scheduleItem + 1, 4);

    for (grid::Grid *g : m_grids)
        g->setRedraw(true);
    m_classLabel->setText(u" "_s + m_classes[size_t(m_class - 1)].name);
}

// The reverse of fill(), writing only the entry of m_class; the other classes keep what they hold.
// Values that fill() replaced by a default are stored as that default, even if the user touched
// nothing.
void ItemSettingsWindow::readBack()
{
    storage::ItemDefinitions &d = m_items[size_t(m_class - 1)];
    const auto on = [](const grid::Grid *g, int col, int row) { return g->text(col, row) == u"1"; };

    const grid::Grid *basic = m_grids[BasicTab];
    for (int r = 1; r <= storage::kStringItems; ++r) {
        d.stringHeadings[size_t(r - 1)] = basic->text(StringHeadingCol, r);
        d.stringIme[size_t(r - 1)] = on(basic, StringImeCol, r);
    }
    for (int r = 1; r <= storage::kNumberItems; ++r) {
        d.numberHeadings[size_t(r - 1)] = basic->text(NumberHeadingCol, r);
        d.numberDecimals[size_t(r - 1)] = decimalsEntry(basic->comboIndex(NumberDecimalsCol, r));
        d.numberSeparators[size_t(r - 1)] = on(basic, NumberSeparatorCol, r);
        d.dateHeadings[size_t(r - 1)] = basic->text(DateHeadingCol, r);
        d.checkHeadings[size_t(r - 1)] = basic->text(CheckHeadingCol, r);
    }

    const grid::Grid *history = m_grids[HistoryTab];
    for (int r = 1; r <= storage::kHistoryHeadings; ++r)
        d.historyHeadings[size_t(r - 1)] = history->text(HistoryHeadingCol, r);
    for (int r = 4; r <= 7; ++r)
        d.historyIme[size_t(r - 4)] = on(history, HistoryImeCol, r);
    d.historyDecimals = decimalsEntry(history->comboIndex(HistoryDecimalsCol, kHistoryNumberRow));
    d.historySeparators = on(history, HistorySeparatorCol, kHistoryNumberRow);

    // The extended lists hold as many lines as there are extended rows.
    const grid::Grid *extended = m_grids[ExtendedTab];
    // Joins one line per extended row. If a cell function is given, it supplies the lines and the
    // column number is ignored, which is why the calls below that pass one use column 0.
    const auto column = [extended](int col, const std::function<QString(int row)> &cell) {
        QStringList lines;
        for (int r = 1; r <= kExtendedRows; ++r)
            lines << (cell ? cell(r) : extended->text(col, r));
        return storage::joinClip(lines, storage::ClipForm::Column);
    };
    d.extendedHeadings[0] = column(StringHeadingCol, {});
    d.extendedHeadings[1] = column(NumberHeadingCol, {});
    d.extendedHeadings[2] = column(DateHeadingCol, {});
    d.extendedHeadings[3] = column(CheckHeadingCol, {});
    const auto switchLine = [extended](int col) {
        return [extended, col](int r) { return switchText(extended->text(col, r) == u"1"); };
    };
    d.extendedIme = column(0, switchLine(StringImeCol));
    d.extendedSeparators = column(0, switchLine(NumberSeparatorCol));
    // Stores the entry's text: position 3 gives index 2, the text for two places. decimalsEntry()
    // keeps the index within the list.
    d.extendedDecimals = column(0, [extended](int r) {
        return decimalPlacesEntries().value(decimalsEntry(extended->comboIndex(NumberDecimalsCol, r)) - 1);
    });

    const grid::Grid *general = m_grids[GeneralTab];
    for (int r = ShowNumbersRow; r <= ShowChecksRow; ++r)
        d.extendedShown[size_t(r - ShowNumbersRow)] = on(general, 1, r);
    // Undoes the shift made by the "none" entry: position 1 gives 0 and position 4 gives 3. The
    // max keeps an index of 0 from becoming -1.
    d.uniqueItem = std::max(0, general->comboIndex(1, UniqueRow) - 1);
    int *assignments[] = {&d.zipItem,  &d.addressItem, &d.honorificItems[0], &d.honorificItems[1], &d.honorificItems[2],
                          &d.mailItem, &d.urlItem};
    // An index below 1 takes the default of that row, so an assignment is never stored as 0.
    for (int i = 0; i < 7; ++i) {
        const int index = general->comboIndex(1, ZipRow + i);
        *assignments[i] = index >= 1 ? index : kAssignmentDefaults[size_t(i)];
    }
    d.scheduleItem = std::max(0, general->comboIndex(1, ScheduleRow) - 1);
    // Makes the entry carry the number of the class it is stored under.
    d.classNumber = m_class;
}

// Text still in an open editor has to reach its cell before readBack() reads the cells, so
// changeClass() and decide() call this first.
void ItemSettingsWindow::commitEdits()
{
    for (grid::Grid *g : m_grids)
        if (g->isEditing())
            g->commitEdit();
}

void ItemSettingsWindow::changeClass()
{
    commitEdits();
    const int chosen = chooseClass(m_classes, m_class, this);
    // Reading back must come before fill(), which changes m_class and overwrites the grids. If no
    // class was chosen, neither runs and the grids keep their contents.
    if (chosen >= 1) {
        readBack();
        fill(chosen);
    }
    focusGrid(Tab(m_tabs->currentIndex()));
}

void ItemSettingsWindow::decide()
{
    commitEdits();
    m_status->showMessage(platform::waitText());
    readBack();
    // A missing saver is treated like a failed save: the window stays open with the edits in the
    // grids and can be confirmed again. The saver receives all classes, including those edited
    // before a class change, and is called even when nothing was changed.
    if (!m_saver || !m_saver(m_items)) {
        m_status->clearMessage();
        return;
    }
    // The mark is cleared only after the save succeeded, and before accept() closes the window.
    m_changes.setModified(false);
    m_status->clearMessage();
    accept();
}

void ItemSettingsWindow::focusGrid(Tab tab)
{
    grid::Grid *g = m_grids[tab];
    g->setFocus(Qt::OtherFocusReason);
}

void ItemSettingsWindow::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    const QRect area = platform::workArea();
    // The size is set before centring, which depends on it. A work area of 1920 by 1080 gives a
    // window of 1824 by 1026.
    resize(area.width() * 95 / 100, area.height() * 95 / 100);
    platform::centreWindow(this);
    focusGrid(Tab(m_tabs->currentIndex()));
}

bool ItemSettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The other half of the key handler in finishGrid(): from the tab strip, the down arrow enters
    // the first row of the shown grid. Returning true keeps the tab bar from handling the key as
    // well.
    if (watched == m_tabs->tabBar() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            const Tab tab = Tab(m_tabs->currentIndex());
            grid::Grid *g = m_grids[tab];
            // The values start in column 1 on the general tab and in column 2 on the others;
            // StringHeadingCol also fits the history tab, as HistoryHeadingCol has the same
            // number.
            grid::setActiveCell(*g, tab == GeneralTab ? 1 : StringHeadingCol, 1);
            focusGrid(tab);
            return true;
        }
    }
    return ModalWindow::eventFilter(watched, event);
}

} // namespace shell
