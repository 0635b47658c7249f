/*
 * Lets the user set the options of one text import or export and checks them before the caller
 * runs it. The constructor fills an option grid and, when the setup asks for items, a grid of item
 * switches from the options handed in. Pressing OK leads to decide(), which commits open edits,
 * stores the row range, asks its question and accepts. options() reads the grids anew at each
 * call, while startRow() and endRow() give what decide() stored, so the range is valid only after
 * an accepted export. switchCell() is the one mapping from item number to grid cell, used for both
 * filling and reading.
 */
#include "textexchangedialog.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/filedialogs.h"
#include "platform/message.h"
#include "platform/widgets.h"
#include "storage/values.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

const QString kTitle = u"テキスト入出力"_s;
constexpr int kFileNameBytes = 480;
// The item grid is as long as its longest column pair, the text items; the other kinds end earlier
// and their remaining cells are locked.
constexpr int kItemRows = storage::kStringItems;

QString withThousands(int value)
{
    return storage::formatNumber(QString::number(value), storage::screenNumberFormat(0, true));
}

// The position in each list, counted from 1, is the code kept in the options: delimiter 2 is the
// semicolon, qualifier 3 is none, encoding 1 is Shift JIS. Reordering or inserting entries changes
// the meaning of options already stored.
const QStringList kDelimiters = {u", （コンマ）"_s, u"; （セミコロン）"_s, u"{タブ}"_s};
const QStringList kQualifiers = {u"\" （ダブルクォーテーション）"_s, u"' （シングルクォーテーション）"_s, u"{なし}"_s};
const QStringList kEncodings = {u"シフトJIS"_s, u"UTF-8"_s};

// An out-of-range code becomes the fallback, not the nearest bound: clampedCode(7, 3, 1) gives 1.
// It guards both directions, the stored options on the way in and the list choice on the way out.
int clampedCode(int code, int last, int fallback)
{
    return code >= 1 && code <= last ? code : fallback;
}

} // namespace

// Each item kind owns two columns, the caption and to its right the switch, and the index within
// the kind is the row. A date item with index 5 has pair 2, hence column 6, row 5, with its
// caption in column 5. The subtraction needs the ItemKind values to stay consecutive in the order
// text, number, date, check.
QPoint TextExchangeDialog::switchCell(int basicItem)
{
    const storage::ItemSlot slot = storage::itemSlot(basicItem);
    const int pair = int(slot.kind) - int(storage::ItemKind::String); // 0 text, 1 number, 2 date, 3 check
    return {pair * 2 + 2, slot.index};
}

