/*
 * Builds the Japanese error texts and asks the user whether to retry. Both dialog paths write a
 * log entry before the question appears, so the failure is recorded whatever the answer. File
 * errors combine a sentence chosen by the verb with a paragraph chosen by the cause; general
 * errors show the caller's description.
 */
#include "errors.h"

#include "log.h"

#include "message.h"

using namespace Qt::StringLiterals;

namespace platform {

QString waitText()
{
    return u"しばらくお待ちください…"_s;
}

QString generalErrorText(const QString &description)
{
    return u"＜エラーです。ご不便をおかけして申し訳ございません＞\r\r"_s + description + u"\r\r再試行しますか？"_s;
}

RetryAnswer askRetryOnError(int errorNumber, const QString &description)
{
    // Zero means no error: nothing is logged or asked, so callers can pass a result straight in.
    if (errorNumber == 0)
        return RetryAnswer::NoError;
    logFailure(u"error dialog"_s, QString(), QString::number(errorNumber) + u": "_s + description);
    const Answer a = ask(MessageKind::Error, u"エラー"_s, generalErrorText(description), Buttons::YesNo);
    return a == Answer::Yes ? RetryAnswer::Retry : RetryAnswer::GiveUp;
}

static QString verbSentence(const QString &verb)
{
    // The verb must match exactly; any other text gets the general sentence at the end, which says
    // processing cannot continue.
    if (verb == u"稼動")
        return u"稼動できません。"_s;
    if (verb == u"読込")
        return u"読み込めません。"_s;
    if (verb == u"保存")
        return u"保存できません。"_s;
    if (verb == u"削除")
        return u"削除できません。"_s;
    if (verb == u"最適化")
        return u"最適化できません。"_s;
    return u"処理を続行できません。"_s;
}

QString fileErrorText(const QString &verb)
{
    return fileErrorText(verb, FileCause::Unknown);
}

QString fileCauseText(FileCause cause)
{
    switch (cause) {
    case FileCause::NoSpace:
        return u"（原因：ディスクの空き容量が足りません。不要なファイルを削除するなどして空き容量を確保してから、"_s
               u"再試行してください）"_s;
    case FileCause::ReadOnly:
        return u"（原因：ファイルまたはフォルダが読み取り専用です。書き込みできるメディアやフォルダであることを"_s
               u"確認してから、再試行してください）"_s;
    case FileCause::NoPermission:
        return u"（原因：ファイルまたはフォルダへのアクセス権限がありません。アクセス権限を確認してから、"_s
               u"再試行してください）"_s;
    case FileCause::Missing:
        return u"（原因：ファイルが見つかりません。ネットワークのフォルダやメディアが使用できる状態であることを"_s
               u"確認してから、再試行してください）"_s;
    // Unknown yields an empty string, which fileErrorText takes as the sign to use its long
    // general advice.
    case FileCause::Unknown:
        break;
    }
    return QString();
}

QString fileErrorText(const QString &verb, FileCause cause)
{
    // With 保存 and NoSpace the text runs: heading, 保存できません。, the disk space paragraph, then the
    // retry question. Only the middle paragraph differs from the general version.
    const QString named = fileCauseText(cause);
    if (!named.isEmpty())
        return u"＜ファイルエラーです。ご不便をおかけして申し訳ございません＞\r\r"_s + u"ファイルエラーのため、"_s
               + verbSentence(verb) + u"\r\r"_s + named + u"\r\r再試行しますか？"_s;
    return u"＜ファイルエラーです。ご不便をおかけして申し訳ございません＞\r\r"_s + u"ファイルエラーのため、"_s
           + verbSentence(verb) + u"\r\r"_s + u"（原因としては、他のプロセスが稼動している可能性が考えられます。"_s
           + u"もし時間をおいて何度実行してもファイルエラーが発生する場合は、ファイルが壊れている可能性があります。"_s
           + u"その場合はいったん終了し、考えられる範囲エラー対策を実行してください。"_s
           + u"もしそれでも駄目な場合は、最後の手段としてバックアップしてあるファイルを使用してください。"_s
           + u"ただし、バックアップ以降に保存したデータは消失します）"_s + u"\r\r再試行しますか？"_s;
}

bool askRetryOnFileError(const QString &verb)
{
    return askRetryNamingCause(verb, FileCause::Unknown);
}

bool askRetryNamingCause(const QString &verb, FileCause cause)
{
    // Indexed by the numeric value of the cause, so the names must stay in the order of FileCause,
    // and a new cause needs an entry here or the lookup reads past the end.
    static constexpr const char16_t *kCauseNames[] = {u"unknown", u"no space left", u"read-only", u"no permission",
                                                      u"file missing"};
    logFailure(u"file error dialog"_s, QString(),
               verbSentence(verb) + u" cause: "_s + QString::fromUtf16(kCauseNames[int(cause)]));
    return ask(MessageKind::Question, u"ファイルエラー"_s, fileErrorText(verb, cause), Buttons::YesNo) == Answer::Yes;
}

} // namespace platform
