#pragma once

#include "files.h"

#include <QRect>

class QWidget;

// The widget side of the platform seams: real message boxes, folder and file dialogs, the desktop work
// area and window placement helpers.
namespace platform {

// Installs QMessageBox and QFileDialog as the presenters of ask() and the file choosers, and the
// desktop's warning sound as the beeper.
void installWidgetPresenters();

// The desktop work area (the screen minus task bars) and the full screen, in pixels.
QRect workArea();
QRect fullScreen();

// Centres a window in the work area; optionally first sizes it to 9600 × 6800 twips.
// An edge that would fall below 0 becomes 0.
void centreWindow(QWidget *window, bool resetSize = false);

// Moves a window beside its owner in the work area: to the owner's right where it fits, else to its left,
// else against the work area's right edge; its top level with the owner's. Without an owner it is centred.
void placeBeside(QWidget *window, const QWidget *owner);

} // namespace platform