// The setup is copied into m_setup because browse() and decide() still need the direction and the
// operation name after construction.
TextExchangeDialog::TextExchangeDialog(const TextExchangeSetup &setup, const exchange::TextExchangeOptions &options,
                                       QWidget *parent)
    : ModalWindow(parent), m_setup(setup), m_options(new grid::Grid(this))
{
    setObjectName(u"tio"_s);
    setTitle(kTitle);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    setHelpTopic(u"tio"_s);

    auto *operation = new QLabel(setup.operationName, this);
    operation->setObjectName(u"operationLabel"_s);

    // The option rows: heading, value, and the "参照" button or the row hint.
    grid::Grid &g = *m_options;
    g.setObjectName(u"optionGrid"_s);
    g.setMaxCols(2);
    // EndRow is the last enumerator and rows count from 1, so its value is also the number of
    // rows.
    g.setMaxRows(EndRow);
    g.setColHeadersShown(false);
    const QStringList headings = {u"テキストファイル名"_s, u"フィールド区切り記号"_s, u"テキスト区切り記号"_s,
                                  u"文字コード"_s,         u"出力開始行"_s,           u"出力終了行"_s};
    for (int row = FileRow; row <= EndRow; ++row)
        g.setText(0, row, headings[row - 1]);
    g.setTextCell(1, FileRow, kFileNameBytes);
    g.setButtonCell(2, FileRow, u"参照"_s);
    // Indexed by row number: the two null slots stand for row 0 and FileRow, which have no list.
    const QStringList *entries[] = {nullptr, nullptr, &kDelimiters, &kQualifiers, &kEncodings};
    for (int row : {DelimiterRow, QualifierRow, EncodingRow}) {
        g.setComboCell(1, row, *entries[row]);
        g.setLabelCell(2, row);
        g.setLocked(2, row, true);
    }
    // Keeps the upper bound at 1 or more, so that a setup with lastRow 0 doesn't show the hint as
    // 1～0.
    const int last = std::max(1, setup.lastRow);
    for (int row : {StartRow, EndRow}) {
        g.setNumberCell(1, row, 0, false, 0, last);
        g.setLabelCell(2, row);
        g.setText(2, row, u"（1～"_s + withThousands(last) + u"）"_s);
        g.setLocked(2, row, true);
        // An import hides the range rows instead of leaving them out, so the row numbers are the
        // same in both directions.
        g.setRowHidden(row, setup.isImport);
    }
    g.setText(1, FileRow, options.fileName);
    // Codes that are missing or out of range open as comma, no qualifier and Shift JIS.
    setListIndex(DelimiterRow, clampedCode(options.delimiter, 3, 1));
    setListIndex(QualifierRow, clampedCode(options.qualifier, 3, 3));
    setListIndex(EncodingRow, clampedCode(options.encoding, 2, 1));
    if (!setup.isImport) {
        // With lastRow 0 both range fields open on 0, a value decide() rejects as an invalid row.
        g.setText(1, StartRow, QString::number(setup.lastRow > 0 ? 1 : 0));
        g.setText(1, EndRow, QString::number(setup.lastRow));
    }
    g.setColWidth(0, 20);
    g.setColWidth(1, 44);
    g.setColWidth(2, 12);
    grid::attachConventions(m_options);
    connect(m_options, &grid::Grid::buttonClicked, this, [this](int col, int row) {
        if (col == 2 && row == FileRow)
            browse();
    });
    // The row numbers serve as counts here: 4 rows are visible for an import, 6 for an export. The
    // grid is fixed to exactly that height, with one pixel more per row and the frame on both
    // sides.
    const int shownRows = setup.isImport ? EncodingRow : EndRow;
    m_options->setFixedHeight(shownRows * (grid::Grid::pointsToPixels(g.rowHeight(1)) + 1) + 2 * m_options->frameWidth()
                              + 2);

    // The item switches: text, number, date and check items in four column pairs.
    if (setup.withItems) {
        // Created only on request; otherwise m_itemGrid stays null, and options() and decide()
        // test for that.
        m_itemGrid = new grid::Grid(this);
        grid::Grid &items = *m_itemGrid;
        items.setObjectName(u"itemGrid"_s);
        items.setMaxCols(8);
        items.setMaxRows(kItemRows);
        const QString switchHeading = setup.isImport ? u"入力"_s : u"出力"_s;
        const QStringList kinds = {u"文字項目"_s, u"数値項目"_s, u"日付項目"_s, u"チェック項目"_s};
        for (int pair = 0; pair < 4; ++pair) {
            items.setText(pair * 2 + 1, 0, kinds[pair]);
            items.setText(pair * 2 + 2, 0, switchHeading);
            items.setLabelCell(pair * 2 + 1, -1);
            items.setLocked(pair * 2 + 1, -1, true);
            items.setColWidth(pair * 2 + 1, 16);
            items.setColWidth(pair * 2 + 2, 5);
        }
        // Items are numbered from 1 but options.items is indexed from 0. A switch holds the text
        // "1" or "0", the same form options() compares with.
        for (int item = 1; item <= storage::kBasicItems; ++item) {
            const QPoint cell = switchCell(item);
            items.setCheckCell(cell.x(), cell.y());
            items.setText(cell.x() - 1, cell.y(), setup.items.heading(item));
            items.setText(cell.x(), cell.y(), options.items[size_t(item - 1)] ? u"1"_s : u"0"_s);
        }
        // Below the twelfth row only the text items have switches.
        for (int row = storage::kNumberItems + 1; row <= kItemRows; ++row)
            for (int col = 3; col <= 8; ++col) {
                items.setLabelCell(col, row);
                items.setLocked(col, row, true);
            }
        grid::attachConventions(m_itemGrid);
    }

    auto *ok = makeDecideButton(u"okButton"_s);
    auto *cancel = makeCancelButton(u"cancelButton"_s);
    auto *help = makeHelpButton(u"helpButton"_s);
    connect(ok, &QPushButton::clicked, this, &TextExchangeDialog::decide);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(operation);
    layout->addWidget(m_options);
    if (m_itemGrid)
        layout->addWidget(m_itemGrid, 1);
    layout->addLayout(buttons);
    // Without the item grid a height of 0 is asked for, which leaves the real height to the
    // minimum of the layout.
    resize(760, m_itemGrid ? 640 : 0);
}

int TextExchangeDialog::listIndex(int row) const
{
    return m_options->comboIndex(1, row);
}

void TextExchangeDialog::setListIndex(int row, int index)
{
    m_options->setComboIndex(1, row, index);
}

