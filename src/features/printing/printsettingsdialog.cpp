/*
 * Edits the shared print values and the layout names in two grids and saves them as one set
 * through the callbacks it was given. Both grids report to a single edit state, so one changed
 * flag covers both tabs and drives the question on closing and the one before the details open.
 * The grids are filled from the settings in force and read back over a fresh copy of them. An edit
 * still open in a cell must be committed before the flag or the values are read, which is why the
 * actions begin with commitEdit().
 */
#include "printsettingsdialog.h"

#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/beep.h"
#include "platform/message.h"
#include "platform/twips.h"
#include "platform/widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

const QString kTitle = u"印刷値設定"_s;

QString fullWidthNumber(int n)
{
    // Shifts each digit by the distance between the two digit blocks, so 12 becomes "１２".
    QString s = QString::number(n);
    for (QChar &c : s)
        c = QChar(c.unicode() - u'0' + u'０');
    return s;
}

} // namespace

QString layoutRowCaption(int slot)
{
    if (slot == 1)
        return u"＜一覧＞"_s;
    if (slot == 2)
        return u"＜情報＞"_s;
    // The first two slots have captions of their own, so the numbering starts again at slot 3:
    // slot 3 is "書式１" and slot 14 is "書式１２".
    return u"書式"_s + fullWidthNumber(slot - 2);
}

// Two handlers are needed because the editor's maximum length governs typing only, while text can
// also reach a cell without the editor. Both capture the grid and use it as context object, so
// they end with it.
void limitCellChars(grid::Grid *grid, std::function<int(int col, int row)> limit)
{
    QObject::connect(grid, &grid::Grid::editModeChanged, grid, [grid, limit](int col, int row, bool entering) {
        if (QLineEdit *editor = grid->editor()) {
            // On leaving, the limit is taken as 0, which puts back 32767, the default length of
            // QLineEdit.
            const int chars = entering ? limit(col, row) : 0;
            editor->setMaxLength(chars > 0 ? chars : 32767);
        }
    });
    QObject::connect(grid, &grid::Grid::textChanged, grid, [grid, limit](int col, int row) {
        const int chars = limit(col, row);
        const QString text = grid->text(col, row);
        // After the cut the text has exactly `chars` characters, so a change signal caused by
        // setText() would fail this test and not cut or beep again.
        if (chars > 0 && text.size() > chars) {
            grid::EditState::Guard guard(grid->editState());
            grid->setText(col, row, text.left(chars));
            platform::beep();
        }
    });
}

