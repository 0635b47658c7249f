// The two binary settings files (mlx30x.dt1 in the data folder, mlx30x.dt2 in the program folder): any
// bytes read as a record whose values are all in range, so that writing it and reading it again writes
// the same bytes (bytes, not values: a width may be NaN, which equals nothing).
#include "fuzzcheck.h"

#include "storage/settingsfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzing::bytesOf(data, size, 1);
    if (fuzzing::option(data, size, 0) % 2) {
        const QByteArray once = storage::encodeGeneralSettings(storage::decodeGeneralSettings(bytes));
        FUZZ_CHECK(storage::encodeGeneralSettings(storage::decodeGeneralSettings(once)) == once);
    } else {
        const QByteArray once = storage::encodeInstallationSettings(storage::decodeInstallationSettings(bytes));
        FUZZ_CHECK(storage::encodeInstallationSettings(storage::decodeInstallationSettings(once)) == once);
    }
    return 0;
}
