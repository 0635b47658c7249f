/*
 * Shows the general settings, the groups and the class names in three grids and turns the edited
 * cells back into one set of values. The constructor builds the cells and then calls fill();
 * readBack() does the reverse on top of the copy taken at opening. The grids share one edit state,
 * which changed() and the close question consult. decide() commits open editors, reads the values
 * back and passes them to the saver, and the window closes by that route only if the saver returns
 * true.
 */
#include "initialvalueswindow.h"

#include "shell/help.h"
#include "shell/versionwindow.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/errors.h"
#include "platform/message.h"
#include "platform/twips.h"
#include "platform/widgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {
namespace {

const QString kTitle = u"初期値設定"_s;
constexpr int kMaxFrozenColumns = 12;
constexpr int kMaxJumpStep = 1000;
constexpr int kNoticeEntries = 8; // 当日, １日前 .. ７日前

void setLabel(grid::Grid *g, int col, int row, const QString &text)
{
    g->setLabelCell(col, row);
    g->setText(col, row, text);
}

// Any non-zero value counts as on, so the −1 that readBack() writes shows as a ticked box.
QString switchText(qint16 value)
{
    return value != 0 ? u"1"_s : u"0"_s;
}

// A combo cell whose index is `entry` when it lies within the list, else the first entry.
void choose(grid::Grid *g, int col, int row, int entry)
{
    // Combo entries count from 1. With four entries, 4 is kept, while 0 or 5 selects the first.
    const int count = int(g->comboEntries(col, row).size());
    g->setComboIndex(col, row, entry >= 1 && entry <= count ? entry : 1);
}

grid::Grid *makeGrid(QWidget *parent, const QString &name, int cols, int rows, grid::EditState *changes)
{
    auto *g = new grid::Grid(parent);
    g->setObjectName(name);
    g->setMaxCols(cols);
    g->setMaxRows(rows);
    // Each grid gets the same edit state, so an edit on any tab marks the whole window as changed.
    g->setEditState(changes);
    return g;
}

void finishGrid(grid::Grid *g)
{
    grid::dressGrid(*g, grid::DressMode::PerCell);
    grid::attachConventions(g);
    grid::setActiveCell(*g, 1, 1);
}

} // namespace

