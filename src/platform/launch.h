#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Opening a web or mailto: address with the user's default program.
namespace platform {

// Returns false when the platform refused to start a handler. Only http:, https: and mailto: addresses
// are handed on; any other address is refused here.
bool openUrl(const QString &address);

using UrlOpener = std::function<bool(const QString &)>;
void setUrlOpener(UrlOpener opener);

namespace testing {
// Records addresses instead of opening them; opened tells what the platform is said to answer.
void recordUrls(bool opened = true);
QStringList openedUrls();
} // namespace testing

} // namespace platform
