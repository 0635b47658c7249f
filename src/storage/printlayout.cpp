/*
 * Turns the stored texts of a print layout into header and element records and back, and supplies
 * the default layout of each slot. A header is one value per line; an element is one line of
 * TAB-separated fields. Both directions follow the same tables of member pointers, whose order is
 * therefore the stored format. Defaults are built as records and formatted by the same writers,
 * and the repair functions put them in place of unusable texts. The functions at the end translate
 * the names of line widths and papers used in the headers.
 */
#include "printlayout.h"

#include "printsettings.h"

#include <array>
#include <cmath>
#include <type_traits>
#include <variant>

using namespace Qt::StringLiterals;

namespace storage {

namespace {

// The text before the first TAB with every LF removed: what the header reading rules look at.
QString headerReadable(const QString &text)
{
    QString t = text;
    const qsizetype tab = t.indexOf(u'\t');
    if (tab >= 0)
        t.truncate(tab);
    // Lines are split at CR alone afterwards, so CR LF and a lone CR both end a line, while a lone
    // LF simply disappears.
    t.remove(u'\n');
    return t;
}

// Halves round away from zero: "2.5" gives 3. Text that is not a number gives 0.
int readInt(const QString &text)
{
    return static_cast<int>(std::lround(readLayoutNumber(text)));
}

// The layout texts as field tables: the value at each position of a header, and of an element line, with
// how it is written and read. Reading and writing both go through the tables, so a position is named once.

// Kept as written.
template<class R>
struct TextField
{
    // A pointer to a member, so the table entry names a place in the record and works for
    // whichever record is passed.
    QString R::*member;
};
// A plain decimal number (formatLayoutNumber); reads as 0 when empty or not a number.
template<class R>
struct NumberField
{
    double R::*member;
};
// A whole number; reads rounded.
template<class R>
struct CountField
{
    int R::*member;
};
// Elements: 1 written as "1", anything else as an empty field.
template<class R>
struct FlagField
{
    // Reading keeps the whole number found, so "2" is read as 2 but written back as an empty
    // field.
    int R::*member;
};
// Elements: a real with -1 (not set) written as an empty field.
template<class R>
struct RealField
{
    double R::*member;
};
// Elements: the colour as a whole number.
template<class R>
struct ColourField
{
    qint64 R::*member;
};
// A position written empty and never read.
struct UnusedField
{
};

// The record type is part of each alternative, so a table for one record cannot name a member of
// another.
template<class R>
using LayoutField =
    std::variant<TextField<R>, NumberField<R>, CountField<R>, FlagField<R>, RealField<R>, ColourField<R>, UnusedField>;

// Picks the format by the type of the field entry. The choice is made at compile time because
// UnusedField has no member for the other branches to use. A new kind of field needs a branch here
// and in readField; without one it would be written empty and ignored when read.
template<class R>
QString writeField(const R &record, const LayoutField<R> &field)
{
    return std::visit(
        [&](const auto &f) -> QString {
            using F = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<F, TextField<R>>)
                return record.*f.member;
            else if constexpr (std::is_same_v<F, NumberField<R>>)
                return formatLayoutNumber(record.*f.member);
            else if constexpr (std::is_same_v<F, CountField<R>>)
                return QString::number(record.*f.member);
            else if constexpr (std::is_same_v<F, FlagField<R>>)
                return record.*f.member == 1 ? u"1"_s : QString();
            else if constexpr (std::is_same_v<F, RealField<R>>)
                return record.*f.member == -1 ? QString() : formatLayoutNumber(record.*f.member);
            else if constexpr (std::is_same_v<F, ColourField<R>>)
                return QString::number(record.*f.member);
            else
                return QString();
        },
        field);
}

// The counterpart of writeField. Empty text becomes 0 in every kind that holds a number, and an
// UnusedField matches no branch, so its text is dropped.
template<class R>
void readField(R &record, const LayoutField<R> &field, const QString &text)
{
    std::visit(
        [&](const auto &f) {
            using F = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<F, TextField<R>>)
                record.*f.member = text;
            else if constexpr (std::is_same_v<F, NumberField<R>> || std::is_same_v<F, RealField<R>>)
                record.*f.member = readLayoutNumber(text);
            else if constexpr (std::is_same_v<F, CountField<R>> || std::is_same_v<F, FlagField<R>>)
                record.*f.member = readInt(text);
            else if constexpr (std::is_same_v<F, ColourField<R>>)
                record.*f.member = static_cast<qint64>(std::llround(readLayoutNumber(text)));
        },
        field);
}

