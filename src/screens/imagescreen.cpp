/*
 * Keeps a grid of picture cells in step with the path texts two rows below them. The path cells
 * are the data: fillFrom() puts the record's texts there, loadPictures() decodes from them,
 * chooseImage() and clearImage() change path and picture together, and writeTo() reads nothing but
 * the paths. Loading waits until the screen is visible, with m_picturesLoaded linking fillFrom()
 * to showEvent(). The slider changes only cell sizes, because this screen loads its pictures for
 * the highest step.
 */
#include "imagescreen.h"

#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/filedialogs.h"
#include "platform/message.h"
#include "platform/twips.h"
#include "storage/config.h"
#include "storage/cp932.h"
#include "storage/values.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>

using namespace Qt::StringLiterals;

namespace screens {

using namespace grid;

namespace {

constexpr int kMarginTwips = 60;
// Grid rows 4, 10 and 16, in the order of the record's packed texts. fillFrom() and writeTo() both
// go by this table, so a path returns to the text it came from.
constexpr int kPathRows[storage::kImageRows] = {ImageScreen::PathRow, ImageScreen::kBlockRows + ImageScreen::PathRow,
                                                2 * ImageScreen::kBlockRows + ImageScreen::PathRow};

// Upper and lower case alike: a camera writes ".JPG", a drawing program ".png".
QString imageFileFilter()
{
    QStringList patterns;
    for (const char16_t *ext : {u"bmp", u"jpg", u"jpeg", u"png"})
        patterns << u"*."_s + QString::fromUtf16(ext);
    // The loop below appends to patterns, which may move its storage, so it walks this copy
    // instead.
    const QStringList lower = patterns;
    for (const QString &pattern : lower)
        patterns << pattern.toUpper();
    return u"標準画像ファイル (%1);;すべてのファイル (*)"_s.arg(patterns.join(u' '));
}

} // namespace

bool chooseImage(Grid &grid, int col, int pictureRow, EditState *editState, QSize largest)
{
    const int pathRow = pictureRow + 2;
    const QString current = grid.text(col, pathRow);
    // The dialog opens at the present picture, else in the home folder.
    const QString start = current.isEmpty() ? QDir::homePath() : current;
    const QString chosen = platform::chooseOpenFile(u"■ 画像設定 ■"_s, imageFileFilter(), start);
    if (chosen.isEmpty())
        return false;
    const QString path = QDir::toNativeSeparators(chosen);
    // The limit counts code page 932 bytes, not characters: 480 half-width characters fit, but
    // only 240 full-width ones. The test comes before anything is touched, so a refused path
    // leaves the old picture and path in place.
    if (storage::cp932::byteLength(path) > kImagePathBytes) {
        platform::ask(platform::MessageKind::Warning, u"画像設定"_s,
                      u"ファイルの場所（パス）が長すぎるため、この画像は設定できません。\r"
                      u"パスは半角%1文字（全角%2文字）までです。"_s.arg(kImagePathBytes)
                          .arg(kImagePathBytes / 2));
        return false;
    }
    // Cleared before the new file is loaded, so that a file that cannot be shown does not leave
    // the former picture above the new path.
    grid.clearPicture(col, pictureRow);
    {
        // The guard keeps the cell write from counting as an edit by itself; markModified()
        // reports the change once the guard has ended.
        EditState::Guard guard(editState);
        grid.setText(col, pathRow, path);
    }
    grid.setPicture(col, pictureRow, path, largest);
    if (editState)
        editState->markModified();
    return true;
}

bool clearImage(Grid &grid, int col, int pictureRow, EditState *editState)
{
    if (platform::ask(platform::MessageKind::Question, u"画像消去"_s, u"画像を消去してよろしいですか？"_s,
                      platform::Buttons::YesNo)
        != platform::Answer::Yes)
        return false;
    // Picture and path go together: a path left behind would still be saved and would bring the
    // picture back at the next load.
    grid.clearPicture(col, pictureRow);
    {
        EditState::Guard guard(editState);
        grid.setText(col, pictureRow + 2, QString());
    }
    if (editState)
        editState->markModified();
    return true;
}

ImageScreen::ImageScreen(EditState *editState, QWidget *parent)
    : QWidget(parent), m_editState(editState), m_panel(new QWidget(this)), m_slider(new QSlider(Qt::Horizontal)),
      m_grid(new Grid(this))
{
    setObjectName(u"aai"_s);
    setWindowTitle(u"画像表示"_s);

    // The size panel: the caption, and the slider with its three marks underneath.
    m_panel->setObjectName(u"sizePanel"_s);
    auto *layout = new QGridLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(0);
    auto *caption = new QLabel(u"  画像サイズ  "_s);
    layout->addWidget(caption, 0, 0, 2, 1, Qt::AlignVCenter);
    m_slider->setObjectName(u"sizeSlider"_s);
    m_slider->setRange(1, kSizeSteps);
    m_slider->setPageStep(1);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(1);
    m_slider->setFixedWidth(platform::pixelsFromTwips(2400));
    layout->addWidget(m_slider, 0, 1, 1, 3);
    layout->addWidget(new QLabel(u"小"_s), 1, 1, Qt::AlignLeft);
    layout->addWidget(new QLabel(u"中"_s), 1, 2, Qt::AlignHCenter);
    layout->addWidget(new QLabel(u"大"_s), 1, 3, Qt::AlignRight);
    layout->setColumnStretch(4, 1);
    // Set before the connection is made: the move from 1 to 4 would otherwise emit
    // sizeStepChanged() and size a grid that is not set up yet. applySize(4) follows once it is.
    m_slider->setValue(4);
    connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
        applySize(step);
        emit sizeStepChanged(step);
    });

    Grid &grid = *m_grid;
    grid.setObjectName(u"imageGrid"_s);
    grid.setMaxCols(kColumns);
    grid.setMaxRows(kRows);
    grid.setColHeadersShown(false);
    grid.setRowHeadersShown(false);
    for (int first = 1; first <= kRows; first += kBlockRows) {
        const int block = (first - 1) / kBlockRows;
        for (int col = 1; col <= kColumns; ++col) {
            grid.setLabelCell(col, first + CaptionRow - 1);
            grid.setText(col, first + CaptionRow - 1, u"画像"_s + storage::fullWidthDigits(block * kColumns + col));
            grid.setPictureCell(col, first + PictureRow - 1);
            grid.setButtonCell(col, first + SetRow - 1, u"画像設定"_s);
            grid.setTextCell(col, first + PathRow - 1, kImagePathBytes);
            if (first + ClearRow - 1 <= kRows)
                grid.setButtonCell(col, first + ClearRow - 1, u"画像消去"_s);
        }
        grid.setRowHidden(first + PathRow - 1, true);
    }
    // Starts at the sixth row of the last block in use, which has no cell set up, so with one
    // block in use rows 6 to 17 are hidden.
    for (int row = kBlocksInUse * kBlockRows; row <= kRows; ++row)
        grid.setRowHidden(row, true);
    dressGrid(grid, DressMode::PerCell);
    // Captions and pictures are never entered: the keyboard goes between the buttons.
    attachConventions(&grid, KeyRange{1, kColumns, SetRow, kRows});
    setActiveCell(grid, 1, SetRow);
    applySize(4);

    connect(&grid, &Grid::buttonClicked, this, [this](int col, int row) {
        // Turns a grid row into a BlockRow: row 11 gives 10 % 6 + 1 = 5, ClearRow. The picture
        // cell lies one row above SetRow and three above ClearRow, so here it is 11 - 3 = 8.
        const int blockRow = (row - 1) % kBlockRows + 1;
        if (blockRow == SetRow)
            chooseImage(*m_grid, col, row - 1, m_editState, largestPictureSize());
        else if (blockRow == ClearRow)
            clearImage(*m_grid, col, row - 3, m_editState);
        m_grid->setFocus(Qt::OtherFocusReason);
    });
}

