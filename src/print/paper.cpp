/*
 * Maps the paper settings of a stored layout to Qt's page size and orientation; a size value
 * without its own case ends up as A4.
 */
#include "paper.h"

#include <QSizeF>

namespace print {

QPageSize pageSizeOf(storage::PaperSize size)
{
    switch (size) {
    case storage::PaperSize::A5:
        return QPageSize(QPageSize::A5);
    case storage::PaperSize::A3:
        return QPageSize(QPageSize::A3);
    case storage::PaperSize::JisB5:
        return QPageSize(QPageSize::JisB5);
    case storage::PaperSize::JisB4:
        return QPageSize(QPageSize::JisB4);
    case storage::PaperSize::Postcard:
        // ExactMatch keeps Qt from swapping these measures for a standard size that is merely
        // close.
        return QPageSize(QSizeF(100, 148), QPageSize::Millimeter, QStringLiteral("葉書"), QPageSize::ExactMatch);
    case storage::PaperSize::A4:
        break;
    }
    return QPageSize(QPageSize::A4);
}

QPageLayout::Orientation orientationOf(const storage::Paper &paper)
{
    return paper.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace print
