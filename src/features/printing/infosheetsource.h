#pragma once

#include "print/infosheet.h"

#include <memory>

namespace shell {

class WorkSession;

// The information sheet of the current customer file as the input screens show it. When the list screen
// is shown, the customer of the current list row is loaded into the input screens first; null when it
// cannot be loaded (the load has told the user why).
std::shared_ptr<const print::InfoSheet> currentInfoSheet(WorkSession &session);

} // namespace shell
