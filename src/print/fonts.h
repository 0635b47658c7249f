#pragma once

#include "engine.h"

#include <QFont>
#include <QFontMetricsF>

// Fonts of the print engine. The layouts keep the Windows font names they were made with; drawing maps
// them to the IPA fonts. Every back end measures with the same metrics (a 1200 dpi device, no hinting), so
// the preview, the PDF and the printer place text alike.
namespace print {

// ＭＳ Ｐゴシック → IPAPGothic, ＭＳ ゴシック → IPAGothic, ＭＳ Ｐ明朝 → IPAPMincho, ＭＳ 明朝 → IPAMincho (also the
// Latin spellings); an installed family stays; anything else → IPAPGothic.
QString mappedFamily(const QString &name);

QFont deviceFont(const PrintFont &font);

struct TextMetricsMm
{
    double width = 0;
    double height = 0;
    double ascent = 0;
};
TextMetricsMm measureText(const QFont &font, const QString &text);
// Metrics in units of the 1200 dpi measuring device.
QFontMetricsF measuringMetrics(const QFont &font);

inline constexpr double kMeasureDpi = 1200;

} // namespace print
