#pragma once

#include "storage/capacity.h"
#include "storage/customer.h"

#include <QSize>
#include <QWidget>

class QSlider;

namespace grid {
class EditState;
class Grid;
} // namespace grid

namespace screens {

// Setting and clearing a picture of the customer file. Both work on a grid's picture cell at (col,
// pictureRow) and its hidden path cell two rows below; the image screen and the basic screen's side
// column share them. Each returns whether the customer file changed (and then marks editState).
//
// chooseImage asks for a picture file, starting at the path the cell holds. Cancelling changes nothing; a
// path longer than the path cell holds is refused with a message (a cut path would lose the picture);
// otherwise the path goes into the path cell and the picture is loaded, at most `largest` device pixels
// (empty: the cell's size). A file that cannot be shown leaves the picture empty and keeps its path.
bool chooseImage(grid::Grid &grid, int col, int pictureRow, grid::EditState *editState, QSize largest = QSize());
// clearImage asks first, even when there is no path.
bool clearImage(grid::Grid &grid, int col, int pictureRow, grid::EditState *editState);

// The path cell's size in code page 932 bytes.
inline constexpr int kImagePathBytes = 480;

// The image display screen ("aai"): the three pictures of the current customer file, each with its
// "画像設定" and "画像消去" buttons, under a seven-step size slider.
//
// The grid has three blocks of six rows; only the first is in use, the others are hidden but still hold
// the paths a customer file brings, so they are saved as they were loaded. Block row 4 holds the three
// paths; the path rows of the three blocks are the customer file's three packed image texts.
class ImageScreen : public QWidget
{
    Q_OBJECT
public:
    enum BlockRow { CaptionRow = 1, PictureRow, SetRow, PathRow, ClearRow };
    static constexpr int kColumns = 3;
    static constexpr int kBlockRows = 6;
    static constexpr int kRows = 17;
    static constexpr int kBlocksInUse = storage::kLimits.imageRows;
    static constexpr int kSizeSteps = 7;
    static constexpr double kColumnChars = 24;    // at size step 4
    static constexpr double kPicturePoints = 120; // at size step 4

    // editState: the customer file's edit state, which setting and clearing a picture mark.
    explicit ImageScreen(grid::EditState *editState, QWidget *parent = nullptr);

    grid::Grid *grid() const { return m_grid; }
    QSlider *slider() const { return m_slider; }

    // The scale factor of a size step 1..7 (0.4 .. 2.0); any other step means step 4.
    static double scaleOfStep(int step);
    // Moves the slider and applies the size: column widths and picture heights follow the step's factor.
    void setSizeStep(int step);

    // The three packed image texts into the path rows; the pictures of the block in use are loaded now
    // when the screen is visible, else when it is shown.
    void fillFrom(const storage::CustomerRecord &record);
    // The path rows back into the record: one line of three paths each, the empty text for a row without
    // any path.
    void writeTo(storage::CustomerRecord &record) const;

    // Puts the keyboard focus on the grid. Used when the screen becomes the visible one.
    void activate();

    // The largest a picture is ever shown: its cell at the largest size step.
    QSize largestPictureSize() const;

signals:
    // The user or a command moved the slider.
    void sizeStepChanged(int step);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applySize(int step);
    void loadPictures();

    grid::EditState *m_editState;
    QWidget *m_panel;
    QSlider *m_slider;
    grid::Grid *m_grid;
    bool m_picturesLoaded = true;
};

} // namespace screens
