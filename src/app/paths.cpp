/*
 * Settles which folders the program and its data use, and clears leftovers from them. The program
 * folder must be known first, since resolveDataFolder takes it as the data folder in standalone
 * operation and falls back on it when the network setting is empty. The network folder is held
 * both in the user's setting and in data.dataFolder: the two dialogs change them together, while
 * the forced change in resolveDataFolder resets the setting alone.
 */
#include "paths.h"

#include "shell/limits.h"
#include "shell/state.h"

#include "platform/files.h"
#include "platform/log.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "storage/engine.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace shell {

QString resolveProgramFolder(const QString &overrideFolder, const QString &executableFolder)
{
    if (!overrideFolder.isEmpty()) {
        QDir().mkpath(overrideFolder);
        return platform::ensureTrailingSeparator(QDir(overrideFolder).absolutePath());
    }
    const QFileInfo exe(executableFolder);
    // A program folder the user may not write to cannot hold the data, so the user's own data
    // location takes its place.
    if (exe.isDir() && exe.isWritable())
        return platform::ensureTrailingSeparator(exe.absoluteFilePath());
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(fallback);
    return platform::ensureTrailingSeparator(fallback);
}

bool resolveDataFolder(AppSession &app)
{
    storage::DataFolder &data = app.data;
    if (app.installation.mode == OperatingMode::Standalone) {
        data.dataFolder = platform::ensureTrailingSeparator(data.programFolder);
        return true;
    }
    QString net = platform::readSetting(platform::userkeys::kNetworkFolder);
    if (net.isEmpty())
        net = data.programFolder;
    net = platform::ensureTrailingSeparator(net);
    // Written back even when unchanged, so that the setting holds a usable folder with its
    // separator after a first start with an empty value.
    platform::writeSetting(platform::userkeys::kNetworkFolder, net);
    data.dataFolder = net;

    // Only Failed counts as unreachable. A folder that answers but holds no matching file gives
    // another result and is accepted.
    if (platform::probeFile(net + u"*.*"_s).result != platform::ProbeResult::Failed)
        return true;

    const QString t = productVersionTitle();
    platform::ask(platform::MessageKind::Error, t + u" 強制処理"_s,
                  u"ファイルエラーのため、ネットワークパスを強制変更して "_s + t + u" を強制終了します。\r\r"_s
                      + u"少し時間をおいてから "_s + t + u" を再起動させ、動作確認してください。"_s);
    // Only the setting is reset; data.dataFolder keeps the unreachable folder. The caller must
    // therefore not go on after false, and the new folder applies from the next start.
    platform::writeSetting(platform::userkeys::kNetworkFolder, platform::ensureTrailingSeparator(data.programFolder));
    return false;
}

bool changeNetworkFolder(storage::DataFolder &data)
{
    const platform::Answer answer =
        platform::ask(platform::MessageKind::Question, u"ネットワーク設定"_s,
                      u"現在のネットワークパスは、「"_s + data.dataFolder + u"」です。\r\r変更しますか？"_s,
                      platform::Buttons::YesNo);
    if (answer != platform::Answer::Yes)
        return false;
    const QString prompt =
        u"共有する "_s + productVersionTitle()
        + u" のフォルダを指定してください。（\"マイ ネットワーク\"／\"ネットワークコンピュータ\"は絶対使用しないでください）"_s;
    const QString chosen = platform::pickFolder(prompt, data.dataFolder);
    if (chosen.isEmpty())
        return false;
    // Memory and setting change together, so the new folder is used at once and also at the next
    // start.
    data.dataFolder = platform::ensureTrailingSeparator(chosen);
    platform::writeSetting(platform::userkeys::kNetworkFolder, data.dataFolder);
    return true;
}

bool forceNetworkFolderReset(storage::DataFolder &data)
{
    const platform::Answer answer = platform::ask(
        platform::MessageKind::Error, u"ネットワークパス強制変更"_s,
        u"ファイルエラーのため、ネットワークパスを強制変更します。\r（キャンセルを選択すると、ネットワークパスを変更せずにそのまま "_s
            + productVersionTitle() + u" を終了します）"_s,
        platform::Buttons::OkCancel);
    // Cancel leaves both the folder and the setting as they were, so the next start tries the same
    // network path again.
    if (answer != platform::Answer::Ok)
        return false;
    data.dataFolder = platform::ensureTrailingSeparator(data.programFolder);
    platform::writeSetting(platform::userkeys::kNetworkFolder, data.dataFolder);
    return true;
}

int parseGroupNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // " 3 " gives 3, while an empty text, "abc", "0" or a number above maxGroups gives 1, so the
    // result is always a valid group.
    return ok && n >= 1 && n <= kLimits.maxGroups ? n : 1;
}

namespace {

// Whether a process of this PC has the file open (the /proc of each process this user may read).
bool openOnThisPc(const QString &path)
{
    // The links under /proc name the resolved file, so the path must have its own symbolic links
    // resolved before the two are compared.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString &pid : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        const QDir fds(u"/proc/"_s + pid + u"/fd"_s);
        for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            if (fd.symLinkTarget() == canonical)
                return true;
        }
    }
    return false;
}

} // namespace

QStringList removeStaleFiles(const storage::DataFolder &data, bool network, const QDateTime &now)
{
    QStringList removed;
    const QDir dir(data.dataFolder);
    // A file exactly one day old already qualifies, as only later times are passed over.
    const QDateTime dayAgo = now.addDays(-1);
    QStringList patterns{u"*-journal"_s};
    if (network)
        patterns << u"*.tmp"_s << u"*.part"_s;
    for (const QFileInfo &file : dir.entryInfoList(patterns, QDir::Files | QDir::Hidden)) {
        // The age is tested first because it is cheap; the search through /proc runs only for
        // files old enough.
        if (file.lastModified() > dayAgo || openOnThisPc(file.filePath()))
            continue;
        if (file.fileName().endsWith(u"-journal"_s)) {
            // Only an empty journal: one that holds pages is rolled back into its file by the next open.
            const QString database = file.filePath().chopped(int(qstrlen("-journal")));
            // The database name is the journal's without its ending: "a.mdb-journal" belongs to
            // "a.mdb". A journal whose database is missing is left alone.
            if (file.size() != 0 || !QFileInfo(database).isFile())
                continue;
            storage::Database held;
            if (!held.open(database, storage::Access::Exclusive, data.password))
                continue;
            // The size is read afresh under the exclusive hold, since pages may have been written
            // to the journal between the listing and the open.
            if (QFileInfo(file.filePath()).size() == 0 && QFile::remove(file.filePath()))
                removed.append(file.fileName());
            // Keeps journals away from the plain removal below, which has no test of content or
            // use of the database.
            continue;
        }
        if (QFile::remove(file.filePath()))
            removed.append(file.fileName());
    }
    for (const QString &name : removed)
        platform::logFailure(u"start-up"_s, dir.filePath(name), u"removed: left by interrupted work"_s);
    return removed;
}

// Unlike removeStaleFiles, this tests neither age nor use, so call it only on a folder whose
// "*.tmp" files no running work needs.
void deleteTemporaryFiles(const QString &folder)
{
    QDir dir(folder);
    const QStringList names = dir.entryList({u"*.tmp"_s}, QDir::Files);
    for (const QString &name : names)
        QFile::remove(dir.filePath(name));
}

} // namespace shell
