#include "basicscreen.h"

#include "conditionmarks.h"
#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "grid/griddelegates.h"
#include "imagescreen.h"
#include "itemdefinitions.h"
#include "platform/beep.h"
#include "platform/inputmethod.h"
#include "platform/twips.h"
#include "storage/cp932.h"
#include "storage/values.h"

#include <QAbstractItemDelegate>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <array>

using namespace Qt::StringLiterals;

namespace screens {

using namespace grid;

namespace {

constexpr int kScratchLeftTwips = 10140; // the scratch pad takes the width right of this
constexpr int kMarginTwips = 60;
constexpr int kMinimumWidthTwips = 9000;

// The row of the side column that holds "更新日を更新": a check box with its caption beside it. The
// grid's own check cells are bare boxes; this row needs the words to be understood.
class CaptionedCheckDelegate : public CellDelegate
{
public:
    CaptionedCheckDelegate(Grid *grid, QString caption) : CellDelegate(grid), m_caption(std::move(caption)) {}

    // The width the box and the whole caption beside it need.
    static int neededWidth(const QFontMetrics &metrics, const QString &caption)
    {
        return kBoxLeft + kBoxSide + kCaptionGap + metrics.horizontalAdvance(caption) + kCaptionRight + 2;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {neededWidth(option.fontMetrics, m_caption), option.fontMetrics.height() + 6};
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return event->type() == QEvent::MouseButtonDblClick;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        m_grid->clickCell(index.column() + 1, index.row() + 1);
        return true;
    }

protected:
    void paintContent(QPainter *painter, const QStyleOptionViewItem &option, const CellStyle &style, int col,
                      int row) const override
    {
        const QRect r = option.rect;
        const int side = qMin(kBoxSide, r.height() - 4);
        const QRect box(r.left() + kBoxLeft, r.center().y() - side / 2, side, side);
        paintCheckBox(painter, box, m_grid->gridModel()->rawText(col, row) == u"1"_s, style.locked);
        painter->save();
        painter->setPen(Qt::black);
        painter->setFont(option.font);
        painter->drawText(r.adjusted(kBoxLeft + box.width() + kCaptionGap, 0, -kCaptionRight, 0),
                          int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), m_caption);
        painter->restore();
    }

private:
    static constexpr int kBoxLeft = 4;
    static constexpr int kBoxSide = 13;
    static constexpr int kCaptionGap = 4;
    static constexpr int kCaptionRight = 2;
    QString m_caption;
};

// The tab strip keeps the keyboard after a tab is chosen (by mouse, by its Alt key, by Up from the page),
// so the chosen tab shows the focus frame whenever the strip has the focus. Styles that draw the frame
// only after the Tab key moved the focus would otherwise leave typing on the strip unseen.
class FocusMarkedTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    void initStyleOption(QStyleOptionTab *option, int tabIndex) const override
    {
        QTabBar::initStyleOption(option, tabIndex);
        if (hasFocus() && tabIndex == currentIndex())
            option->state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    }
};

class TabStrip : public QTabWidget
{
public:
    explicit TabStrip(QWidget *parent) : QTabWidget(parent) { setTabBar(new FocusMarkedTabBar(this)); }
};

Grid *makeItemGrid(QWidget *parent, const QString &name, int cols, int rows)
{
    auto *grid = new Grid(parent);
    grid->setObjectName(name);
    grid->setMaxCols(cols);
    grid->setMaxRows(rows);
    // Until the item definitions arrive a row has no name (not a row number).
    for (int row = 1; row <= rows; ++row)
        grid->setText(0, row, u""_s);
    grid->setColWidth(0, 17);
    // A heading row of two lines, for the headings that are wider than their columns.
    grid->setRowHeight(0, (2 * grid->fontMetrics().height() + 6) * 0.75);
    return grid;
}

QWidget *pageWith(QWidget *content, QWidget *below = nullptr)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    layout->addWidget(content, 1);
    if (below)
        layout->addWidget(below);
    return page;
}

} // namespace

