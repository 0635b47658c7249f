#include "printjob.h"
#include "verticaltext.h"

#include "storage/values.h"

#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace print {

namespace {

constexpr int kFields = 75;

// A prefix test, so a paper name with more text after 葉書 counts too.
bool postcardPaper(const QString &paperName)
{
    return paperName.startsWith(u"葉書"_s);
}

// The label's corner of column c and row r (both from 1).
QPointF labelCorner(const storage::LabelLayoutHeader &h, int c, int r)
{
    return {h.originX + (c - 1) * (h.labelWidth + h.gapX), h.originY + (r - 1) * (h.labelHeight + h.gapY)};
}

// A text of the postal-code frame, placed in page coordinates through an element of its own.
storage::PrintElement frameText(const Composer &c, double x1, double y1, double x2, double y2, const QString &font,
                                double size, qint64 colour)
{
    // Taking off the composer's origin cancels the offset that element coordinates are drawn with:
    // with an origin of 10, x1 = 50 is stored as 40.
    storage::PrintElement e;
    e.print = 1;
    e.left = x1 - c.originX;
    e.top = y1 - c.originY;
    e.right = x2 - c.originX;
    e.bottom = y2 - c.originY;
    e.fontName = font;
    e.size = size;
    e.colour = colour;
    return e;
}

// Packs a colour the way storedColour reads it: rgb(0, 255, 0) is 65280.
constexpr qint64 rgb(int r, int g, int b)
{
    return r + 256 * g + 65536 * qint64(b);
}

// The seven postal-code boxes of a Japanese postcard as Japan Post prints them: 12.0 mm below the card's
// top edge, the last one ending 8.0 mm from its right edge, each 5.7 mm wide and 8.0 mm high, 1.3 mm apart
// in the first three, 1.9 mm (the hyphen) between the third and the fourth, 1.1 mm apart in the last four.
// Offsets from the frame's point P, which on the card is (44, 12): P.x + 0.3 is the first box's left.
constexpr int kZipBoxes = 7;
constexpr double kZipBoxLeft[kZipBoxes] = {0.3, 7.3, 14.3, 21.9, 28.7, 35.5, 42.3};
constexpr double kZipBoxWidth = 5.7;
constexpr double kZipBoxHeight = 8.0;

QRectF zipBox(const QPointF &p, int n)
{
    return {p.x() + kZipBoxLeft[n], p.y(), kZipBoxWidth, kZipBoxHeight};
}

// The frame's point P of the label at `corner`, in page coordinates: the frame adjustments place it from
// the label's corner (on a postcard, the print start).
QPointF zipFramePoint(const storage::LabelLayoutHeader &h, const QPointF &corner)
{
    return corner + QPointF(h.zipFrameX + 44, h.zipFrameY + 12);
}

// The postcard's postal-code frame as the printed card has it, at its point P: the boxes are the ones the
// digits are centred in, so the preview shows what the card gets.
bool drawZipFrame(Composer &c, const QPointF &p)
{
    const double px = p.x();
    const double py = p.y();
    const QColor red(255, 0, 0);
    c.drawBox(px - 32.8, py - 0.4, px - 32.8 + 18.2, py - 0.4 + 22, QColor(128, 192, 128), QColor(224, 255, 224), true,
              1);
    const QString gothic = u"ＭＳ ゴシック"_s;
    if (!c.drawElementText(frameText(c, px - 32.8, py - 0.4, px - 14.6, py + 22.8, gothic, 16, rgb(0, 255, 0)),
                           u"葉書"_s, u"中央"_s, 0))
        return false;
    if (!c.drawElementText(frameText(c, px - 32.8, py + 22.6, px - 14.6, py + 22.6, gothic, 6, rgb(0, 255, 0)),
                           u"日本郵便"_s, u"中上"_s, 0))
        return false;
    if (!c.drawElementText(frameText(c, px - 1.2, py - 7, px - 1.2, py - 7, u"ＭＳ 明朝"_s, 8, rgb(255, 0, 0)),
                           u"郵   便   は   が   き"_s, u"左上"_s, 0))
        return false;
    for (int n = 0; n < kZipBoxes; ++n) {
        const QRectF box = zipBox(p, n);
        c.drawBox(box.left(), box.top(), box.right(), box.bottom(), red, red, false, n < 3 ? 0.5 : 0.25);
    }
    c.engine().drawLine(QPointF(px + 20.7, py + 4.4), QPointF(px + 21.8, py + 4.4), penForWidth(0.5, red));
    return c.yieldAndContinue();
}

// The postal code's digits one in each box, centred, in the element's font: smaller when a digit would not
// fit its box.
bool drawZipDigits(Composer &c, storage::PrintElement e, const QPointF &p, const QString &digits)
{
    c.setElementFont(e);
    double widest = 0;
    for (const QChar d : digits)
        widest = qMax(widest, c.engine().textSize(QString(d)).width() * (c.engine().font().bold ? 1.05 : 1));
    const double height = c.engine().textSize(QString()).height();
    const double scale = qMin(1.0, qMin(kZipBoxWidth * 0.9 / qMax(widest, 0.01), kZipBoxHeight / qMax(height, 0.01)));
    e.size = c.engine().font().size * scale;
    for (qsizetype n = 0; n < digits.size(); ++n) {
        const QRectF box = zipBox(p, int(n)).translated(-c.originX, -c.originY);
        e.left = box.left();
        e.top = box.top();
        e.right = box.right();
        e.bottom = box.bottom();
        if (!c.drawElementText(e, QString(digits.at(n)), u"中央"_s, 0, Composer::Part::Both, &box))
            return false;
    }
    return true;
}

// The digits of a postal code as the boxes take them: half-width, whatever form they were typed in.
QString zipDigits(const QString &value)
{
    QString digits;
    for (const QChar ch : value) {
        if (ch >= u'0' && ch <= u'9')
            digits += ch;
        else if (ch >= u'０' && ch <= u'９')
            digits += QChar(u'0' + (ch.unicode() - u'０'));
    }
    return digits;
}

struct LabelPlace
{
    QPointF corner;
    std::vector<QRectF> rooms; // fields 0..75 in the label's coordinates
    QPointF zipFrame;          // the postal-code frame's point P of this label
};

// The honorific each text item of one customer gets: the first honorific item that names the field, when
// its value is not blank. The layout may take the honorific of the last name on the label (the person)
// from an item of the customer; a blank value there keeps the rule above. A company name does not keep its
// 御中 when a person named after it gets 様, or any honorific of the customer's own (殿, 先生): the card
// goes to that person, and 御中 is only ever written to a company or office as a whole.
std::array<QString, storage::kStringItems + 1> labelHonorifics(const QStringList &values,
                                                                const storage::ItemDefinitions &items,
                                                                const storage::PrintSettings &settings,
                                                                const storage::LabelLayoutHeader &header)
{
    std::array<QString, storage::kStringItems + 1> out;
    std::array<int, storage::kStringItems + 1> order{};
    int last = 0;
    for (size_t k = 0; k < items.honorificItems.size(); ++k) {
        const int field = items.honorificItems[k];
        if (field < 1 || field > storage::kStringItems || order[size_t(field)] != 0)
            continue;
        order[size_t(field)] = int(k) + 1;
        if (storage::trimSpacesRight(values[field - 1]).isEmpty())
            continue;
        out[size_t(field)] = settings.honorifics[k];
        last = field;
    }
    bool ownHonorific = false;
    if (last != 0 && header.honorificItem >= 1 && header.honorificItem <= storage::kStringItems) {
        const QString own = values[header.honorificItem - 1].trimmed();
        if (!own.isEmpty()) {
            out[size_t(last)] = own;
            ownHonorific = own != u"御中"_s;
        }
    }
    if (last != 0 && (out[size_t(last)] == u"様"_s || ownHonorific)) {
        for (int field = 1; field <= storage::kStringItems; ++field)
            if (field != last && order[size_t(field)] != 0 && order[size_t(field)] < order[size_t(last)]
                && out[size_t(field)] == u"御中"_s)
                out[size_t(field)].clear();
    }
    return out;
}

// The person's name: the last honorific item of the class (0: none).
int personItem(const storage::ItemDefinitions &items)
{
    int person = 0;
    for (const int field : items.honorificItems)
        if (field >= 1 && field <= storage::kStringItems)
            person = field;
    return person;
}

// Whether the layout takes `field` for a joint name or a joint name's honorific: such an item prints only
// there, never by its own element. The person's name is never taken.
bool jointNameField(int field, const storage::LabelLayoutHeader &header, const storage::ItemDefinitions &items)
{
    const auto names = header.jointNames();
    const auto own = header.jointHonorifics();
    return field >= 1 && field <= storage::kStringItems && field != personItem(items)
           && (std::find(names.begin(), names.end(), field) != names.end()
               || std::find(own.begin(), own.end(), field) != own.end());
}

// The person's name with the joint names (連名) under it: the family name once, then the given names, the
// person's first, each with its honorific. `person` is 0 when the label has no joint name to print.
struct JointNames
{
    int person = 0;
    QString family; // the person's family name with the space after it ("山田 "); empty when not parted
    QStringList given;
    QStringList honorifics;
};

// The person is the last honorific item of the class, printed and not blank; the family name is what
// comes before the first space of its value. A joint name typed with that family name and a space loses
// them. A joint name's honorific is the value of its honorific item, or the person's honorific when that
// is blank or the layout names none.
JointNames jointNames(const QStringList &values, const storage::ItemDefinitions &items,
                      const std::vector<storage::PrintElement> &elements,
                      const std::array<QString, storage::kStringItems + 1> &honorifics,
                      const storage::LabelLayoutHeader &header)
{
    JointNames out;
    const int person = personItem(items);
    if (person == 0 || elements[size_t(person)].print != 1)
        return out;
    const auto valueOf = [&](int field) { return storage::trimSpacesRight(values[field - 1]).trimmed(); };
    const auto isSpace = [](QChar ch) { return ch == u' ' || ch == u'　'; };
    const QString name = valueOf(person);
    if (name.isEmpty())
        return out;
    qsizetype cut = 0;
    while (cut < name.size() && !isSpace(name.at(cut)))
        ++cut;
    const QString familyName = cut < name.size() ? name.left(cut) : QString();
    while (cut < name.size() && isSpace(name.at(cut)))
        ++cut;
    if (!familyName.isEmpty())
        out.family = name.left(cut);
    out.given << (familyName.isEmpty() ? name : name.mid(cut));
    out.honorifics << honorifics[size_t(person)];

    const auto names = header.jointNames();
    const auto own = header.jointHonorifics();
    for (size_t k = 0; k < names.size(); ++k) {
        const int field = names[k];
        if (field < 1 || field > storage::kStringItems || field == person)
            continue;
        QString given = valueOf(field);
        if (!familyName.isEmpty() && given.startsWith(familyName) && given.size() > familyName.size()
            && isSpace(given.at(familyName.size()))) {
            given.remove(0, familyName.size());
            while (!given.isEmpty() && isSpace(given.front()))
                given.remove(0, 1);
        }
        if (given.isEmpty())
            continue;
        QString honorific = own[k] >= 1 && own[k] <= storage::kStringItems ? valueOf(own[k]) : QString();
        if (honorific.isEmpty())
            honorific = honorifics[size_t(person)];
        out.given << given;
        out.honorifics << honorific;
    }
    if (out.given.size() > 1)
        out.person = person;
    return out;
}

// The person's name across with the joint names under it, in the person's element at its place: the given
// names start where the person's given name starts and the honorifics stand one under the other after
// the longest name. The whole block is drawn smaller, all of it alike, when it is wider or higher than
// the element's room.
bool drawJointNamesAcross(Composer &c, storage::PrintElement e, const QRectF &room, const JointNames &joint)
{
    c.setElementFont(e);
    struct Measure
    {
        double indent = 0;
        double honorificX = 0;
        double width = 0;
        double lineHeight = 0;
    };
    const auto measure = [&] {
        const double bold = c.engine().font().bold ? 1.05 : 1;
        const auto width = [&](const QString &t) { return t.isEmpty() ? 0 : c.engine().textSize(t).width() * bold; };
        Measure m;
        m.indent = width(joint.family);
        m.honorificX = width(joint.family + joint.given.front());
        for (qsizetype i = 1; i < joint.given.size(); ++i)
            m.honorificX = qMax(m.honorificX, m.indent + width(joint.given[i]));
        double honorific = 0;
        for (const QString &h : joint.honorifics)
            honorific = qMax(honorific, width(h));
        m.width = m.honorificX + honorific;
        m.lineHeight = c.engine().textSize(QString()).height() * (c.engine().font().bold ? 1.01 : 1);
        return m;
    };
    Measure m = measure();
    const double lines = double(joint.given.size());
    const double scale = qMin(room.width() / qMax(m.width, 0.01), room.height() / qMax(m.lineHeight * lines, 0.01));
    if (scale < 1) {
        e.size = qMax(kSmallestTextPt, c.engine().font().size * scale);
        c.setElementFont(e);
        m = measure();
    }
    const double x = c.originX + qBound(room.left(), e.left, qMax(room.left(), room.right() - m.width));
    double y = c.originY + qBound(room.top(), e.top, qMax(room.top(), room.bottom() - m.lineHeight * lines));
    const QColor colour = storedColour(e.colour);
    for (qsizetype i = 0; i < joint.given.size(); ++i) {
        if (i == 0)
            c.engine().drawText(QPointF(x, y), joint.family + joint.given.front(), colour);
        else
            c.engine().drawText(QPointF(x + m.indent, y), joint.given[i], colour);
        if (!joint.honorifics[i].isEmpty())
            c.engine().drawText(QPointF(x + m.honorificX, y), joint.honorifics[i], colour);
        y += m.lineHeight;
    }
    return c.yieldAndContinue();
}

// The address item and the text item after it (building, room), unless that one carries a name.
bool addressLine(int field, const storage::ItemDefinitions &items)
{
    const auto &names = items.honorificItems;
    return items.addressItem >= 1
           && (field == items.addressItem
               || (field == items.addressItem + 1 && std::find(names.begin(), names.end(), field) == names.end()));
}

// The text items a vertical postcard sets in columns: the address and its second line, and the names.
bool verticalField(int field, const storage::ItemDefinitions &items)
{
    if (field < 1 || field > storage::kStringItems)
        return false;
    if (field == items.addressItem || (items.addressItem >= 1 && field == items.addressItem + 1))
        return true;
    return std::find(items.honorificItems.begin(), items.honorificItems.end(), field) != items.honorificItems.end();
}

// Sets the element's font at its size, made smaller (down to the smallest text size) until `text` as a
// column is no longer than `length`.
void fitColumnFont(Composer &c, storage::PrintElement e, double size, const QString &text, double length,
                   const VerticalStyle &style)
{
    e.size = size;
    c.setElementFont(e);
    const double full = verticalLength(c.engine(), text, style);
    if (full > length && full > 0) {
        e.size = qMax(kSmallestTextPt, size * length / full);
        c.setElementFont(e);
    }
}

// The vertical postcard: the card's corner is where the postal-code frame's point P lies 44 mm right and
// 12 mm down. From the right: the address below the postal-code boxes, its second line (building, room)
// in the next column and set lower, the company and department names, and the person's name large in the
// middle of the card with the honorific.
bool drawVerticalAddress(Composer &c, const std::vector<storage::PrintElement> &elements, const LabelPlace &place,
                         const QStringList &values, const PrintData &data,
                         const std::array<QString, storage::kStringItems + 1> &honorifics,
                         const JointNames &joint, const storage::LabelLayoutHeader &header)
{
    const QPointF card = place.zipFrame - QPointF(44, 12);
    const VerticalStyle style{header.latinUpright == 1, header.twoDigitsAcross == 1};
    const storage::ItemDefinitions &items = data.items;
    constexpr double kTop = 27;
    constexpr double kBottom = 128;
    auto elementOf = [&](int field) { return elements[size_t(field)]; };
    auto valueOf = [&](int field) { return storage::trimSpacesRight(values[field - 1]).trimmed(); };
    auto addressText = [&](int field) {
        const QString v = valueOf(field);
        return header.kanjiNumerals == 1 ? kanjiNumerals(v, header.tensWithJu == 1) : v;
    };

    double x = card.x() + 88;
    double em = 0;
    const int address = items.addressItem;
    if (address >= 1 && address <= storage::kStringItems && elementOf(address).print == 1 && !valueOf(address).isEmpty()) {
        const storage::PrintElement e = elementOf(address);
        const QString text = addressText(address);
        fitColumnFont(c, e, e.size > 0 ? e.size : 10, text, kBottom - kTop, style);
        em = c.engine().font().size * 25.4 / 72;
        drawVertical(c.engine(), text, x, card.y() + kTop, storedColour(e.colour), style);
        if (!c.yieldAndContinue())
            return false;
    }
    const int second = address + 1;
    if (address >= 1 && second <= storage::kStringItems && elementOf(second).print == 1 && !valueOf(second).isEmpty()
        && std::find(items.honorificItems.begin(), items.honorificItems.end(), second) == items.honorificItems.end()) {
        const storage::PrintElement e = elementOf(second);
        const QString text = addressText(second);
        const double lower = qMax(em, 4.0) * 2;
        fitColumnFont(c, e, e.size > 0 ? e.size : 10, text, kBottom - kTop - lower, style);
        const double em2 = c.engine().font().size * 25.4 / 72;
        x -= qMax(em, em2) * 1.5;
        drawVertical(c.engine(), text, x, card.y() + kTop + lower, storedColour(e.colour), style);
        em = qMax(em, em2);
        if (!c.yieldAndContinue())
            return false;
    }

    // The names in the order of the honorific items; the last one is the person's.
    std::vector<int> names;
    for (const int field : items.honorificItems)
        if (field >= 1 && field <= storage::kStringItems && field != address && field != second
            && elementOf(field).print == 1 && !valueOf(field).isEmpty() && !jointNameField(field, header, items)
            && std::find(names.begin(), names.end(), field) == names.end())
            names.push_back(field);
    if (names.empty())
        return true;
    double nameX = x - qMax(em, 4.0) * 1.8;
    for (size_t n = 0; n + 1 < names.size(); ++n) {
        const storage::PrintElement e = elementOf(names[n]);
        const QString text = valueOf(names[n]) + honorifics[size_t(names[n])];
        fitColumnFont(c, e, e.size > 0 ? e.size : 10, text, kBottom - kTop - 5, style);
        const double emName = c.engine().font().size * 25.4 / 72;
        drawVertical(c.engine(), text, nameX, card.y() + kTop + 5, storedColour(e.colour), style);
        nameX -= emName * 1.6;
        if (!c.yieldAndContinue())
            return false;
    }
    // The person's name twice the size of its element, in the middle of the card: the family and given
    // names with the honorific set apart by a space's length.
    const int person = names.back();
    storage::PrintElement e = elementOf(person);
    if (joint.person == person) {
        // With joint names: the family name once at the head of the person's column, the given names in
        // columns to its left from the same height, the honorifics side by side under the longest name.
        // The block of columns is centred on the card, all of it drawn alike smaller when too long.
        const double length = kBottom - kTop - 4;
        const double base = (e.size > 0 ? e.size : 10) * 2;
        const auto longest = [&](const QStringList &texts) {
            double l = 0;
            for (const QString &t : texts)
                l = qMax(l, verticalLength(c.engine(), t, style));
            return l;
        };
        const auto columnLength = [&] {
            return verticalLength(c.engine(), joint.family, style) + longest(joint.given)
                   + verticalLength(c.engine(), u"　"_s, style) + longest(joint.honorifics);
        };
        const auto fit = [&](double available) {
            if (const double full = columnLength(); full > available) {
                e.size = qMax(kSmallestTextPt, e.size * available / full);
                c.setElementFont(e);
            }
        };
        e.size = base;
        c.setElementFont(e);
        fit(length);
        const qsizetype columns = joint.given.size();
        const auto pitch = [&] { return c.engine().font().size * 25.4 / 72 * 1.5; };
        const auto rightColumn = [&] { return qMin(card.x() + 50 + double(columns - 1) * pitch() / 2, nameX); };
        // Columns that reach over the sender's area end a character's height (4 mm, the sender's name) above
        // it, so that none reads on into the sender's column under it.
        const QRectF senderArea = kSenderArea.translated(card);
        const double leftEdge = rightColumn() - double(columns - 1) * pitch() - pitch() / 3;
        if (header.printSender == 1 && !data.sender.isEmpty() && leftEdge < senderArea.right())
            fit(senderArea.top() - 4 - (card.y() + kTop + 4));
        const double right = rightColumn();
        const double top = card.y() + kTop + 4;
        const double givenTop = top + verticalLength(c.engine(), joint.family, style);
        const double honorificTop = givenTop + longest(joint.given) + verticalLength(c.engine(), u"　"_s, style);
        const QColor colour = storedColour(e.colour);
        for (qsizetype i = 0; i < columns; ++i) {
            const double x = right - double(i) * pitch();
            if (i == 0)
                drawVertical(c.engine(), joint.family + joint.given.front(), x, top, colour, style);
            else
                drawVertical(c.engine(), joint.given[i], x, givenTop, colour, style);
            if (!joint.honorifics[i].isEmpty())
                drawVertical(c.engine(), joint.honorifics[i], x, honorificTop, colour, style);
            if (!c.yieldAndContinue())
                return false;
        }
        return true;
    }
    const QString honorific = honorifics[size_t(person)];
    const QString text = valueOf(person) + (honorific.isEmpty() ? QString() : u"　"_s + honorific);
    fitColumnFont(c, e, (e.size > 0 ? e.size : 10) * 2, text, kBottom - kTop - 4, style);
    const double middle = qMin(card.x() + 50, nameX);
    drawVertical(c.engine(), text, middle, card.y() + kTop + 4, storedColour(e.colour), style);
    return c.yieldAndContinue();
}

// `text` in lines no longer than `first` (the first line) and `rest` (the others) by `measure`, broken at
// its spaces; with `breakWords`, a word longer than its line also where the line is full (else it stays
// a line of its own, longer than the room).
QStringList breakLines(const QString &text, double first, double rest, bool breakWords,
                       const std::function<double(const QString &)> &measure)
{
    static const QRegularExpression spaces(u"[ 　]+"_s);
    QStringList lines;
    QString line;
    const auto room = [&] { return lines.isEmpty() ? first : rest; };
    for (const QString &word : text.split(spaces, Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (measure(joined) <= room()) {
            line = joined;
            continue;
        }
        if (!line.isEmpty()) {
            lines << line;
            line.clear();
        }
        if (!breakWords) {
            line = word;
            continue;
        }
        for (const QChar ch : word) {
            if (!line.isEmpty() && measure(line + ch) > room()) {
                lines << line;
                line.clear();
            }
            line += ch;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// The sender in the card's lower left (kSenderArea), in the common font: in vertical type the address and
// the name as columns from the right, the postal code and the phone under them across; otherwise line
// under line. An address too long for one column or line goes on in the next one (from a space where it
// has one: the building after the street), the further columns set lower; the address is drawn smaller,
// down to the smallest text size, until its lines and the name fit the area. The address's numbers follow
// the layout's kanji-numeral switch as the addressee's do.
bool drawSender(Composer &c, const PrintData::Sender &sender, const QPointF &card, bool vertical,
                const storage::LabelLayoutHeader &header)
{
    const QRectF area = kSenderArea.translated(card);
    storage::PrintElement e;
    e.print = 1;
    const QColor black(Qt::black);
    const QString zip = sender.zip.isEmpty() ? QString() : u"〒"_s + sender.zip;
    const QString phone = sender.phone.isEmpty() ? QString() : u"TEL "_s + sender.phone;
    const QString address = header.kanjiNumerals == 1 ? kanjiNumerals(sender.address, header.tensWithJu == 1)
                                                      : sender.address;
    auto fitAcross = [&](const QString &text, double size) {
        e.size = size;
        c.setElementFont(e);
        const double w = c.engine().textSize(text).width();
        if (w > area.width() && w > 0) {
            e.size = qMax(kSmallestTextPt, size * area.width() / w);
            c.setElementFont(e);
        }
        return c.engine().textSize(text).height();
    };
    const auto emOf = [&] { return c.engine().font().size * 25.4 / 72; };
    // The address's lines at the largest size from 9 pt down at which they are no longer than their room
    // (`first`, `rest`) and `fits` says they leave room: broken at spaces only where that can be done.
    const auto addressLines = [&](const std::function<double()> &first, const std::function<double()> &rest,
                                  const std::function<double(const QString &)> &measure,
                                  const std::function<bool(const QStringList &)> &fits) {
        QStringList out;
        for (const bool breakWords : {false, true}) {
            for (double size = 9; size >= kSmallestTextPt; size -= 0.5) {
                e.size = size;
                c.setElementFont(e);
                out = breakLines(address, first(), rest(), breakWords, measure);
                bool inRoom = fits(out);
                for (qsizetype i = 0; i < out.size() && inRoom; ++i)
                    inRoom = measure(out[i]) <= (i == 0 ? first() : rest()) + 0.01;
                if (inRoom)
                    return out;
            }
        }
        return out;
    };
    if (vertical) {
        // The lines across at the bottom first, so that the columns end above them.
        double bottom = area.bottom();
        for (const QString &line : {phone, zip}) {
            if (line.isEmpty())
                continue;
            const double h = fitAcross(line, 8);
            bottom -= h;
            c.engine().drawText(QPointF(area.left(), bottom), line, black);
        }
        const VerticalStyle style;
        const double length = bottom - area.top() - 1;
        double nameEm = 0;
        if (!sender.name.isEmpty()) {
            fitColumnFont(c, e, 12, sender.name, length, style);
            nameEm = emOf();
        }
        const double right = area.right() - 3;
        const auto measure = [&](const QString &t) { return verticalLength(c.engine(), t, style); };
        const QStringList lines =
            address.isEmpty() ? QStringList()
                              : addressLines([&] { return length; }, [&] { return length - emOf(); }, measure,
                                             [&](const QStringList &l) {
                                                 const double last = right - double(l.size() - 1) * emOf() * 1.5;
                                                 const double name = nameEm > 0 ? last - emOf() - nameEm / 2 : last;
                                                 return name - qMax(emOf(), nameEm) / 2 >= area.left();
                                             });
        // The columns half a character apart, the name's half of its own wider.
        double x = right;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                x -= emOf() * 1.5;
            drawVertical(c.engine(), lines[i], x, area.top() + (i > 0 ? emOf() : 0), black, style);
        }
        if (!lines.isEmpty())
            x -= emOf() + nameEm / 2;
        if (!sender.name.isEmpty()) {
            fitColumnFont(c, e, 12, sender.name, length, style);
            drawVertical(c.engine(), sender.name, x, area.top(), black, style);
        }
        return c.yieldAndContinue();
    }
    // Across: the heights of the other lines first, so that the address's lines share what is left.
    double others = 0;
    for (const auto &[text, size] : {std::pair{zip, 8.0}, std::pair{sender.name, 12.0}, std::pair{phone, 8.0}})
        if (!text.isEmpty())
            others += fitAcross(text, size) * 1.2;
    const auto width = [&](const QString &t) { return c.engine().textSize(t).width(); };
    const QStringList lines =
        address.isEmpty() ? QStringList()
                          : addressLines([&] { return area.width(); }, [&] { return area.width() - emOf(); }, width,
                                         [&](const QStringList &l) {
                                             return others + double(l.size()) * c.engine().textSize(QString()).height() * 1.2
                                                    <= area.height();
                                         });
    const double addressSize = e.size;
    double y = area.top();
    for (const auto &[text, size] : {std::pair{zip, 8.0}, std::pair{QString(), 0.0}, std::pair{sender.name, 12.0},
                                     std::pair{phone, 8.0}}) {
        if (size == 0) {
            e.size = addressSize;
            c.setElementFont(e);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                c.engine().drawText(QPointF(area.left() + (i > 0 ? emOf() : 0), y), lines[i], black);
                y += c.engine().textSize(lines[i]).height() * 1.2;
            }
            continue;
        }
        if (text.isEmpty())
            continue;
        const double h = fitAcross(text, size);
        c.engine().drawText(QPointF(area.left(), y), text, black);
        y += h * 1.2;
    }
    return c.yieldAndContinue();
}

// One customer's label at its place.
bool drawLabel(Composer &c, const std::vector<storage::PrintElement> &elements, const LabelPlace &place, int row,
               const QString &line, const PrintData &data, const storage::PrintSettings &settings, bool postcard,
               const storage::LabelLayoutHeader &header)
{
    const QStringList values = storage::splitClip(line, storage::ClipForm::Row, kFields).cells;
    const auto honorifics = labelHonorifics(values, data.items, settings, header);
    const JointNames joint = jointNames(values, data.items, elements, honorifics, header);
    const bool vertical = postcard && header.vertical == 1;
    const double dx = place.corner.x() - c.originX;
    const double dy = place.corner.y() - c.originY;
    for (int field = 0; field <= kFields; ++field) {
        storage::PrintElement e = elements[size_t(field)];
        if (e.print != 1)
            continue;
        if (vertical && field != data.items.zipItem && verticalField(field, data.items))
            continue;
        if (jointNameField(field, header, data.items))
            continue;
        e.left += dx;
        e.right += dx;
        e.top += dy;
        if (field == joint.person && field != 0) {
            if (!drawJointNamesAcross(c, e, place.rooms[size_t(field)].translated(dx, dy), joint))
                return false;
            continue;
        }
        PrintedValue v;
        if (field >= 1 && field <= storage::kStringItems) {
            v = {values[field - 1], u"左上"_s};
            if (header.kanjiNumerals == 1 && addressLine(field, data.items))
                v.text = kanjiNumerals(v.text, header.tensWithJu == 1);
            v.text += honorifics[size_t(field)];
            if (field == data.items.zipItem && postcard && settings.zipDigitsOnly == 1) {
                // Up to the seven boxes' worth of digits go into the card's boxes; more are printed as text.
                const QString digits = zipDigits(v.text);
                if (!digits.isEmpty() && digits.size() <= kZipBoxes) {
                    if (!drawZipDigits(c, e, place.zipFrame, digits))
                        return false;
                    continue;
                }
                v.text = digits;
            }
        } else {
            v = printValueText(field, field == 0 ? QString::number(row) : values[field - 1], data.items);
        }
        const QRectF room = place.rooms[size_t(field)].translated(dx, dy);
        if (!c.drawElementText(e, v.text, v.alignment, 0, Composer::Part::Both, &room))
            return false;
    }
    if (vertical && !drawVerticalAddress(c, elements, place, values, data, honorifics, joint, header))
        return false;
    if (postcard && header.printSender == 1 && !data.sender.isEmpty())
        return drawSender(c, data.sender, place.zipFrame - QPointF(44, 12), vertical, header);
    return true;
}

bool rightAlignedLabelField(int field)
{
    return field == 0 || (field >= 37 && field <= 48) || field == 74 || field == 75;
}

} // namespace

// Counts below 1 become 1, so the result can serve as a divisor. composeLabels applies the same
// limits.
int labelsPerSheet(const storage::LabelLayoutHeader &header)
{
    return qMax(header.across, 1) * qMax(header.down, 1);
}

// A position beyond the sheet starts over at 1: with 12 labels a sheet, 12 stays and 13 becomes 1.
int labelStartPosition(int startPosition, const storage::LabelLayoutHeader &header)
{
    if (startPosition < 1)
        return 1;
    return startPosition > 1 && startPosition > labelsPerSheet(header) ? 1 : startPosition;
}

// The positions skipped before the start count as used. 10 rows from position 5 on sheets of 12
// give (10 + 4 + 11) / 12 = 2 pages.
int labelPageCount(int rows, int startPosition, const storage::LabelLayoutHeader &header)
{
    const int perSheet = labelsPerSheet(header);
    return (rows + startPosition - 1 + perSheet - 1) / perSheet;
}

namespace {

// The elements of a layout made for larger labels fitted to the sheet's: when the lines of the printed
// texts would run past the label's foot (and so be set over each other), the texts are set closer and
// smaller, all alike, until the lowest line ends as far above the foot as the highest begins below the
// label's top. Elements that fit are returned as they are.
std::vector<storage::PrintElement> fittedToLabel(Composer &c, const storage::LabelLayoutHeader &header,
                                                 std::vector<storage::PrintElement> elements)
{
    if (header.labelWidth <= 0 || header.labelHeight <= 0)
        return elements;
    double head = header.labelHeight;
    double foot = 0;
    for (int field = 0; field <= kFields; ++field) {
        const storage::PrintElement &e = elements[size_t(field)];
        if (e.print != 1 || e.top < 0)
            continue;
        const TextSlot slot = c.textSlot(e, rightAlignedLabelField(field));
        head = qMin(head, e.top);
        foot = qMax(foot, e.top + slot.lineHeight);
    }
    if (foot <= header.labelHeight + 0.01)
        return elements;
    const double scale = header.labelHeight / (foot + head);
    for (storage::PrintElement &e : elements) {
        if (e.print != 1 || e.top < 0)
            continue;
        e.top *= scale;
        e.size = (e.size > 0 ? e.size : 10) * scale;
    }
    return elements;
}

} // namespace

bool composeLabels(Composer &c, const storage::LabelLayoutHeader &header,
                   const std::vector<storage::PrintElement> &layoutElements, const PrintData &data,
                   const storage::PrintSettings &settings)
{
    const std::vector<storage::PrintElement> elements = fittedToLabel(c, header, layoutElements);
    PrintJob &job = c.job();
    const bool preview = job.output == JobOutput::Preview;
    c.progressStart();

    const int across = qMax(header.across, 1);
    const int down = qMax(header.down, 1);
    const bool postcard = postcardPaper(header.paper);
    const bool outlines = preview && settings.showTackFrame == 1;
    const bool zipFrame = preview && postcard && settings.showZipFrame == 1;
    // The outline's colour is the desktop's button face, as the preview shows it.
    const QColor outlineColour = QGuiApplication::palette().color(QPalette::Button);
    const int s = job.startPosition;

    // The rooms of the label's texts, the same on every label: a label of no size (a postcard) has the
    // paper around it.
    std::vector<TextSlot> texts;
    for (int field = 0; field <= kFields; ++field)
        texts.push_back(c.textSlot(elements[size_t(field)], rightAlignedLabelField(field)));
    const QPointF firstCorner = labelCorner(header, 1, 1);
    const QRectF area = header.labelWidth > 0 && header.labelHeight > 0
                            ? QRectF(0, 0, header.labelWidth, header.labelHeight)
                            : c.paperArea().translated(c.originX - firstCorner.x(), c.originY - firstCorner.y());
    LabelPlace place;
    place.rooms = textRooms(texts, area);

    int row = job.firstRow;
    for (int sheet = 1; sheet <= job.pageCount; ++sheet) {
        c.progressPage();
        int firstRowOnSheet = 1;
        int firstColumn = 1;
        if (sheet == 1 && s > 1) {
            firstRowOnSheet = (s + across - 1) / across;
            firstColumn = s % across == 0 ? across : s % across;
        }
        bool sheetDone = false;
        for (int r = firstRowOnSheet; r <= down && !sheetDone; ++r) {
            for (int col = r == firstRowOnSheet ? firstColumn : 1; col <= across; ++col) {
                if (row > job.lastRow || row > int(data.rows.size())) {
                    sheetDone = true;
                    break;
                }
                const QPointF corner = labelCorner(header, col, r);
                place.corner = corner;
                place.zipFrame = zipFramePoint(header, corner);
                if (outlines) {
                    c.drawBox(corner.x(), corner.y(), corner.x() + header.labelWidth, corner.y() + header.labelHeight,
                              outlineColour, outlineColour, false, 0.25);
                }
                if (zipFrame && !drawZipFrame(c, place.zipFrame))
                    return false;
                if (!drawLabel(c, elements, place, row, data.rows[size_t(row - 1)], data, settings, postcard, header))
                    return false;
                ++row;
            }
        }
        if (sheet < job.pageCount)
            c.engine().newPage();
    }
    c.progressEnd();
    return true;
}

} // namespace print
