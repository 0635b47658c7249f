// The previous version's settings record mlx20.pub, read by the conversion.
#include "fuzzcheck.h"

#include "exchange/conversionsettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzing::bytesOf(data, size);
    exchange::PreviousSettings s;
    const bool read = exchange::decodePreviousSettings(bytes, s);
    FUZZ_CHECK(read == (bytes.size() == exchange::kPreviousSettingsSize));
    if (!read) {
        FUZZ_CHECK(s == exchange::PreviousSettings());
        return 0;
    }
    // A record read once reads the same after it is written again.
    exchange::PreviousSettings again;
    FUZZ_CHECK(exchange::decodePreviousSettings(exchange::encodePreviousSettings(s), again));
    exchange::PreviousSettings third;
    FUZZ_CHECK(exchange::decodePreviousSettings(exchange::encodePreviousSettings(again), third));
    FUZZ_CHECK(third == again);
    return 0;
}
