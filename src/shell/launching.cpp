/*
 * Starts the browser or the mail program for the user and says so when that fails. A request
 * passes a check of the address, a yes/no question and platform::openUrl, and ends as Opened,
 * Declined or Failed. The two address builders show no messages and return nothing for what they
 * refuse, so the functions around them decide the wording. The command handlers at the end fetch
 * the current customer's value and feed it into the same path.
 */
#include "launching.h"

#include "help.h"
#include "mainwindow.h"
#include "state.h"
#include "worksession.h"

#include "grid/grid.h"
#include "platform/launch.h"
#include "platform/message.h"
#include "screens/basicscreen.h"
#include "storage/datastore.h"
#include "storage/values.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace shell {
namespace {

QString webTitle()
{
    return u"Ｗｅｂサイト表示"_s;
}

QString mailerTitle()
{
    return u"メーラ起動"_s;
}

QString closingLines()
{
    return u"\r\rよろしいですか？\r（必要に応じて、インターネット接続してください）"_s;
}

// The format category catches characters that take no visible room, such as a zero width space,
// which isSpace does not report.
bool hasControlOrBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    }
    return false;
}

// The value of a string item of the current customer on the basic input screen; an item number outside
// the string items reads as no value.
QString stringItemValue(WorkSession &session, int item)
{
    // Item numbers count from 1, so 0 gives an empty string, which the callers report as a missing
    // address.
    if (item < 1 || item > storage::kStringItems)
        return QString();
    return session.basic()->stringGrid()->text(1, item);
}

} // namespace

QString makerName()
{
    return u"ハルカ工房"_s;
}

std::optional<QString> browserUrl(const QString &address)
{
    const QString trimmed = storage::trimSpacesLeft(storage::trimSpacesRight(address)).trimmed();
    if (trimmed.isEmpty() || hasControlOrBlank(trimmed))
        return std::nullopt;
    QString candidate;
    static const QRegularExpression web(u"^https?://"_s, QRegularExpression::CaseInsensitiveOption);
    // A host name with at least one dot, an optional port and an optional path, query or fragment.
    static const QRegularExpression host(u"^[^/\\\\:?#@]+\\.[^/\\\\:?#@]+(:[0-9]{1,5})?([/?#].*)?$"_s);
    if (web.match(trimmed).hasMatch())
        candidate = trimmed;
    else if (host.match(trimmed).hasMatch())
        candidate = u"http://"_s + trimmed;
    else
        return std::nullopt;
    // The patterns look only at the rough shape; the strict parse then rejects malformed
    // addresses, and the scheme and host are tested once more on the parsed result.
    const QUrl url(candidate, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty())
        return std::nullopt;
    return candidate;
}

std::optional<QString> mailtoUrl(const QString &address)
{
    const QString trimmed = storage::trimSpacesRight(address);
    if (!trimmed.contains(u'@'))
        return std::nullopt;
    const bool prefixed = trimmed.left(7).compare(u"mailto:"_s, Qt::CaseInsensitive) == 0;
    const QString prefix = prefixed ? trimmed.left(7) : u"mailto:"_s;
    const QString rest = prefixed ? trimmed.mid(7) : trimmed;
    // Only the characters of a plain address stay as they are; everything else, "?", "&", "#", "%",
    // blanks and line breaks included, is percent-encoded.
    const QByteArray encoded = QUrl::toPercentEncoding(rest, "@!$'*+,;=");
    return prefix + QString::fromLatin1(encoded);
}

LaunchResult openWebPage(const QString &lead, const QString &address, const QString &extra)
{
    using namespace platform;
    QString question = lead + u"Ｗｅｂサイト（ホームページ）を表示するため、ブラウザを起動します。"_s;
    if (!extra.isEmpty())
        question += u'\r' + extra;
    question += closingLines();
    if (ask(MessageKind::Question, webTitle(), question, Buttons::YesNo) != Answer::Yes)
        return LaunchResult::Declined;
    // The address is checked only after a yes, so a refused one gets the same warning as a browser
    // that did not start.
    const std::optional<QString> url = browserUrl(address);
    if (!url || !openUrl(*url)) {
        ask(MessageKind::Warning, webTitle(), u"ブラウザ起動中にエラーが発生した可能性があります。"_s);
        return LaunchResult::Failed;
    }
    return LaunchResult::Opened;
}

LaunchResult openMakerSite(const InstallationConfig &installation)
{
    return openWebPage(
        makerName(), installation.webSite,
        u"（各種情報のほかに、「修正版・最新版ダウンロード」や「ユーザお問い合わせ」等もご用意しております）"_s);
}

LaunchResult startMailer(const QString &address, const QString &extra)
{
    using namespace platform;
    const QString trimmed = storage::trimSpacesRight(address);
    if (trimmed.isEmpty()) {
        ask(MessageKind::Error, mailerTitle(), u"メールアドレスがありません。"_s);
        return LaunchResult::Failed;
    }
    // Here the check comes before the question: the user is never asked to confirm an address that
    // cannot be used.
    const std::optional<QString> url = mailtoUrl(trimmed);
    if (!url) {
        ask(MessageKind::Error, mailerTitle(), u"メールアドレスが不正です。"_s);
        return LaunchResult::Failed;
    }
    QString question = u'"' + trimmed + u"\"を宛先にしてメーラを起動します。"_s;
    if (!extra.isEmpty())
        question += u'\r' + extra;
    question += closingLines();
    if (ask(MessageKind::Question, mailerTitle(), question, Buttons::YesNo) != Answer::Yes)
        return LaunchResult::Declined;
    if (!openUrl(*url)) {
        ask(MessageKind::Warning, mailerTitle(), u"メーラ起動中にエラーが発生した可能性があります。"_s);
        return LaunchResult::Failed;
    }
    return LaunchResult::Opened;
}

LaunchResult openCustomerPage(const QString &address)
{
    const QString trimmed = storage::trimSpacesRight(address);
    if (trimmed.isEmpty()) {
        platform::ask(platform::MessageKind::Error, u"ブラウザ起動"_s,
                      u"ＵＲＬ（Ｗｅｂサイトアドレス）がありません。"_s);
        return LaunchResult::Failed;
    }
    // The extra text begins with its own line break on top of the one openWebPage adds, which
    // leaves a blank line above the address.
    return openWebPage(u"目的の"_s, trimmed, u"\rＵＲＬ： "_s + trimmed);
}

// The handlers keep a reference to session, so it must outlive their use by the dispatcher. They
// drop the LaunchResult because the functions have already told the user of a failure.
void registerLaunchCommands(CommandDispatcher &commands, WorkSession &session)
{
    commands.setHandler(u"web"_s,
                        [&session](const CommandContext &) { openMakerSite(session.appSession().installation); });
    commands.setHandler(
        u"hlp"_s, [&session](const CommandContext &) { showHelp(screenCode(session.window()->visibleScreen())); });
    // The class and its item number are looked up at each run, so the handler follows a change of
    // class or of the item definitions.
    commands.setHandler(u"mil"_s, [&session](const CommandContext &) {
        const storage::ItemDefinitions &items = session.dataFolder().config.itemsOfClass(session.classNumber());
        startMailer(stringItemValue(session, items.mailItem));
    });
    commands.setHandler(u"brw"_s, [&session](const CommandContext &) {
        const storage::ItemDefinitions &items = session.dataFolder().config.itemsOfClass(session.classNumber());
        openCustomerPage(stringItemValue(session, items.urlItem));
    });
}

} // namespace shell
