/*
 * Shows the basic items of one class as grid rows and lets an item trade places with its neighbour
 * of the same kind. The former slot number in a hidden column travels with the item, and
 * pendingMove() turns that column into the move to be stored. decide() and changeClass() both
 * store through carryOutPending(), which hands the move to the callback built in runItemMove().
 * That callback writes to the data folder first and only then changes the definitions in memory
 * and, for the current class, the list. The window reads its headings from those same definitions,
 * so a later fill() shows the stored order.
 */
#include "itemmovewindow.h"

#include "shell/commands.h"
#include "shell/dialogs.h"
#include "shell/help.h"
#include "shell/mainwindow.h"
#include "shell/selectionwindows.h"
#include "shell/state.h"
#include "shell/waitmessage.h"
#include "shell/worksession.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/errors.h"
#include "platform/log.h"
#include "platform/message.h"
#include "platform/widgets.h"
#include "screens/listscreen.h"
#include "search/conditionsearch.h"
#include "storage/datastore.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

using storage::ItemKind;

namespace {

const QString kTitle = u"項目移動"_s;
const QString kUp = u"↑上移動"_s;
const QString kDown = u"↓下移動"_s;
// This order fixes the order of the sections and with it the row numbers, because headingRow(),
// slotOfRow() and the loops below walk the same array. kRows has to equal one heading row per kind
// plus the item counts.
constexpr ItemKind kKinds[] = {ItemKind::String, ItemKind::Number, ItemKind::Date, ItemKind::Check};

QString kindWord(ItemKind kind)
{
    switch (kind) {
    case ItemKind::String:
        return u"文字"_s;
    case ItemKind::Number:
        return u"数値"_s;
    case ItemKind::Date:
        return u"日付"_s;
    case ItemKind::Check:
        return u"チェック"_s;
    case ItemKind::None:
        break;
    }
    return QString();
}

QString sectionHeading(ItemKind kind)
{
    return kindWord(kind) + u"項目"_s;
}

QString headingOf(const storage::ItemDefinitions &items, ItemKind kind, int slot)
{
    return items.heading(storage::basicItemNumber(kind, slot));
}

// The section and slot of a grid row; kind None for heading rows and rows outside the grid.
storage::ItemSlot slotOfRow(int row)
{
    // Row 1 is the heading of the String section, so its slot 1 is row 2, and row 3 gives 3 - 2 +
    // 1 = slot 2. Heading rows lie between the ranges and match no kind, which is what keeps
    // exchange() within a section.
    for (ItemKind kind : kKinds) {
        const int first = ItemMoveWindow::slotRow(kind, 1);
        const int count = storage::itemCount(kind);
        if (row >= first && row < first + count)
            return {kind, row - first + 1};
    }
    return {};
}

// Draws the former-slot column: the row's colour, then the text, black or (once the item has moved) red.
class FormerSlotDelegate : public QStyledItemDelegate
{
public:
    // The grid becomes the parent and so deletes the delegate. The predicate is asked on each
    // paint, so the delegate keeps no record of moved rows itself.
    FormerSlotDelegate(grid::Grid *grid, std::function<bool(int row)> moved)
        : QStyledItemDelegate(grid), m_grid(grid), m_moved(std::move(moved))
    {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Model indexes count from 0 and grid cells from 1, hence the + 1 here and for the column
        // below.
        const int row = index.row() + 1;
        painter->save();
        // The base class's paint is not called, so the background and the lines at the bottom and
        // right edges have to be drawn here. The background comes first because it would cover
        // everything else.
        painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
        painter->setPen(QColor(0xC0, 0xC0, 0xC0));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->setFont(option.font);
        painter->setPen(m_moved(row) ? QColor(0xFF, 0x00, 0x00) : QColor(Qt::black));
        painter->drawText(option.rect.adjusted(3, 0, -3, 0), int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                          m_grid->text(index.column() + 1, row));
        painter->restore();
    }

private:
    grid::Grid *m_grid;
    std::function<bool(int)> m_moved;
};

} // namespace

// Adds one heading row and the item rows of every kind that stands before the wanted one. None is
// not in kKinds and gives 0, which is no grid row of a section.
int ItemMoveWindow::headingRow(ItemKind kind)
{
    int row = 1;
    for (ItemKind k : kKinds) {
        if (k == kind)
            return row;
        row += 1 + storage::itemCount(k);
    }
    return 0;
}

int ItemMoveWindow::slotRow(ItemKind kind, int slot)
{
    // Slot 2 of String is row 1 + 2 = 3. The slot is not checked against the item count, and the
    // kind must be one of kKinds: with None the result would fall among the String rows.
    return headingRow(kind) + slot;
}

