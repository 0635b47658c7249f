// The stream in which kuramasu-jetread hands a Jet table to the program: whatever arrives, in pieces of
// any size, is either refused or a table that writes back to the same stream.
#include "fuzzcheck.h"

#include "exchange/jetpipe.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int columns = fuzzing::option(data, size, 0) % 8;
    const qsizetype piece = 1 + fuzzing::option(data, size, 1) % 64;
    const QByteArray stream = fuzzing::bytesOf(data, size, 2);
    exchange::jetpipe::Decoder decoder(columns);
    bool fed = true;
    for (qsizetype at = 0; fed && at < stream.size(); at += piece)
        fed = decoder.feed(QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at)));
    const bool whole = fed && decoder.finish();
    if (!whole) {
        FUZZ_CHECK(!decoder.error().isEmpty());
        return 0;
    }
    QByteArray again = exchange::jetpipe::encodeStart(columns);
    for (const QVariantList &row : decoder.rows()) {
        FUZZ_CHECK(row.size() == columns);
        again += exchange::jetpipe::encodeRow(row);
    }
    again += exchange::jetpipe::encodeEnd(decoder.rows().size());
    FUZZ_CHECK(again == stream);
    return 0;
}
