/*
 * Two modal windows let the user compose a condition search: a grid with one condition per row,
 * and an editor for the values of a single row. The grid itself is the working store: visible
 * cells hold the item name and description, hidden ones the item code and the two raw values, and
 * currentSet reads them all back. A row first gets an item through chooseItem, then its values
 * through editRow, which runs the editor on a copy and writes the result back unless it was
 * cancelled. Both windows only record an outcome and close; no customer is evaluated here. A
 * snapshot of the grid text lets a later opening show the same rows again.
 */
#include "conditionwindow.h"

#include "shell/help.h"

#include "shell/mainwindow.h"
#include "features/masters/mastercommands.h"
#include "shell/selectionwindows.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/message.h"
#include "platform/widgets.h"
#include "screens/calendardialog.h"
#include "screens/itemdefinitions.h"
#include "storage/values.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

using search::ConditionKind;

namespace {

const QString kTitle = u"条件検索"_s;
// Limit in bytes, not characters, for the search text; text taken over from a master list goes
// into the same cell and is cut by the same limit.
constexpr int kTextCellBytes = 40;

// A grid of one cell, so that the cell follows the same rules as the cells of the screens.
grid::Grid *oneCell(QWidget *parent, const QString &name, double widthChars)
{
    // Leaves the grid without a cell type or a fixed size. The caller sets the type (text, number
    // or date) next and then calls finishCell, which measures and fixes the size.
    auto *g = new grid::Grid(parent);
    g->setObjectName(name);
    g->setMaxCols(1);
    g->setMaxRows(1);
    g->setColHeadersShown(false);
    g->setRowHeadersShown(false);
    g->setColWidth(1, widthChars);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return g;
}

// Second half of oneCell, to be called once the cell type is set. The column width is in
// characters and the row height in points, so each has its own conversion to pixels; the frame is
// added twice, once for each side. The scroll bars are off, so a smaller size would cut the cell
// off with no way to scroll to the rest.
void finishCell(grid::Grid *g)
{
    grid::dressGrid(*g);
    grid::attachConventions(g);
    g->setFixedSize(g->charsToPixels(g->colWidth(1)) + 2 * g->frameWidth(),
                    grid::Grid::pointsToPixels(g->rowHeight(1)) + 2 * g->frameWidth());
    grid::setActiveCell(*g, 1, 1);
}

// Each of the four tab pages gets its own label, and all of them carry the same object name, so a
// lookup by name has to start from the page to find a particular one.
QLabel *framedName(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(name, parent);
    l->setObjectName(u"itemName"_s);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMargin(3);
    return l;
}

// The stored yyyymmdd as a date text; a value outside 1900/01/01–2099/12/31 gives an empty cell.
QString storedDateText(const QString &stored)
{
    // An empty or non-numeric string converts to 0, which lies below kFirstDate, so an open end of
    // a date range also comes out as an empty cell.
    const int value = stored.toInt();
    if (value < storage::kFirstDate || value > storage::kLastDate)
        return QString();
    return storage::formatDate(value);
}

} // namespace

// ---- the editor ----

