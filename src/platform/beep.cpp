/*
 * Counts every beep before running the installed function, if there is one. The count and the
 * function share one static, created on first use.
 */
#include "beep.h"

namespace platform {
namespace {

struct BeepState
{
    Beeper beeper;
    int count = 0;
};

BeepState &beepSeams()
{
    static BeepState s;
    return s;
}

} // namespace

void beep()
{
    BeepState &s = beepSeams();
    ++s.count;
    if (s.beeper)
        s.beeper();
}

void setBeeper(Beeper beeper)
{
    beepSeams().beeper = std::move(beeper);
}

namespace testing {

int beepCount()
{
    return beepSeams().count;
}

void resetBeepCount()
{
    beepSeams().count = 0;
}

} // namespace testing

} // namespace platform
