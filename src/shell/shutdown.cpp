/*
 * Stores what the run leaves behind while the wait text shows, then closes the other visible
 * windows. The column widths come first because they change the installation settings, which are
 * written to their file two steps later.
 */
#include "shutdown.h"

#include "mainwindow.h"
#include "placement.h"
#include "state.h"
#include "waitmessage.h"

#include "platform/errors.h"
#include "platform/settingsstore.h"
#include "storage/datastore.h"
#include "storage/settingsfiles.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace shell {

void shutDown(const AppSession &app, MainWindow *window, const std::function<void()> &storeColumnWidths)
{
    WaitMessage wait(window);
    if (storeColumnWidths)
        storeColumnWidths();
    platform::writeSetting(platform::userkeys::kGroup, QString::number(app.currentGroup));
    storage::saveInstallationSettings(app.data.installationSettingsPath(), app.data.installation,
                                     app.data.privateFiles);
    saveWindowPlacement(window);
    // Ended before the loop, so the wait text is gone while the other windows close.
    wait.done();
    // Every other window closes first; the main window closes itself after this returns.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible())
            w->close();
}

} // namespace shell