ConditionEditor::ConditionEditor(const search::ConditionRow &row, const storage::ItemDefinitions &items,
                                 storage::DataFolder &data, MainWindow *main, QWidget *parent)
    : ModalWindow(parent), m_row(row), m_kind(search::conditionKind(row.itemCode)), m_data(data), m_main(main),
      m_tabs(new QTabWidget(this))
{
    // All four pages are built whatever the kind of the item, so decide and the button handlers
    // can rely on every cell and button being there. Only the page matching m_kind receives the
    // stored values, since value1 and value2 mean different things for each kind.
    setObjectName(u"scs"_s);
    setTitle(u"条件検索設定"_s);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    setHelpTopic(u"scs"_s);
    connect(this, &ModalWindow::helpRequested, this, &showHelp);
    m_tabs->setObjectName(u"kindTabs"_s);
    const int code = row.itemCode;

    // 文字
    auto *textPage = new QWidget(m_tabs);
    {
        // The item code decides which flag switches the Japanese input on. The flag lists count
        // from 0 while the codes start at 1 and 77, hence the offsets: code 5 reads stringIme[4],
        // code 78 reads historyIme[1].
        m_text = oneCell(textPage, u"textCell"_s, 44);
        m_text->setTextCell(1, 1, kTextCellBytes);
        // The memo and the extended strings are mostly Japanese; the other items follow their kanji flag.
        if (code == 73 || code == 81)
            m_kanji = true;
        else if (code >= 1 && code <= 36)
            m_kanji = items.stringIme.at(size_t(code - 1));
        else if (code >= 77 && code <= 80)
            m_kanji = items.historyIme.at(size_t(code - 77));
        m_text->setImeOn(1, 1, m_kanji);
        finishCell(m_text);
        if (m_kind == ConditionKind::Text)
            m_text->setText(1, 1, row.value1);
        m_buttons[int(Button::Master)] = platform::makeButton(u"マスタ呼出"_s, u"masterButton"_s, textPage);
        // Only the items 1 to 36 have a master list to call; callMaster checks the same range
        // again.
        m_buttons[int(Button::Master)]->setVisible(code >= 1 && code <= 36);
        auto *layout = new QGridLayout(textPage);
        layout->addWidget(framedName(textPage, row.itemName), 0, 0, 1, 3);
        layout->addWidget(m_text, 1, 0);
        layout->addWidget(m_buttons[int(Button::Master)], 1, 1);
        layout->addWidget(new QLabel(u"を含む文字列"_s, textPage), 1, 2);
        layout->setRowStretch(2, 1);
        layout->setColumnStretch(3, 1);
    }
    m_tabs->addTab(textPage, u" 文字 "_s);

    // 数値
    auto *numberPage = new QWidget(m_tabs);
    {
        // Items 37 to 48 take their format from the item definitions by offset, so code 40 reads
        // entry 3. Code 75 has separators and no decimals, code 76 follows the history settings.
        // Any other code keeps whole numbers without separators, which matters little because its
        // number tab is disabled.
        int decimals = 0;
        bool separators = false;
        if (code >= 37 && code <= 48) {
            decimals = screens::decimalPlacesFromCode(items.numberDecimals.at(size_t(code - 37)));
            separators = items.numberSeparators.at(size_t(code - 37));
        } else if (code == 75) {
            separators = true;
        } else if (code == 76) {
            decimals = screens::decimalPlacesFromCode(items.historyDecimals);
            separators = items.historySeparators;
        }
        m_lower = oneCell(numberPage, u"lowerCell"_s, 20);
        m_upper = oneCell(numberPage, u"upperCell"_s, 20);
        for (grid::Grid *g : {m_lower, m_upper}) {
            g->setNumberCell(1, 1, decimals, separators);
            finishCell(g);
        }
        // value1 is the lower bound (以上) and value2 the upper one (以下), the same order in which
        // decide hands the two cells to numberCondition.
        if (m_kind == ConditionKind::Number) {
            m_lower->setText(1, 1, row.value1);
            m_upper->setText(1, 1, row.value2);
        }
        auto *layout = new QGridLayout(numberPage);
        layout->addWidget(framedName(numberPage, row.itemName), 0, 0, 1, 2);
        layout->addWidget(m_lower, 1, 0);
        layout->addWidget(new QLabel(u"以上"_s, numberPage), 1, 1);
        layout->addWidget(m_upper, 2, 0);
        layout->addWidget(new QLabel(u"以下"_s, numberPage), 2, 1);
        layout->setRowStretch(3, 1);
        layout->setColumnStretch(2, 1);
    }
    m_tabs->addTab(numberPage, u" 数値 "_s);

    // 日付
    auto *datePage = new QWidget(m_tabs);
    {
        // Made in the order of the line, which is the order Tab goes along it: each date cell, then its
        // calendar. (Reordering afterwards with setTabOrder tied the cells' inner widgets into a loop that
        // Tab never left.)
        m_from = oneCell(datePage, u"fromCell"_s, 12);
        m_buttons[int(Button::CalendarFrom)] = platform::makeButton(u"カレンダ"_s, u"calendarFrom"_s, datePage);
        m_to = oneCell(datePage, u"toCell"_s, 12);
        m_buttons[int(Button::CalendarTo)] = platform::makeButton(u"カレンダ"_s, u"calendarTo"_s, datePage);
        for (grid::Grid *g : {m_from, m_to}) {
            // The cells accept the same span of dates that storedDateText lets through, so a
            // stored value either fits the cell or leaves it empty.
            g->setDateCell(1, 1, storage::kFirstDate, storage::kLastDate);
            finishCell(g);
        }
        if (m_kind == ConditionKind::Date) {
            m_from->setText(1, 1, storedDateText(row.value1));
            m_to->setText(1, 1, storedDateText(row.value2));
        }
        auto *layout = new QGridLayout(datePage);
        layout->addWidget(framedName(datePage, row.itemName), 0, 0, 1, 5);
        layout->addWidget(m_from, 1, 0);
        layout->addWidget(m_buttons[int(Button::CalendarFrom)], 1, 1);
        layout->addWidget(new QLabel(u"～"_s, datePage), 1, 2);
        layout->addWidget(m_to, 1, 3);
        layout->addWidget(m_buttons[int(Button::CalendarTo)], 1, 4);
        layout->setRowStretch(2, 1);
        layout->setColumnStretch(5, 1);
    }
    m_tabs->addTab(datePage, u" 日付 "_s);

    // チェック
    auto *checkPage = new QWidget(m_tabs);
    {
        m_checked = new QRadioButton(u"チェックありを検索"_s, checkPage);
        m_checked->setObjectName(u"checkedOption"_s);
        m_unchecked = new QRadioButton(u"チェックなしを検索"_s, checkPage);
        m_unchecked->setObjectName(u"uncheckedOption"_s);
        // Only a stored "0" selects the unchecked option. A new condition has an empty value1 and
        // so starts on the checked one.
        const bool none = m_kind == ConditionKind::Check && row.value1 == u"0";
        (none ? m_unchecked : m_checked)->setChecked(true);
        auto *layout = new QVBoxLayout(checkPage);
        layout->addWidget(framedName(checkPage, row.itemName));
        layout->addWidget(m_checked);
        layout->addWidget(m_unchecked);
        layout->addStretch(1);
    }
    m_tabs->addTab(checkPage, u" チェック "_s);

    // Only the tab of the item's kind can be chosen.
    const int kindTab = m_kind == ConditionKind::Number  ? 1
                        : m_kind == ConditionKind::Date  ? 2
                        : m_kind == ConditionKind::Check ? 3
                                                         : 0;
    // The tab numbers follow the order of the addTab calls above: text 0, number 1, date 2, check
    // 3. A new page inserted between them would shift these numbers. An item of kind None falls
    // back to the text tab.
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->setTabEnabled(i, i == kindTab);
    m_tabs->setCurrentIndex(kindTab);

    m_buttons[int(Button::Decide)] = makeDecideButton();
    m_buttons[int(Button::Cancel)] = makeCancelButton();
    m_buttons[int(Button::Clear)] = platform::makeButton(u"クリア(&C)"_s, u"clear"_s, this);
    m_buttons[int(Button::Help)] = makeHelpButton();
    auto *buttons = new QVBoxLayout;
    for (Button b : {Button::Decide, Button::Cancel, Button::Clear, Button::Help})
        buttons->addWidget(m_buttons[int(b)]);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    connect(button(Button::Decide), &QPushButton::clicked, this, &ConditionEditor::decide);
    connect(button(Button::Clear), &QPushButton::clicked, this, &ConditionEditor::clearCondition);
    connect(button(Button::Master), &QPushButton::clicked, this, &ConditionEditor::callMaster);
    // The number tells pickDate which cell to fill: 1 is the start date, any other value the end
    // date.
    connect(button(Button::CalendarFrom), &QPushButton::clicked, this, [this] { pickDate(1); });
    connect(button(Button::CalendarTo), &QPushButton::clicked, this, [this] { pickDate(2); });
}

