/*
 * Passes the arguments to shell::runProgram and returns its result as exit code.
 */
#include "app/app.h"

int main(int argc, char **argv)
{
    return shell::runProgram(argc, argv);
}