// The result has one text per table entry, in table order, including empty texts for unused
// positions.
template<class R, std::size_t N>
QStringList writeFields(const R &record, const std::array<LayoutField<R>, N> &fields)
{
    QStringList values;
    values.reserve(qsizetype(N));
    for (const LayoutField<R> &f : fields)
        values.append(writeField(record, f));
    return values;
}

// values holds at least one text per field.
template<class R, std::size_t N>
R readFields(const QStringList &values, const std::array<LayoutField<R>, N> &fields)
{
    // Members that the table does not name keep the values the record starts with.
    R record;
    for (std::size_t i = 0; i < N; ++i)
        readField(record, fields[i], values[qsizetype(i)]);
    return record;
}

using L = ListLayoutHeader;
// The position in this table is the line number in the stored header. Moving or inserting an entry
// would make existing texts read into the wrong members; a new value belongs at the end.
const std::array<LayoutField<L>, 8> listHeaderFields = {
    TextField<L>{&L::memo},      TextField<L>{&L::paper},      NumberField<L>{&L::originX},
    NumberField<L>{&L::originY}, NumberField<L>{&L::rowPitch}, CountField<L>{&L::customersPerPage},
    TextField<L>{&L::outerLine}, TextField<L>{&L::innerLine},
};

using I = InfoLayoutHeader;
// A stored text with fewer than 17 lines is padded with empty ones, so missing numbers at the end,
// such as imageScale, read as 0.
const std::array<LayoutField<I>, 17> infoHeaderFields = {
    TextField<I>{&I::memo},
    TextField<I>{&I::paper},
    NumberField<I>{&I::originX},
    NumberField<I>{&I::originY},
    CountField<I>{&I::historyPages},
    CountField<I>{&I::extendedPages},
    NumberField<I>{&I::memoPitch},
    NumberField<I>{&I::historyPitch},
    CountField<I>{&I::historyRowsPerPage},
    NumberField<I>{&I::extendedPitch},
    CountField<I>{&I::extendedRowsPerPage},
    TextField<I>{&I::outerLine},
    TextField<I>{&I::innerLine},
    CountField<I>{&I::basicHeadings},
    CountField<I>{&I::extendedHeadings},
    TextField<I>{&I::headingSuffix},
    NumberField<I>{&I::imageScale},
};

using B = LabelLayoutHeader;
const std::array<LayoutField<B>, 12> labelHeaderFields = {
    TextField<B>{&B::memo},         TextField<B>{&B::paper},         NumberField<B>{&B::originX},
    NumberField<B>{&B::originY},    CountField<B>{&B::across},       CountField<B>{&B::down},
    NumberField<B>{&B::labelWidth}, NumberField<B>{&B::labelHeight}, NumberField<B>{&B::gapX},
    NumberField<B>{&B::gapY},       NumberField<B>{&B::zipFrameX},   NumberField<B>{&B::zipFrameY},
};
const std::array<LayoutField<B>, 13> labelOptionFields = {
    CountField<B>{&B::vertical},        CountField<B>{&B::kanjiNumerals},   CountField<B>{&B::tensWithJu},
    CountField<B>{&B::latinUpright},    CountField<B>{&B::twoDigitsAcross}, CountField<B>{&B::honorificItem},
    CountField<B>{&B::printSender},     CountField<B>{&B::jointName1},      CountField<B>{&B::jointName2},
    CountField<B>{&B::jointName3},      CountField<B>{&B::jointHonorific1}, CountField<B>{&B::jointHonorific2},
    CountField<B>{&B::jointHonorific3},
};

