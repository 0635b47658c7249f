// The vCard reader and the import's values of its cards: any bytes.
#include "fuzzcheck.h"

#include "exchange/vcard.h"
#include "exchange/vcardimport.h"
#include "exchange/vcardreader.h"
#include "storage/config.h"
#include "storage/cp932.h"
#include "storage/customer.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
    static const exchange::VCardItems fields = exchange::vcardItemsOf(items);
    const QByteArray bytes = fuzzing::bytesOf(data, size);
    const exchange::VCardFile file = exchange::readVCards(bytes);
    // Every card and every fault stands at a line of the file, in the file's order.
    const qsizetype lines = bytes.count('\n') + bytes.count('\r') + 1;
    int previous = 0;
    for (const exchange::VCardContact &card : file.cards) {
        FUZZ_CHECK(card.line > previous && card.line <= lines);
        previous = card.line;
    }
    for (const exchange::VCardSkipped &s : file.skipped)
        FUZZ_CHECK(s.line >= 1 && s.line <= lines);
    QList<exchange::VCardValues> values;
    for (const exchange::VCardContact &card : file.cards) {
        exchange::ValueAdjustments adjusted;
        const exchange::VCardValues v = exchange::vcardValuesOf(card, fields, items, &adjusted);
        FUZZ_CHECK(v.cells.size() == storage::kBasicItems);
        for (const QString &cell : v.cells) {
            FUZZ_CHECK(storage::cp932::byteLength(cell) <= exchange::kCellTextBytes);
            FUZZ_CHECK(!cell.contains(u'\r') && !cell.contains(u'\n'));
        }
        values.append(v);
        // What the import stores, the export writes as one whole card that reads again.
        const QByteArray written = exchange::vcardBytes({{QStringLiteral("1"), v.cells}}, fields, items);
        const exchange::VCardFile again = exchange::readVCards(written);
        FUZZ_CHECK(again.cards.size() == 1 && again.skipped.isEmpty());
    }
    // Matched against customer files of their own values, every card with a mail, a number or a name
    // and reading is found once, at itself or at an earlier card with the same key.
    QList<storage::CustomerListEntry> customers;
    for (qsizetype i = 0; i < values.size(); ++i) {
        storage::CustomerRecord r = exchange::customerOfCells(values.at(i).cells);
        storage::deriveCustomerFields(r, items);
        customers.append({QString::number(i), storage::ConditionMark::Unmarked, r.qClpAas});
    }
    const QList<exchange::VCardDuplicate> found = exchange::vcardDuplicates(values, customers, fields);
    int last = -1;
    for (const exchange::VCardDuplicate &d : found) {
        FUZZ_CHECK(d.card > last && d.customerId.toInt() <= d.card);
        last = d.card;
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QStringList &c = values.at(i).cells;
        // A number is a key by its digits: a TEL of letters alone ("tel") matches nothing.
        const auto hasDigit = [](const QString &text) {
            return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isDigit(); });
        };
        const bool keyed = !c.at(fields.mail - 1).isEmpty() || hasDigit(c.at(fields.phone - 1))
                           || hasDigit(c.at(fields.mobile - 1));
        if (keyed)
            FUZZ_CHECK(std::any_of(found.begin(), found.end(), [i](const exchange::VCardDuplicate &d) { return d.card == i; }));
    }
    return 0;
}