QPushButton *ConditionEditor::button(Button which) const
{
    return m_buttons[int(which)];
}

// Turns the cells of the item's kind into a description and two values. An edit still open in a
// cell is committed first, otherwise the text just typed would be missing from text(1, 1). The
// outcome is set before accept() so that it is in place when the window closes and editRow reads
// it.
void ConditionEditor::decide()
{
    for (grid::Grid *g : {m_text, m_lower, m_upper, m_from, m_to})
        g->commitEdit();
    switch (m_kind) {
    case ConditionKind::Text:
        m_values = search::textCondition(m_text->text(1, 1));
        break;
    case ConditionKind::Number:
        m_values = search::numberCondition(m_lower->text(1, 1), m_upper->text(1, 1));
        break;
    case ConditionKind::Date:
        m_values = search::dateCondition(m_from->text(1, 1), m_to->text(1, 1));
        break;
    case ConditionKind::Check:
        m_values = search::checkCondition(m_checked->isChecked());
        break;
    case ConditionKind::None:
        m_values = {};
        break;
    }
    m_outcome = Outcome::Decided;
    accept();
}

// Closes the editor with empty values. editRow treats this like a decision and writes them into
// the row, which therefore loses its condition but keeps its item; emptyRow is what removes the
// item too.
void ConditionEditor::clearCondition()
{
    m_values = {};
    m_outcome = Outcome::Cleared;
    accept();
}

