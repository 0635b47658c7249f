#pragma once

#include <functional>

// The warning sound. Every part of the program that refuses or changes what the user entered (a keystroke
// a cell cannot take, a paste cut to the cell's limit, a date that is no date) sounds it through beep(),
// so that the user notices and tests can count it.
namespace platform {

void beep();

// Installs the function that makes the sound (the widget layer does this at start-up); without one a beep
// is only counted.
using Beeper = std::function<void()>;
void setBeeper(Beeper beeper);

namespace testing {
// Beeps since the start of the process or the last reset.
int beepCount();
void resetBeepCount();
} // namespace testing

} // namespace platform
