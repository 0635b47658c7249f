// Compacts a database file in place for the maintenance test and stops between the checked copy and
// the rename, so that the test can end the process there:
//   maintenance_compactor <path> <temporary path> <password>
// prints "compacted" once the copy is written and checked, then waits until stdin closes.
#include "storage/engine.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const bool ok = storage::compactDatabaseFileInPlace(args[1], args[2], args[3], [] {
                        std::puts("compacted");
                        std::fflush(stdout);
                        std::string line;
                        while (std::getline(std::cin, line)) {}
                    }).ok();
    std::puts(ok ? "done" : "failed");
    return ok ? 0 : 1;
}
