#include "launch.h"

namespace platform {
namespace {
struct State
{
    UrlOpener opener;
    bool recording = false;
    QStringList opened;
};
State &state()
{
    static State s;
    return s;
}
} // namespace

bool openUrl(const QString &address)
{
    State &s = state();
    if (s.recording) {
        s.opened.append(address);
        return true;
    }
    return s.opener ? s.opener(address) : false;
}

void setUrlOpener(UrlOpener opener)
{
    state().opener = std::move(opener);
}

namespace testing {
void recordUrls()
{
    state().recording = true;
    state().opened.clear();
}
QStringList openedUrls()
{
    return state().opened;
}
} // namespace testing

} // namespace platform
