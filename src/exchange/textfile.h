#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Delimited text files (comma, semicolon or tab separated) for the text import and export: one record per
// line, no header line.
//
// Writing: every line ends with CR LF. With a text delimiter every field is enclosed in it and a delimiter
// character inside a value is doubled; a value without one is written exactly as before the doubling
// existed, so such files stay byte for byte the same. Without a text delimiter values are written
// unchanged (a field delimiter inside a value then splits it when the file is read again).
//
// Reading: a record ends at CR LF, a lone CR or a lone LF; a line break at the very end adds no record. A
// field that begins with the text delimiter runs to the closing delimiter: field delimiters and line
// breaks (CR LF, CR or LF, as Excel's Alt+Enter and LibreOffice write them) inside it are text, and a
// doubled delimiter is one delimiter character. A field whose closing delimiter never comes ends with its
// line, as it did before quoted line breaks were read. Elsewhere a text delimiter character is dropped, as
// older files expect.
//
// Encodings: code page 932 (a character it cannot hold is written as "?" and counted) or UTF-8. UTF-8
// files are written with a byte-order mark. A file that starts with the byte-order mark of UTF-8, UTF-16LE
// or UTF-16BE (Excel's 「Unicode テキスト」) is read in that encoding whatever was chosen.
namespace exchange {

enum class TextEncoding { Cp932 = 1, Utf8 = 2 };

struct DelimitedFormat
{
    int delimiter = 1; // 1 ",", 2 ";", 3 TAB
    int qualifier = 3; // 1 the double quote, 2 the single quote, 3 none
    TextEncoding encoding = TextEncoding::Cp932;
};

// The characters of the codes; a code outside its range counts as its default (",", none).
QChar delimiterChar(int code);
QChar qualifierChar(int code); // a null QChar for none

struct DelimitedText
{
    QList<QStringList> lines; // at most the maximum asked for; each line at most the maximum fields
    qsizetype totalLines = 0; // the lines the file holds, also those beyond the maximum
    int fieldCount = 0;       // the greatest number of fields on a stored line (a line without delimiter: 1)
};

// The text of a file's bytes: after a byte-order mark in its encoding, else in the chosen one. False when
// the bytes are not text in it: a NUL character (a UTF-16 file without its mark, a binary file) or bytes
// that stand for no character; text then holds what could be decoded.
bool decodeText(const QByteArray &bytes, TextEncoding encoding, QString &text);

// Splits the bytes of a file (decoded as decodeText does, whatever it finds). maxLines <= 0 stores every
// line.
DelimitedText parseDelimited(const QByteArray &bytes, const DelimitedFormat &format, qsizetype maxLines, int maxFields);

// One file's text: the lines joined with CR LF after each, encoded as the format says. unmappable (when
// given) is set to the characters that the character set cannot hold (written as "?").
QByteArray formatDelimited(const QList<QStringList> &rows, const DelimitedFormat &format,
                           qsizetype *unmappable = nullptr);

enum class ReadOutcome {
    Read,
    Failed,  // missing or unreadable: worth another try
    NotText, // read, but not text in the chosen character set: nothing to import
};
struct FileRead
{
    ReadOutcome outcome = ReadOutcome::Failed;
    explicit operator bool() const { return outcome == ReadOutcome::Read; }
};

// Reads and splits the file. Failed with an error text when it is missing or cannot be read, NotText when
// decodeText refuses its bytes (text is then left empty).
FileRead readDelimitedFile(const QString &path, const DelimitedFormat &format, qsizetype maxLines, int maxFields,
                           DelimitedText &text, QString *error = nullptr);

// Writes the rows through a temporary file in the target folder renamed over the path, so that a failed
// write keeps the old file as it was. False with an error text on failure; unmappable as for
// formatDelimited.
bool writeDelimitedFile(const QString &path, const DelimitedFormat &format, const QList<QStringList> &rows,
                        QString *error = nullptr, qsizetype *unmappable = nullptr);

// Writes bytes to the path in the same safe way (temporary file, rename).
bool replaceFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace exchange
