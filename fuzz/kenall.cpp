// Japan Post's postal code list as kuramasu-zipdb reads it (CP932 KEN_ALL.CSV or UTF-8 utf_ken_all.csv).
#include "fuzzcheck.h"

#include "exchange/postal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const exchange::PostalBuild build = exchange::readPostalList(fuzzing::bytesOf(data, size));
    if (!build.error.isEmpty())
        return 0;
    for (qsizetype i = 0; i < build.rows.size(); ++i) {
        const exchange::PostalRow &row = build.rows[i];
        FUZZ_CHECK(row.zip.size() == 7);
        for (QChar c : row.zip)
            FUZZ_CHECK(c >= u'0' && c <= u'9');
        // In postal code order, no pair twice.
        if (i > 0) {
            const exchange::PostalRow &before = build.rows[i - 1];
            FUZZ_CHECK(before.zip <= row.zip);
            FUZZ_CHECK(!(before == row));
        }
    }
    FUZZ_CHECK(build.linesJoined <= build.linesRead);
    return 0;
}
