#pragma once

#include "jetprocess.h"
#include "platform/retry.h"
#include "storage/datastore.h"
#include "storage/result.h"

#include <QString>

#include <array>
#include <functional>

// Taking over the data of the previous version (『クラマス 2.0』) from a folder into the current data folder:
// general initial values, group names, the item settings of class 1, masters and customer files. The
// previous files are only read: "mlx20.pub" (conversionsettings.h), "mlx20_00.mdb" (tables grp and mas)
// and "mlx20_NN.mdb" (table cst of group NN); their names are matched ignoring case.
//
// The current files are those of the data folder given (`data`); they must exist (the start of work makes
// them) and its configuration must be loaded; the steps update both. Each step stands alone: a failed step changes
// nothing and the next one runs. Every database write is one transaction, the customer step one
// transaction over all group files.
namespace exchange {

enum class ConversionStep { General, Groups, Items, Masters, Customers };
inline constexpr int kConversionSteps = 5;

// "初期値設定（一般）データ", "初期値設定（グループ）データ", "項目設定データ", "マスタデータ", "顧客データ".
QString conversionStepName(ConversionStep step);

struct ConversionHooks
{
    // Shows a status text (the running step, the running customer count).
    std::function<void(const QString &text)> status;
    // Asked when no new record identifier can be made ("処理"); true tries again.
    platform::RetryQuestion retry;
    // The helper that reads the previous Jet files, and its limits.
    JetReaderProcess reader = {};
};

struct ConversionReport
{
    std::array<bool, kConversionSteps> succeeded{};
    std::array<QString, kConversionSteps> errors; // why a step failed, for the log
    // Per step, the previous file whose reader crashed, overran its limits or sent garbage: a damaged file.
    std::array<QString, kConversionSteps> damagedFiles;
    qint64 customers = 0;          // customer files converted
    qint64 customersOverLimit = 0; // previous customers not converted because their group was full
    qint64 mastersOverLimit = 0;   // master entries beyond the limit of their kind, not converted
    qint64 valuesCut = 0;          // texts cut at a character boundary to their cell's limit
};

// Runs the five steps in order.
ConversionReport convertPreviousVersion(storage::DataFolder &data, const QString &folder,
                                        const ConversionHooks &hooks = {});

// The text of the report shown after the conversion: the steps that succeeded (the customer step with its
// count), those that failed (by name only) and those not converted; when a step failed, a line naming the
// log file that holds the reasons.
QString conversionReportText(const ConversionReport &report, const QString &logFile);

// The steps one by one: failed with why (for the log) and nothing changed on failure, the report's counts
// on success.
storage::Result convertGeneralSettings(storage::DataFolder &data, const QString &folder);
storage::Result convertGroupNames(storage::DataFolder &data, const QString &folder, ConversionReport &report,
                                  const JetReaderProcess &reader = {});
storage::Result convertItemSettings(storage::DataFolder &data, const QString &folder);
storage::Result convertMasters(const storage::DataFolder &data, const QString &folder, ConversionReport &report,
                               const JetReaderProcess &reader = {});
storage::Result convertCustomers(const storage::DataFolder &data, const QString &folder, const ConversionHooks &hooks,
                                 ConversionReport &report);

// The byte limit (code page 932) of the cells that receive the previous text items and group names.
inline constexpr int kConvertedTextBytes = 40;

} // namespace exchange
