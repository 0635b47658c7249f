#include "gridheader.h"

#include <QHelpEvent>
#include <QStyleOptionHeader>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace grid {

GridHeader::GridHeader(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent)
{
    // As the table view's own headings: a click selects the column or row.
    setSectionsClickable(true);
}

QString GridHeader::heading(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
}

int GridHeader::labelWidth(int logicalIndex) const
{
    // The room the style leaves for the text inside the section, margins taken off.
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    const int size = sectionSize(logicalIndex);
    option.rect = orientation() == Qt::Horizontal ? QRect(0, 0, size, viewport()->height())
                                                  : QRect(0, 0, viewport()->width(), size);
    return style()->subElementRect(QStyle::SE_HeaderLabel, &option, this).width();
}

bool GridHeader::isCut(int logicalIndex) const
{
    const int room = labelWidth(logicalIndex);
    const QStringList lines = heading(logicalIndex).split(u'\n');
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString &line) { return fontMetrics().horizontalAdvance(line) > room; });
}

void GridHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // A centred heading that is too wide would lose both its ends; cut it at its end instead.
    const int room = labelWidth(logicalIndex);
    QStringList lines = option->text.split(u'\n');
    for (QString &line : lines)
        line = option->fontMetrics.elidedText(line, Qt::ElideRight, room);
    option->text = lines.join(u'\n');
}

bool GridHeader::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QHeaderView::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const int logical = logicalIndexAt(help->pos());
    if (logical >= 0 && isCut(logical)) {
        QToolTip::showText(help->globalPos(), heading(logical), viewport());
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

} // namespace grid
