#pragma once

#include "platform/settingkeys.h"

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// The main window's placement, stored in the settings store in twips ("win", "lft", "top", "wid", "hei").
namespace shell {

enum WindowStateCode { StateNormal = 0, StateMinimised = 1, StateMaximised = 2 };

struct StoredPlacement
{
    QString win, lft, top, wid, hei;
};

struct WindowPlacement
{
    int state = StateMaximised; // StateNormal or StateMaximised
    // In twips.
    int left = 0, top = 0;
    int width = platform::userkeys::kWindowWidth.defaultValue;
    int height = platform::userkeys::kWindowHeight.defaultValue;
};

// Applies the defaults and the clamping to stored texts: the work area (screen minus task bars) and
// the full screen size are in twips.
WindowPlacement computeWindowPlacement(const StoredPlacement &stored, const QRect &workAreaTwips,
                                       const QSize &screenTwips);

StoredPlacement readStoredPlacement();
WindowPlacement loadWindowPlacement(); // from the settings store and the primary screen

// Writes "win" always and the position and size only when the window is in the normal state.
void saveWindowPlacement(const QWidget *window);

// Sets a window's geometry from a placement and returns the Qt window state to show it in.
Qt::WindowStates applyWindowPlacement(QWidget *window, const WindowPlacement &placement);

} // namespace shell
