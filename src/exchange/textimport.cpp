/*
 * Converts between the fields of delimited text lines and the cells of customer and history
 * records. On import each selected item takes the next field, which is fitted to the item's kind;
 * the cells are then joined into the record's clip strings and handed to a CustomerWriter, with
 * one commit after the last line. Export walks the items in the same order, so a line written and
 * read with the same selection puts its fields back in the same items. A number or date that
 * cannot be used becomes an empty cell without stopping the import, and only changes to text cells
 * are counted.
 */
#include "textimport.h"

#include "storage/cp932.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/values.h"

#include <cmath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

constexpr double kNumberLimit = 9999999999.9999; // the number cells' range

// Codes 1 to 5 stand for 0 to 4 decimal places, so 3 gives 2; a code outside that range gives 0.
int placesOfCode(int code)
{
    return code >= 1 && code <= 5 ? code - 1 : 0;
}

// Index of a kind's first cell in the flat list of basic cells: text, then numbers, dates and
// checks. customerOfCells slices by these offsets, so they must agree with the item numbers that
// basicCellsOfLine stores by.
int kindStart(storage::ItemKind kind)
{
    switch (kind) {
    case storage::ItemKind::Number:
        return storage::kStringItems;
    case storage::ItemKind::Date:
        return storage::kStringItems + storage::kNumberItems;
    case storage::ItemKind::Check:
        return storage::kStringItems + storage::kNumberItems + storage::kDateItems;
    default:
        return 0;
    }
}

// The text cell of a field, counted in adjusted (when given) when it was cut or had line breaks.
QString adjustedText(const QString &field, ValueAdjustments *adjusted)
{
    bool cut = false;
    bool lineBreaks = false;
    QString cell = importedText(field, kCellTextBytes, &cut, &lineBreaks);
    // Each count rises by at most one per field, but a field that was both cut and broken over
    // lines counts in both.
    if (adjusted) {
        adjusted->cut += cut ? 1 : 0;
        adjusted->lineBreaks += lineBreaks ? 1 : 0;
    }
    return cell;
}

// A stored number cell (with or without separators) as the plain text of its decimal places.
QString exportedNumber(const QString &cell, int decimals)
{
    if (cell.isEmpty())
        return QString();
    // Separators are left out even if the item displays them: in a comma-separated file without a
    // text delimiter, a comma inside the number would split the field.
    return storage::formatNumber(cell, storage::screenNumberFormat(decimals, false));
}

} // namespace

QString importedText(const QString &field, int maxBytes, bool *cut, bool *lineBreaks)
{
    bool tabs = false;
    bool broken = false;
    for (const QChar c : field) {
        tabs = tabs || c == u'\t';
        broken = broken || c == u'\r' || c == u'\n';
    }
    QString text = field; // shared, not copied, unless something is replaced
    // CR LF must go before the lone characters so that it leaves one space, not two: "a", CR LF,
    // "b" becomes "a b".
    if (broken)
        text.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
    if (tabs)
        text.replace(u'\t', u' ');
    // Cut after the replacements, so the limit applies to the final text. The sizes are compared
    // with text, not field, or a CR LF shrunk to one space would pass for a cut.
    const QString fitted = storage::cp932::truncateToBytes(text, maxBytes);
    if (cut)
        *cut = fitted.size() != text.size();
    // Replaced tabs are not reported, only line breaks.
    if (lineBreaks)
        *lineBreaks = broken;
    return fitted;
}

// Zero is tested twice, on the parsed value and on the formatted cell. With two decimals "0.004"
// passes the first test but is rounded to zero, so the second one empties the cell.
QString importedNumber(const QString &field, int decimals, bool separators)
{
    if (field.isEmpty())
        return QString(); // no number, as 0 is
    // The parsed value serves only the checks; the cell is formatted from the field's own text.
    const double value = storage::toTypedValue(u"d"_s, field).toDouble();
    if (value == 0.0 || !std::isfinite(value) || std::fabs(value) > kNumberLimit)
        return QString();
    const QString cell = storage::formatNumber(field, storage::screenNumberFormat(decimals, separators));
    // Rounded to the item's places a small value may come to nothing: an empty cell, as 0 is.
    return storage::numberTextUnits(cell) == 0 ? QString() : cell;
}

