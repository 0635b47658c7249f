/*
 * Works out for each used text the rectangle it may fill, bounded by its neighbours, the rules and
 * the area. A first pass settles left and right for all texts; the second finds top and bottom and
 * needs those limits complete, since only texts that overlap sideways bound each other vertically.
 * The result keeps the order and length of the input, with a null rectangle for an unused text.
 */
#include "textroom.h"

#include <algorithm>
#include <cmath>

namespace print {

namespace {
constexpr double kEps = 0.01;
constexpr double kNarrowestMm = 1; // a room narrower than this means the element sits outside its area
} // namespace

std::vector<QRectF> textRooms(const std::vector<TextSlot> &texts, const QRectF &area, const std::vector<double> &rules)
{
    const size_t n = texts.size();
    std::vector<double> x1(n, 0);
    std::vector<double> x2(n, 0);
    // Two texts share a line when their tops are less than half a line apart: lines of a layout often sit
    // closer than their fonts are high, one above the other.
    const auto sameLine = [&](size_t i, size_t j) {
        // With line heights 4 and 6, tops 1.9 apart share a line and tops 2 apart do not.
        return std::abs(texts[i].top - texts[j].top) < std::min(texts[i].lineHeight, texts[j].lineHeight) / 2;
    };
    for (size_t i = 0; i < n; ++i) {
        const TextSlot &s = texts[i];
        if (!s.used)
            continue;
        double a = 0;
        double b = 0;
        if (!s.alignRight) {
            a = s.left;
            b = s.right > s.left + kEps ? s.right : area.right();
            for (size_t j = 0; j < n; ++j) {
                const TextSlot &o = texts[j];
                if (j == i || !o.used || !sameLine(i, j))
                    continue;
                // A left-aligned neighbour further right caps the room at its start. Towards a
                // right-aligned one the space is halved: a text starting at 10 and one ending at
                // 90 meet at 50, and the neighbour's own turn gives the same 50.
                if (!o.alignRight && o.left > a + kEps)
                    b = std::min(b, o.left);
                else if (o.alignRight && o.right > a + kEps)
                    b = std::min(b, (a + o.right) / 2); // both grow towards each other
            }
        } else {
            b = s.right;
            a = s.left > 0 && s.left < s.right - kEps ? s.left : area.left();
            for (size_t j = 0; j < n; ++j) {
                const TextSlot &o = texts[j];
                if (j == i || !o.used || !sameLine(i, j))
                    continue;
                if (o.alignRight && o.right < b - kEps)
                    a = std::max(a, o.right);
                else if (!o.alignRight && o.left < b - kEps)
                    a = std::max(a, (o.left + b) / 2);
            }
        }
        a = std::max(a, area.left());
        b = std::min(b, area.right());
        if (b - a < kNarrowestMm) {
            a = area.left();
            b = area.right();
        }
        x1[i] = a;
        x2[i] = b;
    }

    std::vector<QRectF> rooms(n);
    for (size_t i = 0; i < n; ++i) {
        const TextSlot &s = texts[i];
        if (!s.used)
            continue;
        double top = s.top;
        double bottom = area.bottom();
        for (const double y : rules)
            if (y > top + kEps)
                bottom = std::min(bottom, y);
        for (size_t j = 0; j < n; ++j) {
            const TextSlot &o = texts[j];
            if (j != i && o.used && o.top > top + kEps && x1[j] < x2[i] - kEps && x2[j] > x1[i] + kEps)
                bottom = std::min(bottom, o.top);
        }
        // One line must fit even when a rule or the next text is nearer.
        bottom = std::max(bottom, top + s.lineHeight);
        if (bottom > area.bottom()) {
            // At the area's foot the room moves up instead of shrinking: area bottom 290, top 288
            // and line height 5 give 285 to 290.
            bottom = area.bottom();
            top = std::min(top, bottom - s.lineHeight);
        }
        if (top < area.top()) {
            top = area.top();
            bottom = std::max(bottom, std::min(area.bottom(), top + s.lineHeight));
        }
        rooms[i] = QRectF(QPointF(x1[i], top), QPointF(x2[i], bottom));
    }
    return rooms;
}

} // namespace print
