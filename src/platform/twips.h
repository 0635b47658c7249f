#pragma once

// Positions and sizes are stored in twips (1/1440 inch); on screen, 15 twips make one pixel at 96 dpi.
namespace platform {

constexpr int kTwipsPerPixel = 15;

constexpr int pixelsFromTwips(int twips)
{
    return twips / kTwipsPerPixel;
}

constexpr int twipsFromPixels(int pixels)
{
    return pixels * kTwipsPerPixel;
}

} // namespace platform
