/*
 * Counts the customer files of each group and shows the figures in a read-only grid with a total
 * line above it. showGroupInfo does the counting before any window exists and passes the array to
 * the constructor, which turns it into cell and label texts at once. The window keeps no numbers,
 * so it shows the state at the moment of counting and does not refresh. No layout is used:
 * resizeEvent places the three widgets by hand.
 */
#include "groupinfowindow.h"

#include "shell/mainwindow.h"
#include "shell/selectionwindows.h"
#include "shell/versionwindow.h"
#include "shell/waitmessage.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/errors.h"
#include "platform/message.h"
#include "platform/twips.h"
#include "platform/widgets.h"
#include "storage/customer.h"
#include "storage/customerfiles.h"
#include "storage/datastore.h"
#include "storage/values.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace shell {
namespace {

// A twip is 1/1440 inch, so at 96 dots per inch 7800 by 5400 twips come to 520 by 360 pixels.
constexpr int kWidthTwips = 7800;
constexpr int kHeightTwips = 5400;
constexpr int kMinWidthTwips = 5400;
constexpr int kMinHeightTwips = 4200;
constexpr int kMarginTwips = 120;
constexpr int kGridRightTwips = 120; // kept to the right of the grid when the window is resized
constexpr int kGridBelowTwips = 540; // kept below the grid: the close button
constexpr int kButtonWidthTwips = 1200;
constexpr int kButtonHeightTwips = 375;

} // namespace

// The count is not capped: a group above the maximum shows the larger number on the left.
QString groupCountText(qint64 count)
{
    return withThousands(count) + u" / "_s + withThousands(storage::kMaxCustomersPerGroup);
}

QString groupTotalText(qint64 sum)
{
    // The cast comes before the multiplication, so the product over all groups is computed in 64
    // bits.
    return u" 顧客ファイル数合計： "_s + withThousands(sum) + u" / "_s
           + withThousands(qint64(storage::kGroups) * storage::kMaxCustomersPerGroup) + u' ';
}

GroupInfoWindow::GroupInfoWindow(const storage::Configuration &config,
                                 const std::array<qint64, storage::kGroups> &counts, QWidget *parent)
    : ModalWindow(parent), m_total(new QLabel(this)), m_grid(new grid::Grid(this)),
      m_close(new QPushButton(u"閉じる"_s, this))
{
    setObjectName(u"grp"_s);
    setTitle(u"グループ情報表示"_s);
    setWindowIcon(programIcon());
    using platform::pixelsFromTwips;
    setMinimumSize(pixelsFromTwips(kMinWidthTwips), pixelsFromTwips(kMinHeightTwips));
    resize(pixelsFromTwips(kWidthTwips), pixelsFromTwips(kHeightTwips));

    qint64 sum = 0;
    for (qint64 c : counts)
        sum += c;
    m_total->setObjectName(u"total"_s);
    m_total->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_total->setText(groupTotalText(sum));

    m_close->setObjectName(u"close"_s);
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    m_grid->setObjectName(u"grid"_s);
    m_grid->setEditable(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setMaxCols(3);
    m_grid->setMaxRows(storage::kGroups);
    m_grid->setRowColors(QColor(240, 240, 240), QColor(248, 248, 248));
    m_grid->setText(1, 0, u"クラス名"_s);
    m_grid->setText(2, 0, u"グループ名"_s);
    m_grid->setText(3, 0, u"顧客ファイル数"_s);
    for (int group = 1; group <= storage::kGroups; ++group) {
        // Groups are numbered from 1 and the array from 0, hence group - 1 below. The class name
        // is found through the group's class number, so groups of one class repeat it.
        const storage::GroupInfo &g = config.group(group);
        m_grid->setText(1, group, storage::trimSpacesRight(config.classInfo(g.classNumber).name));
        m_grid->setText(2, group, storage::trimSpacesRight(g.name));
        m_grid->setText(3, group, groupCountText(counts[size_t(group - 1)]));
    }
    grid::CellFormat right;
    right.locked = true;
    m_grid->setCellFormat(-1, -1, right);
    m_grid->setColWidth(1, 16);
    m_grid->setColWidth(2, 20);
    m_grid->setColWidth(3, 16);
    grid::dressGrid(*m_grid);
    grid::attachConventions(m_grid);
    // Enter in the grid closes the window as the default button does.
    m_grid->addKeyHandler(this, [this](const grid::GridKeyEvent &key) {
        // Return is the main key and Enter the one on the number pad; both have to be named.
        if (key.key != Qt::Key_Return && key.key != Qt::Key_Enter)
            return false;
        accept();
        return true;
    });
}

QString GroupInfoWindow::totalText() const
{
    return m_total->text();
}

void GroupInfoWindow::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    platform::centreWindow(this);
    // The grid takes the focus from the default button, so the arrow keys move through the groups
    // at once.
    m_grid->setFocus(Qt::OtherFocusReason);
}

void GroupInfoWindow::resizeEvent(QResizeEvent *event)
{
    ModalWindow::resizeEvent(event);
    using platform::pixelsFromTwips;
    // Example at 96 dots per inch, window 520 by 360, label hint 15: margin 8, width 504, label
    // height 21, top 33, grid height 360 - 33 - 36 = 291. The button, 80 by 25, lands at x 432 and
    // y 329.
    const int margin = pixelsFromTwips(kMarginTwips);
    const int labelHeight = m_total->sizeHint().height() + 6;
    const int width = std::max(0, this->width() - margin - pixelsFromTwips(kGridRightTwips));
    m_total->setGeometry(margin, margin, width, labelHeight);
    const int top = margin + labelHeight + margin / 2;
    const int height = std::max(0, this->height() - top - pixelsFromTwips(kGridBelowTwips));
    m_grid->setGeometry(margin, top, width, height);
    const int buttonWidth = pixelsFromTwips(kButtonWidthTwips);
    const int buttonHeight = pixelsFromTwips(kButtonHeightTwips);
    // This is the strip of kGridBelowTwips, or less once the grid height has been held at 0; then
    // the button's offset is held at 0 too.
    const int room = this->height() - top - height;
    m_close->setGeometry(margin + width - buttonWidth, top + height + std::max(0, (room - buttonHeight) / 2),
                         buttonWidth, buttonHeight);
}

void showGroupInfo(const storage::DataFolder &data, MainWindow *window)
{
    WaitMessage wait(window);
    std::array<qint64, storage::kGroups> counts{};
    const bool counted = platform::withRetry(u"読込"_s, platform::askRetryOnFileError,
                                             [&] { return storage::countAllGroups(data, counts); });
    if (!counted)
        return;
    GroupInfoWindow dialog(data.config, counts, window);
    // The wait message ends here, since the modal window below would otherwise run underneath it
    // until closed.
    wait.done();
    runModalWindow(dialog);
}

} // namespace shell
