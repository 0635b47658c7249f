/*
 * Turns one customer record into the printed sheet in two steps. infoSheetOf() first gathers the
 * record's values as text, with numbers already formatted; composeInfoSheet() then lays them out
 * through a Composer, with infoPages() deciding how many pages follow the basic one. The page
 * methods share text rooms that prepareRooms() works out once beforehand, and they shift copies of
 * the layout elements downwards for repeated rows. A drawing call that returns false ends the
 * composition at once, and the false is passed up to the caller.
 */
#include "infosheet.h"

#include "storage/capacity.h"
#include "storage/values.h"

using namespace Qt::StringLiterals;

namespace print {

namespace {

using storage::PrintElement;

constexpr int kHistoryRowsAtMost = storage::kLimits.maxHistoryRows;
constexpr int kExtendedRows = storage::kLimits.maxExtendedRows;
constexpr int kBasicFields = 75;

// Elements of slot 2, numbered from 1 as the layout lists them.
enum Element {
    kTitle = 1,
    kPageNumber = 2,
    kBasicRule = 3,
    kFirstField = 4, // fields 1..75 on elements 4..78
    kMemo = 79,
    kBasicImage = 80,
    kFirstImage = 81, // images 1..3; 84..89 are never drawn
    kBasicEndRule = 90,
    kHistoryRule = 91,
    kHistoryHeading = 92,
    kHistoryRowNumber = 93,
    kHistoryCheck = 94, // then the date, the four texts and the number up to 100
    kHistoryNumber = 100,
    kExtendedRule = 101,
    kExtendedText = 102,
    kExtendedNumber = 103,
    kExtendedDate = 104,
    kExtendedCheck = 105,
};

// Codes count from 1, so code 1 means no decimals and code 5 means four; codes outside that range
// are clamped, 0 to no decimals and 9 to four.
int placesOfCode(int code)
{
    return qBound(0, code - 1, 4);
}

int placesOfLabel(const QString &label)
{
    // "小数桁０".."小数桁４": the last character is the full-width digit.
    const QChar last = label.isEmpty() ? QChar() : label.back();
    // Unlike a code, a label out of range is not clamped: an empty label, or one ending in
    // anything but ０ to ４, gives 0 places.
    return last >= u'０' && last <= u'４' ? last.unicode() - u'０' : 0;
}

// Rounds up for a not negative and b above 0: 45 rows at 20 a page give 64 / 20 = 3 pages, and 0
// rows give none.
int ceilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

} // namespace

// Two equal break characters are two breaks, so blank lines survive: "A", CR LF, CR LF, "B" gives
// "A", an empty line and "B".
QStringList memoLines(const QString &memo)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < memo.size(); ++i) {
        const QChar c = memo.at(i);
        if (c != u'\r' && c != u'\n') {
            line.append(c);
            continue;
        }
        lines.append(line);
        line.clear();
        // CR LF and LF CR are one break.
        if (i + 1 < memo.size() && (memo.at(i + 1) == u'\r' || memo.at(i + 1) == u'\n') && memo.at(i + 1) != c)
            ++i;
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

InfoSheet infoSheetOf(const storage::CustomerRecord &source, const storage::ItemDefinitions &items)
{
    // Everything below reads this copy after the derivation has run on it, so the derived fields
    // reach the sheet while the caller's record stays as it was.
    storage::CustomerRecord record = source;
    storage::deriveCustomerFields(record, items);
    InfoSheet sheet;
    sheet.fields = storage::splitClip(record.qClpAas, storage::ClipForm::Row, kBasicFields).cells;
    sheet.memo = record.qOboe;
    sheet.basicImage = record.qImg;
    const QStringList images = storage::splitClip(record.qClpAai[0], storage::ClipForm::Row, 3).cells;
    // value() gives an empty text where the clip holds fewer than three cells; the history columns
    // below rely on the same when one is shorter than the rows in use.
    for (int i = 0; i < 3; ++i)
        sheet.images[size_t(i)] = images.value(i);

    const int used = storage::usedHistoryRows(record);
    auto column = [](const QString &clip) {
        return storage::splitClip(clip, storage::ClipForm::Column, kHistoryRowsAtMost).cells;
    };
    const QStringList checks = column(record.qClpAahChk);
    const QStringList dates = column(record.qClpAahDte);
    std::array<QStringList, 4> texts;
    for (size_t t = 0; t < texts.size(); ++t)
        texts[t] = column(record.qClpAahS[t]);
    const QStringList numbers = column(record.qClpAahNum);
    // One format serves the whole history column, whereas the extended rows further down each
    // bring their own decimals and separator setting.
    const storage::NumberFormat historyFormat =
        storage::screenNumberFormat(placesOfCode(items.historyDecimals), items.historySeparators);
    for (int r = 0; r < used; ++r) {
        InfoHistoryRow row;
        row.check = checks.value(r);
        row.date = dates.value(r);
        for (size_t t = 0; t < texts.size(); ++t)
            row.texts[t] = texts[t].value(r);
        const QString number = numbers.value(r);
        // An empty cell is passed on as it is, so it stays blank on paper instead of going through
        // the number formatting.
        row.number = number.isEmpty() ? number : storage::formatNumber(number, historyFormat);
        sheet.history.push_back(row);
    }

    using storage::ItemDefinitions;
    // Every extended row is added, filled or not, because infoPages() counts the full number of
    // rows and extendedPage() indexes the vector by row number without a check.
    for (int r = 1; r <= kExtendedRows; ++r) {
        InfoExtendedRow row;
        row.textHeading = ItemDefinitions::clipLine(items.extendedHeadings[0], r);
        row.numberHeading = ItemDefinitions::clipLine(items.extendedHeadings[1], r);
        row.dateHeading = ItemDefinitions::clipLine(items.extendedHeadings[2], r);
        row.checkHeading = ItemDefinitions::clipLine(items.extendedHeadings[3], r);
        row.text = ItemDefinitions::clipLine(record.qClpAaeStr, r);
        const QString number = ItemDefinitions::clipLine(record.qClpAaeNum, r);
        row.number =
            number.isEmpty()
                ? number
                : storage::formatNumber(number, storage::screenNumberFormat(
                                                    placesOfLabel(ItemDefinitions::clipLine(items.extendedDecimals, r)),
                                                    ItemDefinitions::clipLine(items.extendedSeparators, r) == u"1"_s));
        row.date = ItemDefinitions::clipLine(record.qClpAaeDte, r);
        row.check = ItemDefinitions::clipLine(record.qClpAaeChk, r);
        sheet.extended.push_back(row);
    }
    sheet.extendedShown = items.extendedShown;
    return sheet;
}

InfoPages infoPages(const storage::InfoLayoutHeader &header, const InfoSheet &sheet)
{
    InfoPages pages;
    // Only a switch of exactly 1 turns the pages on. History pages follow the rows in use, so an
    // empty history adds none, while extended pages follow the fixed row count: 20 rows at 8 a
    // page make 3 pages whatever they hold.
    if (header.historyPages == 1)
        pages.history = ceilDiv(int(sheet.history.size()), qMax(header.historyRowsPerPage, 1));
    if (header.extendedPages == 1)
        pages.extended = ceilDiv(kExtendedRows, qMax(header.extendedRowsPerPage, 1));
    return pages;
}

namespace {

// Draws the three kinds of page from one set of inputs. It keeps references to its arguments, so
// all of them must outlive it, and prepareRooms() must run before a page method, since those index
// the room vectors directly.
class InfoComposition
{
public:
    InfoComposition(Composer &c, const storage::InfoLayoutHeader &header, const std::vector<PrintElement> &elements,
                    const InfoSheet &sheet, const storage::ItemDefinitions &items)
        : c(c), header(header), elements(elements), sheet(sheet), items(items)
    {}

    bool basicPage(int page);
    bool historyPage(int page, int first, int last);
    bool extendedPage(int page, int first, int last);

    // Layout numbers start at 1 and the vector at 0. There is no range check: the list must reach
    // element 105, the highest number used here.
    const PrintElement &element(int n) const { return elements[size_t(n - 1)]; }

    // The rooms of the texts of each page kind, by element number; every row moves its rooms with it.
    using Rooms = std::vector<QRectF>;
    // Each pair is an element number and whether its text is right-aligned. The result is indexed
    // by element number, hence the one extra entry for the unused 0; elements that were not asked
    // for keep an empty rectangle.
    Rooms roomsOf(const std::vector<std::pair<int, bool>> &texts, const std::vector<double> &rules)
    {
        std::vector<TextSlot> placed;
        for (const auto &[n, right] : texts)
            placed.push_back(c.textSlot(element(n), right));
        const std::vector<QRectF> found = textRooms(placed, c.paperArea(), rules);
        Rooms rooms(elements.size() + 1);
        for (size_t i = 0; i < texts.size(); ++i)
            rooms[size_t(texts[i].first)] = found[i];
        return rooms;
    }
    // Rule heights from `first` at `pitch` for `rows` rows and the one after them.
    static std::vector<double> rowRules(double first, double pitch, int rows)
    {
        std::vector<double> rules;
        // Gives rows + 2 heights: 3 rows from 50 at a pitch of 8 give 50, 58, 66, 74 and 82. The
        // last is needed when a heading row pushes the history rows down by one pitch.
        for (int k = 0; k <= rows + 1; ++k)
            rules.push_back(first + pitch * k);
        return rules;
    }
    void prepareRooms()
    {
        std::vector<std::pair<int, bool>> basic = {{kTitle, false}, {kPageNumber, false}, {kMemo, false}};
        // The alignment is asked for with an empty value, as the rooms are made before the values
        // are drawn. It has to match the one basicPage() gets with the real value, or a text would
        // be drawn into a room made for the other side.
        for (int field = 1; field <= kBasicFields; ++field)
            basic.push_back({kFirstField + field - 1, printValueText(field, QString(), items).alignment == u"右上"});
        basicRooms = roomsOf(basic, {element(kBasicRule).top, element(kBasicEndRule).top});
        std::vector<std::pair<int, bool>> history = {{kTitle, false}, {kPageNumber, false}};
        // The row number and the number column are right-aligned, the ones between them
        // left-aligned; historyPage() makes the same choice when drawing, and the two must stay in
        // step.
        for (int n = kHistoryRowNumber; n <= kHistoryNumber; ++n)
            history.push_back({n, n == kHistoryRowNumber || n == kHistoryNumber});
        historyRooms = roomsOf(history, rowRules(element(kHistoryRule).top, header.historyPitch,
                                                 qMax(header.historyRowsPerPage, 1)));
        extendedRooms = roomsOf({{kTitle, false},
                                 {kPageNumber, false},
                                 {kExtendedText, false},
                                 {kExtendedNumber, true},
                                 {kExtendedDate, false},
                                 {kExtendedCheck, false}},
                                rowRules(element(kExtendedRule).top, header.extendedPitch,
                                         qMax(header.extendedRowsPerPage, 1)));
    }
    Rooms basicRooms;
    Rooms historyRooms;
    Rooms extendedRooms;

    Composer &c;
    const storage::InfoLayoutHeader &header;
    const std::vector<PrintElement> &elements;
    const InfoSheet &sheet;
    const storage::ItemDefinitions &items;
};

bool InfoComposition::basicPage(int page)
{
    const PrintElement &rule = element(kBasicRule);
    if (!c.drawRule(rule, header.outerLine, rule.top))
        return false;
    const bool headings = header.basicHeadings == 1;
    for (int field = 1; field <= kBasicFields; ++field) {
        const PrintElement &e = element(kFirstField + field - 1);
        if (e.print != 1)
            continue;
        // A field missing from the list reads as empty, so its heading can still be printed alone.
        const PrintedValue value = printValueText(field, sheet.fields.value(field - 1), items);
        const QString text =
            headings ? printFieldHeading(field, items) + header.headingSuffix + value.text : value.text;
        if (!c.drawElementText(e, text, value.alignment, page, Composer::Part::Both,
                               &basicRooms[size_t(kFirstField + field - 1)]))
            return false;
    }

    // A copy, because its left and top move as the caption and the lines are placed; the layout
    // element itself stays unchanged.
    PrintElement memo = element(kMemo);
    if (memo.print == 1) {
        // Each memo line has the memo's width from where it starts, one memo line high.
        const double lineHeight = c.textSlot(memo, false).lineHeight;
        const QRectF room = basicRooms[kMemo];
        // Reads memo by reference, so each call gives the room for the current position. The left
        // edge is held inside the memo's room: a caption wider than the room leaves a room of no
        // width, not a negative one. The height is at least one text line, even when the pitch is
        // smaller.
        const auto lineRoom = [&] {
            return QRectF(QPointF(qBound(room.left(), memo.left, room.right()), memo.top),
                          QPointF(room.right(), memo.top + qMax(header.memoPitch, lineHeight)));
        };
        if (headings) {
            const QString caption = u"覚書"_s + header.headingSuffix;
            const QRectF r = lineRoom();
            if (!c.drawElementText(memo, caption, u"左上"_s, page, Composer::Part::Both, &r))
                return false;
            // All memo lines then start to the right of the caption, the first one level with it.
            // textSize() measures in the engine's current font, so this has to follow the drawing
            // of the caption directly.
            memo.left += c.engine().textSize(caption).width();
        }
        for (const QString &line : memoLines(sheet.memo)) {
            const QRectF r = lineRoom();
            if (!c.drawElementText(memo, line, u"左上"_s, page, Composer::Part::Both, &r))
                return false;
            // Empty lines advance too, which keeps the memo's blank lines as gaps.
            memo.top += header.memoPitch;
        }
    }

    if (!c.drawElementPicture(element(kBasicImage), sheet.basicImage, header.imageScale, page))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!c.drawElementPicture(element(kFirstImage + i), sheet.images[size_t(i)], header.imageScale, page))
            return false;

    // The closing rule spans the same width as the opening one.
    PrintElement endRule = rule;
    // Only the print switch and the height come from the closing element; everything else is the
    // opening rule's.
    endRule.print = element(kBasicEndRule).print;
    return c.drawRule(endRule, header.outerLine, element(kBasicEndRule).top);
}

// Draws the rows first to last, counted from 1 over the whole history. y is the height of the next
// rule and moves down one pitch for the heading row and for each row.
bool InfoComposition::historyPage(int page, int first, int last)
{
    const PrintElement &rule = element(kHistoryRule);
    double y = rule.top;
    if (!c.drawRule(rule, header.outerLine, y))
        return false;
    const bool headingRow = element(kHistoryHeading).print == 1;
    if (headingRow) {
        // Has to come before the column headings: they ask for Part::Text only and so depend on
        // the font chosen here.
        if (!c.drawElementText(element(kHistoryHeading), QString(), u"左上"_s, page, Composer::Part::Font))
            return false;
        // History headings: 1 check, 2 date, 3 calendar button, 4..7 texts, 8 number.
        const auto heading = [this](int column) { return items.historyHeadings[size_t(column - 1)]; };
        // Heading 3 is left out because the calendar button has no printed column, so the seven
        // texts fall on elements 94 to 100 in order.
        const std::array<QString, 7> texts = {u"＞"_s + heading(1), u"＞"_s + heading(2), u"＞"_s + heading(4),
                                              u"＞"_s + heading(5), u"＞"_s + heading(6), u"＞"_s + heading(7),
                                              heading(8) + u"＜"_s};
        if (!c.drawElementText(element(kHistoryRowNumber), u"《行》"_s, u"右上"_s, page, Composer::Part::Text,
                               &historyRooms[kHistoryRowNumber]))
            return false;
        for (int i = 0; i < 7; ++i) {
            const int n = kHistoryCheck + i;
            if (!c.drawElementText(element(n), texts[size_t(i)], n == kHistoryNumber ? u"右上"_s : u"左上"_s, page,
                                   Composer::Part::Text, &historyRooms[size_t(n)]))
                return false;
        }
        y += header.historyPitch;
        if (!c.drawRule(rule, header.outerLine, y))
            return false;
    }
    // k is the row's place on this page, r its number in the history. With a heading row and a
    // pitch of 6 the first row is shifted by 6, without one by 0; on a second page of 20 rows
    // each, r starts at 21 while k starts over.
    int k = headingRow ? 1 : 0;
    for (int r = first; r <= last; ++r, ++k) {
        const InfoHistoryRow &row = sheet.history[size_t(r - 1)];
        const double shift = header.historyPitch * k;
        const std::array<QString, 8> values = {u"《"_s + QString::number(r) + u"》"_s,
                                               row.check,
                                               row.date,
                                               row.texts[0],
                                               row.texts[1],
                                               row.texts[2],
                                               row.texts[3],
                                               row.number};
        for (int i = 0; i < 8; ++i) {
            const int n = kHistoryRowNumber + i;
            PrintElement e = element(n);
            e.top += shift;
            const bool right = n == kHistoryRowNumber || n == kHistoryNumber;
            // The rooms were worked out for the unshifted element, so the room must move by the
            // same distance as the text.
            const QRectF room = historyRooms[size_t(n)].translated(0, shift);
            if (!c.drawElementText(e, values[size_t(i)], right ? u"右上"_s : u"左上"_s, page, Composer::Part::Both,
                                   &room))
                return false;
        }
        y += header.historyPitch;
        if (!c.drawRule(rule, header.innerLine, y))
            return false;
    }
    // Drawn at the height of the last inner rule, so the table closes with the outer line.
    return c.drawRule(rule, header.outerLine, y);
}

// Unlike the history, these pages have no heading row and no rules between the rows: headings
// stand in front of each value, and only an opening and a closing rule are drawn.
bool InfoComposition::extendedPage(int page, int first, int last)
{
    const PrintElement &rule = element(kExtendedRule);
    double y = rule.top;
    if (!c.drawRule(rule, header.outerLine, y))
        return false;
    const bool headings = header.extendedHeadings == 1;
    const QString &suffix = header.headingSuffix;
    for (int r = first, k = 0; r <= last; ++r, ++k) {
        const InfoExtendedRow &row = sheet.extended[size_t(r - 1)];
        const double shift = header.extendedPitch * k;
        // Puts the heading and suffix before the value when the layout shows headings and this
        // column's own switch is on. The text column passes true, so only the layout's switch can
        // hide its heading.
        const auto part = [&](int n, const QString &heading, bool headingShown, const QString &value,
                              const QString &alignment) {
            PrintElement e = element(n);
            e.top += shift;
            const QString text = headings && headingShown ? heading + suffix + value : value;
            const QRectF room = extendedRooms[size_t(n)].translated(0, shift);
            return c.drawElementText(e, text, alignment, page, Composer::Part::Both, &room);
        };
        // The check column prints a mark in either case: Ｖ for "1", － for anything else, including
        // an empty cell.
        if (!part(kExtendedText, row.textHeading, true, row.text, u"左上"_s)
            || !part(kExtendedNumber, row.numberHeading, sheet.extendedShown[0], row.number, u"右上"_s)
            || !part(kExtendedDate, row.dateHeading, sheet.extendedShown[1], row.date, u"左上"_s)
            || !part(kExtendedCheck, row.checkHeading, sheet.extendedShown[2], row.check == u"1"_s ? u"Ｖ"_s : u"－"_s,
                     u"左上"_s))
            return false;
        y += header.extendedPitch;
    }
    return c.drawRule(rule, header.outerLine, y);
}

} // namespace

