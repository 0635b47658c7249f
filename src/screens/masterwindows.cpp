/*
 * Builds two modal windows around a one-column grid: one picks an entry from a list of strings,
 * the other edits such a list. In the picking window m_rows holds the data and the grid fetches
 * rows from it on demand, so a change to m_rows must be followed by showRows. In the editing
 * window the grid itself holds the data: a row operation reads it with allRows, changes the string
 * list and writes it back through setRows. Results leave through getters once decide has accepted,
 * or through the saver callback, which can refuse and so keep the window open.
 */
#include "masterwindows.h"

#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/inputmethod.h"
#include "platform/message.h"
#include "platform/twips.h"
#include "platform/widgets.h"
#include "storage/masters.h"
#include "storage/textcompare.h"
#include "storage/values.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace screens {

using namespace grid;

namespace {

// A twip is 1/1440 inch, so these are about 4.2 inches and 5 inches.
constexpr int kMinimumHeightTwips = 6000;
constexpr int kWidthTwips = 7200;

QString thousands(qint64 n)
{
    // The fixed English locale gives comma grouping whatever the user's locale is: 20000 becomes
    // "20,000".
    return QLocale(QLocale::English).toString(n);
}

// Both windows: 95 % of the work area high, never lower than 6000 twips, centred.
void placeListWindow(QDialog *dialog)
{
    const QRect area = platform::workArea();
    // The multiplication comes first because integer 95 / 100 would be 0. A work area 1000 pixels
    // high gives 950; on a very low screen the minimum wins, even if it is higher than the area.
    const int height = qMax(area.height() * 95 / 100, platform::pixelsFromTwips(kMinimumHeightTwips));
    dialog->resize(platform::pixelsFromTwips(kWidthTwips), height);
    platform::centreWindow(dialog);
}

// The "並べ替え" frame: the order caption, 昇順 / 降順 and the sort button.
QGroupBox *sortFrame(const QString &orderCaption, QRadioButton **descending, QPushButton *sortButton)
{
    // Only the descending button is handed back, since the windows read the order from it alone:
    // not checked means ascending. The layout makes both radio buttons children of this frame, and
    // that common parent is what makes them exclude each other.
    auto *frame = new QGroupBox(u"並べ替え"_s);
    auto *layout = new QHBoxLayout(frame);
    auto *ascending = new QRadioButton(u"昇順"_s);
    *descending = new QRadioButton(u"降順"_s);
    ascending->setChecked(true);
    // Tab and Shift+Tab come into the pair on the checked one (the arrows then choose); Qt would land on
    // the nearer of the two until the focus has once been in the pair.
    (*descending)->setFocusPolicy(Qt::ClickFocus);
    auto *caption = new QLabel(orderCaption);
    // The shortcut letter in the caption works only through a buddy; a label takes no focus
    // itself.
    caption->setBuddy(ascending);
    layout->addWidget(caption);
    layout->addWidget(ascending);
    layout->addWidget(*descending);
    layout->addStretch(1);
    layout->addWidget(sortButton);
    return frame;
}

// A keyword box whose text is selected when it gains the focus and on F2.
class KeywordEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        // Queued so that it runs after the event that brought the focus. On a mouse click the
        // press is still to be handled, and it would place the cursor and drop a selection made
        // right here.
        QMetaObject::invokeMethod(this, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // F2 toggles between everything selected and nothing selected. With a modifier held, the
        // key goes on to the line edit like any other.
        if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
            if (hasSelectedText())
                deselect();
            else
                selectAll();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

QString masterLimitText()
{
    return u"マスタ登録数が最大数（"_s + thousands(storage::kMaxMasterEntries) + u"）に達しています。"_s;
}

// ---- master call ----

MasterCallDialog::MasterCallDialog(QStringList entries, const MasterField &field, bool learning, QWidget *parent)
    : ModalWindow(parent), m_grid(new Grid), m_learning(new QCheckBox(u"マスタ学習機能(&L)"_s)),
      m_learningNote(new QLabel(u"（抽出実行時は機能しません）"_s)), m_keyword(new KeywordEdit),
      m_status(new QStatusBar), m_rows(std::move(entries))
{
    setObjectName(u"msc"_s);
    setTitle(u"マスタ呼出"_s);
    setHelpTopic(u"msc"_s);
    // button() merely indexes m_buttons by enum value, so the whole array has to be filled before
    // the layouts and connections below use it.
    m_buttons[int(Button::Decide)] = makeDecideButton(QString());
    m_buttons[int(Button::Cancel)] = makeCancelButton(QString());
    m_buttons[int(Button::Help)] = makeHelpButton(QString());
    m_buttons[int(Button::Sort)] = platform::makeButton(u"並替(&S)"_s);
    m_buttons[int(Button::Extract)] = platform::makeButton(u"抽出(&F)"_s);
    m_learning->setChecked(learning);

    auto *top = new QHBoxLayout;
    for (Button b : {Button::Decide, Button::Cancel, Button::Help})
        top->addWidget(button(b));
    top->addSpacing(12);
    top->addWidget(m_learning);
    top->addWidget(m_learningNote);
    top->addStretch(1);

    auto *extractFrame = new QGroupBox(u"抽出"_s);
    auto *extractLayout = new QHBoxLayout(extractFrame);
    auto *keywordCaption = new QLabel(u"キーワード(&K)："_s);
    keywordCaption->setBuddy(m_keyword);
    platform::setInputMode(m_keyword, field.kanjiInput ? platform::InputMode::Japanese : platform::InputMode::Direct);
    extractLayout->addWidget(keywordCaption);
    extractLayout->addWidget(m_keyword, 1);
    extractLayout->addWidget(button(Button::Extract));

    m_grid->setObjectName(u"masterGrid"_s);
    m_grid->setMaxCols(1);
    m_grid->setEditable(false);
    m_grid->setVirtualMode(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setRowHeadersShown(false);
    m_grid->setLabelCell(1, -1);
    m_grid->setText(1, 0, field.itemName);
    m_grid->setColWidth(1, 40);
    m_grid->setRowColors(QColor(0xF8, 0xF8, 0xF8), QColor(0xF0, 0xF0, 0xF0));
    dressGrid(*m_grid);
    // Supplies the rows first to first + count - 1, cut off at the end of the list, and returns
    // how many there were. With 45 rows, a request for 10 from row 41 fills 41 to 45 and returns
    // 5; a request starting at 46 returns 0. Grid row n is m_rows.at(n - 1), as row 0 is the
    // heading.
    m_grid->setRowSource([this](int first, int count) {
        const int last = qMin(first + count - 1, int(m_rows.size()));
        for (int row = first; row <= last; ++row)
            m_grid->setText(1, row, m_rows.at(row - 1));
        return qMax(0, last - first + 1);
    });
    // Ctrl with Home or Up goes to the first row, with End or Down to the last; Enter decides.
    m_grid->addKeyHandler(this, [this](const GridKeyEvent &key) {
        if (key.key == Qt::Key_Return || key.key == Qt::Key_Enter) {
            decide();
            return true;
        }
        // With an empty list Ctrl+End would otherwise ask for row 0, the heading.
        if (!key.ctrl() || m_rows.isEmpty())
            return false;
        if (key.key == Qt::Key_Home || key.key == Qt::Key_Up)
            m_grid->setActiveCell(1, 1);
        else if (key.key == Qt::Key_End || key.key == Qt::Key_Down)
            m_grid->setActiveCell(1, int(m_rows.size()));
        else
            return false;
        return true;
    });
    // Row 0 is the heading, and a double-click there must not decide. The row passed in serves
    // only for this test; decide() takes the grid's active row.
    connect(m_grid, &Grid::cellDoubleClicked, this, [this](int, int row) {
        if (row >= 1)
            decide();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // sortFrame also fills in m_descending, which has no value before this call and which sortRows
    // reads.
    layout->addWidget(sortFrame(u"順序(&O)："_s, &m_descending, button(Button::Sort)));
    layout->addWidget(extractFrame);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);

    connect(button(Button::Decide), &QPushButton::clicked, this, &MasterCallDialog::decide);
    connect(button(Button::Sort), &QPushButton::clicked, this, &MasterCallDialog::sortRows);
    connect(button(Button::Extract), &QPushButton::clicked, this, &MasterCallDialog::extract);

    // Comes after the row source is installed, because the new row count makes the grid ask for
    // its rows.
    showRows(1);
    placeListWindow(this);
    m_grid->setFocus();
}

QPushButton *MasterCallDialog::button(Button which) const
{
    return m_buttons[int(which)];
}

bool MasterCallDialog::learningChecked() const
{
    return m_learning->isChecked();
}

void MasterCallDialog::showRows(int activeRow)
{
    // Redraw stays off until the count and the active cell are both set, so that no state in
    // between is painted.
    m_grid->setRedraw(false);
    m_grid->setMaxRows(int(m_rows.size())); // forgets the rows shown so far
    // An empty list has no row to activate, and qBound needs a lower bound that is not above the
    // upper one (here it would be 1 to 0).
    if (!m_rows.isEmpty())
        m_grid->setActiveCell(1, qBound(1, activeRow, int(m_rows.size())));
    m_grid->setRedraw(true);
    m_status->showMessage(u"%1 件"_s.arg(thousands(m_rows.size())));
}

void MasterCallDialog::sortRows()
{
    // Sorts m_rows in place, so the earlier order is gone, and a later decision with learning on
    // hands back the rows in the sorted order.
    storage::text::sortJapanese(m_rows, m_descending->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
    showRows(1);
    m_grid->setFocus();
}

void MasterCallDialog::extract()
{
    // Only trailing spaces are dropped. A keyword that is empty or all spaces leaves the rows and
    // the learning box as they are.
    const QString keyword = storage::trimSpacesRight(m_keyword->text());
    if (keyword.isEmpty())
        return;
    // Keyword and rows go through the same folding, so the comparison ignores the same differences
    // on both sides. The keyword is folded once, outside the loop.
    const QString folded = storage::text::fold(keyword);
    QStringList found;
    // Searches the rows now held, not the list first handed in: a second extraction narrows the
    // first, and this window cannot bring dropped rows back.
    for (const QString &row : std::as_const(m_rows)) {
        if (storage::text::fold(row).contains(folded))
            found.append(row);
    }
    if (found.isEmpty()) {
        platform::ask(platform::MessageKind::Information, u"マスタ呼出"_s,
                      u"該当データがなく、抽出できませんでした。"_s);
        return;
    }
    m_rows = std::move(found);
    // The rows are no longer the whole master: learning would save only these.
    m_learning->setEnabled(false);
    m_learningNote->setEnabled(false);
    showRows(1);
    m_grid->setFocus();
}

void MasterCallDialog::decide()
{
    // Without a valid active row, as in an empty list, nothing is decided and the window stays
    // open.
    const int row = m_grid->activeRow();
    if (row < 1 || row > m_rows.size())
        return;
    m_decided = true;
    m_chosen = m_rows.at(row - 1);
    // extract() disables the box without unchecking it. The enabled test therefore keeps a partial
    // list from being learned, while learningChecked() still reports the user's setting.
    if (m_learning->isEnabled() && m_learning->isChecked()) {
        QStringList learned = m_rows;
        // The chosen entry moves to the front and the others keep their order: choosing row 3 of
        // A, B, C, D gives C, A, B, D. The move is made on a copy, so m_rows and the row numbers
        // on screen stay as they were.
        learned.move(row - 1, 0);
        m_learned = std::move(learned);
    }
    // Closes last, so that the choice and the learned rows are in place when the caller learns of
    // the acceptance.
    accept();
}

// ---- master edit ----

MasterEditDialog::MasterEditDialog(const QStringList &entries, const MasterField &field, QWidget *parent)
    : ModalWindow(parent), m_grid(new Grid), m_status(new QStatusBar)
{
    setObjectName(u"mse"_s);
    setTitle(u"マスタ編集"_s);
    setHelpTopic(u"mse"_s);
    m_buttons[int(Button::Decide)] = makeDecideButton(QString());
    m_buttons[int(Button::Cancel)] = makeCancelButton(QString());
    m_buttons[int(Button::Help)] = makeHelpButton(QString());
    // The other buttons, from 並替 on in the order of Button.
    const char16_t *captions[9] = {u"並替(&S)",   u"行挿入(&T)", u"行削除(&D)",       u"新規行(&N)",      u"上移動(&U)",
                                   u"下移動(&W)", u"整理(&A)",   u"テキスト入力(&I)", u"テキスト出力(&O)"};
    // Caption i belongs to the button with value Sort + i, so this table and the Button enum must
    // be changed together. The 9 captions and the 3 buttons above fill the 12 places of m_buttons.
    for (int i = 0; i < 9; ++i)
        m_buttons[int(Button::Sort) + i] = platform::makeButton(QString::fromUtf16(captions[i]));

    auto *top = new QHBoxLayout;
    for (Button b : {Button::Decide, Button::Cancel, Button::Help})
        top->addWidget(button(b));
    top->addStretch(1);
    auto *rowFrame = new QGroupBox(u"行編集"_s);
    auto *rowLayout = new QHBoxLayout(rowFrame);
    for (Button b : {Button::Insert, Button::Delete, Button::New, Button::Up, Button::Down})
        rowLayout->addWidget(button(b));
    auto *utilityFrame = new QGroupBox(u"ユーティリティ"_s);
    auto *utilityLayout = new QHBoxLayout(utilityFrame);
    for (Button b : {Button::Tidy, Button::TextIn, Button::TextOut})
        utilityLayout->addWidget(button(b));

    m_grid->setObjectName(u"masterEditGrid"_s);
    m_grid->setMaxCols(1);
    m_grid->setFixedRowCount(false);
    m_grid->setTextCell(1, -1, kEntryBytes);
    m_grid->setImeOn(1, -1, field.kanjiInput);
    m_grid->setText(1, 0, field.itemName);
    m_grid->setColWidth(1, 40);
    auto *edits = new EditState(this);
    m_grid->setEditState(edits);
    // Only the step to modified is passed on. Nothing in this class resets m_changed, so once set
    // it lasts as long as the window.
    connect(edits, &EditState::modifiedChanged, this, [this](bool modified) {
        if (modified)
            markChanged();
    });
    attachConventions(m_grid);
    dressGrid(*m_grid);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(sortFrame(u"順序(&R)："_s, &m_descending, button(Button::Sort)));
    layout->addWidget(rowFrame);
    layout->addWidget(utilityFrame);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);

    connect(button(Button::Decide), &QPushButton::clicked, this, &MasterEditDialog::decide);
    connect(button(Button::Sort), &QPushButton::clicked, this, &MasterEditDialog::sortRows);
    connect(button(Button::Insert), &QPushButton::clicked, this, &MasterEditDialog::insertRow);
    connect(button(Button::Delete), &QPushButton::clicked, this, &MasterEditDialog::deleteRow);
    connect(button(Button::New), &QPushButton::clicked, this, &MasterEditDialog::newRow);
    connect(button(Button::Up), &QPushButton::clicked, this, [this] { moveRow(-1); });
    connect(button(Button::Down), &QPushButton::clicked, this, [this] { moveRow(1); });
    connect(button(Button::Tidy), &QPushButton::clicked, this, &MasterEditDialog::tidy);
    // The window is marked changed before the request goes out, whatever the receiver then does.
    // The number sent leaves out trailing empty rows.
    connect(button(Button::TextIn), &QPushButton::clicked, this, [this] {
        markChanged();
        emit textExchangeRequested(u"mxi"_s, int(rowsToSave().size()));
    });
    connect(button(Button::TextOut), &QPushButton::clicked, this, [this] {
        // rowsToSave() also commits a cell still being edited, so the count includes text just
        // typed.
        const int rows = int(rowsToSave().size());
        if (rows == 0) {
            platform::ask(platform::MessageKind::Warning, u"マスタ編集"_s, u"テキスト出力するデータがありません。"_s);
            return;
        }
        emit textExchangeRequested(u"mxo"_s, rows);
    });

    // One empty row after the entries while there is room for another; the cursor starts there.
    QStringList rows = entries.mid(0, storage::kMaxMasterEntries);
    if (rows.size() < storage::kMaxMasterEntries)
        rows.append(QString());
    // Three entries give 4 rows with the cursor in row 4. A full list gets no spare row, and the
    // cursor starts on its last entry.
    setRows(rows, int(rows.size()));
    placeListWindow(this);
    m_grid->setFocus();
}

QPushButton *MasterEditDialog::button(Button which) const
{
    return m_buttons[int(which)];
}

void MasterEditDialog::setRows(const QStringList &rows, int activeRow)
{
    // Calling markChanged is left to the callers: operations that alter the data do so themselves,
    // while the constructor and newRow do not. The guard lasts until the end of the method and so
    // covers the whole rewrite.
    EditState::Guard guard(m_grid->editState());
    m_grid->setRedraw(false);
    // The grid keeps at least one row even for an empty list, so there is a cell for the cursor.
    // The count must be set before the clip, whose target range ends at maxRows().
    m_grid->setMaxRows(qMax(1, int(rows.size())));
    m_grid->setClip(1, 1, 1, m_grid->maxRows(), storage::joinClip(rows, storage::ClipForm::Column));
    // Callers may pass a row that no longer exists: after deleting row 5 of 5 the request is still
    // 5, and the cursor lands on row 4.
    setActiveCell(*m_grid, 1, qBound(1, activeRow, m_grid->maxRows()));
    m_grid->setRedraw(true);
    m_status->showMessage(u"%1 行"_s.arg(thousands(m_grid->maxRows())));
}

QStringList MasterEditDialog::allRows() const
{
    // Text being typed is still in the cell editor; without the commit it would be missing from
    // the result and lost when setRows writes the rows back.
    m_grid->commitEdit();
    QStringList rows;
    rows.reserve(m_grid->maxRows());
    for (int row = 1; row <= m_grid->maxRows(); ++row)
        rows.append(m_grid->text(1, row));
    return rows;
}

QStringList MasterEditDialog::rowsToSave() const
{
    QStringList rows = allRows();
    // Cuts empty rows from the end only: "A", "", "B", "", "" becomes "A", "", "B". A row holding
    // just spaces counts as text.
    while (!rows.isEmpty() && rows.constLast().isEmpty())
        rows.removeLast();
    return rows;
}

void MasterEditDialog::appendEntries(const QStringList &entries)
{
    QStringList rows = rowsToSave() + entries;
    // Entries beyond the limit are cut off without a message.
    rows = rows.mid(0, storage::kMaxMasterEntries);
    // Taken before the spare row is added. Three rows and two new entries make 5, so next is 6,
    // the spare row; at the limit there is none, and the minimum below keeps the cursor on the
    // last entry.
    const int next = int(rows.size()) + 1;
    if (rows.size() < storage::kMaxMasterEntries)
        rows.append(QString());
    setRows(rows, std::min(next, int(rows.size())));
    markChanged();
}

bool MasterEditDialog::belowLimit()
{
    // Counts the rows of the grid, empty ones included, so the spare row at the end uses up a
    // place too.
    if (m_grid->maxRows() < storage::kMaxMasterEntries)
        return true;
    platform::ask(platform::MessageKind::Warning, u"マスタ編集"_s, masterLimitText());
    return false;
}

void MasterEditDialog::insertRow()
{
    if (!belowLimit())
        return;
    const int row = qMax(1, m_grid->activeRow());
    QStringList rows = allRows();
    // The empty row takes the place of the active one, which moves down with all below it; the
    // cursor stays on the empty row.
    rows.insert(row - 1, QString());
    setRows(rows, row);
    markChanged();
    m_grid->setFocus();
}

void MasterEditDialog::deleteRow()
{
    const int row = qMax(1, m_grid->activeRow());
    QStringList rows = allRows();
    rows.removeAt(row - 1);
    if (rows.isEmpty())
        rows.append(QString()); // never fewer than one row
    // The following row has moved up into this number, so the same row number puts the cursor on
    // it.
    setRows(rows, row);
    markChanged();
    m_grid->setFocus();
}

void MasterEditDialog::newRow()
{
    if (!belowLimit())
        return;
    QStringList rows = allRows();
    // The new row is empty and last, so rowsToSave() would drop it again; there is nothing new to
    // save until text is typed, and markChanged is not called.
    rows.append(QString());
    setRows(rows, int(rows.size()));
    m_grid->setFocus();
}

void MasterEditDialog::moveRow(int step)
{
    const int row = m_grid->activeRow();
    const int other = row + step;
    // Stops the first row from moving up (other would be 0) and the last from moving down.
    if (row >= 1 && other >= 1 && other <= m_grid->maxRows()) {
        QStringList rows = allRows();
        rows.swapItemsAt(row - 1, other - 1);
        // The cursor goes with the moved entry, so repeated clicks carry the same entry further.
        setRows(rows, other);
    }
    markChanged();
    m_grid->setFocus();
}

void MasterEditDialog::sortRows()
{
    QStringList rows = allRows();
    storage::text::sortJapanese(rows, m_descending->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
    setRows(rows, 1);
    markChanged();
    m_grid->setFocus();
}

void MasterEditDialog::tidy()
{
    markChanged();
    if (platform::ask(platform::MessageKind::Question, u"マスタ編集"_s,
                      u"現在の表示順で連続する同じデータを一つに整理、及び空白データ（最後の行以外）を削除します。\r\r"
                      u"よろしいですか？"_s,
                      platform::Buttons::YesNo)
        != platform::Answer::Yes)
        return;
    QStringList rows = allRows();
    const storage::MasterTidy removed = storage::tidyMasterEntries(rows);
    // The list may now be shorter than the active row number; the cursor then goes to the last
    // row.
    setRows(rows, qMin(m_grid->activeRow(), int(rows.size())));
    platform::ask(platform::MessageKind::Information, u"マスタ編集"_s,
                  u"マスタの整理を完了しました。\r\r同一データ数 ： "_s + thousands(removed.duplicates)
                      + u"\r空白データ数 ： "_s + thousands(removed.empties));
    m_grid->setFocus();
}

void MasterEditDialog::decide()
{
    // The window closes when the saver returns true or none is set. On false it stays open with
    // the rows untouched, so the user can try again.
    if (m_saver && !m_saver(rowsToSave()))
        return;
    accept();
}

} // namespace screens
