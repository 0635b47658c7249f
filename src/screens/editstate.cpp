/*
 * Defines two shared flags: RecordDirty starts false, EventGuard true.
 */
#include "editstate.h"

namespace screens {

bool RecordDirty = false;
bool EventGuard = true;

} // namespace screens
