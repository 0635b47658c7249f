#pragma once

#include "storage/printlayout.h"

#include <QPageLayout>
#include <QPageSize>

namespace print {

// Ｂ５ and Ｂ４ are the Japanese (JIS) sizes; 葉書 is the 100 × 148 mm postcard.
QPageSize pageSizeOf(storage::PaperSize size);
QPageLayout::Orientation orientationOf(const storage::Paper &paper);

} // namespace print
