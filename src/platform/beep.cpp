/*
 * Counts each beep and passes it on to the installed beeper.
 */
#include "beep.h"

namespace platform {
namespace {

struct BeepState
{
    Beeper beeper;
    int count = 0;
};

BeepState &state()
{
    static BeepState s;
    return s;
}

} // namespace

void beep()
{
    BeepState &s = state();
    // Counted first, so a beep without a beeper counts too.
    ++s.count;
    if (s.beeper)
        s.beeper();
}

void setBeeper(Beeper beeper)
{
    state().beeper = std::move(beeper);
}

namespace testing {

int beepCount()
{
    return state().count;
}

void resetBeepCount()
{
    state().count = 0;
}

} // namespace testing

} // namespace platform