// ---- MemoEdit ----

MemoEdit::MemoEdit(QWidget *parent, int maxBytes) : QPlainTextEdit(parent), m_maxBytes(maxBytes)
{
    // The memo is written in Japanese: the input method comes on as the user moves into it, as it does in
    // the cells of a kanji-input item.
    platform::setInputMode(this, platform::InputMode::Japanese);
}

int MemoEdit::storedBytes(QStringView text)
{
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue; // CR LF counts once, at its LF
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            bytes += 2;
        else if (c.isHighSurrogate() && i + 1 < text.size())
            bytes += int(storage::cp932::byteLength(text.mid(i++, 2)));
        else
            bytes += int(storage::cp932::byteLength(text.mid(i, 1)));
    }
    return bytes;
}

int MemoEdit::roomFor(int selectedBytes) const
{
    return m_maxBytes - (storedBytes(toPlainText()) - selectedBytes);
}

void MemoEdit::keyPressEvent(QKeyEvent *event)
{
    const bool ctrlOrAlt = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_F2 && !ctrlOrAlt) {
        QTextCursor cursor = textCursor();
        if (cursor.hasSelection())
            cursor.movePosition(QTextCursor::End);
        else
            cursor.select(QTextCursor::Document);
        setTextCursor(cursor);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Up && !(event->modifiers() & Qt::ShiftModifier) && !ctrlOrAlt) {
        const QTextCursor cursor = textCursor();
        const QTextBlock block = cursor.block();
        const QTextLayout *layout = block.layout();
        const int line = layout ? layout->lineForTextPosition(cursor.positionInBlock()).lineNumber() : 0;
        if (block.blockNumber() == 0 && line <= 0) {
            event->accept();
            emit upFromFirstLine();
            return;
        }
    }
    if (m_maxBytes > 0 && !ctrlOrAlt) {
        QString added;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            added = u"\n"_s;
        else if (!event->text().isEmpty() && event->text().at(0).isPrint())
            added = event->text();
        if (!added.isEmpty() && storedBytes(added) > roomFor(storedBytes(textCursor().selectedText()))) {
            platform::beep();
            emit inputRejected();
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    if (m_maxBytes > 0 && !commit.isEmpty()
        && storedBytes(commit) > roomFor(storedBytes(textCursor().selectedText()))) {
        // The composition ends, but nothing of it enters the text.
        QInputMethodEvent refused(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&refused);
        platform::beep();
        emit inputRejected();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void MemoEdit::insertFromMimeData(const QMimeData *source)
{
    if (m_maxBytes <= 0 || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    int room = roomFor(storedBytes(textCursor().selectedText()));
    qsizetype fits = 0;
    while (fits < text.size()) {
        const qsizetype step = (text.at(fits).isHighSurrogate() && fits + 1 < text.size()) ? 2 : 1;
        const int bytes = storedBytes(QStringView(text).mid(fits, step));
        if (bytes > room)
            break;
        room -= bytes;
        fits += step;
    }
    if (fits < text.size()) {
        platform::beep();
        emit inputRejected();
    }
    if (fits > 0)
        insertPlainText(text.left(fits));
}

void MemoEdit::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    // Only the user's own move into the box selects its text, so that typing replaces it. The focus coming
    // back (from a message box, after a command, with the screen shown again) keeps the caret where it was.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
        selectAll();
        break;
    default:
        break;
    }
}

// ---- BasicScreen ----

BasicScreen::BasicScreen(EditState *editState, QWidget *parent)
    : QWidget(parent), m_editState(editState), m_tabs(new TabStrip(this)), m_memo(new MemoEdit(nullptr, kMemoBytes)),
      m_memoCaption(new QLabel(u"（全角２４０文字／半角４８０文字まで入力できます）"_s)), m_side(new Grid(this)),
      m_scratch(new QPlainTextEdit(this))
{
    setObjectName(u"aab"_s);
    setWindowTitle(u"基本入力"_s);
    // The main window is never smaller than 9000 × 6000 twips and spans the screen across its width; in
    // height the screen gets what the menus, toolbars and status bar leave, well under 6000 twips. A
    // minimum height of its own would push the screen's bottom (and the side column's last buttons) out
    // of the window, so it asks for none and its parts fit whatever height it gets.
    setMinimumWidth(platform::pixelsFromTwips(kMinimumWidthTwips));
    m_tabs->setObjectName(u"tabs"_s);

    m_strings = makeItemGrid(this, u"stringGrid"_s, 3, storage::kStringItems);
    m_strings->setText(1, 0, u"文字列データ"_s);
    // The button columns are 5 characters wide, narrower than their headings: those take two lines.
    m_strings->setText(2, 0, u"マスタ\n呼出"_s);
    m_strings->setText(3, 0, u"マスタ\n登録"_s);
    m_strings->setTextCell(1, -1, kStringBytes);
    m_strings->setButtonCell(2, -1, u"呼出"_s);
    m_strings->setButtonCell(3, -1, u"登録"_s);
    m_strings->setColWidth(1, 37);
    m_strings->setColWidth(2, 5);
    m_strings->setColWidth(3, 5);
    // Addresses and names are the longest texts: a wider window shows more of them.
    m_strings->setStretchCols({1});

    m_numbers = makeItemGrid(this, u"numberGrid"_s, 1, storage::kNumberItems);
    m_numbers->setText(1, 0, u"数値データ"_s);
    m_numbers->setNumberCell(1, -1, 0, false);
    m_numbers->setColWidth(1, 16);

    m_dates = makeItemGrid(this, u"dateGrid"_s, 2, storage::kDateItems);
    m_dates->setText(1, 0, u"日付データ"_s);
    m_dates->setText(2, 0, u""_s);
    m_dates->setDateCell(1, -1);
    m_dates->setButtonCell(2, -1, u"カレンダ"_s);
    m_dates->setColWidth(1, 10);
    m_dates->setColWidth(2, 7);

    m_checks = makeItemGrid(this, u"checkGrid"_s, 1, storage::kCheckItems);
    m_checks->setText(1, 0, u"チェック\nデータ"_s);
    m_checks->setCheckCell(1, -1);
    m_checks->setColWidth(1, 6);

    m_memo->setObjectName(u"memo"_s);
    m_memoCaption->setObjectName(u"memoCaption"_s);
    connect(m_memo, &QPlainTextEdit::textChanged, m_editState, &EditState::markModified);
    connect(m_memo, &MemoEdit::upFromFirstLine, this, &BasicScreen::focusTabStrip);

    m_tabs->addTab(pageWith(m_strings), u" 文字(&1) "_s);
    m_tabs->addTab(pageWith(m_numbers), u" 数値(&2) "_s);
    m_tabs->addTab(pageWith(m_dates), u" 日付(&3) "_s);
    m_tabs->addTab(pageWith(m_checks), u" チェック(&4) "_s);
    m_tabs->addTab(pageWith(m_memo, m_memoCaption), u" 覚書(&5) "_s);
    connect(m_tabs, &QTabWidget::currentChanged, this, &BasicScreen::selectTab);
    m_tabs->tabBar()->installEventFilter(this);

    for (Grid *grid : {m_strings, m_numbers, m_dates, m_checks}) {
        // Up in the first row leaves the grid for the tab strip; added before the conventions so
        // that it comes first.
        grid->addKeyHandler(this, [this, grid](const GridKeyEvent &key) {
            if (key.key != Qt::Key_Up || key.ctrl() || key.shift() || grid->activeRow() != 1)
                return false;
            focusTabStrip();
            return true;
        });
        grid->setEditState(m_editState);
        attachConventions(grid);
        dressGrid(*grid);
        setActiveCell(*grid, 1, 1);
    }
    connect(m_strings, &Grid::buttonClicked, this, [this](int col, int row) {
        if (col == 1)
            return;
        setActiveCell(*m_strings, 1, row);
        emit commandRequested(col == 2 ? u"msc"_s : u"msr"_s, row);
    });
    connect(m_dates, &Grid::buttonClicked, this, [this](int col, int row) {
        if (col != 2)
            return;
        setActiveCell(*m_dates, 1, row);
        emit commandRequested(u"cal"_s, row);
    });

    buildSideColumn();

    m_scratch->setObjectName(u"scratchPad"_s);
    QFont fixed(u"ＭＳ ゴシック"_s);
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    m_scratch->setFont(fixed);
    m_scratch->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scratch->hide();

    selectTab(StringTab);
    layoutChildren();
}

void BasicScreen::buildSideColumn()
{
    Grid &side = *m_side;
    side.setObjectName(u"sideGrid"_s);
    side.setMaxCols(1);
    side.setMaxRows(kSideRows);
    side.setColHeadersShown(false);
    side.setRowHeadersShown(false);
    side.setColWidth(1, 13);
    side.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutChildren shows the scroll bar when the rows need it; scrolling goes by pixels, as the picture
    // row is far taller than the others.
    side.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    side.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    side.setPictureCell(1, PictureRow);
    side.setRowHeight(PictureRow, 72);
    side.setButtonCell(1, ImageSetRow, u"画像設定"_s);
    side.setTextCell(1, ImagePathRow, kImagePathBytes);
    side.setRowHidden(ImagePathRow, true);
    side.setButtonCell(1, ImageClearRow, u"画像消去"_s);
    side.setLabelCell(1, UpdateCaptionRow);
    side.setText(1, UpdateCaptionRow, u"更新日"_s);
    side.setDateCell(1, UpdateDateRow, storage::kFirstDate, storage::kLastDisplayDate);
    side.setLocked(1, UpdateDateRow, true);
    side.setCheckCell(1, RenewUpdateRow);
    side.setText(1, RenewUpdateRow, u"1"_s);
    side.setItemDelegateForRow(RenewUpdateRow - 1, new CaptionedCheckDelegate(&side, u"更新日を更新"_s));
    // 13 character widths, or what the tick's caption needs (the buttons' captions the grid fits itself).
    side.setColWidth(
        1, qMax(13.0, side.pixelsToChars(CaptionedCheckDelegate::neededWidth(side.fontMetrics(), u"更新日を更新"_s))));
    side.setButtonCell(1, ZipToAddressRow, u"郵便番号→住所"_s);
    side.setButtonCell(1, AddressToZipRow, u"住所→郵便番号"_s);
    side.setButtonCell(1, MailerRow, u"メーラ起動"_s);
    side.setButtonCell(1, BrowserRow, u"ブラウザ起動"_s);
    side.setButtonCell(1, ScratchToggleRow, u"表示切替"_s);
    side.setButtonCell(1, ScratchClearRow, u"クリア"_s);
    dressGrid(side, DressMode::PerCell);
    setConditionMark(storage::ConditionMark::Unmarked);
    // The picture row is never entered, and nothing here (not even Delete) changes the customer file: the
    // side column has no edit state to mark.
    attachConventions(&side, KeyRange{1, 1, ImageSetRow, kSideRows});
    setActiveCell(side, 1, ImageSetRow);
    side.scrollToTop(); // a column that has to scroll starts at its picture
    connect(&side, &Grid::buttonClicked, this, [this](int, int row) {
        if (m_side->cellKind(1, row) == CellKind::Button)
            onSideButton(row);
    });
}

void BasicScreen::onSideButton(int row)
{
    // Buttons whose actions live elsewhere announce their command code.
    static const QHash<int, QString> commands = {{ImageSetRow, u"bi1"_s},     {ImageClearRow, u"bi2"_s},
                                                 {ZipToAddressRow, u"zp1"_s}, {AddressToZipRow, u"zp2"_s},
                                                 {MailerRow, u"mil"_s},       {BrowserRow, u"brw"_s}};
    if (const auto it = commands.constFind(row); it != commands.constEnd())
        emit commandRequested(*it, 0);
    else if (row == ScratchToggleRow)
        toggleScratchPad();
    else if (row == ScratchClearRow)
        clearScratchPad();
}

void BasicScreen::selectTab(int index)
{
    if (m_tabs->currentIndex() != index) {
        m_tabs->setCurrentIndex(index); // comes back here through currentChanged
        return;
    }
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->widget(i)->setEnabled(i == index);
}

void BasicScreen::activate()
{
    const int tab = m_tabs->currentIndex();
    if (tab >= StringTab && tab <= CheckTab)
        std::array{m_strings, m_numbers, m_dates, m_checks}[size_t(tab)]->setFocus(Qt::OtherFocusReason);
    else
        m_memo->setFocus(Qt::OtherFocusReason);
}

void BasicScreen::focusTabStrip()
{
    m_tabs->tabBar()->setFocus(Qt::OtherFocusReason);
}

void BasicScreen::focusPage()
{
    switch (m_tabs->currentIndex()) {
    case StringTab:
    case NumberTab:
    case DateTab:
    case CheckTab: {
        Grid *grid = std::array{m_strings, m_numbers, m_dates, m_checks}[size_t(m_tabs->currentIndex())];
        setActiveCell(*grid, 1, 1);
        grid->setFocus(Qt::OtherFocusReason);
        break;
    }
    case MemoTab:
        m_memo->setFocus(Qt::TabFocusReason); // the user's Down from the tab strip: a move into the memo
        break;
    default:
        break;
    }
}

bool BasicScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Choosing a tab by mouse or by its Alt key puts the focus on the tab strip before the page changes;
    // otherwise hiding the page that held the focus would send it out of the screen. Down then enters the
    // new page.
    if (watched == m_tabs->tabBar() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Shortcut))
        focusTabStrip();
    if (watched == m_tabs->tabBar() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down) {
            focusPage();
            return true;
        }
        if (key->key() == Qt::Key_Up)
            return true; // the focus stays on the tab strip
    }
    return QWidget::eventFilter(watched, event);
}

