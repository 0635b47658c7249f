/*
 * Finds, deletes and copies files, and takes paths apart. Disk work runs as an attempt inside
 * retryUntil, paired with a question that asks for another try only when askRetryOnError answers
 * Retry. Deleting looks the file up through probeFile first, so a folder problem is put to the
 * user there and not a second time. Paths are cut at either separator, while the one appended is
 * "/".
 */
#include "files.h"

#include "errors.h"
#include "filedialogs.h"
#include "message.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// Error numbers and descriptions as the user knows them from the platform's file functions.
constexpr int kPermissionDenied = 70;
constexpr int kPathNotFound = 76;
constexpr int kIoError = 57;

struct FolderAndPattern
{
    QString folder;
    QString pattern;
};

FolderAndPattern splitPattern(const QString &pathOrPattern)
{
    int cut = -1;
    for (int i = int(pathOrPattern.size()) - 1; i >= 0; --i) {
        if (isSeparator(pathOrPattern.at(i))) {
            cut = i;
            break;
        }
    }
    if (cut < 0)
        return {u"."_s, pathOrPattern};
    QString folder = pathOrPattern.left(cut);
    // "/a.txt" has its cut at 0, which leaves no text before it; the folder is then the root.
    if (folder.isEmpty())
        folder = u"/"_s;
    return {folder, pathOrPattern.mid(cut + 1)};
}

} // namespace

Probe probeFile(const QString &pathOrPattern)
{
    const QString trimmed = pathOrPattern.trimmed();
    if (trimmed.isEmpty())
        return {ProbeResult::NotFound, QString()};

    const FolderAndPattern fp = splitPattern(trimmed);
    Probe found;
    int error = 0;
    QString description;
    // The question below reads error and description by reference, so each try resets them and
    // shows the user its own cause.
    const auto attempt = [&] {
        const QFileInfo folderInfo(fp.folder);
        error = 0;
        description.clear();
        if (!folderInfo.exists() || !folderInfo.isDir()) {
            error = kPathNotFound;
            description = u"パスが見つかりません。"_s;
        } else if (!folderInfo.isReadable()) {
            error = kPermissionDenied;
            description = u"書き込みできません。"_s;
        }
        if (error == 0) {
            // As a name filter "*.*" demands a dot, so it is widened to match names such as
            // "README" too.
            const QString pattern = fp.pattern == u"*.*" ? u"*"_s : fp.pattern;
            QDir dir(fp.folder);
            dir.setNameFilters({pattern});
            dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
            dir.setSorting(QDir::Name | QDir::IgnoreCase);
            const QStringList names = dir.entryList();
            // An empty listing is a result, not an error: the attempt succeeds and no question is
            // asked.
            found = names.isEmpty() ? Probe{ProbeResult::NotFound, QString()}
                                    : Probe{ProbeResult::Found, names.first().trimmed()};
            return true;
        }
        return false;
    };
    if (!retryUntil(attempt, [&] { return askRetryOnError(error, description) == RetryAnswer::Retry; }))
        return {ProbeResult::Failed, QString()};
    return found;
}

bool deleteFileWithRetry(const QString &path)
{
    return retryUntil(
        [&] {
            const Probe probe = probeFile(path);
            // Checked on every try, so a file that vanishes while the question is open still
            // counts as deleted.
            if (probe.result == ProbeResult::NotFound)
                return Attempt::Done;
            if (probe.result == ProbeResult::Failed)
                return Attempt::Final; // the probe asked already
            return attemptOf(QFile(path).remove());
        },
        [] { return askRetryOnError(kPermissionDenied, u"書き込みできません。"_s) == RetryAnswer::Retry; });
}

QString pickFolder(const QString &prompt, const QString &startPath)
{
    QString chosen = chooseFolder(prompt, startPath);
    if (chosen.size() >= 2 && isSeparator(chosen.at(0)) && isSeparator(chosen.at(1))) {
        ask(MessageKind::Error, u"フォルダの参照"_s,
            u"\"マイ ネットワーク\"／\"ネットワークコンピュータ\"を使用しないでください。\r\r"_s
            u"他のコンピュータを使用する場合は、必ずネットワークドライブの割り当てで設定したドライブを使用してください。"_s);
        return QString();
    }
    // Text from an embedded NUL onwards is no part of the path.
    const qsizetype nul = chosen.indexOf(QChar(0));
    if (nul >= 0)
        chosen.truncate(nul);
    return chosen;
}

PathParts splitPath(const QString &path)
{
    PathParts parts;
    QString rest = path.trimmed();
    if (rest.size() >= 2 && rest.at(1) == u':') {
        parts.drive = rest.left(2);
        rest = rest.mid(2);
    }
    // The extension goes first, at the last dot, so the separator search below sees a rest without
    // drive and extension.
    const qsizetype dot = rest.lastIndexOf(u'.');
    if (dot >= 0) {
        parts.extension = rest.mid(dot + 1);
        rest.truncate(dot);
    }
    qsizetype sep = -1;
    for (qsizetype i = rest.size() - 1; i >= 0; --i) {
        if (isSeparator(rest.at(i))) {
            sep = i;
            break;
        }
    }
    // The separator at the cut lands in neither part: "\dir\sub\file" is cut at 8 into "\dir\sub"
    // and "file". With no separator the directory stays empty.
    if (sep >= 0) {
        parts.directory = rest.left(sep);
        parts.fileName = rest.mid(sep + 1);
    } else {
        parts.fileName = rest;
    }
    return parts;
}

QString ensureTrailingSeparator(const QString &path)
{
    if (path.isEmpty() || isSeparator(path.back()))
        return path;
    return path + u'/';
}

bool copyFiles(const QString &sourceFolder, const QString &pattern, const QString &destinationFolder,
               const CopyProgress &progress)
{
    QDir source(sourceFolder);
    source.setNameFilters({pattern == u"*.*" ? u"*"_s : pattern});
    source.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    source.setSorting(QDir::Name);
    const QStringList names = source.entryList();
    const QString destination = ensureTrailingSeparator(destinationFolder);
    for (int i = 0; i < names.size(); ++i) {
        // The count is of files already finished: three files report 0, 1 and 2 of 3. Cancelling
        // keeps those copied so far.
        if (progress && !progress(i, int(names.size()), names.at(i)))
            return false;
        const QString from = source.filePath(names.at(i));
        const QString to = destination + names.at(i);
        const QString partial = to + u".part"_s;
        const auto copy = [&] {
            // QFile::copy refuses to overwrite, so a leftover partial file would make every try
            // fail.
            QFile::remove(partial);
            // Copy beside the target first so that a failed copy never leaves a half-written file
            // under the real name.
            if (QFile::copy(from, partial)) {
                // QFile::rename does not replace an existing file either, so the old target has to
                // go first.
                QFile::remove(to);
                if (QFile::rename(partial, to))
                    return true;
            }
            QFile::remove(partial);
            return false;
        };
        if (!retryUntil(copy,
                        [] { return askRetryOnError(kIoError, u"デバイス I/O エラーです。"_s) == RetryAnswer::Retry; }))
            return false;
    }
    // Closing report, 3 of 3 with an empty name; its answer is ignored, as nothing is left to
    // cancel.
    if (progress)
        progress(int(names.size()), int(names.size()), QString());
    return true;
}

} // namespace platform