double ImageScreen::scaleOfStep(int step)
{
    static constexpr double factors[kSizeSteps] = {0.4, 0.6, 0.8, 1.0, 1.2, 1.5, 2.0};
    return step >= 1 && step <= kSizeSteps ? factors[step - 1] : 1.0;
}

void ImageScreen::setSizeStep(int step)
{
    if (step < 1 || step > kSizeSteps)
        step = 4;
    // QSlider emits valueChanged only when the value really changes, so an equal step has to be
    // applied directly; sizeStepChanged() is not emitted then.
    if (m_slider->value() == step)
        applySize(step);
    else
        m_slider->setValue(step); // applies through valueChanged
}

void ImageScreen::applySize(int step)
{
    const double factor = scaleOfStep(step);
    m_grid->setRedraw(false);
    for (int col = 1; col <= kColumns; ++col)
        m_grid->setColWidth(col, kColumnChars * factor);
    for (int first = 1; first <= kRows; first += kBlockRows)
        m_grid->setRowHeight(first + PictureRow - 1, kPicturePoints * factor);
    m_grid->setRedraw(true);
}

QSize ImageScreen::largestPictureSize() const
{
    // At step 7 the cell is 48 characters wide and 240 points high; the device pixel ratio turns
    // that into real pixels for a scaled display.
    const double factor = scaleOfStep(kSizeSteps);
    return QSize(m_grid->charsToPixels(kColumnChars * factor), Grid::pointsToPixels(kPicturePoints * factor))
           * m_grid->devicePixelRatioF();
}

