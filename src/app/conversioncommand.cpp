#include "conversioncommand.h"

#include "initialmenu.h"
#include "shell/limits.h"

#include "platform/errors.h"
#include "platform/log.h"
#include "platform/message.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace shell {

exchange::ConversionReport runConversion(storage::DataFolder &data, InitialMenu *menu, const QString &folder)
{
    exchange::ConversionHooks hooks;
    hooks.status = [menu](const QString &text) {
        if (menu)
            menu->setStatusText(text);
        // The menu is disabled while work starts: painting goes on, input does not reach it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    hooks.retry = platform::askRetryOnFileError;
    const exchange::ConversionReport report = exchange::convertPreviousVersion(data, folder, hooks);
    for (int i = 0; i < exchange::kConversionSteps; ++i)
        if (!report.succeeded[size_t(i)])
            platform::logFailure(u"conversion: "_s + exchange::conversionStepName(exchange::ConversionStep(i)), folder,
                                 report.errors[size_t(i)]);
    platform::ask(platform::MessageKind::Information, u"コンバージョン"_s,
                  exchange::conversionReportText(report, platform::logFilePath()));
    if (menu)
        menu->setStatusText(productTitle() + u"を稼働中です。しばらくお待ちください…"_s);
    return report;
}

} // namespace shell
