// The print layout texts stored in the common file (a header text and an element text per layout), which
// another installation or an older version may have written. Reading is lossy for values out of their
// form (a flag of 2, a cleared position), but what has been read and written once reads and writes again
// the same: the stored form is stable.
#include "fuzzcheck.h"

#include "storage/printlayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int slot = 1 + fuzzing::option(data, size, 0) % 14;
    const QString text = QString::fromUtf8(fuzzing::bytesOf(data, size, 1));
    const storage::LayoutKind kind = storage::layoutKind(slot);
    const int values = storage::headerValueCount(kind);
    FUZZ_CHECK(storage::headerValues(text, values).size() == values);
    switch (slot) {
    case 1: {
        const storage::ListLayoutHeader once =
            storage::parseListHeader(storage::formatHeader(storage::parseListHeader(text).values()));
        FUZZ_CHECK(storage::parseListHeader(storage::formatHeader(once.values())) == once);
        break;
    }
    case 2: {
        const storage::InfoLayoutHeader once =
            storage::parseInfoHeader(storage::formatHeader(storage::parseInfoHeader(text).values()));
        FUZZ_CHECK(storage::parseInfoHeader(storage::formatHeader(once.values())) == once);
        break;
    }
    default: {
        const storage::LabelLayoutHeader once =
            storage::parseLabelHeader(storage::formatHeader(storage::parseLabelHeader(text).values()));
        FUZZ_CHECK(storage::parseLabelHeader(storage::formatHeader(once.values())) == once);
        break;
    }
    }
    const int count = storage::elementCount(kind);
    const std::vector<storage::PrintElement> elements = storage::parseElements(text, count);
    FUZZ_CHECK(int(elements.size()) == count);
    const std::vector<storage::PrintElement> once = storage::parseElements(storage::formatElements(elements), count);
    FUZZ_CHECK(storage::parseElements(storage::formatElements(once), count) == once);
    QString header = text, elementText = text;
    storage::repairLayoutTexts(slot, header, elementText);
    FUZZ_CHECK(storage::headerTextUsable(header) && storage::elementTextUsable(elementText));
    return 0;
}