void ImageScreen::fillFrom(const storage::CustomerRecord &record)
{
    EditState::Guard guard(m_editState);
    m_grid->setRedraw(false);
    for (int i = 0; i < storage::kImageRows; ++i) {
        // One line of three paths; a missing line or cell empties its cells.
        const QStringList cells = storage::splitClip(record.qClpAai[size_t(i)], storage::ClipForm::Row, kColumns).cells;
        for (int col = 1; col <= kColumns; ++col)
            m_grid->setText(col, kPathRows[i], cells.value(col - 1));
    }
    // Pictures are decoded only for a screen the user can see: walking through customers on another
    // screen costs nothing; showing this one loads them.
    m_picturesLoaded = false;
    // loadPictures() sets the flag again. On a hidden screen it stays false for showEvent(), and
    // the former customer's pictures are removed at once.
    if (isVisible())
        loadPictures();
    else
        for (int col = 1; col <= kColumns; ++col)
            m_grid->clearPicture(col, PictureRow);
    m_grid->setRedraw(true);
}

void ImageScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag starts out true, so a screen shown before any fillFrom() loads nothing, and showing
    // it again does not decode the same files twice.
    if (!m_picturesLoaded)
        loadPictures();
}

void ImageScreen::loadPictures()
{
    m_picturesLoaded = true;
    const QSize largest = largestPictureSize();
    // The paths come from the cells, not from a record, so this also works long after fillFrom().
    for (int block = 0; block < kBlocksInUse; ++block) {
        const int pictureRow = block * kBlockRows + PictureRow;
        for (int col = 1; col <= kColumns; ++col) {
            m_grid->clearPicture(col, pictureRow);
            // A missing or unreadable file leaves the cell empty; its path stays.
            m_grid->setPicture(col, pictureRow, m_grid->text(col, pictureRow + 2), largest);
        }
    }
}

void ImageScreen::writeTo(storage::CustomerRecord &record) const
{
    for (int i = 0; i < storage::kImageRows; ++i) {
        QStringList cells;
        bool any = false;
        for (int col = 1; col <= kColumns; ++col) {
            cells << m_grid->text(col, kPathRows[i]);
            // One path is enough to store all three cells, so a path in column 3 alone keeps its
            // position.
            any = any || !cells.constLast().isEmpty();
        }
        record.qClpAai[size_t(i)] = any ? storage::joinClip(cells, storage::ClipForm::Row) : QString();
    }
}

void ImageScreen::activate()
{
    m_grid->setFocus(Qt::OtherFocusReason);
}

void ImageScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int margin = platform::pixelsFromTwips(kMarginTwips);
    const int panelHeight = m_panel->sizeHint().height();
    m_panel->setGeometry(margin, margin, qMax(0, width() - 2 * margin), panelHeight);
    // One margin above the panel and one below it: with a margin of 4 and a panel of 40 pixels the
    // grid starts at 48. qMax keeps the sizes from going negative in a tiny window.
    const int top = 2 * margin + panelHeight;
    m_grid->setGeometry(margin, top, qMax(0, width() - 2 * margin), qMax(0, height() - top - margin));
}

} // namespace screens
