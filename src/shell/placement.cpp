/*
 * Carries the main window's position, size and state between runs, held in the settings store as
 * twips. Loading turns the stored texts and the current screen into a placement, and applying
 * converts that to pixels; saving goes the other way. The computing step takes its inputs as
 * arguments and touches neither the store nor the screen.
 */
#include "placement.h"

#include "platform/settingsstore.h"
#include "platform/twips.h"
#include "platform/widgets.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace shell {
namespace {

namespace userkeys = platform::userkeys;

// Width and height are converted rather than right and bottom, because QRect's right() is left +
// width - 1.
QRect toTwips(const QRect &pixels)
{
    return QRect(platform::twipsFromPixels(pixels.left()), platform::twipsFromPixels(pixels.top()),
                 platform::twipsFromPixels(pixels.width()), platform::twipsFromPixels(pixels.height()));
}

// Empty text takes the fallback, but unreadable text becomes 0. The maximum is applied last, so it
// wins over 0 when negative: a width of 16000 on a screen of 15000 gives -1000.
int clampEdge(const QString &text, int fallbackWhenEmpty, int maximum)
{
    int value = fallbackWhenEmpty;
    if (!text.isEmpty()) {
        bool ok = false;
        value = text.trimmed().toInt(&ok);
        if (!ok)
            value = 0;
    }
    if (value < 0)
        value = 0;
    if (value > maximum)
        value = maximum;
    return value;
}

int sizeOr(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace

WindowPlacement computeWindowPlacement(const StoredPlacement &stored, const QRect &area, const QSize &screen)
{
    WindowPlacement p;
    // Only "0" gives a normal window; an empty text or a saved minimised state opens maximised.
    p.state = stored.win == u"0" ? StateNormal : StateMaximised;
    p.width = sizeOr(stored.wid, userkeys::kWindowWidth.defaultValue);
    p.height = sizeOr(stored.hei, userkeys::kWindowHeight.defaultValue);
    // Centred in the work area but clamped against the full screen: with both 15000 wide from 0
    // and a width of 9000, empty text gives 3000 and "7000" gives 6000.
    const int centredLeft = area.left() + (area.width() - p.width) / 2;
    const int centredTop = area.top() + (area.height() - p.height) / 2;
    p.left = clampEdge(stored.lft, centredLeft, screen.width() - p.width);
    p.top = clampEdge(stored.top, centredTop, screen.height() - p.height);
    return p;
}

StoredPlacement readStoredPlacement()
{
    // The order must follow StoredPlacement's fields; all are strings, so a swap would still
    // compile.
    return {platform::readSetting(userkeys::kWindowState), platform::readSetting(userkeys::kWindowLeft),
            platform::readSetting(userkeys::kWindowTop), platform::readSetting(userkeys::kWindowWidth),
            platform::readSetting(userkeys::kWindowHeight)};
}

WindowPlacement loadWindowPlacement()
{
    return computeWindowPlacement(readStoredPlacement(), toTwips(platform::workArea()),
                                  toTwips(platform::fullScreen()).size());
}

void saveWindowPlacement(const QWidget *window)
{
    const Qt::WindowStates s = window->windowState();
    // Minimised is tested first, since Qt can set both flags at once.
    const int code = s.testFlag(Qt::WindowMinimized)   ? StateMinimised
                     : s.testFlag(Qt::WindowMaximized) ? StateMaximised
                                                       : StateNormal;
    platform::writeSetting(userkeys::kWindowState, QString::number(code));
    // Leaves the last normal geometry in the store.
    if (code != StateNormal)
        return;
    platform::writeSetting(userkeys::kWindowLeft, QString::number(platform::twipsFromPixels(window->x())));
    platform::writeSetting(userkeys::kWindowTop, QString::number(platform::twipsFromPixels(window->y())));
    platform::writeSetting(userkeys::kWindowWidth, QString::number(platform::twipsFromPixels(window->width())));
    platform::writeSetting(userkeys::kWindowHeight, QString::number(platform::twipsFromPixels(window->height())));
}

Qt::WindowStates applyWindowPlacement(QWidget *window, const WindowPlacement &p)
{
    // Set for a maximised window too, giving it a normal geometry to return to.
    window->move(platform::pixelsFromTwips(p.left), platform::pixelsFromTwips(p.top));
    window->resize(platform::pixelsFromTwips(p.width), platform::pixelsFromTwips(p.height));
    return p.state == StateNormal ? Qt::WindowNoState : Qt::WindowMaximized;
}

} // namespace shell
