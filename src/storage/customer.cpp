#include "customer.h"

#include "values.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

// Callers index the result by fixed row numbers, so they depend on getting a cell for each of the
// requested rows.
QStringList columnCells(const QString &clip, int rows)
{
    return splitClip(clip, ClipForm::Column, rows).cells;
}

// True when a packed column holds no text: every cell is empty.
bool onlyLineBreaks(const QString &clip)
{
    return std::all_of(clip.cbegin(), clip.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
}

// Decimal places code 1..5 means 0..4 places; any other code 0 places.
int placesOfCode(int code)
{
    return code >= 1 && code <= 5 ? code - 1 : 0;
}

} // namespace

// Indexes 0 to 35 are strings, 36 to 47 numbers, 48 to 59 dates and 60 to 71 checks. Changing this
// order changes the meaning of the cells in deriveCustomerFields and in the list line.
QStringList basicCellTexts(const CustomerRecord &r)
{
    QStringList cells;
    cells.reserve(kBasicItems);
    cells << columnCells(r.qClpAabStr, kStringItems) << columnCells(r.qClpAabNum, kNumberItems)
          << columnCells(r.qClpAabDte, kDateItems) << columnCells(r.qClpAabChk, kCheckItems);
    return cells;
}

int usedHistoryRows(const CustomerRecord &r)
{
    // Most customers have few rows in use, and many none: columns of nothing but line breaks are not split,
    // and a check column without a check is not looked at.
    const bool anyCheck = r.qClpAahChk.contains(u'1');
    const QStringList checks = anyCheck ? columnCells(r.qClpAahChk, kHistoryRows) : QStringList();
    QList<QStringList> filled;
    for (const QString *column : {&r.qClpAahDte, &r.qClpAahNum})
        if (!onlyLineBreaks(*column))
            filled.append(columnCells(*column, kHistoryRows));
    for (const QString &column : r.qClpAahS)
        if (!onlyLineBreaks(column))
            filled.append(columnCells(column, kHistoryRows));
    if (!anyCheck && filled.isEmpty())
        return 0;
    for (int row = kHistoryRows - 1; row >= 0; --row) {
        if (anyCheck && checks[row] == u"1")
            return row + 1;
        for (const QStringList &column : std::as_const(filled))
            if (!column[row].isEmpty())
                return row + 1;
    }
    return 0;
}

QString historyTotalText(const QString &historyNumbers, int decimalsCode, bool separators)
{
    // Added in ten-thousandths, as the history screen adds its cells, so that the stored total and the
    // one on screen agree to the last place (a double loses it near 300 × 9,999,999,999.9999).
    qint64 sum = 0;
    // For cells of 1.5 and 2.25 the sum is 15000 + 22500 = 37500 units, that is 3.75. Even 300
    // cells of the largest value above give about 3 × 10^16 units, well inside a qint64.
    if (!onlyLineBreaks(historyNumbers))
        for (const QString &cell : columnCells(historyNumbers, kHistoryRows))
            sum += numberTextUnits(cell);
    return formatNumber(unitsText(sum), screenNumberFormat(placesOfCode(decimalsCode), separators));
}

QString buildListLine(const QStringList &basicCells, int updateDate, int historyRows, const QString &historyTotal)
{
    QStringList cells;
    cells.reserve(kListLineCells);
    for (int i = 0; i < kBasicItems; ++i)
        cells.append(i < basicCells.size() ? basicCells.at(i) : QString());
    cells << formatDate(updateDate, 1) << formatNumber(QString::number(historyRows), screenNumberFormat(0, true))
          << historyTotal;
    return joinClip(cells, ClipForm::Row);
}

namespace {

// Whether the cells are what basicCellTexts reads from the record: each basic column text is its cells,
// each followed by CR LF, and no cell holds a tab or line break (which its column would not give back).
bool areBasicCellTexts(const CustomerRecord &r, const QStringList &cells)
{
    if (cells.size() != kBasicItems)
        return false;
    qsizetype at = 0;
    for (const auto &[column, count] : {std::pair{&r.qClpAabStr, kStringItems}, std::pair{&r.qClpAabNum, kNumberItems},
                                        std::pair{&r.qClpAabDte, kDateItems}, std::pair{&r.qClpAabChk, kCheckItems}}) {
        const QStringView text(*column);
        qsizetype pos = 0;
        for (int k = 0; k < count; ++k) {
            const QString &cell = cells.at(at++);
            const bool plain = std::none_of(cell.cbegin(), cell.cend(),
                                            [](QChar c) { return c == u'\t' || c == u'\r' || c == u'\n'; });
            if (!plain || text.size() - pos < cell.size() + 2 || text.sliced(pos, cell.size()) != cell
                || text.sliced(pos + cell.size(), 2) != u"\r\n")
                return false;
            pos += cell.size() + 2;
        }
        if (pos != text.size())
            return false;
    }
    return true;
}

// The derived fields from the record's basic cell texts.
void deriveFromCells(CustomerRecord &r, const ItemDefinitions &items, const QStringList &cells)
{
    for (int i = 0; i < kStringItems; ++i)
        r.qStr[i] = cells[i];
    for (int i = 0; i < kNumberItems; ++i)
        r.dNum[i] = toTypedValue(u"d"_s, cells[kStringItems + i]).toDouble();
    for (int i = 0; i < kDateItems; ++i)
        r.lDte[i] = parseDate(cells[kStringItems + kNumberItems + i]);
    for (int i = 0; i < kCheckItems; ++i)
        r.iChk[i] = cells[kStringItems + kNumberItems + kDateItems + i] == u"1" ? 1 : 0;

    r.lAahRowS = usedHistoryRows(r);
    const QString total = historyTotalText(r.qClpAahNum, items.historyDecimals, items.historySeparators);
    r.dAahSum = toTypedValue(u"d"_s, total).toDouble();
    r.qClpAas = buildListLine(cells, r.lDteUpd, r.lAahRowS, total);
    r.qClpExtra.clear();
    r.qExtra.clear();
}

} // namespace

void deriveCustomerFields(CustomerRecord &r, const ItemDefinitions &items)
{
    deriveFromCells(r, items, basicCellTexts(r));
}

void deriveCustomerFields(CustomerRecord &r, const ItemDefinitions &items, const QStringList &basicCells)
{
    deriveFromCells(r, items, areBasicCellTexts(r, basicCells) ? basicCells : basicCellTexts(r));
}

CustomerRecord newCustomerRecord(const QString &id)
{
    CustomerRecord r;
    r.qIdu = id;
    r.lDteUpd = storedToday();
    r.qClpAabStr = joinClip(QStringList(kStringItems), ClipForm::Column);
    r.qClpAabNum = joinClip(QStringList(kNumberItems), ClipForm::Column);
    r.qClpAabDte = joinClip(QStringList(kDateItems), ClipForm::Column);
    r.qClpAabChk = joinClip(QStringList(kCheckItems), ClipForm::Column);
    // The constructor argument is a size: this makes 72 empty cells, and the three added next
    // bring the line to 75.
    QStringList line(kBasicItems);
    line << formatDate(r.lDteUpd, 1) << u"0"_s << u"0"_s;
    r.qClpAas = joinClip(line, ClipForm::Row);
    return r;
}

} // namespace storage
