/*
 * Converts between the bytes of a delimited file and lists of fields, and reads or replaces such
 * files on disk. Reading goes from the file's bytes through decoded to parseDelimited, which cuts
 * the text into lines and has splitLine cut each line into fields. Writing goes through
 * formatDelimited to replaceFile, which commits the bytes as a whole or not at all. Both
 * directions take their characters from delimiterChar and qualifierChar, so a format code means
 * the same in each.
 */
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

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Splits one line (without its line break) into fields.
QStringList splitLine(QStringView line, QChar delimiter, QChar qualifier, int maxFields, int &fields,
                      int expectedFields)
{
    QStringList out;
    out.reserve(std::min(expectedFields, maxFields));
    QString field;
    fields = 1;
    const qsizetype n = line.size();
    qsizetype i = 0;
    bool fieldStart = true;
    // Text is taken a run at a time, so a field is usually one allocation.
    while (i < n) {
        const QChar c = line[i];
        if (c == delimiter) {
            if (out.size() < maxFields)
                out.append(field);
            field = QString();
            ++fields;
            fieldStart = true;
            ++i;
            continue;
        }
        // The null test matters: without a qualifier the variable holds U+0000, and such a
        // character in the text would otherwise match it.
        if (!qualifier.isNull() && c == qualifier) {
            if (fieldStart) {
                // A quoted field: up to the lone closing qualifier; a doubled one stands for itself.
                qsizetype run = ++i;
                while (i < n) {
                    if (line[i] == qualifier) {
                        field.append(line.sliced(run, i - run));
                        if (i + 1 < n && line[i + 1] == qualifier) {
                            field.append(qualifier);
                            i += 2;
                            run = i;
                            continue;
                        }
                        // Moving run along with i leaves nothing for the test after the loop,
                        // which adds text just when the closing qualifier never came.
                        run = ++i;
                        break;
                    }
                    ++i;
                }
                if (run < i)
                    field.append(line.sliced(run, i - run)); // no closing qualifier: the rest of the line
                fieldStart = false;
                continue;
            }
            ++i; // a qualifier inside an unquoted field is dropped
            continue;
        }
        const qsizetype run = i;
        while (i < n && line[i] != delimiter && (qualifier.isNull() || line[i] != qualifier))
            ++i;
        field.append(line.sliced(run, i - run));
        fieldStart = false;
    }
    // The last field ends with the line, not with a delimiter, so "a," has two fields and an empty
    // line has one empty field.
    if (out.size() < maxFields)
        out.append(field);
    return out;
}

QString decoded(const QByteArray &bytes, TextEncoding encoding)
{
    // The mark is cut off before decoding, so that it does not become part of the first field.
    if (bytes.startsWith(kUtf8Bom))
        return QString::fromUtf8(QByteArrayView(bytes).sliced(kUtf8Bom.size()));
    if (encoding == TextEncoding::Utf8)
        return QString::fromUtf8(bytes);
    return storage::cp932::decode(bytes);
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

// Cuts lines before looking at qualifiers, so a line break always ends a record, even inside a
// quoted field. A maxFields of 0 or less sets no limit.
DelimitedText parseDelimited(const QByteArray &bytes, const DelimitedFormat &format, qsizetype maxLines, int maxFields)
{
    DelimitedText result;
    const QString text = decoded(bytes, format.encoding);
    const QChar delimiter = delimiterChar(format.delimiter);
    const QChar qualifier = qualifierChar(format.qualifier);
    const int fieldLimit = maxFields > 0 ? maxFields : std::numeric_limits<int>::max();
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        // Lines beyond the maximum are not split, but the loop runs on to count them in
        // totalLines.
        if (maxLines <= 0 || result.lines.size() < maxLines) {
            int fields = 0;
            result.lines.append(splitLine(QStringView(text).mid(start, end - start), delimiter, qualifier, fieldLimit,
                                          fields, std::max(result.fieldCount, 1)));
            // Capped at the limit, since splitLine reports more fields than it stores: 8 fields
            // with a limit of 5 count as 5.
            result.fieldCount = std::max(result.fieldCount, std::min(fields, fieldLimit));
        }
        ++result.totalLines;
        start = end + 1; // past CR or LF
        // Takes CR LF as one break; counting the LF by itself would add an empty record after each
        // line.
        if (end < n && text[end] == u'\r' && start < n && text[start] == u'\n')
            ++start;
    }
    return result;
}

QByteArray formatDelimited(const QList<QStringList> &rows, const DelimitedFormat &format)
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
            // With the double quote, the value a"b is written as "a""b", which splitLine turns
            // back into a"b.
            if (row[i].contains(qualifier))
                text.append(QString(row[i]).replace(qualifier, doubled));
            else
                text.append(row[i]);
            text.append(qualifier);
        }
        text.append(u"\r\n"_s);
    }
    if (format.encoding == TextEncoding::Utf8)
        return kUtf8Bom + text.toUtf8();
    return storage::cp932::encode(text);
}

bool readDelimitedFile(const QString &path, const DelimitedFormat &format, qsizetype maxLines, int maxFields,
                       DelimitedText &text, QString *error)
{
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return fail(error, u"ファイルが見つかりません。"_s);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll has no error result of its own: after a failed read it returns the bytes it got, so
    // the file's error state has to be asked.
    if (file.error() != QFileDevice::NoError)
        return fail(error, file.errorString());
    // Set on success alone; on failure the caller's text keeps its old content.
    text = parseDelimited(bytes, format, maxLines, maxFields);
    return true;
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
                        QString *error)
{
    return replaceFile(path, formatDelimited(rows, format), error);
}

} // namespace exchange