void BasicScreen::applyItemDefinitions(const storage::ItemDefinitions &items)
{
    applyBasicDefinitions(*m_strings, *m_numbers, *m_dates, *m_checks, items);
}

void BasicScreen::fillFrom(const storage::CustomerRecord &record, storage::ConditionMark mark)
{
    EditState::Guard guard(m_editState);
    const struct
    {
        Grid *grid;
        const QString &text;
    } blocks[] = {{m_strings, record.qClpAabStr},
                  {m_numbers, record.qClpAabNum},
                  {m_dates, record.qClpAabDte},
                  {m_checks, record.qClpAabChk}};
    for (const auto &block : blocks) {
        block.grid->setRedraw(false);
        // An empty column text means every row is empty: the block is cleared all the same.
        block.grid->setClip(1, 1, 1, block.grid->maxRows(), block.text);
        block.grid->setRedraw(true);
    }
    QString memo = record.qOboe;
    memo.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    m_memo->setPlainText(memo);
    m_side->setRedraw(false);
    setImagePath(record.qImg);
    showUpdateDate(record.lDteUpd);
    setConditionMark(mark);
    m_side->setRedraw(true);
}

void BasicScreen::writeTo(storage::CustomerRecord &record)
{
    for (Grid *grid : {m_strings, m_numbers, m_dates, m_checks})
        grid->commitEdit();
    record.qClpAabStr = m_strings->clip(1, 1, 1, m_strings->maxRows());
    record.qClpAabNum = m_numbers->clip(1, 1, 1, m_numbers->maxRows());
    record.qClpAabDte = m_dates->clip(1, 1, 1, m_dates->maxRows());
    record.qClpAabChk = m_checks->clip(1, 1, 1, m_checks->maxRows());
    record.qOboe = m_memo->toPlainText().replace(u'\n', u"\r\n"_s);
    record.qImg = imagePath();
    record.lDteUpd = shownUpdateDate();
}

