// Crash points: every operation that rewrites data files is cut off at a write, a sync, a rename or an
// unlink (the process ends there, as a kill or a power cut ends it, or the call fails, as a full or failing
// disk makes it). Afterwards every file opens, passes the engine's integrity check and holds all the data
// from before or all from after; a restore, which replaces whole files one by one, leaves each file old or
// new and a record that makes the next start offer to run it again.

#include "app/maintenance.h"
#include "shell/state.h"

#include "exchange/conversion.h"
#include "faultlayer.h"
#include "jetwriter.h"
#include "platform/clock.h"
#include "platform/filedialogs.h"
#include "platform/message.h"
#include "previousdata.h"
#include "storage/bulkchange.h"
#include "storage/customerfiles.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/engine.h"
#include "storage/itemmove.h"
#include "storage/startup.h"
#include "storage/values.h"
#include "tempdatafolder.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <unistd.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using faultlayer::Call;
using faultlayer::Outcome;

namespace {

enum class Operation { Save, Copy, Move, BulkChange, ItemMove, Import, Conversion, Restore };

const char *operationName(Operation op)
{
    switch (op) {
    case Operation::Save:
        return "save";
    case Operation::Copy:
        return "copy";
    case Operation::Move:
        return "move";
    case Operation::BulkChange:
        return "bulk change";
    case Operation::ItemMove:
        return "item move";
    case Operation::Import:
        return "import";
    case Operation::Conversion:
        return "conversion";
    case Operation::Restore:
        return "restore";
    }
    return "?";
}

bool isDataFile(const QString &name)
{
    // Not the engine's journals (a super-journal "-mj…" of a transaction over several files included),
    // partial copies or temporary files.
    return name.startsWith(u"mlx30x"_s) && !name.endsWith(u"-journal"_s) && !name.contains(u"-mj"_s)
           && !name.endsWith(u".part"_s) && !name.endsWith(u".tmp"_s);
}

// The logical contents of one file: for a database every row of every table (after the engine has rolled
// back what a cut-off write left, as the next start does), else the bytes. integrity receives the engine's
// verdict ("ok" for a sound file).
QByteArray contentsOf(const QString &path, const QString &password, QString *integrity)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!path.endsWith(u".mdb"_s)) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            digest.addData(f.readAll());
        *integrity = u"ok"_s;
        return digest.result();
    }
    {
        storage::Database db;
        if (!db.open(path, storage::Access::Exclusive, password)) {
            *integrity = u"does not open: "_s + db.errorText();
            return {};
        }
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *integrity = u"does not open"_s;
        sqlite3_close(db);
        return {};
    }
    const QByteArray key = "PRAGMA key = '" + password.toUtf8() + "'";
    sqlite3_exec(db, key.constData(), nullptr, nullptr, nullptr);
    const auto each = [db](const QByteArray &sql, const std::function<void(sqlite3_stmt *)> &row) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            row(s);
        sqlite3_finalize(s);
        return rc == SQLITE_DONE;
    };
    each("PRAGMA integrity_check", [&](sqlite3_stmt *s) {
        *integrity = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    });
    QList<QByteArray> tables;
    each("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
         [&](sqlite3_stmt *s) { tables.append(reinterpret_cast<const char *>(sqlite3_column_text(s, 0))); });
    for (const QByteArray &table : tables) {
        digest.addData(table);
        // In the order of the key, so that a rewrite that keeps every value reads alike.
        each("SELECT * FROM \"" + table + "\" ORDER BY 1, rowid", [&](sqlite3_stmt *s) {
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                const auto *bytes = static_cast<const char *>(sqlite3_column_blob(s, c));
                digest.addData(QByteArrayView(bytes, sqlite3_column_bytes(s, c)));
                digest.addData("\x1f");
            }
            digest.addData("\x1e");
        });
    }
    sqlite3_close(db);
    return digest.result();
}

using FolderState = QMap<QString, QByteArray>;

// Every data file of the folder with its contents; failures names the files that do not open or are not
// sound.
FolderState stateOf(const QString &folder, const QString &password, QStringList *failures = nullptr)
{
    FolderState state;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (!isDataFile(name))
            continue;
        QString integrity;
        state.insert(name, contentsOf(folder + name, password, &integrity));
        if (integrity != u"ok"_s && failures)
            failures->append(name + u": "_s + integrity);
    }
    return state;
}

void copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + name, to + name);
}

