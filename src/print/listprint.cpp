/*
 * Lays out the customer list as a table with a title, a page number and an optional row of
 * headings. composeList first has a room planned for each text at the first row's place, then
 * walks the pages and moves those rooms down by the row pitch from row to row. Cells get their
 * text and alignment from printValueText. The row counter runs on from page to page, and a drawing
 * call that returns false ends the list at once. The job's row range and page count must be
 * settled beforehand.
 */
#include "printjob.h"

#include "storage/values.h"

using namespace Qt::StringLiterals;

namespace print {

namespace {

constexpr int kFields = 75;
constexpr int kRowNumberLine = 5; // element line of the row number; field f is line 5 + f

// Codes count from 1: code 1 gives 0 decimal places and code 5 gives 4. A code of 0 or less also
// gives 0, and one above 5 stays at 4.
int placesOfCode(int code)
{
    return qBound(0, code - 1, 4);
}

// Has to agree with the fields to which printValueText gives 右上, or the room planned for a text
// would not match where it is placed. Field 0, the row number, is right-aligned too, but
// composeList tests for it separately.
bool rightAlignedField(int field)
{
    return (field >= 37 && field <= 48) || field == 74 || field == 75;
}

} // namespace

QString printFieldHeading(int field, const storage::ItemDefinitions &items)
{
    if (field <= storage::kBasicItems)
        return items.heading(field);
    if (field == 73)
        return u"更新日"_s;
    if (field == 74)
        return u"履歴行数"_s;
    return u"履歴数値合計"_s;
}

PrintedValue printValueText(int field, const QString &raw, const storage::ItemDefinitions &items)
{
    const QString left = u"左上"_s;
    const QString right = u"右上"_s;
    if (field == 0)
        return {u"【"_s + raw + u"】"_s, right};
    if (field >= 37 && field <= 48) {
        if (raw.isEmpty())
            return {QString(), right};
        // Fields 37 to 48 use entries 0 to 11 of the decimals and separators.
        const int i = field - 37;
        return {storage::formatNumber(raw, storage::screenNumberFormat(placesOfCode(items.numberDecimals[size_t(i)]),
                                                                       items.numberSeparators[size_t(i)])),
                right};
    }
    // An empty flag prints as －, like any value other than 1.
    if (field >= 61 && field <= 72)
        return {raw == u"1"_s ? u"Ｖ"_s : u"－"_s, left};
    if (field == 74)
        return {raw + u"行"_s, right};
    if (field == 75) {
        if (raw.isEmpty())
            return {QString(), right};
        return {storage::formatNumber(
                    raw, storage::screenNumberFormat(placesOfCode(items.historyDecimals), items.historySeparators)),
                right};
    }
    return {raw, left};
}

bool composeList(Composer &c, const storage::ListLayoutHeader &header,
                 const std::vector<storage::PrintElement> &elements, const PrintData &data)
{
    using storage::PrintElement;
    PrintJob &job = c.job();
    c.progressStart();

    const PrintElement &title = elements[0];
    const PrintElement &pageNumber = elements[1];
    const PrintElement &rule = elements[2];
    const PrintElement &heading = elements[3];
    const bool headingRow = heading.print == 1;
    const int perPage = qMax(header.customersPerPage, 1);
    const QString titleText =
        u"【 一 覧 （クラス："_s + data.className + u"／グループ："_s + data.groupName + u"） 】"_s;
    // element(0) is index 4 and element(75) is index 79, so the layout must hold at least 80
    // elements.
    auto element = [&](int field) -> const PrintElement & { return elements[size_t(kRowNumberLine - 1 + field)]; };

    // Where each text may go: rooms for the title, the page number and every field (0: the row number) at
    // the first row's place, parted by the rules between the rows; every row moves its rooms with it.
    std::vector<TextSlot> texts = {c.textSlot(title, false), c.textSlot(pageNumber, false)};
    for (int field = 0; field <= kFields; ++field)
        texts.push_back(c.textSlot(element(field), field == 0 || rightAlignedField(field)));
    std::vector<double> rules;
    // This gives perPage + 2 rules: the top one, one under the heading row and one under each
    // customer row.
    for (int k = 0; k <= perPage + 1; ++k)
        rules.push_back(rule.top + header.rowPitch * k);
    const std::vector<QRectF> rooms = textRooms(texts, c.paperArea(), rules);
    const QRectF &titleRoom = rooms[0];
    const QRectF &pageNumberRoom = rooms[1];
    auto roomOf = [&](int field) -> const QRectF & { return rooms[size_t(2 + field)]; };

    int row = job.firstRow;
    for (int k = 1; k <= job.pageCount; ++k) {
        c.progressPage();
        if (!c.drawElementText(title, titleText, u"左上"_s, k, Composer::Part::Both, &titleRoom))
            return false;
        const QString pageText = u" Page: "_s + QString::number(k) + u" / "_s + QString::number(job.pageCount) + u" "_s;
        if (!c.drawElementText(pageNumber, pageText, u"左上"_s, k, Composer::Part::Both, &pageNumberRoom))
            return false;
        double y = rule.top;
        if (!c.drawRule(rule, header.outerLine, y))
            return false;
        if (headingRow) {
            // The heading element gives the font of every heading; each heading sits at its field's own
            // first-row position.
            if (!c.drawElementText(heading, QString(), u"左上"_s, k, Composer::Part::Font))
                return false;
            for (int field = 0; field <= kFields; ++field) {
                const PrintElement &e = element(field);
                if (e.print != 1)
                    continue;
                QString text;
                QString alignment = u"左上"_s;
                if (field == 0) {
                    text = u"【行】"_s;
                    alignment = u"右上"_s;
                } else if (rightAlignedField(field)) {
                    text = printFieldHeading(field, data.items) + u"＜"_s;
                    alignment = u"右上"_s;
                } else {
                    text = u"＞"_s + printFieldHeading(field, data.items);
                }
                if (!c.drawElementText(e, text, alignment, k, Composer::Part::Text, &roomOf(field)))
                    return false;
            }
            y += header.rowPitch;
            if (!c.drawRule(rule, header.outerLine, y))
                return false;
        }
        for (int i = 1; i <= perPage; ++i, ++row) {
            // With no data the job's range is still row 1 to row 1, so the second test is what
            // keeps rows[row - 1] in bounds.
            if (row > job.lastRow || row > int(data.rows.size()))
                break;
            // With a heading row, the first customer moves down one pitch because the heading
            // stands in its place; without one it stays where its elements are.
            const double shift = header.rowPitch * (headingRow ? i : i - 1);
            const QStringList values =
                storage::splitClip(data.rows[size_t(row - 1)], storage::ClipForm::Row, kFields).cells;
            for (int field = 0; field <= kFields; ++field) {
                PrintElement e = element(field);
                if (e.print != 1)
                    continue;
                // Only top moves: both alignments from printValueText end in 上, so the element's
                // bottom plays no part in placing the text.
                e.top += shift;
                const QRectF room = roomOf(field).translated(0, shift);
                const PrintedValue v =
                    printValueText(field, field == 0 ? QString::number(row) : values[field - 1], data.items);
                if (!c.drawElementText(e, v.text, v.alignment, k, Composer::Part::Both, &room))
                    return false;
            }
            y += header.rowPitch;
            if (!c.drawRule(rule, header.innerLine, y))
                return false;
        }
        // Falls at the height of the last inner rule, so the table closes with the outer line even
        // on a page short of rows.
        if (!c.drawRule(rule, header.outerLine, y))
            return false;
        if (k < job.pageCount)
            c.engine().newPage();
    }
    c.progressEnd();
    return true;
}

} // namespace print
