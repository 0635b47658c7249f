#include "commands.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace shell {
namespace {

QHash<QString, CommandHandler> &handlers()
{
    static QHash<QString, CommandHandler> h;
    return h;
}

bool &justRan()
{
    static bool ran = false;
    return ran;
}

} // namespace

const QStringList &commandCodes()
{
    static const QStringList codes = {
        u"stt"_s, u"aas"_s, u"aab"_s, u"aah"_s, u"aai"_s, u"aae"_s, u"cal"_s, u"sve"_s, u"prn"_s, u"prv"_s, u"prz"_s,
        u"prx"_s, u"sl1"_s, u"sl2"_s, u"slc"_s, u"slh"_s, u"slf"_s, u"fnw"_s, u"fcp"_s, u"fmv"_s, u"fdl"_s, u"fcx"_s,
        u"fmx"_s, u"fdx"_s, u"io1"_s, u"io2"_s, u"io3"_s, u"io4"_s, u"mxi"_s, u"mxo"_s, u"fnd"_s, u"fnx"_s, u"srt"_s,
        u"upd"_s, u"grp"_s, u"bi1"_s, u"bi2"_s, u"is1"_s, u"is2"_s, u"is3"_s, u"is4"_s, u"is5"_s, u"is6"_s, u"is7"_s,
        u"sch"_s, u"scs"_s, u"scx"_s, u"scf"_s, u"sfp"_s, u"sfv"_s, u"sfc"_s, u"sfo"_s, u"chg"_s, u"chx"_s, u"msc"_s,
        u"msr"_s, u"mse"_s, u"zp1"_s, u"zp2"_s, u"mil"_s, u"brw"_s, u"m01"_s, u"m02"_s, u"m03"_s, u"m11"_s, u"m12"_s,
        u"m13"_s, u"m21"_s, u"m22"_s, u"rin"_s, u"rdl"_s, u"rup"_s, u"rdn"_s, u"rls"_s, u"ini"_s, u"hed"_s, u"hdm"_s,
        u"prs"_s, u"p01"_s, u"p02"_s, u"p03"_s, u"p04"_s, u"p05"_s, u"p06"_s, u"p07"_s, u"p08"_s, u"p09"_s, u"p10"_s,
        u"p11"_s, u"p12"_s, u"p13"_s, u"p14"_s, u"hlp"_s, u"wef"_s, u"web"_s, u"ver"_s,
    };
    return codes;
}

bool isCommandCode(const QString &code)
{
    return commandCodes().contains(code);
}

void setCommandHandler(const QString &code, CommandHandler handler)
{
    if (isCommandCode(code))
        handlers().insert(code, std::move(handler));
}

void clearCommandHandlers()
{
    handlers().clear();
}

void dispatchCommand(const QString &code)
{
    justRan() = false;
    const auto it = handlers().constFind(code);
    if (it != handlers().constEnd() && *it)
        (*it)();
}

bool conditionSearchJustRan()
{
    return justRan();
}

void setConditionSearchJustRan(bool ran)
{
    justRan() = ran;
}

} // namespace shell