// The 15 TAB-separated fields of an element line.
using E = PrintElement;
// The unused entries hold their places: counted from 0, positions 6, 7 and 10 are empty, which
// keeps the colour at 8, the font name at 9 and the size at 11.
const std::array<LayoutField<E>, 15> elementFields = {
    FlagField<E>{&E::print},
    FlagField<E>{&E::firstPageOnly},
    RealField<E>{&E::left},
    RealField<E>{&E::top},
    RealField<E>{&E::right},
    RealField<E>{&E::bottom},
    UnusedField{},
    UnusedField{},
    ColourField<E>{&E::colour},
    TextField<E>{&E::fontName},
    UnusedField{},
    RealField<E>{&E::size},
    FlagField<E>{&E::bold},
    FlagField<E>{&E::italic},
    FlagField<E>{&E::underline},
};

// The starting point of the default elements: printed, size 10, right and bottom not set. The
// builders below change only what differs.
PrintElement baseElement()
{
    PrintElement e;
    e.print = 1;
    e.right = -1;
    e.bottom = -1;
    e.size = 10;
    return e;
}

// Number, date and check items of the list and information layouts: six columns 40 mm apart, two rows.
struct ItemGrid
{
    double b;
    double c;
};
// Takes i from 1 and relies on integer division. Item 1 gives 0 and 0, item 6 gives 200 and 0,
// item 7 starts the second row with 0 and 3, and item 12 gives 200 and 3.
ItemGrid itemGrid(int i)
{
    return {40.0 * ((i + 5) % 6), 3.0 * ((i - 1) / 6)};
}

// Addresses the elements from 0, unlike the two builders below, which count lines from 1. The
// indexes used run up to 79, in step with elementCount.
std::vector<PrintElement> defaultListElements()
{
    std::vector<PrintElement> e(elementCount(LayoutKind::List), baseElement());
    e[0].size = 16;
    e[1].left = 250;
    e[1].underline = 1;
    e[2].top = 10;
    e[2].right = 270;
    e[2].size = -1;
    e[3].left = -1;
    e[3].top = -1;
    e[3].bold = 1;
    e[4].left = -1;
    e[4].top = 12;
    e[4].right = 15;
    // Three columns at 20, 100 and 180 mm. Item 4 starts the second row at 15 mm, and item 36 ends
    // at 45 mm, just above the number items at 48.
    for (int i = 1; i <= 36; ++i) {
        e[4 + i].left = 80 * ((i + 2) % 3) + 20;
        e[4 + i].top = 3 * ((i - 1) / 3) + 12;
    }
    // Three blocks of twelve, starting at elements 41, 53 and 65. For item 8 the grid gives 40 and
    // 3: the number ends at 80 mm with its top at 51, and the other two start at 60 mm with tops
    // at 57 and 63.
    for (int i = 1; i <= 12; ++i) {
        const ItemGrid g = itemGrid(i);
        PrintElement &number = e[40 + i];
        number.left = -1;
        number.right = g.b + 40;
        number.top = g.c + 48;
        e[52 + i].left = g.b + 20;
        e[52 + i].top = g.c + 54;
        e[64 + i].left = g.b + 20;
        e[64 + i].top = g.c + 60;
    }
    e[77].left = 20;
    e[77].top = 66;
    e[78].left = -1;
    e[78].right = 120;
    e[78].top = 66;
    e[79].left = -1;
    e[79].right = 200;
    e[79].top = 66;
    return e;
}

// Sets three positions at once. Leaving out right sets it to -1 even if the element had another
// value; bottom, size and the flags stay as they are.
void place(PrintElement &e, double left, double top, double right = -1)
{
    e.left = left;
    e.top = top;
    e.right = right;
}

