/*
 * Lets an address through by its scheme, then records it or hands it to the installed opener; one
 * function-static State holds both, so the test functions and openUrl work on the same values.
 */
#include "launch.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace platform {
namespace {
struct State
{
    UrlOpener opener;
    bool recording = false;
    bool recordedOpen = true;
    QStringList opened;
};
State &launchSeams()
{
    static State s;
    return s;
}
} // namespace

bool openUrl(const QString &address)
{
    State &s = launchSeams();
    static const QRegularExpression handled(u"^(https?://|mailto:)"_s, QRegularExpression::CaseInsensitiveOption);
    if (!handled.match(address).hasMatch())
        return false;
    if (s.recording) {
        s.opened.append(address);
        return s.recordedOpen;
    }
    return s.opener ? s.opener(address) : false;
}

void setUrlOpener(UrlOpener opener)
{
    launchSeams().opener = std::move(opener);
}

namespace testing {
void recordUrls(bool opened)
{
    launchSeams().recording = true;
    launchSeams().recordedOpen = opened;
    launchSeams().opened.clear();
}
QStringList openedUrls()
{
    return launchSeams().opened;
}
} // namespace testing

} // namespace platform