// A result of 0 from parseDate counts as no date. Other dates are written back in one form, so
// different accepted spellings end up alike.
QString importedDate(const QString &field)
{
    const int stored = storage::parseDate(field);
    return stored == 0 ? QString() : storage::formatDate(stored, 1);
}

// Only the exact text "1" sets the check; "true", " 1" and an empty field all give "0".
QString importedCheck(const QString &field)
{
    return field == u"1" ? u"1"_s : u"0"_s;
}

// Fields are matched by their place among the selected items, not by item number: with items 1 and
// 3 selected, the first field goes to item 1 and the second to item 3. The result has kBasicItems
// cells whatever the line holds.
QStringList basicCellsOfLine(const QStringList &fields, int fieldCount, const ItemSelection &selection,
                             const storage::ItemDefinitions &items, ValueAdjustments *adjusted)
{
    QStringList cells(storage::kBasicItems);
    int next = 0;
    for (int item = 1; item <= storage::kBasicItems; ++item) {
        if (!selection[size_t(item - 1)])
            continue;
        const int position = next++;
        // A short line leaves its remaining items empty. This includes checks, which importedCheck
        // would have set to "0".
        if (position >= fieldCount || position >= fields.size())
            continue;
        const QString &field = fields.at(position);
        const storage::ItemSlot slot = storage::itemSlot(item);
        QString &cell = cells[item - 1];
        switch (slot.kind) {
        case storage::ItemKind::String:
            cell = adjustedText(field, adjusted);
            break;
        case storage::ItemKind::Number:
            // slot.index counts from 1 within its kind, hence the subtraction.
            cell = importedNumber(field, placesOfCode(items.numberDecimals[size_t(slot.index - 1)]),
                                  items.numberSeparators[size_t(slot.index - 1)]);
            break;
        case storage::ItemKind::Date:
            cell = importedDate(field);
            break;
        case storage::ItemKind::Check:
            cell = importedCheck(field);
            break;
        case storage::ItemKind::None:
            break;
        }
    }
    return cells;
}

storage::CustomerRecord customerOfCells(const QStringList &cells)
{
    return customerOfCells(cells, storage::newCustomerRecord(QString()));
}

// Replaces just the four clip strings, so everything else in the given record is kept. The cells
// must be in item order, as basicCellsOfLine returns them.
storage::CustomerRecord customerOfCells(const QStringList &cells, storage::CustomerRecord record)
{
    using storage::ClipForm;
    record.qClpAabStr = storage::joinClip(cells.mid(0, storage::kStringItems), ClipForm::Column);
    record.qClpAabNum =
        storage::joinClip(cells.mid(kindStart(storage::ItemKind::Number), storage::kNumberItems), ClipForm::Column);
    record.qClpAabDte =
        storage::joinClip(cells.mid(kindStart(storage::ItemKind::Date), storage::kDateItems), ClipForm::Column);
    record.qClpAabChk =
        storage::joinClip(cells.mid(kindStart(storage::ItemKind::Check), storage::kCheckItems), ClipForm::Column);
    return record;
}

