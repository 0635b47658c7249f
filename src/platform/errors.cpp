/*
 * Builds the Japanese error texts and asks the user through ask() whether to try again. A Yes
 * means retry, and whatever else ask() returns means giving up.
 */
#include "errors.h"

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
    // Error number 0 means that nothing failed, so callers can pass the number on unchecked and no
    // message appears.
    if (errorNumber == 0)
        return RetryAnswer::NoError;
    const Answer a = ask(MessageKind::Error, u"エラー"_s, generalErrorText(description), Buttons::YesNo);
    return a == Answer::Yes ? RetryAnswer::Retry : RetryAnswer::GiveUp;
}

// The verb must match one of these words exactly; others get the general sentence that processing
// cannot continue.
static QString verbSentence(const QString &verb)
{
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
    // The verb only changes the sentence in the middle: 保存 puts 保存できません。 there.
    return u"＜ファイルエラーです。ご不便をおかけして申し訳ございません＞\r\r"_s + u"ファイルエラーのため、"_s
           + verbSentence(verb) + u"\r\r"_s + u"（原因としては、他のプロセスが稼動している可能性が考えられます。"_s
           + u"もし時間をおいて何度実行してもファイルエラーが発生する場合は、ファイルが壊れている可能性があります。"_s
           + u"その場合はいったん終了し、考えられる範囲エラー対策を実行してください。"_s
           + u"もしそれでも駄目な場合は、最後の手段としてバックアップしてあるファイルを使用してください。"_s
           + u"ただし、バックアップ以降に保存したデータは消失します）"_s + u"\r\r再試行しますか？"_s;
}

bool askRetryOnFileError(const QString &verb)
{
    return ask(MessageKind::Question, u"ファイルエラー"_s, fileErrorText(verb), Buttons::YesNo) == Answer::Yes;
}

} // namespace platform
