/*
 * Wraps the exchange conversion for its callers: passes their callbacks on as hooks, logs the
 * failures and builds the closing text.
 */
#include "previousversion.h"

#include "platform/log.h"

using namespace Qt::StringLiterals;

namespace usecases {

exchange::ConversionReport convertPreviousData(storage::DataFolder &data, const QString &folder,
                                               const std::function<void(const QString &text)> &status,
                                               const platform::RetryQuestion &retry)
{
    exchange::ConversionHooks hooks;
    hooks.status = status;
    hooks.retry = retry;
    const exchange::ConversionReport report = exchange::convertPreviousVersion(data, folder, hooks);
    // Runs after the whole conversion has returned, so failures are logged together in step order;
    // succeeded and errors share the step's number as index. The report goes back unchanged,
    // failed steps included.
    for (int i = 0; i < exchange::kConversionSteps; ++i)
        if (!report.succeeded[size_t(i)])
            platform::logFailure(u"conversion: "_s + exchange::conversionStepName(exchange::ConversionStep(i)), folder,
                                 report.errors[size_t(i)]);
    return report;
}

QString conversionReport(const exchange::ConversionReport &report)
{
    return exchange::conversionReportText(report, platform::logFilePath());
}

} // namespace usecases
