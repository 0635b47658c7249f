#pragma once

#include "exchange/conversion.h"

#include <QString>

// The conversion of the previous version's data at the start of work: the steps run with their status
// texts on the initial menu, the report follows, and the start of work goes on whatever failed.
namespace shell {

class InitialMenu;

// Runs the conversion from the folder (ending with a separator) into the loaded data folder (data), shows the
// report "■ コンバージョン ■" and then the start text on the menu (when given). Returns the report.
exchange::ConversionReport runConversion(storage::DataFolder &data, InitialMenu *menu, const QString &folder);

} // namespace shell
