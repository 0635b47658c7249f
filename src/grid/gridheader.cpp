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

int GridHeader::headingPixels(int logicalIndex) const
{
    const QString text = heading(logicalIndex);
    if (text.isEmpty() || orientation() != Qt::Horizontal)
        return 0;
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = qMax(widest, fontMetrics().horizontalAdvance(line));
    // What the style keeps round the label, measured once on a section wide enough for any heading.
    if (m_labelMargins < 0) {
        QStyleOptionHeader option;
        initStyleOption(&option);
        constexpr int kWide = 1000;
        option.rect = QRect(0, 0, kWide, qMax(1, height()));
        m_labelMargins = kWide - style()->subElementRect(QStyle::SE_HeaderLabel, &option, this).width();
    }
    return widest + m_labelMargins;
}

void GridHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        m_labelMargins = -1;
    QHeaderView::changeEvent(event);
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