storage::Result importCustomerLines(const storage::DataFolder &data, int group, const QList<QStringList> &lines,
                                    int fieldCount, const ItemSelection &selection, CustomerImport &result,
                                    const platform::ProgressCallback &progress)
{
    // Cleared first, so that a failed import leaves no entries of an earlier one.
    result = CustomerImport();
    const storage::ItemDefinitions items = data.config.itemsOfGroup(group);
    storage::CustomerWriter writer;
    // Progress has not started yet, so this return sends no End; the returns after Start all do.
    if (!writer.open(data, group))
        return writer.definitionsChanged() ? storage::Result::definitionsChanged(writer.errorText())
                                           : storage::Result::failed(writer.errorText(), writer.failureCause());
    const qsizetype total = lines.size();
    if (progress)
        progress(platform::ProgressStep::Start, int(total));
    // At least 1, as the remainder below would otherwise divide by zero for fewer than 100 lines.
    // 250 lines give a step of 2.
    const qsizetype step = std::max<qsizetype>(1, total / 100);
    QList<storage::CustomerListEntry> added;
    added.reserve(total);
    ValueAdjustments adjusted;
    const storage::CustomerRecord blank = storage::newCustomerRecord(QString());
    for (qsizetype i = 0; i < total; ++i) {
        const QStringList cells = basicCellsOfLine(lines.at(i), fieldCount, selection, items, &adjusted);
        storage::CustomerRecord record = customerOfCells(cells, blank);
        if (!writer.add(record, &cells)) {
            if (progress)
                progress(platform::ProgressStep::End, 0);
            return storage::Result::failed(writer.errorText(), writer.failureCause());
        }
        added.append({record.qIdu, storage::ConditionMark::Unmarked, record.qClpAas});
        if (progress && (i + 1) % step == 0)
            progress(platform::ProgressStep::Advance, int(step));
    }
    const bool ok = writer.commit();
    if (progress)
        progress(platform::ProgressStep::End, 0);
    if (!ok)
        return storage::Result::failed(writer.errorText(), writer.failureCause());
    // Filled only after the commit succeeded, so the caller gets no entries for customers that
    // were not committed.
    result.added = std::move(added);
    result.adjusted = adjusted;
    return storage::Result::done();
}

QStringList exportFieldsOfListLine(const QString &listLine, const ItemSelection &selection,
                                   const storage::ItemDefinitions &items)
{
    // Asking for kBasicItems cells is what lets the loop below index them by item number.
    const storage::ClipCells cells = storage::splitClip(listLine, storage::ClipForm::Row, storage::kBasicItems);
    QStringList fields;
    fields.reserve(storage::kBasicItems);
    for (int item = 1; item <= storage::kBasicItems; ++item) {
        if (!selection[size_t(item - 1)])
            continue;
        const QString &cell = cells.cells.at(item - 1);
        const storage::ItemSlot slot = storage::itemSlot(item);
        switch (slot.kind) {
        case storage::ItemKind::Number:
            fields.append(exportedNumber(cell, placesOfCode(items.numberDecimals[size_t(slot.index - 1)])));
            break;
        // An empty check cell is written as "0", the same value importedCheck gives for it.
        case storage::ItemKind::Check:
            fields.append(cell == u"1" ? u"1"_s : u"0"_s);
            break;
        default:
            fields.append(cell);
            break;
        }
    }
    return fields;
}

// A history line has a fixed order: check, date, four texts, number. Missing fields are read as
// empty, so the result always has seven cells, with "0" for a missing check; fields after the
// seventh are ignored.
QStringList historyCellsOfLine(const QStringList &fields, const storage::ItemDefinitions &items,
                               ValueAdjustments *adjusted)
{
    const auto field = [&fields](int i) { return i < fields.size() ? fields.at(i) : QString(); };
    QStringList cells;
    cells << importedCheck(field(0)) << importedDate(field(1));
    for (int i = 2; i < 6; ++i)
        cells << adjustedText(field(i), adjusted);
    cells << importedNumber(field(6), placesOfCode(items.historyDecimals), items.historySeparators);
    return cells;
}

// Mirrors historyCellsOfLine and always gives seven fields. Date and texts go out as stored, while
// the number loses its separators.
QStringList historyExportFields(const QStringList &cells, const storage::ItemDefinitions &items)
{
    const auto cell = [&cells](int i) { return i < cells.size() ? cells.at(i) : QString(); };
    QStringList fields;
    fields << (cell(0) == u"1" ? u"1"_s : u"0"_s) << cell(1);
    for (int i = 2; i < 6; ++i)
        fields << cell(i);
    fields << exportedNumber(cell(6), placesOfCode(items.historyDecimals));
    return fields;
}

} // namespace exchange