// The grids and the tab widget start without a parent; adding them to the tabs and the layout
// gives them their owner. `seams.current` must be set, as fill() calls it before the constructor
// ends. A slot count outside the range is pulled to the nearest bound, so 0 offers one layout.
PrintSettingsDialog::PrintSettingsDialog(int slotCount, PrintDialogSeams seams, QWidget *parent)
    : ModalWindow(parent), m_seams(std::move(seams)), m_slots(qBound(1, slotCount, storage::kPrintLayouts)),
      m_edits(new grid::EditState(this)), m_common(new grid::Grid), m_layouts(new grid::Grid), m_tabs(new QTabWidget),
      m_decide(makeDecideButton()), m_cancel(makeCancelButton()), m_help(makeHelpButton())
{
    setTitle(kTitle);
    setHelpTopic(u"prs"_s);
    // The dialog's own question: it commits both grids itself and keeps the focus where it was.
    setCloseGuard([this] {
        // Without the two commits, text still in a cell editor would not count as a change and
        // could be lost without a question.
        m_common->commitEdit();
        m_layouts->commitEdit();
        return !isChanged() || platform::confirmClose(kTitle, u"印刷値データ"_s);
    });

    // 共通設定: one value per row in column 1, the font's "選択" and the switches' captions in column 2.
    m_common->setObjectName(u"commonGrid"_s);
    m_common->setMaxCols(2);
    m_common->setMaxRows(kCommonRows);
    m_common->setText(1, 0, u"設定値"_s);
    m_common->setText(2, 0, QString());
    const QString captions[kCommonRows] = {u"共通フォント名"_s,
                                           u"印刷プレビュのタック枠"_s,
                                           u"印刷プレビュの郵便番号枠"_s,
                                           u"葉書印刷時の郵便番号"_s,
                                           u"敬称１"_s,
                                           u"敬称２"_s,
                                           u"敬称３"_s};
    for (int row = 1; row <= kCommonRows; ++row)
        m_common->setText(0, row, captions[row - 1]);
    m_common->setTextCell(1, FontRow);
    m_common->setButtonCell(2, FontRow, u"選択"_s);
    const QString switchCaptions[3] = {u"表示する"_s, u"表示する"_s, u"数値のみ印字"_s};
    // Rows 2 to 4 take captions 0 to 2, so the three switches must stay adjacent and in this order
    // in CommonRow.
    for (int row = TackRow; row <= ZipDigitsRow; ++row) {
        m_common->setCheckCell(1, row);
        m_common->setLabelCell(2, row);
        m_common->setText(2, row, switchCaptions[row - TackRow]);
    }
    for (int row = Honorific1Row; row <= Honorific3Row; ++row) {
        m_common->setTextCell(1, row, kNameChars * 2);
        m_common->setImeOn(1, row, true);
        m_common->setLabelCell(2, row);
    }
    m_common->setColWidth(0, 24);
    m_common->setColWidth(1, 30);
    m_common->setColWidth(2, 14);

    // 個別設定: the registered name of every slot offered and its "詳細設定".
    m_layouts->setObjectName(u"layoutGrid"_s);
    m_layouts->setMaxCols(2);
    m_layouts->setMaxRows(m_slots);
    m_layouts->setText(1, 0, u"登録名"_s);
    m_layouts->setText(2, 0, QString());
    m_layouts->setTextCell(1, -1, kNameChars * 2);
    m_layouts->setImeOn(1, -1, true);
    m_layouts->setButtonCell(2, -1, u"詳細設定"_s);
    for (int slot = 1; slot <= m_slots; ++slot)
        m_layouts->setText(0, slot, layoutRowCaption(slot));
    m_layouts->setColWidth(0, 10);
    m_layouts->setColWidth(1, 40);
    m_layouts->setColWidth(2, 12);

    for (grid::Grid *g : {m_common, m_layouts}) {
        // The same edit state for both grids, so that a change on either tab sets the one flag
        // isChanged() reads.
        g->setEditState(m_edits);
        grid::attachConventions(g);
        grid::dressGrid(*g, grid::DressMode::PerCell);
    }
    m_layouts->setBackground(1, 1, QColor(0xC0, 0xFF, 0xC0));
    if (m_slots >= 2)
        m_layouts->setBackground(1, 2, QColor(0xC0, 0xFF, 0xFF));
    // The font row has no limit here: cutting a font name would name another font, so
    // checkFontCell() refuses it as a whole. Honorifics may be cut to 40 characters.
    limitCellChars(m_common, [](int col, int row) { return col == 1 && row >= Honorific1Row ? kNameChars : 0; });
    limitCellChars(m_layouts, [](int col, int) { return col == 1 ? kNameChars : 0; });

    m_tabs->addTab(m_common, u"共通設定(&1)"_s);
    m_tabs->addTab(m_layouts, u"個別設定(&2)"_s);
    m_tabs->setCurrentIndex(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_decide);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_tabs, 1);

    connect(m_decide, &QPushButton::clicked, this, &PrintSettingsDialog::decide);
    connect(m_common, &grid::Grid::buttonClicked, this, [this](int col, int row) {
        if (col == 2 && row == FontRow)
            chooseCommonFont();
    });
    // Checks a typed font name once the cell is left, not at each key.
    connect(m_common, &grid::Grid::changedCellLeft, this, [this](int col, int row) {
        if (col == 1 && row == FontRow)
            checkFontCell();
    });
    connect(m_layouts, &grid::Grid::buttonClicked, this, [this](int col, int row) {
        if (col == 2)
            openDetails(row);
    });

    fill();
    resize(platform::pixelsFromTwips(9000), platform::pixelsFromTwips(5400));
    platform::centreWindow(this);
}

void PrintSettingsDialog::fill()
{
    const storage::PrintSettings &s = m_seams.current();
    // Held for the whole filling, so that loading the values is not taken for an edit by the user.
    grid::EditState::Guard guard(m_edits);
    m_common->setText(1, FontRow, s.commonFont);
    // Only a stored 1 shows as on. Any other value shows as "0" and is written back as 0 by the
    // next save.
    m_common->setText(1, TackRow, s.showTackFrame == 1 ? u"1"_s : u"0"_s);
    m_common->setText(1, ZipFrameRow, s.showZipFrame == 1 ? u"1"_s : u"0"_s);
    m_common->setText(1, ZipDigitsRow, s.zipDigitsOnly == 1 ? u"1"_s : u"0"_s);
    for (int i = 0; i < 3; ++i)
        m_common->setText(1, Honorific1Row + i, s.honorifics[i]);
    for (int slot = 1; slot <= m_slots; ++slot)
        m_layouts->setText(1, slot, s.layouts[slot - 1].name);
    // Gives checkFontCell() a name to fall back on before anything has been accepted.
    m_fontBefore = s.commonFont;
    grid::setActiveCell(*m_common, 1, FontRow);
    grid::setActiveCell(*m_layouts, 1, 1);
}