InitialValuesWindow::InitialValuesWindow(const InitialValues &values, QWidget *parent)
    : ModalWindow(parent), m_values(values), m_tabs(new QTabWidget(this)), m_status(new QStatusBar(this))
{
    setObjectName(u"ini"_s);
    setTitle(kTitle);
    setWindowIcon(programIcon());
    setHelpTopic(u"ini"_s);
    connect(this, &ModalWindow::helpRequested, this, &showHelp);
    // The first function is called when the question is due, so it sees the edit state of that
    // moment; the second puts the focus on the decide button.
    setCloseQuestion(
        u"初期値データ"_s, [this] { return changed(); },
        [this] { button(Button::Decide)->setFocus(Qt::OtherFocusReason); });

    m_buttons[int(Button::Decide)] = makeDecideButton();
    m_buttons[int(Button::Cancel)] = makeCancelButton();
    m_buttons[int(Button::Help)] = makeHelpButton();
    connect(button(Button::Decide), &QPushButton::clicked, this, &InitialValuesWindow::decide);

    // 一般
    grid::Grid *general = makeGrid(this, u"generalGrid"_s, 2, AddressWhileTypingRow, &m_changes);
    m_grids[GeneralTab] = general;
    general->setText(1, 0, QString());
    general->setText(2, 0, QString());
    const QString labels[] = {
        u"「一覧選択」固定列数"_s, u"顧客間ジャンプ移動量"_s, u"入力開始画面"_s,   u"検索"_s,
        u"郵便番号→住所"_s,        u"住所→郵便番号"_s,        u"事前お知らせ日"_s, u"郵便番号入力"_s};
    // Rows count from 1 and labels from 0: row 7 takes labels[6]. A new row needs its label at the
    // matching place in the array.
    for (int r = FrozenRow; r <= AddressWhileTypingRow; ++r)
        general->setText(0, r, labels[r - 1]);
    general->setNumberCell(1, FrozenRow, 0, false, 0, kMaxFrozenColumns);
    setLabel(general, 2, FrozenRow, u"（0～"_s + QString::number(kMaxFrozenColumns) + u"）"_s);
    // The cell itself accepts 0, below the lower limit in the note beside it; readBack() raises a
    // 0 to 1.
    general->setNumberCell(1, JumpRow, 0, false, 0, kMaxJumpStep);
    setLabel(general, 2, JumpRow, u"（1～"_s + QString::number(kMaxJumpStep) + u"）"_s);
    general->setComboCell(1, StartScreenRow,
                          {u"「基本入力」"_s, u"「履歴入力」"_s, u"「画像表示」"_s, u"「拡張入力」"_s});
    setLabel(general, 2, StartScreenRow, QString());
    // The check box cells have no caption of their own: it stands in the note column beside them.
    const QString captions[] = {u"漢字入力オン"_s, u"都道府県名付加"_s, u"全角の郵便番号"_s};
    // Relies on the three check box rows being consecutive: rows 4, 5 and 6 take captions 0, 1 and
    // 2.
    for (int r = FindImeRow; r <= FullWidthZipRow; ++r) {
        general->setCheckCell(1, r);
        setLabel(general, 2, r, captions[r - FindImeRow]);
    }
    // Entry 1 is the day itself and entry n + 1 is n days before, which is why fill() adds one to
    // the stored days and readBack() takes one off.
    QStringList notice{u"当日"_s};
    for (int days = 1; days < kNoticeEntries; ++days)
        notice << storage::fullWidthDigits(days) + u"日前"_s;
    general->setComboCell(1, NoticeRow, notice);
    setLabel(general, 2, NoticeRow, QString());
    // The row is hidden but still filled and read back, so stored notice days from 0 to 7 pass
    // through a save unchanged.
    general->setRowHidden(NoticeRow, true);
    general->setCheckCell(1, AddressWhileTypingRow);
    setLabel(general, 2, AddressWhileTypingRow, u"住所を自動入力"_s);
    general->setColWidth(0, 22);
    general->setColWidth(1, 16);
    general->setColWidth(2, 20);
    finishGrid(general);

    // グループ
    grid::Grid *groups = makeGrid(this, u"groupGrid"_s, 2, storage::kGroups, &m_changes);
    m_grids[GroupTab] = groups;
    groups->setText(1, 0, u"クラス"_s);
    groups->setText(2, 0, u"グループ名"_s);
    QStringList classEntries;
    // Entry c is class c, so the combo index can be used as the class number without conversion.
    for (int c = 1; c <= storage::kClasses; ++c)
        classEntries << u"クラス"_s + storage::fullWidthDigits(c);
    // Row −1 addresses all rows of the column at once; fill() then chooses the entry for each row.
    groups->setComboCell(1, -1, classEntries);
    groups->setTextCell(2, -1, kNameBytes);
    groups->setColWidth(1, 12);
    groups->setColWidth(2, 44);
    finishGrid(groups);

    // クラス
    grid::Grid *classes = makeGrid(this, u"classGrid"_s, 1, storage::kClasses, &m_changes);
    m_grids[ClassTab] = classes;
    classes->setText(1, 0, u"クラス名"_s);
    classes->setTextCell(1, -1, kNameBytes);
    classes->setColWidth(1, 44);
    finishGrid(classes);

    m_tabs->setObjectName(u"tabs"_s);
    // The tabs must be added in the order of the Tab enum, since showEvent() uses the current
    // tab's index to pick the grid.
    m_tabs->addTab(general, u"一般(&1)"_s);
    m_tabs->addTab(groups, u"グループ(&2)"_s);
    m_tabs->addTab(classes, u"クラス(&3)"_s);
    m_status->setObjectName(u"status"_s);
    m_status->setSizeGripEnabled(false);

    auto *top = new QHBoxLayout;
    for (Button b : {Button::Decide, Button::Cancel, Button::Help})
        top->addWidget(m_buttons[int(b)]);
    top->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_status);

    // Comes after the grids are complete, because choose() checks each value against the entries
    // already in the combo cell.
    fill(values);
}