// The master lists of the text items are numbered from 101, so item 5 opens list 105. Without a
// choice the cell keeps its text, and the focus returns to it in both cases.
void ConditionEditor::callMaster()
{
    if (m_row.itemCode < 1 || m_row.itemCode > 36)
        return;
    if (const auto chosen = chooseMasterEntry(m_data, m_main, 100 + m_row.itemCode, {m_row.itemName, m_kanji}))
        m_text->setText(1, 1, *chosen); // the cell's byte limit applies
    m_text->setFocus(Qt::OtherFocusReason);
}

// Commits the cell first so that the calendar starts from the date just typed, not from the one
// before the edit. Leaving the calendar without deciding keeps that date.
void ConditionEditor::pickDate(int which)
{
    grid::Grid *cell = which == 1 ? m_from : m_to;
    cell->commitEdit();
    const screens::CalendarExchange result = screens::runCalendar(cell->text(1, 1), this);
    if (result.decided)
        cell->setText(1, 1, result.dateText);
    cell->setFocus(Qt::OtherFocusReason);
}

// Puts the focus on the first input of the enabled tab. For a check item that is the option
// already selected, so that taking the focus does not suggest the other one.
void ConditionEditor::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    platform::centreWindow(this);
    switch (m_kind) {
    case ConditionKind::Number:
        m_lower->setFocus(Qt::OtherFocusReason);
        break;
    case ConditionKind::Date:
        m_from->setFocus(Qt::OtherFocusReason);
        break;
    case ConditionKind::Check:
        (m_checked->isChecked() ? m_checked : m_unchecked)->setFocus(Qt::OtherFocusReason);
        break;
    default:
        m_text->setFocus(Qt::OtherFocusReason);
        break;
    }
}

// ---- the window ----

