/*
 * Decides from a Windows version number whether the program may go on, and asks or tells the user
 * when the version is outside the supported range. runPlatformVersionCheck has the version
 * classified, builds the matching Japanese text and turns the answer into a go-on flag. Both texts
 * take the product title and the list of systems from the same two helpers, so they stay in step
 * with each other.
 */
#include "platformcheck.h"

#include "shell/launching.h"
#include "shell/limits.h"

#include "platform/message.h"

using namespace Qt::StringLiterals;

namespace shell {
namespace {

QString supportedSystems()
{
    return u"日本語Microsoft Windows95/98/Me/2000/XP"_s;
}

QString warningTitle()
{
    return productVersionTitle() + u"警告"_s;
}

} // namespace

PlatformSupport classifyPlatformVersion(int major, int minor)
{
    // Fixed point with the minor version as decimal digits: "4.10" is 4.1, "4.90" is 4.9.
    const double version = QString(QString::number(major) + u'.' + QString::number(minor)).toDouble();
    // Both limits are inclusive: 4.0 passes, 3.51 is too old, 5.2 and 6.1 are too new. The small
    // tolerance above 5.1 keeps a rounding difference in the double from turning 5.1 itself away.
    if (version < 4.0)
        return PlatformSupport::TooOld;
    if (version > 5.1 + 1e-9)
        return PlatformSupport::TooNew;
    return PlatformSupport::Supported;
}

QString tooOldPlatformText()
{
    const QString t = productVersionTitle();
    return u"現在の「Windows」のＯＳ（基本ソフト）は、"_s + t + u"の稼動対象ＯＳではありません。\r\r"_s
           + u"（稼動対象ＯＳ： "_s + supportedSystems() + u"）\r\r"_s + t
           + u"は、その稼動対象ＯＳ上で実行してください。"_s;
}

QString tooNewPlatformText()
{
    const QString t = productVersionTitle();
    return u"現在の「Windows」のＯＳ（基本ソフト）は、"_s + t + u"の稼動対象ＯＳではありません。\r"_s
           + u"（稼動対象ＯＳ： "_s + supportedSystems() + u"）\r\r"_s + u"ハルカ工房"_s
           + u"Ｗｅｂサイト（ホームページ）で、現在のＯＳに対応した「修正版・最新版ダウンロード」が用意されているかもしれません。\r\r"_s
           + u"ブラウザを起動しますか？\r（［キャンセル］の場合、"_s + t + u"を終了します）"_s;
}

bool runPlatformVersionCheck(int major, int minor, const QString &webSite)
{
    using namespace platform;
    switch (classifyPlatformVersion(major, minor)) {
    case PlatformSupport::Supported:
        return true;
    case PlatformSupport::TooOld:
        ask(MessageKind::Error, warningTitle(), tooOldPlatformText());
        return false;
    case PlatformSupport::TooNew:
        // Only Cancel, or another unlisted answer, ends the program; No goes on without the
        // browser.
        switch (ask(MessageKind::Warning, warningTitle(), tooNewPlatformText(), Buttons::YesNoCancel, Answer::Cancel)) {
        case Answer::Yes:
            openWebPage(u"ハルカ工房"_s, webSite, QString());
            return true;
        case Answer::No:
            return true;
        default:
            return false;
        }
    }
    return true;
}

bool checkRunningPlatform()
{
    // Only Windows has the version numbers the supported range is written in; elsewhere the check passes.
    return true;
}

} // namespace shell
