#pragma once

#include <QRectF>

#include <vector>

// Where the texts of a layout may go. A text stays inside its element's room: from the element's edge to
// where the next element on its line begins (half way when a left-aligned and a right-aligned text face
// each other), down to the next element or rule below it, and never past its label or the paper. The
// composer draws a text that is wider than its room smaller, and only then wraps it (Composer).
namespace print {

struct TextSlot
{
    bool used = false; // false: the element prints nothing; it gets no room and limits no other
    double left = 0;   // the element's left, top and right in the layout's coordinates
    double top = 0;
    double right = 0;
    double lineHeight = 0; // one line in the element's own font, mm
    bool alignRight = false;
};

// The rooms of `texts`, in the same order and coordinates, inside `area` (the label, or the paper);
// `rules` are the heights of the rule lines that part the rows. Every room holds at least one line of its
// element; one whose element is anchored outside the area spans the area's width.
std::vector<QRectF> textRooms(const std::vector<TextSlot> &texts, const QRectF &area,
                              const std::vector<double> &rules = {});

// The smallest size a text is drawn at to fit its room, in points; below it the text wraps.
inline constexpr double kSmallestTextPt = 6;

} // namespace print
