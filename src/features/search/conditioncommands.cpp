/*
 * Runs the two condition search commands: "sch" opens the condition window and applies its outcome
 * to the session, "scf" shows the matching entries in a window of their own. Both return at once
 * while a search is being evaluated. ConditionSearch holds the current set, and the marks it
 * produces reach the list through showMarks; extract later picks its entries by those marks, so it
 * has something to show only after a set has been confirmed. ExtractionWindow works on its own
 * copy of the entries and sends its buttons as command codes to runExtractionCommand, which passes
 * them to the dispatcher.
 */
#include "conditioncommands.h"

#include "shell/help.h"

#include "conditionwindow.h"
#include "shell/mainwindow.h"
#include "shell/selectionwindows.h"
#include "shell/state.h"
#include "shell/waitmessage.h"
#include "shell/worksession.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/errors.h"
#include "platform/message.h"
#include "platform/twips.h"
#include "platform/widgets.h"
#include "screens/listscreen.h"
#include "storage/datastore.h"
#include "storage/values.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

constexpr int kMinWidthTwips = 9000;
constexpr int kMinHeightTwips = 6000;
const QString kExtractTitle = u"条件抽出"_s;

QString withThousands(qint64 value)
{
    return storage::formatNumber(QString::number(value), storage::screenNumberFormat(0, true));
}

} // namespace

// ---- the extraction window ----