ConditionWindow::ConditionWindow(const search::ConditionSet &set, const storage::ItemDefinitions &items,
                                 storage::DataFolder &data, MainWindow *main, QWidget *parent)
    : ModalWindow(parent), m_items(items), m_data(data), m_main(main), m_grid(new grid::Grid(this)),
      m_combine(new QComboBox(this))
{
    setObjectName(u"sch"_s);
    setTitle(kTitle);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    setHelpTopic(u"sch"_s);
    connect(this, &ModalWindow::helpRequested, this, &showHelp);
    // Both functions run only when the window is about to close, so they may refer to the Decide
    // button although it is created further down.
    setCloseQuestion(
        u"条件検索データ"_s, [this] { return m_changed; },
        [this] { button(Button::Decide)->setFocus(Qt::OtherFocusReason); });

    m_combine->setObjectName(u"combine"_s);
    m_combine->addItems({u"ＡＮＤ（すべての条件を満足）"_s, u"ＯＲ（いずれかの条件を満足）"_s});
    m_combine->setCurrentIndex(set.combine == search::Combine::Or ? 1 : 0);
    auto *combineLabel = new QLabel(u"条件(&C)："_s, this);
    combineLabel->setBuddy(m_combine);
    // Connected after the stored combination has been selected, so only a later choice by the user
    // counts as a change.
    connect(m_combine, &QComboBox::currentIndexChanged, this, [this] { m_changed = true; });

    // Row 0 holds the column headings and column 0 the row names; the conditions start at row 1. A
    // row number of -1 applies a cell type to the whole column, and setItem and emptyRow later
    // override it for single cells of ChooseCol.
    m_grid->setMaxCols(Value2Col);
    m_grid->setMaxRows(search::kConditionRows);
    m_grid->setText(NameCol, 0, u"条件検索の項目"_s);
    m_grid->setText(DescriptionCol, 0, u"条件検索の内容"_s);
    for (int col : {ClearCol, ChooseCol, EditCol})
        m_grid->setText(col, 0, u""_s); // no heading (an empty text, not the column letter)
    for (int row = 1; row <= search::kConditionRows; ++row)
        m_grid->setText(0, row, u"条件"_s + storage::fullWidthDigits(row));
    m_grid->setButtonCell(ClearCol, -1, u"クリア"_s);
    m_grid->setLabelCell(NameCol, -1);
    m_grid->setButtonCell(ChooseCol, -1, u"選択"_s);
    m_grid->setLabelCell(DescriptionCol, -1);
    m_grid->setButtonCell(EditCol, -1, u"設定"_s);
    // These columns carry the data behind the visible text: the item code and the raw values. They
    // are hidden but still part of the snapshot, without which restore could not rebuild a
    // condition.
    for (int col : {CodeCol, Value1Col, Value2Col}) {
        m_grid->setLabelCell(col, -1);
        m_grid->setColHidden(col, true);
    }
    m_grid->setColWidth(ClearCol, 6);
    m_grid->setColWidth(NameCol, 24);
    m_grid->setColWidth(ChooseCol, 5);
    m_grid->setColWidth(DescriptionCol, 46);
    m_grid->setColWidth(EditCol, 5);
    m_grid->setObjectName(u"conditionGrid"_s);
    grid::dressGrid(*m_grid, grid::DressMode::PerCell);
    grid::attachConventions(m_grid, grid::KeyRange{ClearCol, EditCol, 1, search::kConditionRows});
    connect(m_grid, &grid::Grid::buttonClicked, this, [this](int col, int row) {
        switch (col) {
        case ClearCol:
            clearRow(row);
            break;
        case ChooseCol:
            // The choose cell is a button only while the row has no item. To change the item of a
            // row, the user has to clear the row first, which keeps old values from being paired
            // with a new item of another kind.
            if (m_grid->cellKind(ChooseCol, row) == grid::CellKind::Button)
                chooseItem(row);
            break;
        case EditCol:
            editRow(row);
            break;
        default:
            break;
        }
    });

    m_buttons[int(Button::Decide)] = makeDecideButton();
    m_buttons[int(Button::Cancel)] = makeCancelButton();
    m_buttons[int(Button::Release)] = platform::makeButton(u"解除(&R)"_s, u"release"_s, this);
    m_buttons[int(Button::ClearAll)] = platform::makeButton(u"全クリア(&A)"_s, u"clearAll"_s, this);
    m_buttons[int(Button::Help)] = makeHelpButton();
    connect(button(Button::Decide), &QPushButton::clicked, this, &ConditionWindow::decide);
    connect(button(Button::Release), &QPushButton::clicked, this, &ConditionWindow::releaseSearch);
    connect(button(Button::ClearAll), &QPushButton::clicked, this, &ConditionWindow::clearAll);

    auto *top = new QHBoxLayout;
    top->addWidget(combineLabel);
    top->addWidget(m_combine);
    top->addStretch(1);
    for (Button b : {Button::Decide, Button::Cancel, Button::Release, Button::ClearAll, Button::Help})
        top->addWidget(m_buttons[int(b)]);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    // The grid as it was confirmed, or empty.
    restore(set.snapshot);
    // Looks for the first row without an item. With rows 1 and 2 in use the cursor starts on the
    // choose button of row 3; with every row in use it starts on the edit button of row 1.
    int first = 0;
    for (int row = 1; row <= search::kConditionRows && !first; ++row)
        if (m_grid->text(CodeCol, row).isEmpty())
            first = row;
    grid::setActiveCell(*m_grid, first ? ChooseCol : EditCol, first ? first : 1);
    // Comes after all the loading, so the window opens as unchanged and the close question has no
    // reason to appear until the user alters something.
    m_changed = false;

    // The minimum size is the sum of the headers, the frame, the visible columns and all condition
    // rows, plus a small allowance, so the layout cannot squeeze the grid below a full view.
    int width = m_grid->verticalHeader()->sizeHint().width() + 2 * m_grid->frameWidth() + 24;
    for (int col = ClearCol; col <= EditCol; ++col)
        if (!m_grid->isColHidden(col))
            width += m_grid->charsToPixels(m_grid->colWidth(col));
    int height = m_grid->horizontalHeader()->sizeHint().height() + 2 * m_grid->frameWidth() + 4;
    for (int row = 1; row <= search::kConditionRows; ++row)
        height += grid::Grid::pointsToPixels(m_grid->rowHeight(row));
    m_grid->setMinimumSize(width, height);
}

