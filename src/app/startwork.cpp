/*
 * Runs the supplied steps in a fixed order and stops at a refused exit or failed load, before any
 * conversion or window.
 */
#include "startwork.h"

#include <QApplication>
#include <QCursor>

namespace shell {
namespace {
struct BusyPointer
{
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};
} // namespace

bool startWork(const WorkSteps &s, StartMode mode, const QString &folder)
{
    if (mode == StartMode::Exit)
        return false;
    // Made after the Exit test; its destructor restores the pointer on each return below.
    BusyPointer busy;
    if (s.resetConfiguration)
        s.resetConfiguration();
    if (s.loadStorage && !s.loadStorage())
        return false;
    if (mode == StartMode::ConvertThenStart && s.convert)
        s.convert(folder);
    return s.openMainWindow ? s.openMainWindow() : false;
}

} // namespace shell
