/*
 * Runs the installed work steps in a fixed order (reset, load, convert, open) and stops at the
 * first that reports failure.
 */
#include "startwork.h"

#include <QApplication>
#include <QCursor>

namespace shell {
namespace {
WorkSteps &steps()
{
    static WorkSteps s;
    return s;
}

// Qt stacks override cursors, so each one set needs its own restore; the destructor gives it on
// every return.
struct BusyPointer
{
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};
} // namespace

void setWorkSteps(WorkSteps s)
{
    steps() = std::move(s);
}

bool startWork(StartMode mode, const QString &folder)
{
    if (mode == StartMode::Exit)
        return false;
    BusyPointer busy;
    const WorkSteps &s = steps();
    if (s.resetConfiguration)
        s.resetConfiguration();
    if (s.loadStorage && !s.loadStorage())
        return false;
    if (mode == StartMode::ConvertThenStart && s.convert && !s.convert(folder))
        return false;
    return s.openMainWindow ? s.openMainWindow() : false;
}

} // namespace shell