// Reads the layout that currentSet saves: rows separated by CR LF, cells by tabs, with column n at
// index n - 1. Missing lines or cells read as empty strings, so their code becomes 0; such a row,
// like one with a code beyond kConditionItems, is emptied. An empty snapshot therefore gives an
// empty grid.
void ConditionWindow::restore(const QString &snapshot)
{
    const QStringList lines = snapshot.split(u"\r\n"_s);
    for (int row = 1; row <= search::kConditionRows; ++row) {
        const QStringList cells = lines.value(row - 1).split(u'\t');
        const int code = cells.value(CodeCol - 1).toInt();
        if (code < 1 || code > search::kConditionItems) {
            emptyRow(row);
            continue;
        }
        setItem(row, code, cells.value(NameCol - 1));
        m_grid->setText(DescriptionCol, row, cells.value(DescriptionCol - 1));
        m_grid->setText(Value1Col, row, cells.value(Value1Col - 1));
        m_grid->setText(Value2Col, row, cells.value(Value2Col - 1));
    }
}

// Gives the row its item and turns the choose button into a blank label, which locks the item
// until emptyRow brings the button back. The description and values are left alone: restore fills
// them afterwards, and a row picked by hand still has them empty.
void ConditionWindow::setItem(int row, int code, const QString &name)
{
    m_grid->setText(NameCol, row, name);
    m_grid->setText(CodeCol, row, QString::number(code));
    m_grid->setLabelCell(ChooseCol, row);
    m_grid->setText(ChooseCol, row, QString());
    m_grid->setBackground(ChooseCol, row, m_grid->palette().color(QPalette::Base));
}

// Undoes setItem and also drops the description and both values. It does not touch m_changed,
// because restore uses it while loading; clearRow and clearAll set the flag themselves.
void ConditionWindow::emptyRow(int row)
{
    for (int col : {NameCol, CodeCol, DescriptionCol, Value1Col, Value2Col})
        m_grid->setText(col, row, QString());
    m_grid->setButtonCell(ChooseCol, row, u"選択"_s);
    m_grid->setBackground(ChooseCol, row, QColor(0xE0, 0xE0, 0xE0));
}

// An unused row yields item code 0, as an empty cell converts to 0. The count is taken after the
// loop because it depends on the filled rows. The snapshot covers the unused rows as well, so a
// condition in row 3 comes back in row 3 even when rows 1 and 2 are empty.
search::ConditionSet ConditionWindow::currentSet() const
{
    search::ConditionSet set;
    set.combine = m_combine->currentIndex() == 1 ? search::Combine::Or : search::Combine::And;
    for (int row = 1; row <= search::kConditionRows; ++row) {
        search::ConditionRow &r = set.rows[size_t(row - 1)];
        r.itemCode = m_grid->text(CodeCol, row).toInt();
        r.itemName = m_grid->text(NameCol, row);
        r.description = m_grid->text(DescriptionCol, row);
        r.value1 = m_grid->text(Value1Col, row);
        r.value2 = m_grid->text(Value2Col, row);
    }
    set.activeCount = set.setRowCount();
    set.snapshot = m_grid->clip(1, 1, Value2Col, search::kConditionRows);
    return set;
}

void ConditionWindow::chooseItem(int row)
{
    const QStringList names = search::conditionItemNames(m_items);
    SingleSelectRequest request;
    request.columns = 1;
    request.rows = int(names.size());
    request.row = 1;
    request.headings = u"項目選択"_s;
    request.prompt = u" 項目を選択してください。"_s;
    for (const QString &name : names)
        request.body += name + u"\r\n"_s;
    selectOne(request, this);
    if (request.chosen && request.row >= 1 && request.row <= search::kConditionItems) {
        setItem(row, request.row, names.at(request.row - 1));
        m_changed = true;
        grid::setActiveCell(*m_grid, EditCol, row);
    } else {
        grid::setActiveCell(*m_grid, ChooseCol, row);
    }
    m_grid->setFocus(Qt::OtherFocusReason);
}