QStringList cellsWith(const QString &first)
{
    QStringList cells(storage::kBasicItems);
    cells[0] = first;
    return cells;
}

// The data folder of the tests: files without a password, which open without a key derivation (the
// journal and the rollback work alike with one).
bool loaded(storage::DataFolder &data, const QString &folder)
{
    data = storage::DataFolder();
    useFolder(data, folder);
    data.password = QString();
    return storage::loadStorageAtStartup(data);
}

const QDateTime kNow(QDate(2026, 12, 1), QTime(10, 0));

// Runs the operation on the data folder; true when it reports success. Nothing here may stop the
// process (it also runs in the child that the fault layer ends).
bool run(Operation op, const QString &folder, const QString &media, const QString &previous)
{
    storage::DataFolder data;
    if (!loaded(data, folder))
        return false;
    // The customers of group 1, in the list's order. Not for the restore: reading a file rolls back what a
    // cut-off write left, which the restore must do on its own.
    QList<storage::CustomerListEntry> list;
    if (op != Operation::Restore && !storage::loadCustomerList(data, 1, {}, list))
        return false;
    QStringList ids;
    for (const storage::CustomerListEntry &e : list)
        ids.append(e.id);
    storage::CustomerSelection selection;
    for (int i = 0; i < ids.size(); ++i)
        selection.append({i + 1, ids[i]});
    storage::CustomerSelection written;
    switch (op) {
    case Operation::Save: {
        storage::CustomerRecord r;
        if (ids.isEmpty() || storage::loadCustomer(data, 1, ids.first(), r) != storage::CustomerLoad::Loaded)
            return false;
        r.qClpAabStr = storage::joinClip(cellsWith(u"保存後"_s).mid(0, 36), storage::ClipForm::Column);
        r.qOboe = QString(4000, u'メ'); // a row over several pages
        return storage::saveCustomer(data, 1, r).ok();
    }
    case Operation::Copy:
    case Operation::Move:
        return storage::transferCustomerFiles(data, op == Operation::Copy ? storage::Transfer::Copy
                                                                          : storage::Transfer::Move,
                                              1, 2, selection, written)
            .ok();
    case Operation::BulkChange: {
        QList<storage::BulkChangeRow> rows;
        for (int i = 0; i < ids.size(); ++i)
            rows.append({i + 1, ids[i], cellsWith(u"一括変更後"_s + QString::number(i))});
        QList<storage::BulkWrittenRow> done;
        return storage::writeBulkChange(data, 1, rows, true, done) == storage::BulkChangeResult::Written;
    }
    case Operation::ItemMove: {
        storage::ItemMove move = storage::ItemMove::identity();
        move.strings[0] = 2;
        move.strings[1] = 1;
        return storage::moveItems(data, 1, move).ok();
    }
    case Operation::Import: {
        storage::CustomerWriter writer;
        if (!writer.open(data, 1))
            return false;
        for (int i = 0; i < 3; ++i) {
            storage::CustomerRecord r = storage::newCustomerRecord(QString());
            r.qClpAabStr = storage::joinClip(cellsWith(u"取込"_s + QString::number(i)).mid(0, 36),
                                             storage::ClipForm::Column);
            if (!writer.add(r))
                return false;
        }
        return writer.commit();
    }
    case Operation::Conversion: {
        exchange::ConversionReport report;
        return exchange::convertCustomers(data, previous, {}, report).ok();
    }
    case Operation::Restore: {
        platform::testing::reset();
        platform::testing::resetFileDialogs();
        platform::testing::queuePath(media);
        // Run, media set, replace the files, no second medium; the closing message. A failed copy's
        // retry question is answered No.
        platform::testing::scriptAnswers({platform::Answer::Yes, platform::Answer::Yes, platform::Answer::Yes,
                                          platform::Answer::No, platform::Answer::Ok});
        shell::AppSession app;
        app.data = data;
        return shell::backupOrRestore(app, nullptr, {}, shell::MaintenanceMode::Restore);
    }
    }
    return false;
}

} // namespace

