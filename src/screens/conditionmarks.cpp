/*
 * Maps a condition mark to its display text and background colour, without any state.
 */
#include "conditionmarks.h"

using namespace Qt::StringLiterals;

namespace screens {

using storage::ConditionMark;

QString conditionMarkText(ConditionMark mark)
{
    switch (mark) {
    case ConditionMark::Match:
        return u"○"_s;
    case ConditionMark::NoMatch:
        return u"×"_s;
    // Both switches must stay in step: a newly added mark falls to the default until each has a
    // case.
    default:
        return u"－"_s;
    }
}

QColor conditionMarkColor(ConditionMark mark)
{
    switch (mark) {
    case ConditionMark::Match:
        return QColor(0xC0, 0xFF, 0xC0);
    case ConditionMark::NoMatch:
        return QColor(0xFF, 0xC0, 0xC0);
    default:
        return QColor(0xC0, 0xC0, 0xFF);
    }
}

} // namespace screens
