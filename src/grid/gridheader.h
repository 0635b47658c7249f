#pragma once

#include <QHeaderView>

// The column and row headings of a grid. A heading wider than its section is cut at its end with "…"
// (each line of a two-line heading on its own), never on both sides, and pointing at it shows the whole
// heading as a tooltip; a heading that fits shows none.
namespace grid {

class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(Qt::Orientation orientation, QWidget *parent = nullptr);

    // The heading of a section as the model gives it, and whether its section is too narrow for it.
    QString heading(int logicalIndex) const;
    bool isCut(int logicalIndex) const;
    // The section size that shows the heading whole: its widest line and the style's margins round it.
    int headingPixels(int logicalIndex) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int labelWidth(int logicalIndex) const;
    mutable int m_labelMargins = -1; // the style's margins round a heading's label; -1 until measured
};

} // namespace grid
