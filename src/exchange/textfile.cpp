#include "textfile.h"

#include "storage/cp932.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <limits>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LeBom("\xFF\xFE", 2);
const QByteArray kUtf16BeBom("\xFE\xFF", 2);

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

FileRead failedRead(QString *error, const QString &why)
{
    fail(error, why);
    return {ReadOutcome::Failed};
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// A quoted field from just after its opening qualifier: up to the lone closing qualifier, a doubled one
// standing for itself, line breaks included. Returns the position after the closing qualifier. Without
// one before the end of the text the field is the rest of its line, as before line breaks were allowed
// inside quotes, so that one stray quote does not swallow the rest of a file.
qsizetype quotedField(QStringView text, qsizetype from, QChar qualifier, QString &field)
{
    const qsizetype n = text.size();
    qsizetype run = from;
    for (qsizetype i = from; i < n; ++i) {
        if (text[i] != qualifier)
            continue;
        field.append(text.sliced(run, i - run));
        if (i + 1 < n && text[i + 1] == qualifier) {
            field.append(qualifier);
            ++i;
            run = i + 1;
            continue;
        }
        return i + 1;
    }
    qsizetype lineEnd = from;
    while (lineEnd < n && !isLineBreak(text[lineEnd]))
        ++lineEnd;
    // No lone qualifier follows: every one up to the line's end is one of a doubled pair.
    field = text.sliced(from, lineEnd - from).toString().replace(QString(2, qualifier), QString(qualifier));
    return lineEnd;
}

DelimitedText splitRecords(QStringView text, QChar delimiter, QChar qualifier, qsizetype maxLines, int fieldLimit)
{
    DelimitedText result;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const bool store = maxLines <= 0 || result.lines.size() < maxLines;
        QStringList out;
        if (store)
            out.reserve(std::min(std::max(result.fieldCount, 1), fieldLimit));
        QString field;
        int fields = 1;
        bool fieldStart = true;
        // Text is taken a run at a time, so a field is usually one allocation.
        while (i < n) {
            const QChar c = text[i];
            if (isLineBreak(c))
                break;
            if (c == delimiter) {
                if (store && out.size() < fieldLimit)
                    out.append(field);
                field = QString();
                ++fields;
                fieldStart = true;
                ++i;
                continue;
            }
            if (!qualifier.isNull() && c == qualifier) {
                if (fieldStart)
                    i = quotedField(text, i + 1, qualifier, field);
                else
                    ++i; // a qualifier inside an unquoted field is dropped
                fieldStart = false;
                continue;
            }
            const qsizetype run = i;
            while (i < n && text[i] != delimiter && (qualifier.isNull() || text[i] != qualifier)
                   && !isLineBreak(text[i]))
                ++i;
            field.append(text.sliced(run, i - run));
            fieldStart = false;
        }
        if (store) {
            if (out.size() < fieldLimit)
                out.append(field);
            result.lines.append(std::move(out));
            result.fieldCount = std::max(result.fieldCount, std::min(fields, fieldLimit));
        }
        ++result.totalLines;
        if (i < n) // past CR LF, CR or LF
            i += text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n' ? 2 : 1;
    }
    return result;
}

// Decodes with one of Qt's own converters; false when some bytes stand for no character.
bool decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes, QString &text)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Whether UTF-16 bytes were whole characters: Qt's decoder lets an odd last byte and a surrogate without
// its partner through without an error (a surrogate alone would be written back as "?").
bool wholeUtf16(QByteArrayView bytes, const QString &text)
{
    if (bytes.size() % 2 != 0)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

} // namespace

QChar delimiterChar(int code)
{
    switch (code) {
    case 2:
        return u';';
    case 3:
        return u'\t';
    default:
        return u',';
    }
}

QChar qualifierChar(int code)
{
    switch (code) {
    case 1:
        return u'"';
    case 2:
        return u'\'';
    default:
        return QChar();
    }
}

bool decodeText(const QByteArray &bytes, TextEncoding encoding, QString &text)
{
    const QByteArrayView view(bytes);
    if (bytes.startsWith(kUtf16LeBom) || bytes.startsWith(kUtf16BeBom)) {
        const auto order = bytes.startsWith(kUtf16LeBom) ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        const QByteArrayView payload = view.sliced(kUtf16LeBom.size());
        const bool valid = decodeWith(order, payload, text) && wholeUtf16(payload, text);
        return valid && !text.contains(QChar(0));
    }
    bool valid = true;
    if (bytes.startsWith(kUtf8Bom)) {
        valid = decodeWith(QStringConverter::Utf8, view.sliced(kUtf8Bom.size()), text);
    } else if (encoding == TextEncoding::Utf8) {
        valid = decodeWith(QStringConverter::Utf8, view, text);
    } else {
        bool invalid = false;
        text = storage::cp932::decode(view, &invalid);
        valid = !invalid;
    }
    // In UTF-8 and in code page 932 a NUL byte is always the NUL character.
    return valid && !bytes.contains('\0');
}

DelimitedText parseDelimited(const QByteArray &bytes, const DelimitedFormat &format, qsizetype maxLines, int maxFields)
{
    QString text;
    decodeText(bytes, format.encoding, text);
    return splitRecords(text, delimiterChar(format.delimiter), qualifierChar(format.qualifier), maxLines,
                        maxFields > 0 ? maxFields : std::numeric_limits<int>::max());
}

QByteArray formatDelimited(const QList<QStringList> &rows, const DelimitedFormat &format, qsizetype *unmappable)
{
    const QChar delimiter = delimiterChar(format.delimiter);
    const QChar qualifier = qualifierChar(format.qualifier);
    QString text;
    QString doubled;
    if (!qualifier.isNull())
        doubled = QString(2, qualifier);
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text.append(delimiter);
            if (qualifier.isNull()) {
                text.append(row[i]);
                continue;
            }
            text.append(qualifier);
            if (row[i].contains(qualifier))
                text.append(QString(row[i]).replace(qualifier, doubled));
            else
                text.append(row[i]);
            text.append(qualifier);
        }
        text.append(u"\r\n"_s);
    }
    if (format.encoding == TextEncoding::Utf8) {
        if (unmappable)
            *unmappable = 0;
        return kUtf8Bom + text.toUtf8();
    }
    return storage::cp932::encode(text, unmappable);
}

FileRead readDelimitedFile(const QString &path, const DelimitedFormat &format, qsizetype maxLines, int maxFields,
                           DelimitedText &text, QString *error)
{
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return failedRead(error, u"ファイルが見つかりません。"_s);
    if (!file.open(QIODevice::ReadOnly))
        return failedRead(error, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failedRead(error, file.errorString());
    QString decoded;
    if (!decodeText(bytes, format.encoding, decoded)) {
        text = DelimitedText();
        return {ReadOutcome::NotText};
    }
    text = splitRecords(decoded, delimiterChar(format.delimiter), qualifierChar(format.qualifier), maxLines,
                        maxFields > 0 ? maxFields : std::numeric_limits<int>::max());
    return {ReadOutcome::Read};
}

bool replaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    if (path.isEmpty())
        return fail(error, u"ファイル名がありません。"_s);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // The message is read first because cancelWriting changes the file's error state.
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(error, why);
    }
    // Until commit succeeds the old file stays in place; a QSaveFile that is destroyed without it
    // discards what was written.
    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}

bool writeDelimitedFile(const QString &path, const DelimitedFormat &format, const QList<QStringList> &rows,
                        QString *error, qsizetype *unmappable)
{
    return replaceFile(path, formatDelimited(rows, format, unmappable), error);
}

} // namespace exchange