bool BasicScreen::renewUpdateDate() const
{
    return m_side->text(1, RenewUpdateRow) == u"1"_s;
}

void BasicScreen::setRenewUpdateDate(bool on)
{
    EditState::Guard guard(m_editState);
    m_side->setText(1, RenewUpdateRow, on ? u"1"_s : u"0"_s);
}

void BasicScreen::showUpdateDate(int date)
{
    EditState::Guard guard(m_editState);
    m_side->setText(1, UpdateDateRow, storage::formatDate(date));
}

int BasicScreen::shownUpdateDate() const
{
    return m_side->dateValue(1, UpdateDateRow);
}

void BasicScreen::setConditionMark(storage::ConditionMark mark)
{
    const QColor color = conditionMarkColor(mark);
    m_side->setBackground(1, UpdateCaptionRow, color);
    m_side->setBackground(1, UpdateDateRow, color);
}

QString BasicScreen::imagePath() const
{
    return m_side->text(1, ImagePathRow);
}

void BasicScreen::setImagePath(const QString &path)
{
    EditState::Guard guard(m_editState);
    m_side->setText(1, ImagePathRow, path);
    // A picture that cannot be read leaves the cell empty, silently; the path stays.
    m_side->setPicture(1, PictureRow, path);
}

void BasicScreen::toggleScratchPad()
{
    m_scratch->setVisible(m_scratch->isHidden());
    layoutChildren();
}

