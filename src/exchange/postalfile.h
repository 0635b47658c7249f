#pragma once

#include "postal.h"

#include <QString>

#include <functional>

// The postal-code file made from Japan Post's list file, the same for kuramasu-zipdb and kuramasu-cli zipdb.
namespace exchange {

// The postal password of kuramasu.ini in folder (PostalPassword), else the program's default one.
QString postalPasswordOf(const QString &folder);

struct PostalFileMaking
{
    enum Problem {
        None,
        ListNotRead,   // the list file is missing, a folder, not readable or failed while read
        ListMalformed, // build.error says what is wrong and on which line
        NotWritten,    // failedAt says where writing stopped; the file at output is as it was
    };
    Problem problem = None;
    PostalBuild build; // the rows read and the counts
    PostalWriteStep failedAt = PostalWriteStep::Create;
    QString output; // the postal file, an absolute path

    explicit operator bool() const { return problem == None; }
};

// Reads the list file and writes its rows as the postal file output (encrypted with the postal password
// of kuramasu.ini in output's folder), through a temporary file renamed over it. retryReplace is asked when
// the finished file cannot take output's place (a program holds it); true writes it again.
PostalFileMaking makePostalFile(const QString &listFile, const QString &output,
                                const platform::ProgressCallback &reading = {},
                                const platform::ProgressCallback &writing = {},
                                const std::function<bool()> &retryReplace = {});

// What went wrong, in the tool's own words (Japanese, or English when japanese is false), or on success the
// line of counts and the file made.
QString postalFileText(const PostalFileMaking &made, const QString &listFile, bool japanese);

} // namespace exchange
