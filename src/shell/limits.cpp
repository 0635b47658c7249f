/*
 * Supplies the display line for the operating mode; whatever is not Network reads as standalone.
 */
#include "limits.h"

using namespace Qt::StringLiterals;

namespace shell {

QString modeLine(OperatingMode mode)
{
    return mode == OperatingMode::Network ? u"◆マルチユーザ〔ＬＡＮ対応〕◆"_s
                                          : u"◆１ユーザ〔スタンドアロン（パーソナルＰＣ用）〕◆"_s;
}

} // namespace shell