std::vector<PrintElement> defaultInfoElements()
{
    std::vector<PrintElement> e(elementCount(LayoutKind::Information), baseElement());
    // Lines count from 1 as in the stored text, so line(105) is the last element, e[104].
    auto line = [&](int n) -> PrintElement & { return e[n - 1]; };
    line(1).size = 16;
    line(2).left = 250;
    line(2).underline = 1;
    line(3).top = 10;
    line(3).right = 270;
    line(3).size = -1;
    for (int i = 1; i <= 36; ++i)
        place(line(3 + i), 80 * ((i + 2) % 3), 3 * ((i - 1) / 3) + 12);
    for (int i = 1; i <= 12; ++i) {
        const ItemGrid g = itemGrid(i);
        place(line(39 + i), -1, g.c + 48, g.b + 40);
        place(line(51 + i), g.b, g.c + 54);
        place(line(63 + i), g.b, g.c + 60);
    }
    place(line(76), 20, 66);
    place(line(77), -1, 66, 120);
    place(line(78), -1, 66, 200);
    line(79).top = 70;
    line(80).top = 100;
    line(80).size = -1;
    const double imageLeft[] = {60, 120, 180};
    for (int n = 0; n < 3; ++n) {
        place(line(81 + n), imageLeft[n], 100);
        line(81 + n).size = -1;
    }
    // These six lines are switched off but keep their places, since an element is known by its
    // line number alone.
    for (int n = 84; n <= 89; ++n) {
        line(n).print = 0;
        line(n).size = -1;
    }
    line(90).top = 160;
    line(90).right = 270;
    line(90).size = -1;
    line(91) = line(3);
    place(line(92), -1, -1);
    line(92).bold = 1;
    place(line(93), -1, 12, 20);
    place(line(94), 30, 12);
    place(line(95), 30, 16);
    place(line(96), 50, 12);
    place(line(97), 50, 16);
    place(line(98), 140, 12);
    place(line(99), 140, 16);
    place(line(100), -1, 12, 260);
    line(101) = line(3);
    place(line(102), 10, 11);
    place(line(103), -1, 11, 140);
    place(line(104), 160, 11);
    place(line(105), 210, 11);
    return e;
}

// Starts with all 76 elements switched off and turns on only what the slot prints. Slots other
// than 3 to 6 return with nothing switched on.
std::vector<PrintElement> defaultLabelElements(int slot)
{
    PrintElement off = baseElement();
    off.print = 0;
    std::vector<PrintElement> e(elementCount(LayoutKind::Label), off);
    auto line = [&](int n) -> PrintElement & { return e[n - 1]; };
    // The right-aligned values: row number, number items, history rows and total.
    auto rightAligned = [](PrintElement &x) {
        x.left = -1;
        x.right = 0;
    };
    rightAligned(line(1));
    for (int n = 38; n <= 49; ++n)
        rightAligned(line(n));
    rightAligned(line(75));
    rightAligned(line(76));
    // Text item i is line i + 1.
    if (slot >= 3 && slot <= 5) {
        // Text items 3 to 8 stand 4 mm apart: item 3 has its top at 3 mm and item 8 at 23.
        for (int i = 3; i <= 8; ++i) {
            line(i + 1).print = 1;
            line(i + 1).left = 5;
            line(i + 1).top = 4 * i - 9;
        }
    } else if (slot == 6) {
        PrintElement &zip = line(4);
        zip.print = 1;
        zip.left = 35.5;
        zip.top = 8.4;
        zip.fontName = u"ＭＳ ゴシック"_s;
        zip.size = 20;
        // Five items 6 mm apart, from 45 mm for item 4 to 69 mm for item 8.
        for (int i = 4; i <= 8; ++i) {
            line(i + 1).print = 1;
            line(i + 1).left = 24;
            line(i + 1).top = 6 * i + 21;
            line(i + 1).size = 12;
        }
    }
    return e;
}

} // namespace

// Every number other than 1 and 2 counts as a label layout, so callers always get a kind they can
// handle.
LayoutKind layoutKind(int slot)
{
    if (slot == 1)
        return LayoutKind::List;
    if (slot == 2)
        return LayoutKind::Information;
    return LayoutKind::Label;
}

// Taken from the tables, so it follows when a position is added. For labels it counts the fixed
// lines only; labelOptionCount gives the rest.
int headerValueCount(LayoutKind kind)
{
    switch (kind) {
    case LayoutKind::List:
        return int(listHeaderFields.size());
    case LayoutKind::Information:
        return int(infoHeaderFields.size());
    case LayoutKind::Label:
        return int(labelHeaderFields.size());
    }
    return 0;
}

