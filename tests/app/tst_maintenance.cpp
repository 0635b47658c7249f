/*
 * Tests compaction, backup and restore of the database files on real files in a temporary folder.
 * makeData() creates the files, the maintenance functions run against a script of queued answers
 * and folder paths, and the tests then compare file bytes, table row counts, messages and status
 * texts with those from before. Failures are brought about by helper processes that hold a file or
 * get killed, by a fault layer that makes a chosen write fail, and by a switch that cancels
 * copying. These settings, like the scripts, are shared by the whole process, so init() or the
 * test itself has to put them back.
 */
#include "app/initialmenu.h"
#include "app/maintenance.h"
#include "shell/state.h"
#include "app/workbench.h"

#include "faultlayer.h"
#include "platform/errors.h"
#include "platform/filedialogs.h"
#include "platform/log.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/engine.h"
#include "storage/startup.h"

#include "listcrosscheck.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QScopeGuard>

#include <csignal>
#include <sys/stat.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. Two missing files
// would compare as equal, so tests that need the file to be there check its rows, its integrity or
// its existence as well.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What must survive a compaction: every table's row count, and the engine's own integrity check.
struct FileFacts
{
    QMap<QString, qint64> rows;
    // Holds "ok" for a sound file, otherwise the first problem the engine reports. It stays empty
    // when the file could not be opened or read with the password.
    QString integrity;
};

// Looks at the file twice: through the program's own database class for the row counts, then
// through a plain SQLite connection for the integrity check, so that this verdict does not depend
// on the class under test. A failed first opening returns empty facts at once, which no test takes
// for "ok".
FileFacts factsOf(storage::DataFolder &data, const QString &path)
{
    FileFacts facts;
    {
        // The inner block closes this connection before the second one is opened on the same file.
        storage::Database db;
        if (!db.open(path, storage::Access::SharedReadOnly, data.password))
            return facts;
        for (const QString &table : db.tableNames())
            facts.rows.insert(table, db.rowCount(table));
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // The key has to be given before anything is read from the file. Its result is not looked
        // at, because a wrong key shows in the next statement, which then fails and leaves
        // integrity empty.
        const QByteArray key = "PRAGMA key = '" + data.password.toUtf8() + "'";
        sqlite3_exec(db, key.constData(), nullptr, nullptr, nullptr);
        sqlite3_stmt *s = nullptr;
        // The check returns a single row "ok" for a sound file and one row per problem otherwise,
        // so reading the first row is enough to tell them apart.
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK
            && sqlite3_step(s) == SQLITE_ROW)
            facts.integrity = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        // The statement must be finalized before the connection is closed, as SQLite refuses to
        // close one that still has statements. Finalizing a null statement does nothing.
        sqlite3_finalize(s);
    }
    // Outside the condition on purpose: SQLite usually hands back a connection even when opening
    // fails, and that one has to be closed too.
    sqlite3_close(db);
    return facts;
}

QStringList titlesShown()
{
    QStringList titles;
    for (const auto &m : platform::testing::shownMessages())
        titles.append(m.title);
    return titles;
}

} // namespace

class TestMaintenance : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    shell::AppSession m_app;
    // Collects each status text in the order it was set. An empty string in the list is the status
    // line being cleared, so a finished step shows up as a text followed by an empty string.
    QStringList m_status;

    QString folder(const QString &name)
    {
        const QString path = m_dir->filePath(name) + u'/';
        QDir().mkpath(path);
        return path;
    }
    QString data() const { return m_app.data.dataFolder; }
    // The callback writes into this object's list and returns nothing. A test that runs two
    // operations and wants to see only the second clears m_status in between.
    StatusText status()
    {
        return [this](const QString &text) { m_status.append(text); };
    }
    // The CommonDatabase and group files 1..groups, with a few customer files in group 1.
    void makeData(int groups)
    {
        QVERIFY(storage::loadStorageAtStartup(m_app.data, {{}, {}, platform::askRetryOnFileError}));
        for (int g = groups + 1; g <= storage::kGroups; ++g)
            QVERIFY(QFile::remove(m_app.data.databasePath(g)));
        for (int i = 0; i < 5; ++i) {
            storage::CustomerRecord created;
            QVERIFY(storage::createCustomerFile(m_app.data, 1, created));
        }
    }
    // Gives bare names, sorted, so two listings can be compared directly. Leftover journals,
    // partial copies and temporary files would appear here as well, which makes an unchanged
    // listing proof that nothing was left behind.
    static QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

