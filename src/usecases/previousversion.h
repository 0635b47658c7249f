#pragma once

#include "exchange/conversion.h"
#include "platform/retry.h"
#include "storage/datastore.h"

#include <QString>

#include <functional>

// The conversion of the previous version's data ("コンバージョン"), the same for the start of work from the
// initial menu and for kuramasu-cli.
namespace usecases {

// Converts the previous data of folder (ending with a separator) into the loaded data folder (data): the five
// steps of exchange::convertPreviousVersion, each failed one logged with its reason. status receives the
// running step's text ("顧客データをコンバージョン中です…（n）"); retry is asked when no new record identifier
// can be made ("処理"). A failed step changes nothing and the next one runs. Returns the report.
exchange::ConversionReport convertPreviousData(storage::DataFolder &data, const QString &folder,
                                               const std::function<void(const QString &text)> &status = {},
                                               const platform::RetryQuestion &retry = {});

// The report shown after the conversion ("■ コンバージョン ■"), naming the log file that holds the reasons of
// failed steps.
QString conversionReport(const exchange::ConversionReport &report);

} // namespace usecases
