#include "limits.h"

using namespace Qt::StringLiterals;

namespace shell {

QString modeLine(OperatingMode mode)
{
    return mode == OperatingMode::Network ? u"◆マルチユーザ〔ＬＡＮ対応〕◆"_s
                                          : u"◆１ユーザ〔スタンドアロン（パーソナルＰＣ用）〕◆"_s;
}

const ConditionMarkStyle &conditionMarkStyle(ConditionMark mark)
{
    static const std::array<ConditionMarkStyle, 4> table = {{
        {u"－"_s, QColor(192, 192, 255)},
        {u"－"_s, QColor(192, 192, 255)},
        {u"○"_s, QColor(192, 255, 192)},
        {u"×"_s, QColor(255, 192, 192)},
    }};
    const int index = int(mark);
    return table.at(index >= 0 && index < 4 ? index : 0);
}

} // namespace shell
