/*
 * Turns a postal code list on disk into the encrypted postal file and words the outcome for the
 * user. makePostalFile reads the whole list into memory, lets readPostalList parse it and hands
 * the rows to writePostalDatabase, stopping at the first stage that fails and recording that stage
 * in the result. postalFileText turns this record into one message. For a list that could not be
 * opened or a file that could not be written, it looks at the file system again to find the likely
 * cause, so it should be called soon after the failure.
 */
#include "postalfile.h"

#include "platform/settingkeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace exchange {
namespace {

// Why the list cannot be read.
QString whyNotReadable(const QString &path, bool japanese)
{
    // A missing path also counts as not readable, so existence is tested first; otherwise it would
    // be reported as a lack of permission.
    const QFileInfo info(path);
    if (!info.exists())
        return japanese ? u"%1 がありません。"_s.arg(path) : u"%1 does not exist."_s.arg(path);
    if (info.isDir())
        return japanese ? u"%1 はフォルダです。郵便番号データのファイルを指定してください。"_s.arg(path)
                        : u"%1 is a folder: give the file of the postal code list."_s.arg(path);
    if (!info.isReadable())
        return japanese ? u"%1 を読む権限がありません。"_s.arg(path) : u"no permission to read %1."_s.arg(path);
    // Left for a file that looks readable by now, such as one whose reading broke off midway.
    return japanese ? u"%1 を読み込めません。"_s.arg(path) : u"cannot read %1."_s.arg(path);
}

// Why the postal file could not be written.
QString whyNotWritten(const QString &output, PostalWriteStep step, bool japanese)
{
    const QFileInfo info(output);
    switch (step) {
    case PostalWriteStep::Create:
        if (!QFileInfo(info.path()).isDir())
            return japanese ? u"%1 を作成できません。出力先のフォルダ %2 がありません。"_s.arg(output, info.path())
                            : u"cannot make %1: the folder %2 does not exist."_s.arg(output, info.path());
        return japanese ? u"%1 を作成できません。出力先のフォルダに書き込む権限がありません。"_s.arg(output)
                        : u"cannot make %1: no permission to write in its folder."_s.arg(output);
    case PostalWriteStep::Write:
        return japanese
                   ? u"%1 の書き込み中にエラーが発生しました。ディスクの空きが足りない可能性があります。"_s.arg(output)
                   : u"writing %1 failed; the disk may be full."_s.arg(output);
    case PostalWriteStep::Replace:
        if (info.isDir())
            return japanese ? u"%1 を作成できません。同じ名前のフォルダがあります。"_s.arg(output)
                            : u"cannot make %1: a folder has that name."_s.arg(output);
        return japanese ? u"%1 を新しいファイルに置き換えられません。ファイルを使用中のプログラムを終了してから"
                          u"やり直してください。"_s.arg(output)
                        : u"%1 cannot be replaced by the new file: end the program that uses it and try again."_s.arg(
                            output);
    }
    // Reached only by a value that is none of the enumerators, since each case above returns.
    return japanese ? u"%1 を作成できません。"_s.arg(output) : u"cannot make %1."_s.arg(output);
}

} // namespace

QString postalPasswordOf(const QString &folder)
{
    namespace inikeys = platform::inikeys;
    // QSettings treats a missing file as an empty one, so a folder without the ini file gives the
    // default password.
    const QSettings ini(folder + u'/' + inikeys::kFileName.toString(), QSettings::IniFormat);
    return ini.value(inikeys::kPostalPassword.path(), inikeys::kPostalPassword.defaultValue.toString()).toString();
}

PostalFileMaking makePostalFile(const QString &listFile, const QString &output,
                                const platform::ProgressCallback &reading, const platform::ProgressCallback &writing,
                                const std::function<bool()> &retryReplace)
{
    PostalFileMaking made;
    // Made absolute before the password is looked up, so that a bare file name still leads to a
    // real folder.
    made.output = QDir::cleanPath(QFileInfo(output).absoluteFilePath());
    QFile input(listFile);
    if (QFileInfo(listFile).isDir() || !input.open(QIODevice::ReadOnly)) {
        made.problem = PostalFileMaking::ListNotRead;
        return made;
    }
    const QByteArray list = input.readAll();
    // readAll returns whatever it got before an error, so without this check a list cut short
    // could be built as if it were complete.
    if (input.error() != QFileDevice::NoError) {
        made.problem = PostalFileMaking::ListNotRead;
        return made;
    }
    made.build = readPostalList(list, reading);
    if (!made.build.error.isEmpty()) {
        made.problem = PostalFileMaking::ListMalformed;
        return made;
    }
    const QString password = postalPasswordOf(QFileInfo(made.output).path());
    // Each pass writes all the rows again. Only a failure at Replace can be retried; one at Create
    // or Write ends the loop, as does a missing or declining retryReplace.
    for (;;) {
        if (writePostalDatabase(made.output, password, made.build.rows, writing, &made.failedAt))
            return made;
        if (made.failedAt != PostalWriteStep::Replace || !retryReplace || !retryReplace())
            break;
    }
    made.problem = PostalFileMaking::NotWritten;
    return made;
}

QString postalFileText(const PostalFileMaking &made, const QString &listFile, bool japanese)
{
    switch (made.problem) {
    case PostalFileMaking::None:
        // The path goes in last: each arg call fills the lowest-numbered marker left, so a "%1"
        // within a folder name would otherwise swallow one of the counts.
        return (japanese ? u"読んだ行 %1、結合した行 %2、重複 %3、書いた行 %4: %5"_s
                         : u"lines read %1, joined %2, duplicates %3, rows written %4: %5"_s)
            .arg(made.build.linesRead)
            .arg(made.build.linesJoined)
            .arg(made.build.duplicatesSkipped)
            .arg(made.build.rows.size())
            .arg(made.output);
    case PostalFileMaking::ListNotRead:
        return whyNotReadable(listFile, japanese);
    case PostalFileMaking::ListMalformed:
        return listFile + u": "_s + made.build.error;
    case PostalFileMaking::NotWritten:
        return whyNotWritten(made.output, made.failedAt, japanese);
    }
    return {};
}

} // namespace exchange
