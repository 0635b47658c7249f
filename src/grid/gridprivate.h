#pragma once

// Pieces the grid's own files share; everything outside the grid uses grid.h.

#include "grid.h"
#include "gridmodel.h"

#include <QTableView>

namespace grid {

// The kinds whose cells take typed text in the editor.
inline bool isTextKind(CellKind kind)
{
    return kind == CellKind::Text || kind == CellKind::Number || kind == CellKind::Date;
}

// The leading frozen columns: a second view over the same model and selection, laid over the row
// heading area of the main view (whose heading column is widened to make room for it), so the frozen
// columns never scroll sideways while the rows scroll together.
class FrozenView : public QTableView
{
public:
    explicit FrozenView(Grid *grid);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &, const QModelIndex &) override;
    // The frozen rows follow the grid's scroll position. When the grid scrolled before this view had its
    // own range (rows set while hidden, the first show), the value was cut to that range: take it again.
    void updateGeometries() override;

private:
    Grid *m_grid;
};

} // namespace grid
