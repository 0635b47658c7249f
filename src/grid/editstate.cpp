#include "editstate.h"

namespace grid {

bool RecordDirty = false;
bool EventGuard = true;

} // namespace grid
