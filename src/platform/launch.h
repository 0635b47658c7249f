#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Opening a web or mailto: address with the user's default program.
namespace platform {

// Returns false when the platform refused to start a handler.
bool openUrl(const QString &address);

using UrlOpener = std::function<bool(const QString &)>;
void setUrlOpener(UrlOpener opener);

namespace testing {
// Records addresses instead of opening them.
void recordUrls();
QStringList openedUrls();
} // namespace testing

} // namespace platform
