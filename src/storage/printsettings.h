#pragma once

#include <QString>

#include <array>

// The stored print settings: one row of TblPrs with the common font, the preview and postcard switches,
// the three honorifics and fourteen layout slots (a name, a header text and an element text each).
// Slot 1 is the list layout, slot 2 the information sheet, slots 3..14 label and postcard formats.
namespace storage {

class Cursor;

inline constexpr int kPrintLayouts = 14;

struct PrintLayout
{
    QString name;
    QString headerText;
    QString elementText;
    bool operator==(const PrintLayout &) const = default;
};

struct PrintSettings
{
    QString commonFont;
    qint16 showTackFrame = 1; // 1: draw the label outlines in previews of label formats
    qint16 showZipFrame = 1;  // 1: draw the postal-code frame in previews of postcard formats
    qint16 zipDigitsOnly = 1; // 1: print only the digits of the postal code on postcards
    std::array<QString, 3> honorifics;
    std::array<PrintLayout, kPrintLayouts> layouts;
    bool operator==(const PrintSettings &) const = default;
};

// A new print setting: common font, switches, honorifics, slot names and the default layout texts
// (printlayout.h).
PrintSettings defaultPrintSettings();

} // namespace storage
