#pragma once

#include "platform/progress.h"
#include "storage/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The postal-code database: looking addresses up by postal code and postal codes by address, and building
// the file from Japan Post's postal code list (KEN_ALL.CSV).
//
// The file is a database of the program's own engine with one table TblZip: qZip (seven digits) and qAdr
// (the prefecture padded to four characters with leading ideographic spaces, then the rest of the address),
// indexed on qZip. The program only reads it.
namespace exchange {

inline constexpr int kPrefectureChars = 4;

// The postal-code file to read: zip23.mde, else zip21.mde, first in the ProgramFolder, then in the
// installation's system-wide folder (systemFolder, empty for none), where an administrator puts one file for
// every user. When there is none at all, zip21.mde of the ProgramFolder (which the messages then name).
QString postalDatabasePath(const QString &programFolder, const QString &systemFolder = QString());

// The seven digits a postal code text stands for: half-width, digits only, padded with "0" and cut to 7.
QString zipDigits(const QString &text);
// The part of an address the search uses: spaces and NUL skipped, up to the first single-byte character,
// full-width digit or full-width Latin letter.
QString addressSearchPart(const QString &address);
// Half-width ASCII as its full-width forms ("100-0001" → "１００－０００１").
QString toFullWidth(const QString &text);

// The addresses of a postal code, in address order: with the prefecture (leading spaces dropped) or from
// the fifth character. Not found when there is no file, failed with why when it cannot be read.
storage::Result addressesForZip(const QString &file, const QString &password, const QString &zipText,
                                bool withPrefecture, QStringList &addresses);
// The entries whose address contains the text, in postal code order: "100-0001" (full-width when asked),
// then the separator and the address without leading spaces when a separator is given. The text is
// matched literally (a pattern character in it is no pattern), ignoring width, kana type and case as the
// engine compares, and with ヶ, ケ, ヵ and カ the same. Not found and failed as above.
storage::Result zipsForAddress(const QString &file, const QString &password, const QString &address, bool fullWidth,
                               const QString &separator, QStringList &entries);

// ---- Building the file ----

struct PostalRow
{
    QString zip;     // seven digits
    QString address; // as stored in qAdr
    friend bool operator==(const PostalRow &, const PostalRow &) = default;
};

struct PostalBuild
{
    QList<PostalRow> rows; // in postal code order, no pair twice
    int linesRead = 0;
    int linesJoined = 0; // continuation lines merged into the line before
    int duplicatesSkipped = 0;
    QString error; // empty when the list was read; else what is wrong and on which line
};

// Reads Japan Post's list: the CP932 KEN_ALL.CSV (a town split over several lines is joined again) or the
// UTF-8 utf_ken_all.csv (one line per town). The town is cleaned as Japan Post documents it: "以下に掲載が
// ない場合", "…の次に番地がくる場合" and a whole-municipality "…一円" become empty (the place named 一円
// stays), notes in parentheses go, but for the floor of a large building's floor rows ("（１階）" → "１階",
// "（地階・階層不明）" → "地階・階層不明").
PostalBuild readPostalList(const QByteArray &data, const platform::ProgressCallback &progress = {});

// Where writing the postal file stopped.
enum class PostalWriteStep {
    Create,  // the new file could not be made beside `path`
    Write,   // writing its rows failed (a full disk, an engine error)
    Replace, // the finished file could not take the place of `path`
};

// Writes the rows as a new postal file through a temporary file renamed over `path`. Failed, with the
// engine's or the system's description, on failure, the file at `path` as it was; `failedAt`, when given,
// says at which step.
storage::Result writePostalDatabase(const QString &path, const QString &password, const QList<PostalRow> &rows,
                                    const platform::ProgressCallback &progress = {},
                                    PostalWriteStep *failedAt = nullptr);

} // namespace exchange
