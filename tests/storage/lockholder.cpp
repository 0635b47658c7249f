// Holds a database file open in another process for the engine test:
//   storage_lock_holder <path> <password> exclusive|shared
// prints "ready" once the file is held (or "failed" and exits 1) and keeps it until stdin closes.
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
    storage::Database db;
    const auto access =
        args[3] == QLatin1StringView("exclusive") ? storage::Access::Exclusive : storage::Access::SharedReadOnly;
    if (!db.open(args[1], access, args[2])) {
        std::puts("failed");
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {}
    return 0;
}