ExtractionWindow::ExtractionWindow(const grid::Grid &listGrid, QList<storage::CustomerListEntry> matching,
                                   QWidget *parent)
    : ModalWindow(parent), m_grid(new grid::Grid(this)), m_entries(std::move(matching))
{
    setObjectName(u"scf"_s);
    setTitle(kExtractTitle);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    setHelpTopic(u"scf"_s);
    connect(this, &ModalWindow::helpRequested, this, &showHelp);
    using platform::pixelsFromTwips;
    setMinimumSize(pixelsFromTwips(kMinWidthTwips), pixelsFromTwips(kMinHeightTwips));

    struct ButtonRow
    {
        Button which;
        const char16_t *name;
        const char16_t *caption;
        const char16_t *code;
    };
    // The buttons appear in this order, and which gives each its place in m_buttons. Close and
    // Help have an empty code because the window handles them itself; the others are sent out as
    // commands.
    const ButtonRow rows[] = {
        {Button::Close, u"close", u"閉じる", u""},
        {Button::Print, u"print", u"印刷(&P)", u"sfp"},
        {Button::Preview, u"preview", u"プレビュ(&V)", u"sfv"},
        {Button::Copy, u"copy", u"コピー(&C)", u"sfc"},
        {Button::Output, u"output", u"出力(&O)", u"sfo"},
        {Button::Help, u"help", u"ヘルプ(&H)", u""},
        {Button::AddressBook, u"addressBook", u"Becky2用アドレス帳出力", u"sfa"},
        {Button::VCard, u"vcard", u"vCard出力", u"sfd"},
    };
    auto *buttons = new QHBoxLayout;
    for (const ButtonRow &row : rows) {
        auto *b = platform::makeButton(QString::fromUtf16(row.caption), QString::fromUtf16(row.name), this);
        m_buttons[int(row.which)] = b;
        buttons->addWidget(b);
        if (row.which == Button::Help) {
            connect(b, &QPushButton::clicked, this, &ModalWindow::requestHelp);
            continue;
        }
        if (row.which == Button::Close) {
            connect(b, &QPushButton::clicked, this, &ModalWindow::reject);
            continue;
        }
        const QString code = QString::fromUtf16(row.code);
        const QString caption = QString::fromUtf16(row.caption);
        // Code and caption are captured by value because the table is gone once the constructor
        // ends. The focus returns to the grid after the command has been handled, so the keyboard
        // works on the rows again.
        connect(b, &QPushButton::clicked, this, [this, code, caption] {
            emit commandRequested(code, caption);
            m_grid->setFocus(Qt::OtherFocusReason);
        });
    }
    buttons->addStretch(1);

    // The list's columns as they are (kinds, formats, headings, hidden columns, the current widths, the
    // frozen columns in bold); the mark column is not shown.
    m_grid->setObjectName(u"extractionGrid"_s);
    mirrorListColumns(*m_grid, listGrid, true);
    // The window's own keys go before the common ones, which would take Home, End and Ctrl+Left to the
    // frozen columns or keep them for a cell.
    m_grid->addKeyHandler(this, [this](const grid::GridKeyEvent &key) { return onKey(key.key, key.ctrl()); });
    grid::attachConventions(m_grid);
    // Rows are filled when the grid asks for them, not all at once, so a large result need not be
    // copied into cells up front. m_entries must keep its order and length as long as the window
    // lives.
    m_grid->setRowSource([this](int firstRow, int count) { return fillRows(firstRow, count); });
    m_grid->setMaxRows(int(m_entries.size()));
    // Starts on the last entry, in column 2 because column 1 is the hidden mark column.
    if (!m_entries.isEmpty())
        grid::setActiveCell(*m_grid, 2, int(m_entries.size()));
    m_grid->setRedraw(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    const QRect area = platform::workArea();
    resize(std::max(minimumWidth(), area.width() * 95 / 100), std::max(minimumHeight(), area.height() * 95 / 100));
}

// Asked for 20 rows from row 241 of 250, it writes rows 241 to 250 and still returns 20, the count
// it was asked for. The leading tab keeps the mark column empty and starts the list line in column
// 2.
int ExtractionWindow::fillRows(int firstRow, int count)
{
    const int last = std::min(firstRow + count - 1, int(m_entries.size()));
    for (int row = firstRow; row <= last; ++row)
        m_grid->setClip(1, row, m_grid->maxCols(), row, u'\t' + m_entries.at(row - 1).listLine);
    return count;
}

// With 4 frozen columns and column 5 hidden the answer is 6. If every column after the frozen ones
// is hidden, it falls back to the last column.
int ExtractionWindow::firstScrollableCol() const
{
    for (int col = m_grid->frozenCols() + 1; col <= m_grid->maxCols(); ++col)
        if (!m_grid->isColHidden(col))
            return col;
    return m_grid->maxCols();
}

// Returns true for a key it has used up and false to leave the key to the handlers that follow.
// With 250 rows and the cursor in column 7 of row 40, End goes to the last column of row 40,
// Ctrl+End to the last column of row 250 and Ctrl+Down to column 7 of row 250.
bool ExtractionWindow::onKey(int key, bool ctrl)
{
    const int rows = int(m_entries.size());
    if (rows == 0)
        return false;
    const int last = m_grid->maxCols();
    // Without an active cell the grid may report a position below the first usable one, so the
    // start is raised to column 2 and row 1.
    const int col = std::max(2, m_grid->activeCol());
    const int row = std::max(1, m_grid->activeRow());
    int toCol = 0;
    int toRow = 0;
    switch (key) {
    case Qt::Key_Home:
        toCol = firstScrollableCol();
        toRow = ctrl ? 1 : row;
        break;
    case Qt::Key_End:
        toCol = last;
        toRow = ctrl ? rows : row;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Arrows without Ctrl are left to the normal movement by one cell.
        if (!ctrl)
            return false;
        toCol = key == Qt::Key_Left ? firstScrollableCol() : key == Qt::Key_Right ? last : col;
        toRow = key == Qt::Key_Up ? 1 : key == Qt::Key_Down ? rows : row;
        break;
    default:
        return false;
    }
    grid::setActiveCell(*m_grid, toCol, toRow);
    m_grid->ensureCellVisible(toCol, toRow);
    return true;
}

void ExtractionWindow::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    platform::centreWindow(this);
    // The constructor chose the last row before the window had its final layout, so the row is
    // brought into view here.
    if (m_grid->activeRow() > 0)
        m_grid->ensureCellVisible(m_grid->activeCol(), m_grid->activeRow());
    m_grid->setFocus(Qt::OtherFocusReason);
}

// ---- the commands ----

ConditionCommands::ConditionCommands(WorkSession &session) : m_session(session) {}

// The handlers capture this, so the object has to live as long as they stay registered.
void ConditionCommands::registerCommands(CommandDispatcher &commands)
{
    commands.setHandler(u"sch"_s, [this](const CommandContext &) { openConditionWindow(); });
    commands.setHandler(u"scf"_s, [this](const CommandContext &) { extract(); });
}