ItemMoveWindow::ItemMoveWindow(const storage::Configuration &config, int classNumber, CarryOut carryOut,
                               QWidget *parent)
    : ModalWindow(parent), m_config(config), m_grid(new grid::Grid(this)), m_label(new QLabel(this)),
      m_carryOut(std::move(carryOut))
{
    setObjectName(u"hdm"_s);
    setTitle(kTitle);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    setHelpTopic(u"hdm"_s);
    connect(this, &ModalWindow::helpRequested, this, &showHelp);
    setCloseQuestion(
        kTitle, [this] { return m_changed; }, [this] { button(Button::Decide)->setFocus(Qt::OtherFocusReason); });

    m_buttons[int(Button::Decide)] = makeDecideButton();
    m_buttons[int(Button::Cancel)] = makeCancelButton();
    m_buttons[int(Button::Help)] = makeHelpButton();
    m_buttons[int(Button::ClassChange)] = platform::makeButton(u"クラス変更(&C)"_s, u"classChange"_s, this);
    connect(button(Button::Decide), &QPushButton::clicked, this, &ItemMoveWindow::decide);
    connect(button(Button::ClassChange), &QPushButton::clicked, this, &ItemMoveWindow::changeClass);

    m_label->setObjectName(u"classLabel"_s);
    // A label does not paint its Window colour by itself; without this the grey set below would
    // not show.
    m_label->setAutoFillBackground(true);
    QPalette grey = m_label->palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    grey.setColor(QPalette::WindowText, Qt::black);
    m_label->setPalette(grey);
    m_label->setFrameShape(QFrame::Panel);
    m_label->setFrameShadow(QFrame::Sunken);
    m_label->setMargin(2);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_label->setMinimumHeight(button(Button::ClassChange)->sizeHint().height());

    // The grid: fixed texts, the former slot hidden in column 3, the two move buttons.
    m_grid->setObjectName(u"moveGrid"_s);
    m_grid->setMaxCols(DownCol);
    m_grid->setMaxRows(kRows);
    m_grid->setColHeadersShown(false);
    m_grid->setRowHeadersShown(false);
    m_grid->setRowColors(QColor(0xF0, 0xF0, 0xF0), QColor(0xF8, 0xF8, 0xF8));
    for (int col : {SlotCol, HeadingCol, FormerTextCol, UpCol, DownCol})
        m_grid->setLabelCell(col, -1);
    // The general lock has to come before the loop below, which unlocks just the cells that
    // receive a move button.
    m_grid->setLocked(-1, -1, true);
    m_grid->setColHidden(FormerCol, true);
    m_grid->setColWidth(SlotCol, 14);
    m_grid->setColWidth(HeadingCol, 42);
    m_grid->setColWidth(FormerTextCol, 16);
    m_grid->setColWidth(UpCol, 11);
    m_grid->setColWidth(DownCol, 11);
    for (ItemKind kind : kKinds) {
        m_grid->setText(HeadingCol, headingRow(kind), sectionHeading(kind));
        const int count = storage::itemCount(kind);
        for (int slot = 1; slot <= count; ++slot) {
            const int row = slotRow(kind, slot);
            m_grid->setText(SlotCol, row, kindWord(kind) + storage::fullWidthDigits(slot));
            // The first slot gets no up button and the last no down button, as they have no
            // neighbour there. exchange() refuses such a step as well, for callers that do not
            // come through a button.
            if (slot > 1) {
                m_grid->setButtonCell(UpCol, row, kUp);
                m_grid->setLocked(UpCol, row, false);
            }
            if (slot < count) {
                m_grid->setButtonCell(DownCol, row, kDown);
                m_grid->setLocked(DownCol, row, false);
            }
        }
    }
    grid::dressGrid(*m_grid, grid::DressMode::PerCell);
    grid::attachConventions(m_grid);
    // Delegates are assigned by model column, counted from 0, hence the - 1.
    m_grid->setItemDelegateForColumn(FormerTextCol - 1,
                                     new FormerSlotDelegate(m_grid, [this](int row) { return isMovedRow(row); }));
    connect(m_grid, &grid::Grid::buttonClicked, this, [this](int col, int row) {
        if (col == UpCol)
            moveUp(row);
        else if (col == DownCol)
            moveDown(row);
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(button(Button::Decide));
    buttons->addWidget(button(Button::Cancel));
    buttons->addWidget(button(Button::Help));
    buttons->addStretch(1);
    auto *bar = new QHBoxLayout;
    bar->addWidget(button(Button::ClassChange));
    bar->addWidget(m_label, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);

    // The window is made just wide enough for the visible columns, the frame and the vertical
    // scroll bar, so the hidden former-slot column must not be counted. The height is 95 % of the
    // work area: 1000 pixels give 950.
    int width = m_grid->frameWidth() * 2 + m_grid->verticalScrollBar()->sizeHint().width();
    for (int col = 1; col <= DownCol; ++col)
        if (!m_grid->isColHidden(col))
            width += m_grid->charsToPixels(m_grid->colWidth(col));
    const QRect area = platform::workArea();
    resize(width + layout->contentsMargins().left() + layout->contentsMargins().right(), area.height() * 95 / 100);

    // Comes last because it writes to the finished grid and label; it also gives m_moved its size,
    // which exchange() relies on.
    fill(classNumber);
}

void ItemMoveWindow::fill(int classNumber)
{
    m_class = classNumber >= 1 && classNumber <= storage::kClasses ? classNumber : 1;
    const storage::ItemDefinitions &items = m_config.itemsOfClass(m_class);
    m_grid->setRedraw(false);
    // One entry more than there are rows, so that a grid row number can be used as the index
    // directly.
    m_moved = QList<bool>(kRows + 1, false);
    for (ItemKind kind : kKinds) {
        for (int slot = 1; slot <= storage::itemCount(kind); ++slot) {
            const int row = slotRow(kind, slot);
            m_grid->setText(HeadingCol, row, headingOf(items, kind, slot));
            m_grid->setText(FormerCol, row, QString::number(slot));
            m_grid->setText(FormerTextCol, row, u"（旧"_s + kindWord(kind) + storage::fullWidthDigits(slot) + u"）"_s);
        }
    }
    m_grid->setRedraw(true);
    m_label->setText(m_config.classInfo(m_class).name);
    m_changed = false;
    // Slot 2 of String, row 3, holds the first up button of the grid; slot 1 has none.
    grid::setActiveCell(*m_grid, UpCol, slotRow(ItemKind::String, 2));
}

// Reads the hidden column from top to bottom. If slot 1 is moved down once and then once more,
// slots 1, 2 and 3 hold the former slots 2, 3 and 1, so the single move covers any number of
// exchanges.
storage::ItemMove ItemMoveWindow::pendingMove() const
{
    storage::ItemMove move;
    for (ItemKind kind : kKinds)
        for (int slot = 1; slot <= storage::itemCount(kind); ++slot)
            move.setFormerSlot(kind, slot, m_grid->text(FormerCol, slotRow(kind, slot)).toInt());
    return move;
}

// Swaps the three cells that belong to the item and leaves the slot label and the buttons, which
// belong to the row. A heading row or a row outside the grid yields None and is refused before
// anything is changed.
bool ItemMoveWindow::exchange(int row, int other)
{
    const storage::ItemSlot a = slotOfRow(row);
    const storage::ItemSlot b = slotOfRow(other);
    if (a.kind == ItemKind::None || a.kind != b.kind)
        return false;
    m_grid->setRedraw(false);
    for (int col : {HeadingCol, FormerCol, FormerTextCol}) {
        const QString text = m_grid->text(col, row);
        m_grid->setText(col, row, m_grid->text(col, other));
        m_grid->setText(col, other, text);
    }
    // The marks belong to rows and are cleared only by fill(). Moving an item down and up again
    // therefore leaves both rows red, although pendingMove() is then an identity.
    m_moved[row] = true;
    m_moved[other] = true;
    m_grid->setRedraw(true);
    m_changed = true;
    return true;
}

bool ItemMoveWindow::moveUp(int row)
{
    return exchange(row, row - 1);
}

bool ItemMoveWindow::moveDown(int row)
{
    return exchange(row, row + 1);
}

bool ItemMoveWindow::carryOutPending()
{
    m_grid->commitEdit();
    // The callback is asked only when something really moved. A missing callback counts as a
    // failure, and on any failure m_changed stays set so that the moves are still pending.
    const storage::ItemMove move = pendingMove();
    // Moves that bring every item back to its own slot change nothing stored.
    if (!move.isIdentity() && !(m_carryOut && m_carryOut(m_class, move, m_label)))
        return false;
    m_changed = false;
    return true;
}

void ItemMoveWindow::decide()
{
    // Without a change the window closes and nothing is stored; after a failed store it stays open
    // with the moves in the grid.
    if (m_changed && !carryOutPending())
        return;
    accept();
}

void ItemMoveWindow::changeClass()
{
    if (m_changed) {
        // Cancel leaves the moves as they are, Yes must store them before another class can be
        // chosen, and No refills the grid from the definitions, which also clears m_changed.
        const platform::Answer answer = platform::ask(platform::MessageKind::Question, kTitle,
                                                      u"クラス（"_s + m_config.classInfo(m_class).name
                                                          + u"）の項目移動が変更されています。\r\r保存しますか？"_s,
                                                      platform::Buttons::YesNoCancel);
        if (answer == platform::Answer::Cancel)
            return;
        if (answer == platform::Answer::Yes && !carryOutPending())
            return;
        if (answer == platform::Answer::No)
            fill(m_class); // the moves are dropped
    }
    // A result of 0 means that no class was chosen, and the grid is then not refilled.
    if (const int chosen = chooseClass(m_config.classes, m_class, this))
        fill(chosen);
    m_grid->setFocus(Qt::OtherFocusReason);
}

void ItemMoveWindow::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    platform::centreWindow(this);
    // Laid out only now: the first section's heading belongs in view.
    m_grid->scrollToTop();
    m_grid->setFocus(Qt::OtherFocusReason);
}

// ---- the command ----

void runItemMove(WorkSession &session)
{
    // The search has to be released before anything else; if that is refused, the window is not
    // opened.
    if (!session.conditionSearch().release(search::itemMoveReleaseLead(), platform::askMessage))
        return;
    MainWindow *window = session.window();
    // Runs while the window is open, and its result tells the window whether the moves may be
    // regarded as stored. It is called for the class shown in the window, which need not be the
    // session's current class.
    const auto carryOut = [&session, window](int cls, const storage::ItemMove &move, QLabel *label) {
        WaitMessage wait(window);
        screens::ListScreen *list = session.list();
        const bool current = cls == session.classNumber();
        if (current)
            list->grid()->hide();
        grid::busyLabelOn(label, 21);
        // Draws the label at once, because the store operation below runs before control returns
        // to the event loop.
        label->repaint();
        const auto progress = [window](platform::ProgressStep step, int value) { window->progress(step, value); };
        // Declared outside the retry so that the outcome of the last attempt can still be examined
        // afterwards.
        storage::Result moved;
        const bool ok = platform::withRetry(u"保存"_s, platform::askRetryNamingCause, [&] {
            moved = storage::moveItems(session.dataFolder(), cls, move, progress);
            // Each failed attempt is logged with its cause, except when the definitions have
            // changed, which gets its own message below.
            if (!moved && !moved.definitionsHaveChanged())
                platform::logFailure(u"item move"_s, session.dataFolder().databasePath(0), moved.error());
            return moved;
        });
        window->clearProgress();
        // Chosen on definitions another installation has changed since: the moves stay in the window.
        if (moved.definitionsHaveChanged())
            showItemDefinitionsChanged(true);
        if (ok) {
            // Memory follows only after a successful store. Classes count from 1 and the array
            // from 0, so class 2 is items[1].
            storage::applyItemMove(session.dataFolder().config.items[size_t(cls - 1)], move);
            if (current) {
                // Row and column are taken before the configuration is applied and the list is
                // loaded again, as both may disturb the active cell.
                const int row = list->cursorRow();
                const int col = list->grid()->activeCol();
                // The user's column widths must be saved before applyConfiguration() lays out the
                // columns anew. After loading, the row is limited to the list: an old row 8 with 5
                // rows left becomes 5, and with an empty list it becomes 1, since the inner max
                // keeps the upper limit from falling below the lower.
                session.storeColumnWidths();
                session.applyConfiguration();
                if (session.loadList())
                    grid::setActiveCell(*list->grid(), std::max(col, 1),
                                        std::clamp(row, 1, std::max(session.rowCount(), 1)));
                window->setPositionText(list->positionText());
            }
        }
        // Reached after success and failure alike, so the busy label and a hidden list grid are
        // restored in either case.
        grid::busyLabelOff(label);
        list->grid()->show();
        return ok;
    };
    // The wait message covers only the building of the window and is ended before the modal loop
    // starts.
    WaitMessage wait(window);
    ItemMoveWindow dialog(session.dataFolder().config, session.classNumber(), carryOut, window);
    wait.done();
    runModalWindow(dialog);
}

void registerItemMoveCommands(CommandDispatcher &commands, WorkSession &session)
{
    // The handler keeps a reference, so the session must live as long as the command can be
    // called.
    commands.setHandler(u"hdm"_s, [&session](const CommandContext &) { runItemMove(session); });
}

} // namespace shell