// Expects the document to be begun, and neither ends nor cancels it. On false the pages drawn so
// far remain and progressEnd() is not reached, so finishing the job is left to the caller.
bool composeInfoSheet(Composer &c, const storage::InfoLayoutHeader &header, const std::vector<PrintElement> &elements,
                      const InfoSheet &sheet, const storage::ItemDefinitions &items)
{
    c.progressStart();

    InfoComposition sheetPages(c, header, elements, sheet, items);
    // Done once for all pages, since the rooms depend on the layout and item definitions, not on
    // the page.
    sheetPages.prepareRooms();
    const InfoPages pages = infoPages(header, sheet);
    const int n = pages.total();
    const int historyPerPage = qMax(header.historyRowsPerPage, 1);
    const int extendedPerPage = qMax(header.extendedRowsPerPage, 1);
    for (int i = 1; i <= n; ++i) {
        c.progressPage();
        enum class Kind { Basic, History, Extended };
        // The basic page comes first and the extended pages last, with the history between. With 3
        // history and 2 extended pages n is 6: page 1 is basic, 2 to 4 are history, 5 and 6
        // extended.
        const Kind kind = i == 1                                              ? Kind::Basic
                          : pages.extended > 0 && i >= n - pages.extended + 1 ? Kind::Extended
                                                                              : Kind::History;
        const QString title = kind == Kind::Basic     ? u"【 情 報 （基本／画像） 】"_s
                              : kind == Kind::History ? u"【 情 報 （履歴） 】"_s
                                                      : u"【 情 報 （拡張） 】"_s;
        // The title and page number are the same elements on every page, but their rooms differ by
        // kind, as each kind has its own rules and neighbouring texts.
        const InfoComposition::Rooms &rooms = kind == Kind::Basic     ? sheetPages.basicRooms
                                              : kind == Kind::History ? sheetPages.historyRooms
                                                                      : sheetPages.extendedRooms;
        if (!c.drawElementText(sheetPages.element(kTitle), title, u"左上"_s, i, Composer::Part::Both, &rooms[kTitle]))
            return false;
        const QString pageText = u" Page: "_s + QString::number(i) + u" / "_s + QString::number(n) + u" "_s;
        if (!c.drawElementText(sheetPages.element(kPageNumber), pageText, u"左上"_s, i, Composer::Part::Both,
                               &rooms[kPageNumber]))
            return false;
        bool ok = true;
        if (kind == Kind::Basic) {
            ok = sheetPages.basicPage(i);
        } else if (kind == Kind::History) {
            // Page 2 is the first history page. At 20 rows a page, page 3 starts at (3 - 2) * 20 +
            // 1 = 21; the last row is cut to the rows in use.
            const int first = (i - 2) * historyPerPage + 1;
            ok = sheetPages.historyPage(i, first, qMin(first + historyPerPage - 1, int(sheet.history.size())));
        } else {
            // n - pages.extended is the last page before the extended ones. With n = 6, 2 extended
            // pages and 10 rows a page, page 6 starts at (6 - 4 - 1) * 10 + 1 = 11.
            const int first = (i - (n - pages.extended) - 1) * extendedPerPage + 1;
            ok = sheetPages.extendedPage(i, first, qMin(first + extendedPerPage - 1, kExtendedRows));
        }
        if (!ok)
            return false;
        // The begun document already has its first page, so a new one is opened only between
        // pages; one after the last would add an empty sheet.
        if (i < n)
            c.engine().newPage();
    }
    c.progressEnd();
    return true;
}

} // namespace print