bool PrintSettingsDialog::isChanged() const
{
    return m_edits->isModified();
}

void PrintSettingsDialog::setChanged(bool changed)
{
    m_edits->setModified(changed);
}

storage::PrintSettings PrintSettingsDialog::collect() const
{
    // Starts from the settings in force at this moment, so the detailed values of the layouts and
    // the slots beyond m_slots pass through unchanged, including details saved while this window
    // was open.
    storage::PrintSettings s = m_seams.current();
    s.commonFont = m_common->text(1, FontRow);
    // A switch is on only as "1"; anything else reads as off.
    s.showTackFrame = m_common->text(1, TackRow) == u"1"_s ? 1 : 0;
    s.showZipFrame = m_common->text(1, ZipFrameRow) == u"1"_s ? 1 : 0;
    s.zipDigitsOnly = m_common->text(1, ZipDigitsRow) == u"1"_s ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        s.honorifics[i] = m_common->text(1, Honorific1Row + i).left(kNameChars);
    // Grid rows count from 1 and the layouts array from 0: row 3 names layouts[2].
    for (int slot = 1; slot <= m_slots; ++slot)
        s.layouts[slot - 1].name = m_layouts->text(1, slot).left(kNameChars);
    return s;
}

// The stored common font holds 12 characters, and a shortened name would be another font: a longer name
// is refused and the name before it stays.
void PrintSettingsDialog::checkFontCell()
{
    const QString name = m_common->text(1, FontRow);
    // A name of exactly 12 characters passes and becomes the new fallback; one of 13 is refused.
    if (name.size() <= kCommonFontChars) {
        m_fontBefore = name;
        return;
    }
    platform::ask(platform::MessageKind::Warning, kTitle,
                  u"共通フォント名は"_s + fullWidthNumber(kCommonFontChars) + u"文字以内で指定してください。\r\r「"_s
                      + name + u"」は使用できません。"_s);
    grid::EditState::Guard guard(m_edits);
    // Puts back the last accepted name. chooseCommonFont() compares the cell with its choice
    // afterwards and so learns of a refusal.
    m_common->setText(1, FontRow, m_fontBefore);
}

// Offers no common-font entry, since the common font cannot stand for itself. A cancel leaves the
// cell and the changed flag alone.
void PrintSettingsDialog::chooseCommonFont()
{
    m_common->commitEdit();
    if (!m_seams.chooseFont)
        return;
    const std::optional<QString> chosen = m_seams.chooseFont(m_common->text(1, FontRow), false);
    if (!chosen)
        return;
    {
        grid::EditState::Guard guard(m_edits);
        // Written under the guard, so the flag is set below, and only when the check has let the
        // name stand. Choosing the name already shown counts as a change too.
        m_common->setText(1, FontRow, *chosen);
    }
    checkFontCell();
    if (m_common->text(1, FontRow) == *chosen)
        setChanged(true);
}

void PrintSettingsDialog::openDetails(int row)
{
    // The grid row is the slot number, so a row outside the offered slots opens nothing.
    if (row < 1 || row > m_slots)
        return;
    m_common->commitEdit();
    m_layouts->commitEdit();
    // Yes saves first and a failed save keeps the details closed. No opens them with the edits
    // still in the grids and the flag still set, so closing this window asks again.
    if (isChanged()) {
        const platform::Answer answer = platform::ask(platform::MessageKind::Question, kTitle,
                                                      u"印刷値が変更されています。\r\r詳細設定前に保存しますか？"_s,
                                                      platform::Buttons::YesNoCancel);
        if (answer == platform::Answer::Cancel)
            return;
        if (answer == platform::Answer::Yes) {
            if (!m_seams.save(collect()))
                return;
            setChanged(false);
        }
    }
    if (m_seams.openLayout)
        m_seams.openLayout(row);
}

void PrintSettingsDialog::decide()
{
    m_common->commitEdit();
    m_layouts->commitEdit();
    if (!m_seams.save(collect()))
        return; // the user's values stay in the grids
    // Cleared before accept(), so that the values just saved no longer count as unsaved changes.
    setChanged(false);
    accept();
}


} // namespace shell