void InitialValuesWindow::fill(const InitialValues &v)
{
    // Held until the function returns, so that loading the cells does not count as an edit by the
    // user.
    grid::EditState::Guard guard(&m_changes);
    grid::Grid *general = m_grids[GeneralTab];
    general->setText(1, FrozenRow, QString::number(v.general.frozenColumns));
    general->setText(1, JumpRow, QString::number(v.general.jumpStep));
    choose(general, 1, StartScreenRow, v.general.startScreen);
    general->setText(1, FindImeRow, switchText(v.general.findImeOn));
    general->setText(1, PrefectureRow, switchText(v.general.addPrefecture));
    general->setText(1, FullWidthZipRow, switchText(v.general.fullWidthZip));
    // 0 days selects entry 1 and 7 days entry 8. A stored 8 would need entry 9, which does not
    // exist, so it falls back to the first.
    choose(general, 1, NoticeRow, v.general.noticeDays + 1);
    general->setText(1, AddressWhileTypingRow, v.addressWhileTyping ? u"1"_s : u"0"_s);

    grid::Grid *groups = m_grids[GroupTab];
    for (int g = 1; g <= storage::kGroups; ++g) {
        choose(groups, 1, g, v.groups[size_t(g - 1)].classNumber);
        groups->setText(2, g, v.groups[size_t(g - 1)].name);
    }
    grid::Grid *classes = m_grids[ClassTab];
    for (int c = 1; c <= storage::kClasses; ++c)
        classes->setText(1, c, v.classes[size_t(c - 1)].name);
}

QString InitialValuesWindow::statusText() const
{
    return m_status->currentMessage();
}

// Reads committed cell text only and changes nothing in the window. Text in an open editor is not
// included, so a caller that wants it has to run commitEdits() first, as decide() does.
InitialValues InitialValuesWindow::readBack() const
{
    // Starting from the opening copy keeps the fields that have no cell.
    InitialValues v = m_values;
    const grid::Grid *general = m_grids[GeneralTab];
    // On is written as −1 and off as 0, whatever non-zero value was stored before.
    const auto yesNo = [general](int row) { return qint16(general->text(1, row) == u"1" ? -1 : 0); };
    // toInt() gives 0 for a blank cell, which is a valid number of frozen columns.
    v.general.frozenColumns = general->text(1, FrozenRow).toInt();
    v.general.jumpStep = general->text(1, JumpRow).toInt();
    // A blank or zero step becomes 1, the smallest the note in the grid allows.
    if (v.general.jumpStep <= 0)
        v.general.jumpStep = 1;
    v.general.startScreen = std::max(1, general->comboIndex(1, StartScreenRow));
    v.general.findImeOn = yesNo(FindImeRow);
    v.general.addPrefecture = yesNo(PrefectureRow);
    v.general.fullWidthZip = yesNo(FullWidthZipRow);
    // Entry 1 gives 0 days and entry 8 gives 7. An index of 0 would give −1, which max() raises to
    // 0.
    v.general.noticeDays = std::max(0, general->comboIndex(1, NoticeRow) - 1);
    v.addressWhileTyping = general->text(1, AddressWhileTypingRow) == u"1";

    const grid::Grid *groups = m_grids[GroupTab];
    for (int g = 1; g <= storage::kGroups; ++g) {
        storage::GroupInfo &info = v.groups[size_t(g - 1)];
        // The number is set from the row, so it agrees with the position in the array even if the
        // loaded record held another.
        info.number = g;
        info.classNumber = std::max(1, groups->comboIndex(1, g));
        info.name = groups->text(2, g);
    }
    const grid::Grid *classes = m_grids[ClassTab];
    for (int c = 1; c <= storage::kClasses; ++c) {
        v.classes[size_t(c - 1)].number = c;
        v.classes[size_t(c - 1)].name = classes->text(1, c);
    }
    return v;
}

void InitialValuesWindow::commitEdits()
{
    // Goes through all three grids, not just the one on the current tab, since any of them may
    // hold an open editor.
    for (grid::Grid *g : m_grids)
        if (g->isEditing())
            g->commitEdit();
}

void InitialValuesWindow::decide()
{
    // Has to run before readBack(), or the text in a cell still being edited would be left out of
    // the save.
    commitEdits();
    m_status->showMessage(platform::waitText());
    const InitialValues values = readBack();
    // A window without a saver is treated like a failed save: it stays open, and the edit state
    // keeps its modified mark.
    if (!m_saver || !m_saver(values)) {
        m_status->clearMessage();
        return;
    }
    // Cleared only after a successful save and before accept(), so changed() is already false when
    // the window closes.
    m_changes.setModified(false);
    m_status->clearMessage();
    accept();
}

void InitialValuesWindow::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    const QRect area = platform::workArea();
    // Aims at 9600 by 6000 twips but never exceeds the work area of a small screen. The size is
    // set before centring, so that the final size is the one centred.
    resize(std::min(area.width(), platform::pixelsFromTwips(9600)),
           std::min(area.height(), platform::pixelsFromTwips(6000)));
    platform::centreWindow(this);
    m_grids[m_tabs->currentIndex()]->setFocus(Qt::OtherFocusReason);
}

} // namespace shell
