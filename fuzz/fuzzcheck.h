#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every fuzz target shares. A target feeds the input to one parser of outside input and checks what
// must hold of the result whatever the input; a broken property aborts, which the fuzzer (or the driver
// of the ordinary build) reports as a crash with this line.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                   \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

namespace fuzzing {

// The input as bytes; the first `skip` bytes (used to choose options) left off.
inline QByteArray bytesOf(const uint8_t *data, size_t size, size_t skip = 0)
{
    if (size <= skip)
        return {};
    return QByteArray(reinterpret_cast<const char *>(data + skip), qsizetype(size - skip));
}

// The byte at `at`, or 0 past the end: option bytes of a short input.
inline uint8_t option(const uint8_t *data, size_t size, size_t at)
{
    return at < size ? data[at] : 0;
}

} // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