// The builders of the default elements index up to these numbers without a check, so a smaller
// count here needs changes there as well.
int elementCount(LayoutKind kind)
{
    switch (kind) {
    case LayoutKind::List:
        return 80;
    case LayoutKind::Information:
        return 105;
    case LayoutKind::Label:
        return 76;
    }
    return 0;
}

QString formatLayoutNumber(double value)
{
    // Handled apart so that negative zero is also written as "0" and not as "-0".
    if (value == 0)
        return u"0"_s;
    QString t = QString::number(value, 'f', 6);
    // Stops at the decimal point, so zeros of the whole part survive: 60 goes from "60.000000"
    // through "60." to "60", and 5.5 ends as "5.5".
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t;
}

double readLayoutNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// Returns exactly count texts, padded with empty ones or cut, which is what readFields needs to
// index them without a check.
QStringList headerValues(const QString &text, int count)
{
    QStringList lines = headerReadable(text).split(u'\r');
    if (text.isEmpty())
        lines.clear();
    while (lines.size() < count)
        lines.append(QString());
    lines.resize(count);
    return lines;
}

// No line ending follows the last value, unlike in formatElements. A value must not contain a TAB
// or a line break: headerValues stops at the first TAB and would take a CR as the start of another
// value.
QString formatHeader(const QStringList &values)
{
    return values.join(u"\r\n"_s);
}

QStringList ListLayoutHeader::values() const
{
    return writeFields(*this, listHeaderFields);
}

QStringList InfoLayoutHeader::values() const
{
    return writeFields(*this, infoHeaderFields);
}

// The length varies from 12 to 25. If jointName1 is the last option that is not 0, eight options
// stay and the result has 20 values; parseLabelHeader fills the missing ones with 0.
QStringList LabelLayoutHeader::values() const
{
    QStringList values = writeFields(*this, labelHeaderFields);
    QStringList options = writeFields(*this, labelOptionFields);
    // Only zeros at the end may go. One between two set options has to stay, as the position alone
    // says which option a line is.
    while (!options.isEmpty() && readLayoutNumber(options.last()) == 0)
        options.removeLast();
    return values + options;
}

// Built at the first call and kept for the life of the program, so the reference stays valid. For
// the sheet of 3 by 7 labels of 70.0×42.3 mm the height leaves 297 − 296.1 = 0.9 mm, hence a top
// margin of 0.45, and the width leaves nothing.
const std::vector<LabelSheet> &labelSheets()
{
    // A4 is 210 × 297 mm: the margins are what the labels leave, split evenly.
    static const std::vector<LabelSheet> sheets = {
        {u"１０面　86.4×50.8mm（2列×5段）"_s, 2, 5, 86.4, 50.8, 18.6, 21.5, 0, 0},
        {u"１２面　86.4×42.3mm（2列×6段）"_s, 2, 6, 86.4, 42.3, 18.6, 21.6, 0, 0},
        {u"１８面　86.4×31.0mm（2列×9段）"_s, 2, 9, 86.4, 31.0, 18.6, 9.0, 0, 0},
        {u"２１面　70.0×42.3mm（3列×7段）"_s, 3, 7, 70.0, 42.3, 0, 0.45, 0, 0},
        {u"２４面　70.0×33.9mm（3列×8段）"_s, 3, 8, 70.0, 33.9, 0, 12.9, 0, 0},
        {u"４４面　48.3×25.4mm（4列×11段）"_s, 4, 11, 48.3, 25.4, 8.4, 8.8, 0, 0},
    };
    return sheets;
}

// Works on a copy of the header: the memo, the postal code frame and all the options pass through
// unchanged, while paper, margins, counts, sizes and gaps come from the sheet.
LabelLayoutHeader withLabelSheet(LabelLayoutHeader header, const LabelSheet &sheet)
{
    header.paper = u"Ａ４縦"_s;
    header.originX = sheet.left;
    header.originY = sheet.top;
    header.across = sheet.across;
    header.down = sheet.down;
    header.labelWidth = sheet.labelWidth;
    header.labelHeight = sheet.labelHeight;
    header.gapX = sheet.gapX;
    header.gapY = sheet.gapY;
    return header;
}