// Reads the cells as they are now, so text still open in a cell editor counts only after
// commitEdit(), which decide() calls first. Without an item grid the items are those of a new
// TextExchangeOptions, not the ones passed to the constructor.
exchange::TextExchangeOptions TextExchangeDialog::options() const
{
    exchange::TextExchangeOptions o;
    o.fileName = m_options->text(1, FileRow);
    o.delimiter = clampedCode(listIndex(DelimiterRow), 3, 1);
    o.qualifier = clampedCode(listIndex(QualifierRow), 3, 3);
    o.encoding = clampedCode(listIndex(EncodingRow), 2, 1);
    if (m_itemGrid) {
        for (int item = 1; item <= storage::kBasicItems; ++item) {
            const QPoint cell = switchCell(item);
            o.items[size_t(item - 1)] = m_itemGrid->text(cell.x(), cell.y()) == u"1";
        }
    }
    return o;
}

// Puts the user back on the value of the row whose check failed.
void TextExchangeDialog::moveTo(int row)
{
    grid::setActiveCell(*m_options, 1, row);
    m_options->setFocus(Qt::OtherFocusReason);
}

void TextExchangeDialog::browse()
{
    const QString filter = u"テキストファイル(*.txt *.TXT);;ＣＳＶファイル(*.csv *.CSV);;すべてのファイル(*)"_s;
    const QString caption = platform::titled(m_setup.operationName);
    const QString start = m_options->text(1, FileRow);
    const QString chosen = m_setup.isImport ? platform::chooseOpenFile(caption, filter, start)
                                            : platform::chooseSaveFile(caption, filter, start);
    // An empty path means that nothing was chosen, and the name already typed stays.
    if (!chosen.isEmpty())
        m_options->setText(1, FileRow, chosen);
    m_options->setFocus(Qt::OtherFocusReason);
}

// The checks run in the order range, file name, question, item switches; the first that fails
// returns and leaves the dialog open with its entries. For an import m_start and m_end stay 0.
void TextExchangeDialog::decide()
{
    using platform::MessageKind;
    // Takes over a value still being typed, which the reads below would otherwise miss.
    m_options->commitEdit();
    if (m_itemGrid)
        m_itemGrid->commitEdit();
    if (!m_setup.isImport) {
        // toInt() gives 0 for empty or non-numeric text, so the tests for 0 or less catch those
        // too.
        const int start = m_options->text(1, StartRow).toInt();
        const int end = m_options->text(1, EndRow).toInt();
        if (start <= 0) {
            platform::ask(MessageKind::Error, kTitle, u"出力開始行が不正です。"_s);
            moveTo(StartRow);
            return;
        }
        if (end <= 0) {
            platform::ask(MessageKind::Error, kTitle, u"出力終了行が不正です。"_s);
            moveTo(EndRow);
            return;
        }
        // A range typed backwards is accepted: 20 and 5 become 5 to 20.
        m_start = std::min(start, end);
        m_end = std::max(start, end);
    }
    const QString file = m_options->text(1, FileRow);
    if (file.isEmpty()) {
        platform::ask(MessageKind::Error, kTitle, u"ファイル名を入力してください。"_s);
        moveTo(FileRow);
        return;
    }
    // Only an export can overwrite. That question has No as its default answer, so a quick Enter
    // doesn't replace an existing file.
    const bool overwrite = !m_setup.isImport && QFileInfo::exists(file);
    const platform::Answer answer =
        overwrite ? platform::ask(MessageKind::Question, kTitle,
                                  u"既存の「"_s + file + u"」ファイルがあります。\r\r上書きしてよろしいですか？"_s,
                                  platform::Buttons::YesNo, platform::Answer::No)
                  : platform::ask(MessageKind::Question, kTitle,
                                  u"「"_s + file + u"」のファイル名で"_s + m_setup.operationName
                                      + u"します。\r\rよろしいですか？"_s,
                                  platform::Buttons::YesNo);
    if (answer != platform::Answer::Yes)
        return;
    // Uses options() so that the switches are judged just as the caller will read them. With all
    // of them off no item would be selected, so the dialog stays open even though the question was
    // answered Yes.
    if (m_itemGrid) {
        const exchange::ItemSelection items = options().items;
        if (std::none_of(items.begin(), items.end(), [](bool on) { return on; })) {
            platform::ask(MessageKind::Error, u"「一覧選択」テキスト入出力のチェックエラー"_s,
                          u"「一覧選択」テキスト入出力のチェックが一つもありません。\r\r"
                          u"必ず一つ以上のチェックを入れてください。"_s);
            return;
        }
    }
    accept();
}

void TextExchangeDialog::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    platform::centreWindow(this);
    grid::setActiveCell(*m_options, 1, FileRow);
    m_options->setFocus(Qt::OtherFocusReason);
}

} // namespace shell