// A row needs an item before it can be edited, because the item code decides the kind of the
// condition; without one the cursor is sent to the choose button.
void ConditionWindow::editRow(int row)
{
    const int code = m_grid->text(CodeCol, row).toInt();
    if (code == 0) {
        platform::ask(platform::MessageKind::Warning, kTitle, u"条件検索の項目が選択されていません。"_s);
        grid::setActiveCell(*m_grid, ChooseCol, row);
        m_grid->setFocus(Qt::OtherFocusReason);
        return;
    }
    search::ConditionRow current{code, m_grid->text(NameCol, row), m_grid->text(DescriptionCol, row),
                                 m_grid->text(Value1Col, row), m_grid->text(Value2Col, row)};
    ConditionEditor editor(current, m_items, m_data, m_main, this);
    runModalWindow(editor);
    // Decided and Cleared are handled alike: the values are written over the old ones, empty after
    // Cleared. The row counts as changed even if the same values were confirmed again.
    if (editor.outcome() != ConditionEditor::Outcome::Cancelled) {
        const search::ConditionValues v = editor.values();
        m_grid->setText(DescriptionCol, row, v.description);
        m_grid->setText(Value1Col, row, v.value1);
        m_grid->setText(Value2Col, row, v.value2);
        m_changed = true;
    }
    grid::setActiveCell(*m_grid, EditCol, row);
    m_grid->setFocus(Qt::OtherFocusReason);
}

// Asks before clearing, even when the row is already empty; any answer but Yes leaves the row and
// m_changed as they were.
void ConditionWindow::clearRow(int row)
{
    if (platform::ask(platform::MessageKind::Question, kTitle,
                      u"条件"_s + storage::fullWidthDigits(row) + u" をクリアします。\r\rよろしいですか？"_s,
                      platform::Buttons::YesNo)
        != platform::Answer::Yes)
        return;
    emptyRow(row);
    m_changed = true;
    m_grid->setFocus(Qt::OtherFocusReason);
}

// Empties the rows only; the AND/OR choice stays as it is.
void ConditionWindow::clearAll()
{
    if (platform::ask(platform::MessageKind::Question, kTitle, u"条件すべて をクリアします。\r\rよろしいですか？"_s,
                      platform::Buttons::YesNo)
        != platform::Answer::Yes)
        return;
    for (int row = 1; row <= search::kConditionRows; ++row)
        emptyRow(row);
    m_changed = true;
    grid::setActiveCell(*m_grid, ChooseCol, 1);
    m_grid->setFocus(Qt::OtherFocusReason);
}

// Refuses to start a search without a single set condition and keeps the window open. The same
// count is shown in the question, so the user can notice a row left unfinished.
void ConditionWindow::decide()
{
    const int count = currentSet().activeCount;
    if (count == 0) {
        platform::ask(platform::MessageKind::Warning, kTitle, u"条件検索するデータが設定されていません。"_s);
        return;
    }
    if (platform::ask(platform::MessageKind::Question, kTitle,
                      u"条件検索（設定数："_s + storage::fullWidthDigits(count)
                          + u"）を開始します。\r\rよろしいですか？"_s,
                      platform::Buttons::YesNo)
        != platform::Answer::Yes)
        return;
    m_outcome = Outcome::Confirmed;
    accept();
}

// Needs no conditions in the grid. It closes through accept() and so bypasses reject, which means
// that unsaved changes in the rows are dropped without the close question.
void ConditionWindow::releaseSearch()
{
    if (platform::ask(platform::MessageKind::Question, kTitle, u"条件検索を解除します。\r\rよろしいですか？"_s,
                      platform::Buttons::YesNo)
        != platform::Answer::Yes)
        return;
    m_outcome = Outcome::Released;
    accept();
}

// Closing without a decision comes through here. If mayClose() refuses, the window stays open and
// the outcome is not touched.
void ConditionWindow::reject()
{
    if (!mayClose())
        return;
    m_outcome = Outcome::Cancelled;
    QDialog::reject();
}

// The focus goes to the grid, where the constructor has already placed the active cell.
void ConditionWindow::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    platform::centreWindow(this);
    m_grid->setFocus(Qt::OtherFocusReason);
}

} // namespace shell