void ConditionCommands::openConditionWindow()
{
    MainWindow *window = m_session.window();
    search::ConditionSearch &conditions = m_session.conditionSearch();
    if (conditions.isEvaluating())
        return;
    const int group = m_session.appSession().currentGroup;
    storage::DataFolder &data = m_session.dataFolder();
    const storage::ItemDefinitions &items = data.config.itemsOfGroup(group);
    WaitMessage wait(window);
    ConditionWindow dialog(conditions.conditions(), items, data, window, window);
    // The wait message covers only the building of the window and has to end before the modal run,
    // which waits for the user.
    wait.done();
    runModalWindow(dialog);
    switch (dialog.outcome()) {
    case ConditionWindow::Outcome::Cancelled:
        break;
    case ConditionWindow::Outcome::Released:
        conditions.release(QString(), {}); // asked in the window already
        break;
    case ConditionWindow::Outcome::Confirmed: {
        WaitMessage confirming(window);
        QList<storage::ConditionMark> marks;
        const auto progress = [window](platform::ProgressStep step, int value) { window->progress(step, value); };
        // Given up: the previous set and its marks stay, so the marks shown always belong to the set.
        if (conditions.confirm(dialog.currentSet(), data.database(group), m_session.list()->entries(), marks, progress,
                               platform::askRetryOnFileError))
            m_session.showMarks(marks);
        window->clearProgress();
        break;
    }
    }
}

void ConditionCommands::extract()
{
    if (m_session.conditionSearch().isEvaluating())
        return;
    MainWindow *window = m_session.window();
    screens::ListScreen *list = m_session.list();
    QList<storage::CustomerListEntry> matching;
    // Entries are copied in list order, so the extraction does not follow later changes to the
    // list while it is open.
    for (const storage::CustomerListEntry &e : list->entries())
        if (e.mark == storage::ConditionMark::Match)
            matching.append(e);
    if (matching.isEmpty()) {
        platform::ask(platform::MessageKind::Warning, kExtractTitle, u"条件検索合致データがありません。"_s);
        return;
    }
    // The count is read here, before matching is moved into the window below. Any answer other
    // than Yes ends the command.
    if (platform::ask(platform::MessageKind::Question, kExtractTitle,
                      u"条件検索に合致した"_s + withThousands(matching.size())
                          + u"データを抽出し、一覧表示します。\r\rよろしいですか？"_s,
                      platform::Buttons::YesNo)
        != platform::Answer::Yes)
        return;
    WaitMessage wait(window);
    ExtractionWindow dialog(*list->grid(), std::move(matching), window);
    // The lambda refers to the local dialog; the connection ends with that dialog, its sender, so
    // it cannot be called after this function returns.
    QObject::connect(
        &dialog, &ExtractionWindow::commandRequested, window,
        [this, &dialog](const QString &code, const QString &caption) { runExtractionCommand(dialog, code, caption); });
    wait.done();
    runModalWindow(dialog);
}

void ConditionCommands::runExtractionCommand(ExtractionWindow &window, const QString &code, const QString &caption)
{
    CommandDispatcher &commands = m_session.window()->commands();
    if (!code.isEmpty() && commands.hasHandler(code)) {
        // Origin and entries tell the handler to work on the extracted rows and over this window
        // instead of the whole list. The entries are passed as a pointer into the window, so a
        // handler must not keep it after the window closes.
        CommandContext context;
        context.origin = &window;
        context.entries = &window.entries();
        commands.dispatch(code, context);
        return;
    }
    // A function this version does not have yet says so rather than doing nothing.
    QString name = caption;
    // A caption without "(&" has an empty second section, so the text to remove is just "(&",
    // which does not occur, and the name stays whole.
    name.remove(u"(&"_s + name.section(u"(&"_s, 1)); // "印刷(&P)" → "印刷"
    platform::ask(platform::MessageKind::Information, kExtractTitle,
                  u"「"_s + name + u"」は、このバージョンではまだ使用できません。"_s);
}

} // namespace shell