class TestCrashPoints : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_template; // the data folder every case starts from
    QString m_media;    // a complete backup of other data, for the restore
    QString m_previous; // previous-version files, for the conversion
    // The template after a save cut off at its commit: a group file with a journal it still needs.
    QString m_hotTemplate;

    QString path(const QString &name) const { return m_dir.filePath(name) + u'/'; }

    // Runs the operation in a process of its own (this program, started again in its child mode) that the
    // fault layer ends or fails at the n-th call of kind. Returns its exit code
    // (faultlayer::kEndedExitCode when it was ended there).
    int runInChild(Operation op, const QString &folder, Call kind, int n, Outcome outcome)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"CRASHPOINT_CHILD"_s, u"%1 %2 %3 %4"_s.arg(int(op)).arg(int(kind)).arg(n).arg(int(outcome)));
        env.insert(u"CRASHPOINT_FOLDERS"_s, QStringList{folder, m_media, m_previous}.join(u'\n'));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForFinished(60000))
            return -1;
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        platform::testing::setNow(kNow);
        m_template = path(u"template"_s);
        m_media = path(u"media"_s);
        m_previous = path(u"previous"_s);
        QVERIFY(QDir().mkpath(m_previous));
        storage::DataFolder data;
        QVERIFY(QDir().mkpath(m_template));
        QVERIFY(loaded(data, m_template));
        for (int group : {1, 2}) {
            for (int i = 0; i < 4; ++i) {
                storage::CustomerRecord r;
                QVERIFY(storage::createCustomerFile(data, group, r));
                r.qClpAabStr = storage::joinClip(cellsWith(u"顧客"_s + QString::number(group * 10 + i)).mid(0, 36),
                                                 storage::ClipForm::Column);
                QVERIFY(storage::saveCustomer(data, group, r));
            }
        }
        // The backup to restore: the same files with other contents.
        const QString other = path(u"other"_s);
        copyFolder(m_template, other);
        storage::DataFolder otherData;
        QVERIFY(loaded(otherData, other));
        for (int group = 1; group <= 3; ++group) {
            storage::CustomerRecord r;
            QVERIFY(storage::createCustomerFile(otherData, group, r));
        }
        QVERIFY(QDir().mkpath(m_media));
        platform::testing::reset();
        platform::testing::resetFileDialogs();
        platform::testing::queuePath(m_media);
        platform::testing::scriptAnswers({platform::Answer::Yes, platform::Answer::Yes, platform::Answer::Ok});
        shell::AppSession app;
        app.data = otherData;
        QVERIFY(shell::backupOrRestore(app, nullptr, {}, shell::MaintenanceMode::Backup));

        // The save ends the process after it wrote pages of the file and before its journal was let go: the
        // first sync after which the file without its journal reads otherwise than with it.
        m_hotTemplate = path(u"hot"_s);
        const QString probe = path(u"probe"_s);
        bool needsItsJournal = false;
        for (int n = 1; n <= 6 && !needsItsJournal; ++n) {
            copyFolder(m_template, m_hotTemplate);
            QCOMPARE(runInChild(Operation::Save, m_hotTemplate, Call::Sync, n, Outcome::EndProcess),
                     faultlayer::kEndedExitCode);
            if (!QFileInfo::exists(m_hotTemplate + u"mlx30x01.mdb-journal"_s))
                continue;
            copyFolder(m_hotTemplate, probe);
            const FolderState withJournal = stateOf(probe, QString());
            copyFolder(m_hotTemplate, probe);
            QVERIFY(QFile::remove(probe + u"mlx30x01.mdb-journal"_s));
            QStringList damaged;
            needsItsJournal = stateOf(probe, QString(), &damaged) != withJournal || !damaged.isEmpty();
        }
        QVERIFY(needsItsJournal);

        jetfixture::PreviousCustomer c;
        c.qIdn = u"0000000000000001"_s;
        c.strings = {u"前の版の顧客"_s};
        for (const char16_t *name : {u"mlx20_01.mdb", u"mlx20_03.mdb"})
            QVERIFY(jetfixture::writeJetFile(m_previous + QString::fromUtf16(name), jetfixture::JetVersion::Jet4,
                                             {jetfixture::customerTable({c, c})}));
    }

    void cutOffOperationsLeaveBeforeOrAfter_data()
    {
        QTest::addColumn<Operation>("op");
        QTest::addColumn<Call>("kind");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("hotJournal");
        for (Operation op : {Operation::Save, Operation::Copy, Operation::Move, Operation::BulkChange,
                             Operation::ItemMove, Operation::Import, Operation::Conversion, Operation::Restore})
            for (Call kind : {Call::Write, Call::Sync, Call::Rename, Call::Unlink})
                for (Outcome outcome : {Outcome::EndProcess, Outcome::Fail})
                    QTest::addRow("%s, %s %s", operationName(op), faultlayer::name(kind),
                                  outcome == Outcome::EndProcess ? "ends the process" : "fails")
                        << op << kind << outcome << false;
        // A restore over a file that a crash left with a journal it needs.
        for (Call kind : {Call::Write, Call::Rename, Call::Unlink})
            QTest::addRow("restore over a cut-off save, %s ends the process", faultlayer::name(kind))
                << Operation::Restore << kind << Outcome::EndProcess << true;
    }
    void cutOffOperationsLeaveBeforeOrAfter()
    {
        QFETCH(Operation, op);
        QFETCH(Call, kind);
        QFETCH(Outcome, outcome);
        QFETCH(bool, hotJournal);
        const QString password;
        const QString start = hotJournal ? m_hotTemplate : m_template;
        const QString folder = path(u"case"_s);
        // The state before, read from a copy: reading rolls a needed journal back.
        copyFolder(start, folder);
        const FolderState before = stateOf(folder, password);

        // The run to its end gives the state after, and how many calls of the kind it makes.
        copyFolder(start, folder);
        faultlayer::arm(folder, kind, 0, outcome);
        QVERIFY(run(op, folder, m_media, m_previous));
        faultlayer::disarm();
        const int calls = faultlayer::count(kind);
        const FolderState after = stateOf(folder, password);
        QVERIFY(after != before);
        if (calls == 0)
            QSKIP("the operation makes no such call");

        // Every call of the kind when they are few; else the first ones, some between and the last.
        QList<int> points{1, 2, 3, calls / 4, calls / 2, (3 * calls) / 4, calls - 1, calls};
        if (calls <= 40) {
            points.clear();
            for (int n = 1; n <= calls; ++n)
                points.append(n);
        }
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        for (int n : points) {
            if (n < 1 || n > calls)
                continue;
            copyFolder(start, folder);
            const int exit = runInChild(op, folder, kind, n, outcome);
            QVERIFY2(exit == faultlayer::kEndedExitCode || exit == 0 || exit == 1,
                     qPrintable(u"call %1: the child ended with %2"_s.arg(n).arg(exit)));
            QStringList failures;
            const FolderState now = stateOf(folder, password, &failures);
            QVERIFY2(failures.isEmpty(), qPrintable(u"call %1: "_s.arg(n) + failures.join(u"; "_s)));
            if (op != Operation::Restore) {
                QStringList differ;
                for (auto it = now.cbegin(); it != now.cend(); ++it)
                    if (it.value() != before.value(it.key()))
                        differ.append(it.key() + (it.value() == after.value(it.key()) ? u"(new)"_s : u"(neither)"_s));
                QVERIFY2(now == before || now == after,
                         qPrintable(u"call %1 (exit %2): mixed data: "_s.arg(n).arg(exit) + differ.join(u' ')));
                continue;
            }
            for (auto it = now.cbegin(); it != now.cend(); ++it)
                QVERIFY2(it.value() == before.value(it.key()) || it.value() == after.value(it.key()),
                         qPrintable(u"call %1: %2 is neither old nor new"_s.arg(n).arg(it.key())));
            // Part old and part new: the next start says so and offers the restore again.
            if (now != before && now != after)
                QVERIFY2(!shell::unfinishedRestoreFolder(folder).isEmpty(),
                         qPrintable(u"call %1: a mixed data folder without the record of its restore"_s.arg(n)));
        }
    }
};

// Started again by runInChild (CRASHPOINT_CHILD "<operation> <kind> <n> <outcome>", CRASHPOINT_FOLDERS the
// data folder, the media and the previous-version folder), the program runs one operation under the
// armed fault layer and ends: 0 done, 1 failed, faultlayer::kEndedExitCode ended by the layer.
int runChild(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList order = qEnvironmentVariable("CRASHPOINT_CHILD").split(u' ');
    const QStringList folders = qEnvironmentVariable("CRASHPOINT_FOLDERS").split(u'\n');
    if (order.size() != 4 || folders.size() != 3)
        return 2;
    platform::testing::setNow(kNow);
    faultlayer::arm(folders[0], Call(order[1].toInt()), order[2].toInt(), Outcome(order[3].toInt()));
    const bool ok = run(Operation(order[0].toInt()), folders[0], folders[1], folders[2]);
    faultlayer::disarm();
    ::_exit(ok ? 0 : 1);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("CRASHPOINT_CHILD"))
        return runChild(argc, argv);
    QApplication application(argc, argv);
    TestCrashPoints test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_crashpoints.moc"