void BasicScreen::clearScratchPad()
{
    m_scratch->clear();
}

void BasicScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void BasicScreen::layoutChildren()
{
    const auto px = platform::pixelsFromTwips;
    const int margin = px(kMarginTwips);
    const int innerWidth = width();
    const int innerHeight = height();

    // Side column: its one column (13 character widths, or what its captions need), as tall as its rows.
    // When the screen is shorter than that (the default window leaves it about two thirds of the rows'
    // height) the column scrolls, with a scroll bar beside the column, so that every button stays within
    // reach.
    const int frame = 2 * m_side->frameWidth();
    int sideHeight = frame;
    for (int row = 1; row <= kSideRows; ++row)
        if (!m_side->isRowHidden(row))
            sideHeight += m_side->verticalHeader()->sectionSize(row - 1);
    const int room = qMax(0, innerHeight - 2 * margin);
    const bool scrolls = sideHeight > room;
    m_side->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int sideWidth =
        m_side->columnWidth(0) + frame + (scrolls ? m_side->verticalScrollBar()->sizeHint().width() : 0);
    const int scratchLeft = px(kScratchLeftTwips);
    // The scratch pad, when shown, takes the room right of 10140 twips; in a window narrower than that, or
    // while the pad is hidden, the side column sits at the right edge and the tab strip takes the width.
    const int sideRight = m_scratch->isHidden() ? innerWidth : qMin(scratchLeft, innerWidth);
    const int sideLeft = qMax(0, sideRight - margin - sideWidth);
    m_side->setGeometry(sideLeft, margin, sideWidth, qMin(sideHeight, room));

    // Tab strip: the space left of the side column, the window's inner height less 120 twips.
    m_tabs->setGeometry(margin, margin, qMax(0, sideLeft - 2 * margin), qMax(0, innerHeight - px(120)));

    // Scratch pad: right of the side column, inner height less 420 twips, inner width less 10140 twips.
    m_scratch->setGeometry(scratchLeft, margin, qMax(0, innerWidth - scratchLeft - margin),
                           qMax(0, innerHeight - px(420)));
}

} // namespace screens
