#pragma once

#include <functional>

// Progress of a long loop, as the loop reports it and the main window's progress bar shows it.
namespace platform {

enum class ProgressStep {
    Start,   // value: the number of steps the loop will take
    Advance, // value: the steps done since the last report
    End,     // the loop is through (the bar shows full)
};

using ProgressCallback = std::function<void(ProgressStep step, int value)>;

} // namespace platform
