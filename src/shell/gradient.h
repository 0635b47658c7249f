#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// The green gradients of the initial menu and the version window: horizontal bands 1 or 2 pixels high in
// the colour (d/2, d, d/2), d running in steps of 1 from the top of the area between a start value and
// 255. An area taller than the run keeps the colour of its last band below it.
namespace shell {

enum class GradientDirection { DarkToLight, LightToDark };

struct Gradient
{
    int start;      // the value d at the dark end
    int bandHeight; // 1 or 2 pixels
    GradientDirection direction;
};

// Title panel and version window: 1-pixel bands from 0 up to 255.
inline constexpr Gradient kTitleGradient{0, 1, GradientDirection::DarkToLight};
// Window background: 2-pixel bands from 255 down to 64.
inline constexpr Gradient kBackgroundGradient{64, 2, GradientDirection::LightToDark};
// The greyed button panel while work starts: 2-pixel bands from 0 up to 255.
inline constexpr Gradient kInactiveGradient{0, 2, GradientDirection::DarkToLight};

QColor gradientBandColor(int d);
// The colour at vertical position y of an area (0 is its top line).
QColor gradientColorAt(const Gradient &gradient, int y);
void paintGradient(QPainter &painter, const QRect &area, const Gradient &gradient);

// Draws text twice, once in white one pixel up and left, once in its colour, for an embossed look.
void drawEmbossedText(QPainter &painter, const QRect &area, int flags, const QString &text, const QColor &color);

} // namespace shell
