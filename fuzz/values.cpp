// Dates (Western and Japanese era forms), numbers and typed values as users type them and files bring them.
#include "fuzzcheck.h"

#include "storage/values.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t o = fuzzing::option(data, size, 0);
    const QString text = QString::fromUtf8(fuzzing::bytesOf(data, size, 1));

    const int date = storage::parseDate(text);
    FUZZ_CHECK(date == 0 || (date >= 19000101 && date <= 20991231));
    if (date != 0) {
        // Every form a date is shown in reads back as the same date.
        for (int form = 1; form <= 5; ++form)
            FUZZ_CHECK(storage::parseDate(storage::formatDate(date, form)) == date);
        FUZZ_CHECK(storage::parseDate(storage::formatEraDate(date)) == date);
    }

    const storage::NormalizedNumber n = storage::normalizeNumberText(text, o & 1, (o >> 1) % 20);
    FUZZ_CHECK(n.text.isEmpty() || storage::normalizeNumberText(n.text, o & 1, (o >> 1) % 20).text == n.text);

    storage::NumberFormat format;
    format.decimals = o % 5;
    format.thousands = o & 8;
    format.dropSign = o & 16;
    format.blankWhenZero = o & 32;
    format.rounding = int(o >> 6) - 1;
    const QString shown = storage::formatNumber(text, format);
    FUZZ_CHECK(shown.size() <= 64);

    // A value in range reads back from its text; ten nines and a fraction that rounds up become eleven
    // digits, which the reader counts as nothing (beyond the cells' range).
    const qint64 units = storage::numberTextUnits(text);
    if (units > -100000000000000 && units < 100000000000000)
        FUZZ_CHECK(storage::numberTextUnits(storage::unitsText(units)) == units);

    static const char *const letters[] = {"i", "l", "c", "s", "d"};
    const QVariant typed = storage::toTypedValue(QString::fromLatin1(letters[o % 5]), text);
    FUZZ_CHECK(typed.isValid());
    if (typed.typeId() == QMetaType::Double)
        FUZZ_CHECK(std::isfinite(typed.toDouble()));
    return 0;
}
