// The text import: the fields of a line become the cell texts of the basic and history items.
#include "fuzzcheck.h"

#include "exchange/textfile.h"
#include "exchange/textimport.h"
#include "storage/config.h"
#include "storage/cp932.h"
#include "storage/values.h"

// Reads the leading input bytes as options and parses the rest as delimited text. Each parsed line
// is converted to basic and history cells, then its fields go singly through the text, date, check
// and number converters. A result of the wrong size or form aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
    const uint8_t o = fuzzing::option(data, size, 0);
    exchange::DelimitedFormat format;
    // Three choices share one byte: 14 gives delimiter 3, qualifier 2 (14 / 3 = 4) and UTF-8 (14 /
    // 9 = 1).
    format.delimiter = 1 + o % 3;
    format.qualifier = 1 + (o / 3) % 3;
    format.encoding = (o / 9) % 2 ? exchange::TextEncoding::Utf8 : exchange::TextEncoding::Cp932;
    exchange::ItemSelection selection;
    // One bit per item, lowest first: item 10 is bit 2 of input byte 2. Bytes past the end leave
    // items unselected.
    for (size_t i = 0; i < selection.size(); ++i)
        selection[i] = (fuzzing::option(data, size, 1 + i / 8) >> (i % 8)) & 1;
    const exchange::DelimitedText text = exchange::parseDelimited(fuzzing::bytesOf(data, size, 10), format, 16, 200);
    for (const QStringList &line : text.lines) {
        exchange::ValueAdjustments adjusted;
        const QStringList cells = exchange::basicCellsOfLine(line, text.fieldCount, selection, items, &adjusted);
        FUZZ_CHECK(cells.size() == storage::kBasicItems);
        const QStringList history = exchange::historyCellsOfLine(line, items, &adjusted);
        FUZZ_CHECK(history.size() == exchange::kHistoryFields);
        for (const QString &field : line) {
            const QString t = exchange::importedText(field, exchange::kCellTextBytes);
            // The limit counts CP932 bytes, so a kanji uses two.
            FUZZ_CHECK(storage::cp932::byteLength(t) <= exchange::kCellTextBytes);
            FUZZ_CHECK(!t.contains(u'\t') && !t.contains(u'\r') && !t.contains(u'\n'));
            const QString date = exchange::importedDate(field);
            FUZZ_CHECK(date.isEmpty() || storage::formatDate(storage::parseDate(date)) == date);
            const QString check = exchange::importedCheck(field);
            FUZZ_CHECK(check == u"0" || check == u"1");
            const QString number = exchange::importedNumber(field, 2, true);
            // Importing an accepted number again must change nothing.
            FUZZ_CHECK(number.isEmpty() || exchange::importedNumber(number, 2, true) == number);
        }
    }
    return 0;
}
