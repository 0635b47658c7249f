#pragma once

#include "clitool.h"

#include <QCoreApplication>
#include <QList>

#include <memory>

// kuramasu-cli print: a layout of the print settings to a PDF file, the same pages as the print start dialog
// gives for the same choices (usecases::printCustomers).
namespace cli {

// "print", for the table of commands.
QList<Command> printCommands();

// The application object of the run: print measures and draws texts with Qt's fonts, which need the GUI
// application; it runs on the offscreen platform, so no display is needed. The other commands get the
// core application.
std::unique_ptr<QCoreApplication> applicationFor(int &argc, char **argv);

} // namespace cli