int labelOptionCount()
{
    return int(labelOptionFields.size());
}

ListLayoutHeader parseListHeader(const QString &text)
{
    // The count and the table passed on are the same one, so there is a text for every field.
    return readFields<ListLayoutHeader>(headerValues(text, int(listHeaderFields.size())), listHeaderFields);
}

InfoLayoutHeader parseInfoHeader(const QString &text)
{
    return readFields<InfoLayoutHeader>(headerValues(text, int(infoHeaderFields.size())), infoHeaderFields);
}

LabelLayoutHeader parseLabelHeader(const QString &text)
{
    const int base = int(labelHeaderFields.size());
    // Asks for the fixed lines and all options at once; a shorter text is padded, so the index
    // base + i below always exists.
    const QStringList values = headerValues(text, base + labelOptionCount());
    LabelLayoutHeader h = readFields<LabelLayoutHeader>(values, labelHeaderFields);
    for (int i = 0; i < labelOptionCount(); ++i)
        readField(h, labelOptionFields[size_t(i)], values[base + i]);
    return h;
}

// Always returns count elements. Those beyond the last line keep the initial values of
// PrintElement, whereas an empty line is read as fifteen empty fields and gives zeros and empty
// text. Lines after the first count are ignored.
std::vector<PrintElement> parseElements(const QString &text, int count)
{
    // A negative count would turn into a huge size when converted for the vector.
    std::vector<PrintElement> out(std::max(count, 0));
    QString t = text;
    t.remove(u'\n');
    const QStringList lines = t.split(u'\r');
    for (int n = 0; n < count && n < lines.size(); ++n) {
        QStringList f = lines[n].split(u'\t');
        // Brings short lines up to the fifteen fields readFields expects; fields beyond those are
        // never looked at.
        while (f.size() < qsizetype(elementFields.size()))
            f.append(QString());
        out[n] = readFields<PrintElement>(f, elementFields);
    }
    return out;
}

// Every element, the last included, ends with CR LF. Text fields go in as they are, so a font name
// with a TAB would shift the fields after it.
QString formatElements(const std::vector<PrintElement> &elements)
{
    QString out;
    for (const PrintElement &e : elements) {
        out += writeFields(e, elementFields).join(u'\t');
        out += u"\r\n"_s;
    }
    return out;
}

