/*
 * Shows the warning for changed item definitions and carries out the forced end of the program.
 * Both log before they ask. The forced end relies on one process-wide record: the close path
 * registered beforehand and the flag that later queries read.
 */
#include "dialogs.h"

#include "limits.h"

#include "platform/log.h"
#include "platform/message.h"
#include "storage/configstore.h"

#include <QApplication>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace shell {
namespace {
struct ExitState
{
    std::function<void()> closePath;
    bool requested = false;
};
ExitState &exitState()
{
    static ExitState s;
    return s;
}
} // namespace

QString forcedExitText()
{
    const QString t = productVersionTitle();
    return u"ファイルの安全のために、一度 "_s + t + u" を強制終了します。\r\r"_s + u"少し時間をおいてから "_s + t
           + u" を再起動してください。"_s;
}

void showItemDefinitionsChanged(bool typingKept)
{
    platform::logFailure(u"write refused"_s, QString(),
                         u"the item definitions were changed by another installation since they were loaded"_s);
    platform::ask(platform::MessageKind::Warning, u"項目設定変更"_s, storage::itemDefinitionsChangedText(typingKept));
}

void forcedExit()
{
    platform::logFailure(u"forced exit"_s, QString(), u"the program ends for the safety of its files"_s);
    platform::ask(platform::MessageKind::Error, u"強制終了"_s, forcedExitText());
    ExitState &s = exitState();
    // Set after the message but before the close path runs, so code on that path already gets true
    // from forcedExitRequested.
    s.requested = true;
    if (s.closePath)
        s.closePath();
    // This tells the event loop to stop and then returns, so the caller's remaining code still
    // runs.
    QCoreApplication::exit(0);
}

void setForcedClosePath(std::function<void()> closePath)
{
    exitState().closePath = std::move(closePath);
}

bool forcedExitRequested()
{
    return exitState().requested;
}

namespace testing {
void resetForcedExit()
{
    // Clears the flag alone; a registered close path stays.
    exitState().requested = false;
}
} // namespace testing

} // namespace shell
