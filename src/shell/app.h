#pragma once

namespace shell {
// Runs the program: start-up, the initial menu, work in the main window, shut-down.
int runProgram(int argc, char **argv);
} // namespace shell