QString defaultHeaderText(int slot)
{
    switch (layoutKind(slot)) {
    case LayoutKind::List:
        return formatHeader(
            ListLayoutHeader{QString(), u"Ａ４横"_s, 5, 5, 60, 2, u"少し太い"_s, u"少し細い"_s}.values());
    case LayoutKind::Information:
        return formatHeader(InfoLayoutHeader{QString(), u"Ａ４横"_s, 5, 5, 1, 1, 3, 10, 16, 5.5, 30, u"少し太い"_s,
                                             u"少し細い"_s, 1, 1, u" ： "_s, 1}
                                .values());
    case LayoutKind::Label:
        break;
    }
    LabelLayoutHeader h;
    // The braces fill the members in the order the struct declares them, so a member inserted
    // there would shift the numbers below.
    switch (slot) {
    case 3:
        h = {QString(), u"Ａ４縦"_s, 5, 5, 2, 6, 84, 38, 5, 4, 0, 0};
        break;
    case 4:
        h = {QString(), u"Ａ４横"_s, 5, 5, 3, 4, 84, 38, 5, 5, 0, 0};
        break;
    case 5:
        h = {QString(), u"Ｂ５縦"_s, 5, 5, 2, 6, 76, 34, 4, 4, 0, 0};
        break;
    case 6:
        // The postcard's numbers were made on a print control that measured from the printer's printable
        // area, 8 mm right of and 4 mm below the card's corner on the printers they were made for (the
        // frame adjustments -8/-4 take that back off). Pages here measure from the card's corner, so the
        // print start is that corner of the printable area: the frame and the postal code land in the card's
        // boxes and every other element keeps its place on the card.
        h = {QString(), u"葉書縦"_s, 8, 4, 1, 1, 0, 0, 0, 0, -8, -4};
        break;
    // Reached for slots outside 1 to 6: one label across and one down, with no margins or sizes.
    default:
        h = {QString(), u"Ａ４縦"_s, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
        break;
    }
    return formatHeader(h.values());
}

std::vector<PrintElement> defaultElements(int slot)
{
    switch (layoutKind(slot)) {
    case LayoutKind::List:
        return defaultListElements();
    case LayoutKind::Information:
        return defaultInfoElements();
    case LayoutKind::Label:
        break;
    }
    return defaultLabelElements(slot);
}

QString defaultElementText(int slot)
{
    return formatElements(defaultElements(slot));
}

// The shortest header written here has eight lines and therefore contains a CR. Text without one,
// empty text included, cannot be a complete header; the values themselves are not examined.
bool headerTextUsable(const QString &text)
{
    return text.contains(u'\r');
}

// trimmed also removes TAB, CR and LF, so a text made up only of empty lines and fields counts as
// unusable.
bool elementTextUsable(const QString &text)
{
    return !text.trimmed().isEmpty();
}

// Treats the two texts independently: a usable header stays when only the elements are replaced,
// and the other way round. True means that at least one text was changed.
bool repairLayoutTexts(int slot, QString &headerText, QString &elementText)
{
    const bool header = headerTextUsable(headerText);
    const bool elements = elementTextUsable(elementText);
    if (!header)
        headerText = defaultHeaderText(slot);
    if (!elements)
        elementText = defaultElementText(slot);
    return !header || !elements;
}

// Slots count from 1 and layouts from 0. The slot must belong to an existing layout, as it is used
// directly as an index.
bool repairLayoutTexts(PrintSettings &settings, int slot)
{
    PrintLayout &l = settings.layouts[slot - 1];
    return repairLayoutTexts(slot, l.headerText, l.elementText);
}

// Ordered from thin to thick; lineWidthMm pairs each name with a width by its position, so both
// lists must change together.
QStringList lineWidthNames()
{
    return {u"細い"_s, u"少し細い"_s, u"普通"_s, u"少し太い"_s, u"太い"_s};
}

double lineWidthMm(const QString &name)
{
    const QStringList names = lineWidthNames();
    const double widths[] = {0.1, 0.2, 0.3, 0.4, 0.5};
    const qsizetype i = names.indexOf(name);
    // "少し太い" is at index 3 and gives 0.4 mm. An empty or unknown name gives 0.3, the width of
    // "普通".
    return i >= 0 ? widths[i] : 0.3;
}

QStringList paperNames()
{
    return {u"Ａ５縦"_s, u"Ａ５横"_s, u"Ａ４縦"_s, u"Ａ４横"_s, u"Ａ３縦"_s, u"Ａ３横"_s,
            u"Ｂ５縦"_s, u"Ｂ５横"_s, u"Ｂ４縦"_s, u"Ｂ４横"_s, u"葉書縦"_s, u"葉書横"_s};
}

// Reads the name in two parts: the first two characters give the size and the last one the
// orientation, so "葉書横" is a postcard in landscape. Names that match no branch, "Ａ４" among them,
// keep the size a new Paper starts with.
Paper paperFromName(const QString &name)
{
    Paper p;
    p.landscape = name.endsWith(u'横');
    const QString head = name.left(2);
    // The comparisons use full-width letters and digits as paperNames does; a half-width "A5横"
    // would match none of them.
    if (head == u"Ａ５"_s)
        p.size = PaperSize::A5;
    else if (head == u"Ａ３"_s)
        p.size = PaperSize::A3;
    else if (head == u"Ｂ５"_s)
        p.size = PaperSize::JisB5;
    else if (head == u"Ｂ４"_s)
        p.size = PaperSize::JisB4;
    else if (head == u"葉書"_s)
        p.size = PaperSize::Postcard;
    return p;
}

} // namespace storage
