// The delimited text reader (text import, masters' text files): any bytes, any of the formats.
#include "fuzzcheck.h"

#include "exchange/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t o = fuzzing::option(data, size, 0);
    exchange::DelimitedFormat format;
    format.delimiter = 1 + o % 3;
    format.qualifier = 1 + (o / 3) % 3;
    format.encoding = (o / 9) % 2 ? exchange::TextEncoding::Utf8 : exchange::TextEncoding::Cp932;
    const qsizetype maxLines = 1 + (o / 18) % 64;
    const int maxFields = 1 + int(fuzzing::option(data, size, 1) % 80);
    // Whatever the bytes, the decoded text is there; text it calls good holds no NUL.
    QString decoded;
    const bool isText = exchange::decodeText(fuzzing::bytesOf(data, size, 2), format.encoding, decoded);
    if (isText)
        FUZZ_CHECK(!decoded.contains(QChar(0)));
    const exchange::DelimitedText text =
        exchange::parseDelimited(fuzzing::bytesOf(data, size, 2), format, maxLines, maxFields);
    FUZZ_CHECK(text.lines.size() <= maxLines);
    FUZZ_CHECK(text.totalLines >= text.lines.size());
    for (const QStringList &line : text.lines) {
        FUZZ_CHECK(line.size() <= maxFields);
        FUZZ_CHECK(line.size() <= text.fieldCount);
    }
    // What was read from a text file (the import refuses any other) writes out and reads back as the same
    // lines when every field is quoted and no value holds a line break.
    bool plain = true;
    for (const QStringList &line : text.lines)
        for (const QString &field : line)
            plain = plain && !field.contains(u'\r') && !field.contains(u'\n') && !field.startsWith(QChar(0xfeff));
    if (isText && plain && format.encoding == exchange::TextEncoding::Utf8 && !text.lines.isEmpty()) {
        exchange::DelimitedFormat quoted = format;
        quoted.qualifier = 1;
        const QByteArray written = exchange::formatDelimited(text.lines, quoted);
        const exchange::DelimitedText again = exchange::parseDelimited(written, quoted, maxLines, maxFields);
        QList<QStringList> expected = text.lines;
        for (QStringList &line : expected)
            if (line.isEmpty())
                line.append(QString());
        FUZZ_CHECK(again.lines == expected);
    }
    return 0;
}