private slots:
    void init()
    {
        platform::testing::reset();
        platform::testing::resetFileDialogs();
        // -1 turns the cancelling off. failedCopiesWarn() sets the switch without putting it back,
        // so it has to be cleared before every test.
        testing::cancelCopyAfter(-1);
        m_status.clear();
        m_dir = std::make_unique<QTemporaryDir>();
        platform::setSettingsFile(m_dir->filePath(u"user.ini"_s));
        m_app = shell::AppSession{};
        // The program folder is also the data folder here, so both settings files lie beside the
        // databases and become part of a backup.
        m_app.data.programFolder = folder(u"data"_s);
        m_app.data.dataFolder = m_app.data.programFolder;
        m_app.data.setConfigurationDefaults();
        platform::testing::scriptAnswers();
    }

    // The CommonDatabase and three group files: four compactions counted against the eleven entries.
    void compactsEveryExistingFile()
    {
        makeData(3);
        QMap<QString, FileFacts> before;
        for (int i = 0; i <= 3; ++i)
            before.insert(m_app.data.databasePath(i), factsOf(m_app.data, m_app.data.databasePath(i)));
        QCOMPARE(before.value(m_app.data.databasePath(1)).rows.value(u"TblCst"_s), 5);
        // Taken before the run and compared after it, so a temporary file or journal left in the
        // folder would be noticed.
        const QStringList files = filesIn(data());

        // Yes starts the compaction and Ok closes the final note. No further question may come
        // when every file can be compacted.
        platform::testing::scriptAnswers({Answer::Yes, Answer::Ok});
        optimiseDatabases(m_app, status());

        // Files 0 to 3 exist and are numbered 1 to 4. The total stays at 11 although the other
        // group files are missing, and these produce no status text at all.
        QCOMPARE(m_status,
                 (QStringList{u"ファイル最適化中です…（1/11）"_s, QString(), u"ファイル最適化中です…（2/11）"_s,
                              QString(), u"ファイル最適化中です…（3/11）"_s, QString(),
                              u"ファイル最適化中です…（4/11）"_s, QString()}));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].title, u"■ ファイル最適化 ■"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Question);
        QCOMPARE(shown[0].text, u"ファイル最適化を実行します。\r\rよろしいですか？"_s);
        QCOMPARE(shown[1].kind, platform::MessageKind::Information);
        QCOMPARE(shown[1].text, u"ファイル最適化を終了しました。"_s);
        // The sizes and bytes may change in a compaction, so the comparison goes by content: the
        // same tables, the same number of rows in each, and a sound file.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const FileFacts after = factsOf(m_app.data, it.key());
            QCOMPARE(after.integrity, u"ok"_s);
            QCOMPARE(after.rows, it.value().rows);
        }
        QCOMPARE(filesIn(data()), files); // nothing left beside them
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    void declinedCompactionTouchesNothing()
    {
        makeData(1);
        // Here the bytes can be compared, because after No the file must not have been written at
        // all.
        const QByteArray common = bytesOf(m_app.data.databasePath(0));
        platform::testing::scriptAnswers({Answer::No});
        optimiseDatabases(m_app, status());
        QVERIFY(m_status.isEmpty());
        QCOMPARE(platform::testing::shownMessages().size(), 1);
        QCOMPARE(bytesOf(m_app.data.databasePath(0)), common);
    }

    // Another process holds group file 2: the retry question names the compaction; No to the retry,
    // then the continue question decides whether the remaining files are compacted.
    void fileHeldByAnotherProcess_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("continue") << true;
        QTest::newRow("stop") << false;
    }
    void fileHeldByAnotherProcess()
    {
        QFETCH(bool, goOn);
        makeData(3);
        const QString held = m_app.data.databasePath(2);
        // Read before the other process takes its lock, as the file may be unreadable while it is
        // held.
        const QByteArray heldBytes = bytesOf(held);
        const FileFacts group3 = factsOf(m_app.data, m_app.data.databasePath(3));
        QProcess holder;
        holder.start(QStringLiteral(LOCK_HOLDER), {held, m_app.data.password, u"exclusive"_s});
        QVERIFY(holder.waitForStarted());
        // The compaction must not begin until the helper really holds the lock. It says so with
        // the line "ready", and without this wait the file might still be free when its turn
        // comes.
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));

        // Yes starts the run, No declines the retry for the held file, and the third answer
        // decides about the remaining files.
        platform::testing::scriptAnswers({Answer::Yes, Answer::No, goOn ? Answer::Yes : Answer::No});
        optimiseDatabases(m_app, status());
        // Closing the helper's input tells it to end. It must be gone, and its lock with it,
        // before the file is read again below.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));

        const auto shown = platform::testing::shownMessages();
        QStringList expected{u"■ ファイル最適化 ■"_s, u"■ ファイルエラー ■"_s, u"■ ファイル最適化 ■"_s};
        // Only a run that goes on to the end shows the closing note. Stopping at the question ends
        // the run without a further message.
        if (goOn)
            expected.append(u"■ ファイル最適化 ■"_s);
        QCOMPARE(titlesShown(), expected);
        QCOMPARE(shown[1].text, platform::fileErrorText(u"最適化"_s));
        QVERIFY(shown[1].text.contains(u"最適化できません。"_s));
        QCOMPARE(shown[2].text, u"ファイル最適化を続行しますか？"_s);
        if (goOn) {
            QCOMPARE(shown[3].text, u"ファイル最適化を終了しました。"_s);
            QCOMPARE(m_status.last(), QString());
            // The common file is 1, group 1 is 2 and the held group 2 is 3, so 4/11 stands for
            // group 3, the file after the held one. Its status text appears only if the run was
            // continued.
            QVERIFY(m_status.contains(u"ファイル最適化中です…（4/11）"_s));
        } else {
            QVERIFY(!m_status.contains(u"ファイル最適化中です…（4/11）"_s));
        }
        QCOMPARE(bytesOf(held), heldBytes);
        QCOMPARE(factsOf(m_app.data, held).integrity, u"ok"_s);
        QCOMPARE(factsOf(m_app.data, m_app.data.databasePath(3)).rows, group3.rows);
        // The temporary copy must be gone whichever way the run ended.
        QVERIFY(!QFile::exists(data() + u"tmp.mdb"_s));
    }

    // A compaction on a full disk: the question names the cause after "最適化できません。", the question and
    // the failure with its file are in the log, and the file stays as it was.
    void compactionOnAFullDiskSaysSo()
    {
        makeData(1);
        QTemporaryDir logs;
        // The log goes to a folder of its own, so the lines searched below can only come from this
        // test.
        platform::setLogFolder(logs.path());
        const QByteArray common = bytesOf(m_app.data.databasePath(0));
        // Yes starts, No declines the retry, and the second No declines to go on with the other
        // files. That is why only three messages appear and no closing note.
        platform::testing::scriptAnswers({Answer::Yes, Answer::No, Answer::No});
        // The first write below the data folder fails as on a full disk. Arming comes after
        // makeData(), whose own writes would otherwise set off the fault.
        faultlayer::arm(QDir(data()).absolutePath(), faultlayer::Call::Write, 1, faultlayer::Outcome::Fail, ENOSPC);
        optimiseDatabases(m_app, status());
        faultlayer::disarm();
        // Without this check the test could pass although the fault was never met and the
        // compaction simply went through.
        QVERIFY(faultlayer::fired());
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(titlesShown(),
                 (QStringList{u"■ ファイル最適化 ■"_s, u"■ ファイルエラー ■"_s, u"■ ファイル最適化 ■"_s}));
        QCOMPARE(shown[1].text, platform::fileErrorText(u"最適化"_s, platform::FileCause::NoSpace));
        QVERIFY(shown[1].text.indexOf(u"最適化できません。"_s) < shown[1].text.indexOf(u"ディスクの空き容量"_s));
        QCOMPARE(bytesOf(m_app.data.databasePath(0)), common);
        QVERIFY(!QFile::exists(data() + u"tmp.mdb"_s));
        QFile log(platform::logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString lines = QString::fromUtf8(log.readAll());
        // Put back before the checks that follow, because a failed check leaves the function and
        // the temporary log folder is deleted with it.
        platform::setLogFolder(QString());
        QVERIFY2(lines.contains(u"file error dialog"_s) && lines.contains(u"no space left"_s), qPrintable(lines));
        // The text after the tab is SQLite's own message for a full disk, so the log has to name
        // both the file being written and the engine's reason.
        QVERIFY2(lines.contains(u"tmp.mdb\tdatabase or disk is full"_s), qPrintable(lines));
    }

    // A compaction ended between the checked copy and the rename (the process killed there) leaves the
    // original whole; the partial copy is disposable and the next compaction clears it away.
    void crashBeforeTheRenameKeepsTheOriginal()
    {
        makeData(2);
        const QString path = m_app.data.databasePath(2);
        const QByteArray original = bytesOf(path);
        const FileFacts facts = factsOf(m_app.data, path);
        // The temporary file has the fixed name tmp.mdb and lies beside the database. The rename
        // that puts it in place therefore stays within one folder.
        const QString temporary = compactionTemporaryPath(path);
        QCOMPARE(temporary, data() + u"tmp.mdb"_s);

        QProcess compactor;
        compactor.start(QStringLiteral(COMPACTOR), {path, temporary, m_app.data.password});
        QVERIFY(compactor.waitForStarted());
        QVERIFY(compactor.waitForReadyRead(60000));
        // The helper prints this line once its copy is complete, and the kill comes after it.
        // Killing earlier would test a half-written copy instead. SIGKILL cannot be caught, so the
        // helper has no chance to tidy up.
        QCOMPARE(compactor.readLine().trimmed(), QByteArray("compacted"));
        ::kill(pid_t(compactor.processId()), SIGKILL);
        // Also true for a process ended by a signal. The wait makes sure that it no longer has the
        // files open when they are read.
        QVERIFY(compactor.waitForFinished(10000));

        QCOMPARE(bytesOf(path), original);
        QCOMPARE(factsOf(m_app.data, path).rows, facts.rows);
        QCOMPARE(factsOf(m_app.data, path).integrity, u"ok"_s);
        QVERIFY(QFile::exists(temporary));

        // No answer is queued because the leftover copy must be removed without asking. The check
        // at the end confirms that no message appeared.
        platform::testing::scriptAnswers({});
        QVERIFY(compactOneFile(path, m_app.data.password));
        QVERIFY(!QFile::exists(temporary));
        QCOMPARE(factsOf(m_app.data, path).rows, facts.rows);
        QVERIFY(platform::testing::shownMessages().isEmpty());
    }

    // makeData() is not called, so the folder is empty. The function has to return false after a
    // single warning, with neither a retry question nor a new file.
    void missingFileIsSaid()
    {
        platform::testing::scriptAnswers({});
        QVERIFY(!compactOneFile(data() + u"mlx30x05.mdb"_s, m_app.data.password));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ ファイル非存在 ■"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Warning);
        QCOMPARE(shown[0].text, u"ファイルが存在しません。"_s);
    }

    // Names count by their beginning, in either case, which also takes in mlx30x.notes; a journal
    // or a partial copy is left out in spite of that beginning. The result is sorted by character
    // code: capital M comes before small m, and the dot of mlx30x.dt1 before the digit of
    // mlx30x00.mdb.
    void backupSetSkipsPartialFilesAndJournals()
    {
        const QString f = folder(u"set"_s);
        for (const char16_t *name : {u"mlx30x00.mdb", u"MLX30X01.MDB", u"mlx30x.dt1", u"mlx30x02.mdb-journal",
                                     u"mlx30x03.mdb.part", u"tmp.mdb", u"other.txt", u"mlx30x.notes"}) {
            QFile file(f + QString::fromUtf16(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(backupSet(f), (QStringList{u"MLX30X01.MDB"_s, u"mlx30x.dt1"_s, u"mlx30x.notes"_s, u"mlx30x00.mdb"_s}));
    }

    // Backup, an emptied data folder, restore: the same bytes under the same names.
    void backupThenRestoreGivesTheSameFiles()
    {
        makeData(3);
        QFile dt1(m_app.data.generalSettingsPath());
        QVERIFY(dt1.exists());
        QMap<QString, QByteArray> before;
        for (const QString &name : backupSet(data()))
            before.insert(name, bytesOf(data() + name));
        // The CommonDatabase, three group files and both settings files (standalone: the ProgramFolder is
        // the DataFolder, so the installation settings file is there too).
        QCOMPARE(before.keys(), (QStringList{u"mlx30x.dt1"_s, u"mlx30x.dt2"_s, u"mlx30x00.mdb"_s, u"mlx30x01.mdb"_s,
                                             u"mlx30x02.mdb"_s, u"mlx30x03.mdb"_s}));
        const QString media = folder(u"media"_s);

        // The path is queued without its closing slash, as a folder dialog may return it. The
        // message below shows it in that form, and the files must still land inside the folder.
        platform::testing::queuePath(media.chopped(1));
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::Ok});
        QVERIFY(backupOrRestore(m_app, nullptr, status(), MaintenanceMode::Backup));
        QCOMPARE(m_status, (QStringList{u"バックアップ中です…"_s, QString()}));
        auto shown = platform::testing::shownMessages();
        QCOMPARE(titlesShown(), QStringList(3, u"■ バックアップ ■"_s));
        QCOMPARE(shown[0].text, u"バックアップを実行します。\r\rよろしいですか？"_s);
        QCOMPARE(shown[1].text,
                 u"バックアップするメディアをドライブにセットしてください。\r"
                 u"（フロッピーディスクなどの小容量メディアは、バックアップには不適切です）\r\r「"_s
                     + media.chopped(1)
                     + u"」フォルダに『クラマス 3.0』データをバックアップします。\r\rよろしいですか？"_s);
        QCOMPARE(shown[2].kind, platform::MessageKind::Information);
        QCOMPARE(shown[2].text, u"バックアップを終了しました。"_s);
        const auto requests = platform::testing::fileDialogRequests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].prompt, u"バックアップ先を指定してください。（\"マイ ネットワーク\"／"
                                     u"\"ネットワークコンピュータ\"は絶対使用しないでください）"_s);
        // Beside the set, its record.
        QCOMPARE(filesIn(media), QStringList{backupRecordName()} + before.keys());

        // Emptying the folder makes the comparison meaningful, as each file found later must come
        // from the backup. It also means that no question about replacing files is asked.
        for (const QString &name : filesIn(data()))
            QVERIFY(QFile::remove(data() + name));
        // Drops the messages and requests of the backup, so the indexes below count from the start
        // of the restore.
        platform::testing::reset();
        platform::testing::resetFileDialogs();
        m_status.clear();
        platform::testing::queuePath(media);
        // Yes starts, Yes confirms the medium, No says there is no further medium, and Ok closes
        // the final note.
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::No, Answer::Ok});
        QVERIFY(backupOrRestore(m_app, nullptr, status(), MaintenanceMode::Restore));
        QCOMPARE(m_status, (QStringList{u"リストア中です…"_s, QString()}));
        shown = platform::testing::shownMessages();
        QCOMPARE(titlesShown(), QStringList(4, u"■ リストア（復元） ■"_s));
        QCOMPARE(shown[1].text, u"バックアップしたメディアをドライブにセットしてください。\r\rよろしいですか？"_s);
        QCOMPARE(shown[3].text, u"リストア（復元）を終了しました。"_s);
        // The backup's own record stays on the medium and is not copied into the data folder, nor
        // is a record of the restore left there.
        QCOMPARE(filesIn(data()), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(bytesOf(data() + it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
        // The restored group file's list table holds its customers as TblCst does.
        const QString differs = listDiffersFromEngine(m_app.data, 1);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // A backup made on another system may carry upper-case names; a journal left beside a file of the
    // data folder belongs to the file being replaced; partial copies are never restored.
    void restoreTakesCanonicalNamesAndClearsStaleJournals()
    {
        makeData(1);
        const QString media = folder(u"media"_s);
        // Copied by hand, so this medium has no backup record. A set without a record is still
        // accepted for restoring; only a record that contradicts the set stops it.
        QVERIFY(QFile::copy(m_app.data.databasePath(1), media + u"MLX30X01.MDB"_s));
        QFile part(media + u"mlx30x02.mdb.part"_s);
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.close();
        // SQLite ties a journal to a database by name alone. If this one stayed, it would be taken
        // as belonging to the restored file and could be played back into it.
        QFile journal(m_app.data.databasePath(1) + u"-journal"_s);
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write("stale");
        journal.close();
        const QByteArray restored = bytesOf(media + u"MLX30X01.MDB"_s);

        platform::testing::queuePath(media);
        // Run, media set, replace the file of the same name, no second medium.
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::Yes, Answer::No});
        QVERIFY(backupOrRestore(m_app, nullptr, status(), MaintenanceMode::Restore));
        const auto shown = platform::testing::shownMessages();
        // Start, medium, replacement, further medium and closing note. The partial copy on the
        // medium raises no question of its own.
        QCOMPARE(shown.size(), 5);
        QVERIFY(shown[2].text.contains(u"mlx30x01.mdb"_s));
        QCOMPARE(shown[2].text.right(8), u"置き換えますか？"_s);
        QCOMPARE(bytesOf(m_app.data.databasePath(1)), restored);
        QVERIFY(!QFile::exists(m_app.data.databasePath(1) + u"-journal"_s));
        // On a file system that tells the cases apart, keeping the medium's spelling would leave
        // two files for the same group, and the program would go on using the old one.
        QVERIFY(!QFile::exists(data() + u"MLX30X01.MDB"_s));
        QVERIFY(!QFile::exists(data() + u"mlx30x02.mdb"_s));
        QVERIFY(!QFile::exists(data() + u"mlx30x02.mdb.part"_s));
        QCOMPARE(factsOf(m_app.data, m_app.data.databasePath(1)).integrity, u"ok"_s);
    }

    // A backup cut off on the way leaves its record saying so; such a set is never restored, and the
    // data folder stays as it was.
    void incompleteBackupIsNeverRestored_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("backup cut off before its end") << u"record says incomplete"_s;
        QTest::newRow("a file of the set missing") << u"file missing"_s;
        QTest::newRow("a file of the set cut short") << u"file cut short"_s;
    }
    void incompleteBackupIsNeverRestored()
    {
        QFETCH(QString, damage);
        makeData(2);
        const QString media = folder(u"media"_s);
        platform::testing::queuePath(media);
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::Ok});
        QVERIFY(backupOrRestore(m_app, nullptr, status(), MaintenanceMode::Backup));
        const QString record = media + backupRecordName();
        if (damage == u"record says incomplete"_s) {
            // What the backup writes before its first file.
            QFile f(record);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("kuramasu backup set 1\nincomplete\n");
        } else if (damage == u"file missing"_s) {
            QVERIFY(QFile::remove(media + u"mlx30x02.mdb"_s));
        } else {
            QFile f(media + u"mlx30x02.mdb"_s);
            QVERIFY(f.resize(f.size() / 2));
        }
        // Taken after the medium was damaged and just before the restore, so any difference
        // afterwards is the restore's doing.
        QMap<QString, QByteArray> before;
        for (const QString &name : filesIn(data()))
            before.insert(name, bytesOf(data() + name));

        platform::testing::reset();
        platform::testing::resetFileDialogs();
        platform::testing::queuePath(media);
        // Start, medium, then Ok to the warning. No replacement question comes, although the data
        // folder holds files of the same names: the set is turned down before any file is
        // considered.
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::Ok});
        QVERIFY(!backupOrRestore(m_app, nullptr, status(), MaintenanceMode::Restore));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[2].kind, platform::MessageKind::Warning);
        QCOMPARE(shown[2].title, u"■ リストア（復元） ■"_s);
        QCOMPARE(shown[2].text, incompleteBackupText(media));
        QVERIFY(shown[2].text.contains(u"完了していない"_s));
        // The same listing also shows that a refused restore leaves no record of an unfinished one
        // behind.
        QCOMPARE(filesIn(data()), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(bytesOf(data() + it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // A restore cut off on the way is said at the next start, with the offer to run it again from the same
    // folder; Yes runs it (no folder asked for), No drops the record.
    void unfinishedRestoreIsOfferedAgain_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("run again") << true;
        QTest::newRow("declined") << false;
    }
    void unfinishedRestoreIsOfferedAgain()
    {
        QFETCH(bool, again);
        makeData(1);
        const QString media = folder(u"media"_s);
        platform::testing::queuePath(media);
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::Ok});
        QVERIFY(backupOrRestore(m_app, nullptr, status(), MaintenanceMode::Backup));
        const QByteArray backedUp = bytesOf(media + u"mlx30x01.mdb"_s);
        // The extra customer makes the data file differ from its backup. Only then can the bytes
        // tell later whether the restore was carried out.
        storage::CustomerRecord created;
        QVERIFY(storage::createCustomerFile(m_app.data, 1, created));
        QVERIFY(bytesOf(data() + u"mlx30x01.mdb"_s) != backedUp);
        // The restore was cut off after its record was written.
        testing::cancelCopyAfter(2);
        platform::testing::reset();
        platform::testing::resetFileDialogs();
        platform::testing::queuePath(media);
        // Start, medium, replacement, and Ok to the warning about the cancelled copy.
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::Yes, Answer::Ok});
        QVERIFY(!backupOrRestore(m_app, nullptr, status(), MaintenanceMode::Restore));
        testing::cancelCopyAfter(-1);
        // The record left in the data folder holds the path of the medium, which is how the next
        // start can repeat the restore without asking for a folder.
        QCOMPARE(unfinishedRestoreFolder(data()), media);

        platform::testing::reset();
        platform::testing::resetFileDialogs();
        // The first Yes accepts the offer. The rest are the usual answers of a restore: start,
        // medium, replacement, no further medium, and Ok to the closing note.
        if (again)
            platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::Yes, Answer::Yes, Answer::No, Answer::Ok});
        else
            platform::testing::scriptAnswers({Answer::No});
        QCOMPARE(offerUnfinishedRestore(m_app, nullptr, status()), again);
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown[0].title, u"■ リストア（復元） ■"_s);
        QCOMPARE(shown[0].text, unfinishedRestoreText(media));
        QVERIFY(shown[0].text.contains(u"もう一度リストア（復元）を実行しますか？"_s));
        QVERIFY(platform::testing::fileDialogRequests().isEmpty());
        // The record is gone in both rows: after Yes because the restore came to its end, after No
        // because declining drops it.
        QCOMPARE(unfinishedRestoreFolder(data()), QString());
        // The bytes match the backup only if the restore was run again. In the declined row they
        // still differ, so the cancelled attempt had not replaced this file.
        QCOMPARE(bytesOf(data() + u"mlx30x01.mdb"_s) == backedUp, again);
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
        // Nothing to offer at the start after.
        platform::testing::reset();
        platform::testing::scriptAnswers({});
        QVERIFY(!offerUnfinishedRestore(m_app, nullptr, status()));
        QVERIFY(platform::testing::shownMessages().isEmpty());
    }

    // Standalone, every file the maintenance writes is its owner's alone: compacted files, backup copies and
    // their record, restored files. In network operation a file keeps its permissions and a new one takes
    // the user's umask, as the shared folder wants.
    void privateFilesStayPrivate_data()
    {
        QTest::addColumn<bool>("network");
        QTest::newRow("standalone") << false;
        QTest::newRow("network") << true;
    }
    void privateFilesStayPrivate()
    {
        QFETCH(bool, network);
        // A fixed mask makes the expected permissions independent of the environment the test runs
        // in. The guard on the next line puts the old mask back on every way out, failed checks
        // included.
        const mode_t oldMask = ::umask(022);
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        constexpr auto kPrivate = QFile::ReadOwner | QFile::WriteOwner;
        // In octal, kPrivate is 600, kUmask is 644, which is 666 less the mask 022, and kShared is
        // 640. The last differs from both others, so a file that kept it can be told from a newly
        // created one.
        constexpr auto kUmask = kPrivate | QFile::ReadGroup | QFile::ReadOther;
        constexpr auto kShared = kPrivate | QFile::ReadGroup;
        const auto permissions = [](const QString &path) {
            // The owner's bits also show as the user's in Qt's answer; only the owner, group and other bits count.
            return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        };
        m_app.installation.mode = network ? OperatingMode::Network : OperatingMode::Standalone;
        // Set together with the mode and before makeData(), because the files get their
        // permissions when they are created.
        m_app.data.privateFiles = !network;
        makeData(2);
        for (const QString &name : filesIn(data()))
            QCOMPARE(permissions(data() + name), network ? kUmask : kPrivate);
        // A shared folder's administrator gave this file permissions of its own.
        QVERIFY(QFile::setPermissions(m_app.data.databasePath(1), kShared));

        platform::testing::scriptAnswers({Answer::Yes, Answer::Ok});
        optimiseDatabases(m_app, status());
        // In network operation the compacted file must take over the 640 set by hand, although it
        // is really a new file put in the old one's place. Standalone, the same 640 is narrowed to
        // 600 again.
        QCOMPARE(permissions(m_app.data.databasePath(1)), network ? kShared : kPrivate);
        QCOMPARE(permissions(m_app.data.databasePath(0)), network ? kUmask : kPrivate);

        const QString media = folder(u"media"_s);
        platform::testing::queuePath(media);
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::Ok});
        QVERIFY(backupOrRestore(m_app, nullptr, status(), MaintenanceMode::Backup));
        // Group 1 has 640 in the shared data folder, yet its copy on the medium is expected to be
        // 644: a backup file is a new file and follows the mask, not its source.
        for (const QString &name : filesIn(media))
            QVERIFY2(permissions(media + name) == (network ? kUmask : kPrivate), qPrintable(name));

        // With the folder emptied, the restored files are new as well and follow the mask, so
        // group 1 comes back with 644 in network operation.
        for (const QString &name : filesIn(data()))
            QVERIFY(QFile::remove(data() + name));
        platform::testing::reset();
        platform::testing::resetFileDialogs();
        platform::testing::queuePath(media);
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::No, Answer::Ok});
        QVERIFY(backupOrRestore(m_app, nullptr, status(), MaintenanceMode::Restore));
        // Without any file the loop below would have nothing to check and would pass.
        QVERIFY(!filesIn(data()).isEmpty());
        for (const QString &name : filesIn(data()))
            QVERIFY2(permissions(data() + name) == (network ? kUmask : kPrivate), qPrintable(name));
    }

    // A backup to full media: the question names the cause instead of the platform's I/O error.
    void backupToFullMediaSaysSo()
    {
        makeData(1);
        const QString media = folder(u"media"_s);
        platform::testing::queuePath(media);
        // Start, medium, No to the retry after the failed write, and Ok to the closing warning.
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::No, Answer::Ok});
        // The record of the set is written first; the first file's copy meets the full disk.
        faultlayer::arm(media, faultlayer::Call::Write, 2, faultlayer::Outcome::Fail, ENOSPC);
        QVERIFY(!backupOrRestore(m_app, nullptr, status(), MaintenanceMode::Backup));
        faultlayer::disarm();
        QVERIFY(faultlayer::fired());
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown[2].title, u"■ ファイルエラー ■"_s);
        QCOMPARE(shown[2].text, platform::fileErrorText(u"処理"_s, platform::FileCause::NoSpace));
        QCOMPARE(shown[3].text, u"ユーザによる中断かエラーのため、バックアップを完了できませんでした。"_s);
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // A restore onto a full disk: the record of the restore, written before the first file is replaced,
    // cannot be written; the question names the cause, the failure is in the log with its file, and the
    // data files stay as they were.
    void restoreOntoAFullDiskSaysSo()
    {
        makeData(1);
        const QString media = folder(u"media"_s);
        platform::testing::queuePath(media);
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::Ok});
        QVERIFY(backupOrRestore(m_app, nullptr, status(), MaintenanceMode::Backup));
        // Read after the backup and before the fault, for comparison with the file after the
        // failed restore.
        const QByteArray group = bytesOf(m_app.data.databasePath(1));
        QTemporaryDir logs;
        platform::setLogFolder(logs.path());
        platform::testing::reset();
        platform::testing::resetFileDialogs();
        platform::testing::queuePath(media);
        // Start, the media, replacing the files there; then No to the retry.
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::Yes, Answer::No, Answer::Ok});
        // Write 1 is the record of the restore, the first thing written in the data folder. The
        // replacement question has already been answered by then, so the file error is the fourth
        // message.
        faultlayer::arm(QDir(data()).absolutePath(), faultlayer::Call::Write, 1, faultlayer::Outcome::Fail, ENOSPC);
        QVERIFY(!backupOrRestore(m_app, nullptr, status(), MaintenanceMode::Restore));
        faultlayer::disarm();
        QVERIFY(faultlayer::fired());
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 5);
        QCOMPARE(shown[3].title, u"■ ファイルエラー ■"_s);
        QCOMPARE(shown[3].text, platform::fileErrorText(u"処理"_s, platform::FileCause::NoSpace));
        QCOMPARE(shown[4].text, u"ユーザによる中断かエラーのため、リストア（復元）を完了できませんでした。"_s);
        QCOMPARE(bytesOf(m_app.data.databasePath(1)), group);
        QFile log(platform::logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString lines = QString::fromUtf8(log.readAll());
        platform::setLogFolder(QString());
        QVERIFY2(lines.contains(u"no space left"_s) && lines.contains(unfinishedRestoreRecordName()),
                 qPrintable(lines));
        // A record left here would make the next start offer to repeat a restore that never
        // replaced a file.
        QVERIFY(!QFile::exists(data() + unfinishedRestoreRecordName()));
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // Two media in turn: Yes to the exchange question copies again from the same folder.
    void restoreFromTwoMedia()
    {
        // The medium holds a single settings file and makeData() is not called, so the first round
        // finds nothing to replace.
        const QString media = folder(u"media"_s);
        QFile first(media + u"mlx30x.dt1"_s);
        QVERIFY(first.open(QIODevice::WriteOnly));
        first.write("first");
        first.close();
        platform::testing::queuePath(media);
        // Start, medium, Yes to another medium, Yes to replacing the file the first round brought,
        // then No to a third round. Only one folder is queued, as the second round must not ask
        // for it again.
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::Yes, Answer::Yes, Answer::No});
        QVERIFY(backupOrRestore(m_app, nullptr, status(), MaintenanceMode::Restore));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 6);
        const QString exchange = u"現在のバックアップメディア分のリストアを終了しました。\r\r"
                                 u"バックアップメディアを交換してリストアを続行しますか？\r"
                                 u"（続行する場合、バックアップメディアを交換してください）"_s;
        QCOMPARE(shown[2].text, exchange);
        QVERIFY(shown[3].text.endsWith(u"置き換えますか？"_s)); // the first medium's file is there now
        QCOMPARE(shown[4].text, exchange);
        QCOMPARE(shown[5].kind, platform::MessageKind::Information);
        QCOMPARE(shown[5].text, u"リストア（復元）を終了しました。"_s);
        QCOMPARE(bytesOf(data() + u"mlx30x.dt1"_s), QByteArray("first"));
        // Each round sets the status text and clears it again, so two rounds give two pairs.
        QCOMPARE(m_status, (QStringList{u"リストア中です…"_s, QString(), u"リストア中です…"_s, QString()}));
    }

    // Nothing to copy, a cancelled copy, a declined replacement: the failure warning, never success.
    void failedCopiesWarn_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("cancelAfter");
        QTest::addColumn<QList<Answer>>("answers");
        const QList<Answer> restoreRun{Answer::Yes, Answer::Yes};
        QTest::newRow("restore from an empty folder")
            << int(MaintenanceMode::Restore) << u"empty"_s << -1 << restoreRun;
        QTest::newRow("restore cancelled")
            << int(MaintenanceMode::Restore) << u"media"_s << 0 << QList<Answer>{Answer::Yes, Answer::Yes, Answer::Yes};
        QTest::newRow("restore, replacing declined")
            << int(MaintenanceMode::Restore) << u"media"_s << -1 << QList<Answer>{Answer::Yes, Answer::Yes, Answer::No};
        QTest::newRow("backup of an empty data folder")
            << int(MaintenanceMode::Backup) << u"media"_s << -1 << restoreRun;
        QTest::newRow("backup cancelled") << int(MaintenanceMode::Backup) << u"media"_s << 1 << restoreRun;
        QTest::newRow("backup into the data folder") << int(MaintenanceMode::Backup) << u"data"_s << -1 << restoreRun;
    }
    void failedCopiesWarn()
    {
        QFETCH(int, mode);
        QFETCH(QString, source);
        QFETCH(int, cancelAfter);
        QFETCH(QList<Answer>, answers);
        const bool backup = MaintenanceMode(mode) == MaintenanceMode::Backup;
        // The row with the empty data folder gets no files on purpose, since having nothing to
        // back up is what it tests.
        if (backup && (cancelAfter >= 0 || source == u"data"_s))
            makeData(1);
        // For the source "data" this is the session's own data folder, which init() created under
        // the same name. The backup would then copy the files onto themselves and has to be
        // refused.
        const QString media = folder(source);
        // The same group file lies on the medium and in the data folder, so the restore has to ask
        // before replacing it.
        if (!backup && source == u"media"_s) {
            makeData(1);
            QVERIFY(QFile::copy(m_app.data.databasePath(1), media + u"mlx30x01.mdb"_s));
        }
        const QStringList before = filesIn(backup ? media : data());
        testing::cancelCopyAfter(cancelAfter);
        platform::testing::queuePath(media);
        platform::testing::scriptAnswers({});
        for (Answer a : answers)
            platform::testing::queueAnswer(a);
        platform::testing::queueAnswer(Answer::Ok); // the closing warning
        QVERIFY(!backupOrRestore(m_app, nullptr, status(), MaintenanceMode(mode)));
        const auto shown = platform::testing::shownMessages();
        const QString name = backup ? u"バックアップ"_s : u"リストア（復元）"_s;
        QCOMPARE(shown.last().kind, platform::MessageKind::Warning);
        QCOMPARE(shown.last().title, u"■ "_s + name + u" ■"_s);
        QCOMPARE(shown.last().text, u"ユーザによる中断かエラーのため、"_s + name + u"を完了できませんでした。"_s);
        // Every queued answer must have been used. Together with the check for unexpected
        // questions, this fixes the exact number of questions in each row.
        QCOMPARE(platform::testing::pendingAnswers(), 0);
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
        // A backup cancelled after its first step may already have written to the medium, so its
        // target is not compared. A restore, a copy stopped at once and a backup onto itself must
        // leave the target's file list as it was.
        if (cancelAfter == 0 || !backup || source == u"data"_s)
            QCOMPARE(filesIn(backup ? media : data()), before);
        // Even where whole files may remain after cancelling, a half-written one must not.
        for (const QString &name : filesIn(media))
            QVERIFY(!name.endsWith(u".part"_s));
    }

    // The caution line of the three confirmations appears in network operation only.
    void cautionLines_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<int>("function");
        QTest::addColumn<QString>("expected");
        // The sentence is put together from parts because only its verb differs: compaction warns
        // about the program being in use elsewhere, backup and restore about it running there.
        const QString caution = u"\r（注意：他のＰＣ（パソコン）で『クラマス 3.0』"_s;
        const QString end = u"されていないことを確認してから実行してください）"_s;
        const QString sure = u"\r\rよろしいですか？"_s;
        QTest::newRow("compaction, standalone") << false << 0 << u"ファイル最適化を実行します。"_s + sure;
        QTest::newRow("compaction, network")
            << true << 0 << u"ファイル最適化を実行します。"_s + caution + u"が使用"_s + end + sure;
        QTest::newRow("backup, standalone") << false << 1 << u"バックアップを実行します。"_s + sure;
        QTest::newRow("backup, network") << true << 1
                                         << u"バックアップを実行します。"_s + caution + u"が稼動"_s + end + sure;
        QTest::newRow("restore, standalone") << false << 2 << u"リストア（復元）を実行します。"_s + sure;
        QTest::newRow("restore, network")
            << true << 2 << u"リストア（復元）を実行します。"_s + caution + u"が稼動"_s + end + sure;
    }
    void cautionLines()
    {
        QFETCH(bool, network);
        QFETCH(int, function);
        QFETCH(QString, expected);
        m_app.installation.mode = network ? OperatingMode::Network : OperatingMode::Standalone;
        // No ends each function at its first question. That question is therefore the only
        // message, and no folder is asked for.
        platform::testing::scriptAnswers({Answer::No});
        if (function == 0)
            optimiseDatabases(m_app, status());
        else
            backupOrRestore(m_app, nullptr, status(),
                            function == 1 ? MaintenanceMode::Backup : MaintenanceMode::Restore);
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, platform::MessageKind::Question);
        QCOMPARE(shown[0].text, expected);
        QVERIFY(platform::testing::fileDialogRequests().isEmpty());
    }

    // The initial menu's restore button: a restore that brings the CommonDatabase back enables the
    // functions that need it.
    void restoreFromTheMenuRefreshesTheEnabling()
    {
        makeData(1);
        const QString media = folder(u"media"_s);
        // Moving the files instead of copying them fills the medium and empties the data folder in
        // one step. The moved set has no backup record, and the restore accepts it that way.
        for (const QString &name : filesIn(data()))
            QVERIFY(QFile::rename(data() + name, media + name));
        Workbench workbench(m_app);
        InitialMenu menu(m_app, workbench.commands());
        // A missing common file is no failure of the probe. It returns true and merely leaves the
        // functions that need the file disabled, which the next line confirms.
        QVERIFY(menu.probeCommonDatabase());
        QVERIFY(!menu.findChild<QToolButton *>(u"compact"_s)->isEnabled());
        platform::testing::queuePath(media);
        // Start, medium, and no further medium. Nothing is replaced, as the data folder was
        // emptied above.
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes, Answer::No});
        QTest::mouseClick(menu.findChild<QToolButton *>(u"restore"_s), Qt::LeftButton);
        QCOMPARE(platform::testing::shownMessages().last().text, u"リストア（復元）を終了しました。"_s);
        // The menu must look for the common file again by itself after the restore, since the test
        // does not call the probe a second time.
        for (const QString &name : {u"compact"_s, u"backup"_s, u"sl1"_s})
            QVERIFY2(menu.findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
        QCOMPARE(menu.statusText(), QString());
    }
};

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
