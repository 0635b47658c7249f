/*
 * Builds the settings a new store starts with, naming the fourteen slots first and then filling
 * each with its default layout texts.
 */
#include "printsettings.h"

#include "config.h"
#include "printlayout.h"

using namespace Qt::StringLiterals;

namespace storage {

PrintSettings defaultPrintSettings()
{
    PrintSettings s;
    s.commonFont = u"ＭＳ Ｐゴシック"_s;
    s.honorifics = {u"御中"_s, QString(), u"様"_s};
    const char16_t *names[] = {u"＜一覧＞", u"＜情報＞", u"タックＡ４縦", u"タックＡ４横", u"タックＢ５縦", u"葉書縦"};
    // Slots 1 to 6 take the listed names; later ones are numbered from 5, so slot 7 carries a
    // full-width 5.
    for (int slot = 1; slot <= kPrintLayouts; ++slot)
        s.layouts[slot - 1].name =
            slot <= 6 ? QString::fromUtf16(names[slot - 1]) : u"＜書式"_s + fullWidthDigits(slot - 2) + u"＞"_s;
    for (int slot = 1; slot <= kPrintLayouts; ++slot) {
        s.layouts[slot - 1].headerText = defaultHeaderText(slot);
        s.layouts[slot - 1].elementText = defaultElementText(slot);
    }
    return s;
}

} // namespace storage
