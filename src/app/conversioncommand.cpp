/*
 * Runs the conversion of earlier data with its status texts passed to the initial menu, shows the
 * report in a message, and hands the same report back. Without a menu the texts are dropped, while
 * pending events are still processed.
 */
#include "conversioncommand.h"

#include "initialmenu.h"
#include "shell/limits.h"

#include "platform/errors.h"
#include "platform/message.h"
#include "usecases/previousversion.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace shell {

exchange::ConversionReport runConversion(storage::DataFolder &data, InitialMenu *menu, const QString &folder)
{
    const auto status = [menu](const QString &text) {
        if (menu)
            menu->setStatusText(text);
        // The menu is disabled while work starts: painting goes on, input does not reach it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const exchange::ConversionReport report =
        usecases::convertPreviousData(data, folder, status, platform::askRetryOnFileError);
    platform::ask(platform::MessageKind::Information, u"コンバージョン"_s, usecases::conversionReport(report));
    // Otherwise the last conversion text would stay on the menu.
    if (menu)
        menu->setStatusText(productTitle() + u"を稼働中です。しばらくお待ちください…"_s);
    return report;
}

} // namespace shell
