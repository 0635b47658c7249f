/*
 * Turns the font descriptions kept in layouts into Qt fonts and measures texts with them in
 * millimetres. deviceFont resolves the family through mappedFamily, and measureText reads the
 * metrics of such a font on one shared 1200 dpi image and scales them.
 */
#include "fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>

using namespace Qt::StringLiterals;

namespace print {

namespace {

constexpr double kMmPerInch = 25.4;

const QHash<QString, QString> &windowsFamilies()
{
    static const QHash<QString, QString> map = {
        {u"ＭＳ Ｐゴシック"_s, u"IPAPGothic"_s}, {u"MS PGothic"_s, u"IPAPGothic"_s},
        {u"ＭＳ ゴシック"_s, u"IPAGothic"_s},    {u"MS Gothic"_s, u"IPAGothic"_s},
        {u"ＭＳ Ｐ明朝"_s, u"IPAPMincho"_s},     {u"MS PMincho"_s, u"IPAPMincho"_s},
        {u"ＭＳ 明朝"_s, u"IPAMincho"_s},        {u"MS Mincho"_s, u"IPAMincho"_s},
    };
    return map;
}

// A 1200 dpi device for the metrics: measuring on it equals measuring on the PDF writer and the printer.
const QImage &measuringDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        // 1200 / 25.4 * 1000 rounds to 47244, because QImage holds its resolution as whole dots
        // per metre.
        const int dpm = qRound(kMeasureDpi / kMmPerInch * 1000);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return device;
}

} // namespace

QString mappedFamily(const QString &name)
{
    const auto it = windowsFamilies().constFind(name.trimmed());
    if (it != windowsFamilies().constEnd())
        return it.value();
    // Remembers the answer per name, so the list of installed families is searched once for each
    // name.
    static QHash<QString, bool> installed;
    auto known = installed.constFind(name);
    if (known == installed.constEnd())
        known = installed.insert(name, !name.isEmpty() && QFontDatabase::families().contains(name));
    return known.value() ? name : u"IPAPGothic"_s;
}

QFont deviceFont(const PrintFont &font)
{
    QFont f(mappedFamily(font.name));
    // Qt rejects point sizes of zero or below, so those become 10 points.
    f.setPointSizeF(font.size > 0 ? font.size : 10);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

QFontMetricsF measuringMetrics(const QFont &font)
{
    return QFontMetricsF(font, &measuringDevice());
}

TextMetricsMm measureText(const QFont &font, const QString &text)
{
    const QFontMetricsF fm = measuringMetrics(font);
    const double k = kMmPerInch / kMeasureDpi;
    // An empty text is 0 wide but keeps the font's height and ascent. An advance of 600 units is
    // 600 * 25.4 / 1200 = 12.7 mm.
    return {text.isEmpty() ? 0 : fm.horizontalAdvance(text) * k, fm.height() * k, fm.ascent() * k};
}

} // namespace print
