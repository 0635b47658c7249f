// A write that fails on a full disk or a read-only folder says why: the result carries the cause the
// system named, for the file-error question, and the failure is in the log with its file.

#include "faultlayer.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "storage/bulkchange.h"
#include "storage/configstore.h"
#include "storage/customerfiles.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/engine.h"
#include "storage/initialvaluesstore.h"
#include "storage/itemmove.h"
#include "storage/masters.h"
#include "storage/startup.h"
#include "storage/values.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include "tempdatafolder.h"

using namespace Qt::StringLiterals;
using namespace storage;
using platform::FileCause;

namespace {

// Drives nine kinds of storage write through one function and checks how each behaves when a file
// call fails. Each data row pairs a write with the call to break, the errno to raise, and the
// cause and file name to expect. The test builds a fresh data folder, snapshots two databases,
// arms the fault, runs the write, then disarms before checking. The same write is then repeated on
// the same folder without the fault. The fault layer, the log folder and the clock are
// process-wide state, so they are set before the write that depends on them.
enum class Write { BulkChange, ItemMove, Import, Transfer, Delete, InitialValues, ItemSettings, Master, Compaction };

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The write of the row, on group 1 (customer "C1") or the common file.
Result write(DataFolder &data, Write what, const QString &id)
{
    // Every case returns by itself, and there is no default, so a compiler that checks enum
    // switches can point out an enumerator added without a case.
    switch (what) {
    case Write::BulkChange: {
        QStringList cells(kBasicItems);
        cells[0] = u"一括"_s;
        QList<BulkWrittenRow> written;
        QString error;
        // Starts as Unknown, so a failure that reports no cause doesn't match any row's expected
        // cause.
        FileCause cause = FileCause::Unknown;
        const BulkChangeResult r =
            writeBulkChange(data, 1, {{1, id, cells}}, true, written, nullptr, {}, &error, &cause);
        return r == BulkChangeResult::Written ? Result::done() : Result::failed(error, cause);
    }
    case Write::ItemMove: {
        ItemMove move = ItemMove::identity();
        // Element 0 stands for slot 1 and holds the item that goes there: slot 1 takes item 2 and
        // slot 2 takes item 1. Both lines are needed, since setting only one would place an item
        // twice and lose the other.
        move.strings[0] = 2;
        move.strings[1] = 1;
        return moveItems(data, 1, move);
    }
    case Write::Import: {
        CustomerWriter writer;
        CustomerRecord r = newCustomerRecord(QString());
        // Stops at the first step that fails; the writer then supplies that step's text and cause.
        if (writer.open(data, 1) && writer.add(r) && writer.commit())
            return Result::done();
        return Result::failed(writer.errorText(), writer.failureCause());
    }
    case Write::Transfer: {
        CustomerSelection written;
        return transferCustomerFiles(data, Transfer::Copy, 1, 2, {{1, id}}, written);
    }
    case Write::Delete: {
        CustomerSelection deleted;
        return deleteCustomerFiles(data, 1, {{1, id}}, deleted);
    }
    case Write::InitialValues: {
        GeneralSettings general = data.general;
        // A copy, so the new name never reaches data.config and the repeated write starts from the
        // same settings.
        auto classes = data.config.classes;
        classes[0].name = u"新しいクラス"_s;
        return saveInitialValues(data.database(0), data.generalSettingsPath(), general, classes, data.config.groups);
    }
    case Write::ItemSettings: {
        auto items = data.config.items;
        items[0].stringHeadings[0] = u"新しい項目"_s;
        return writeItemDefinitions(data.database(0), items);
    }
    case Write::Master:
        return saveMaster(data.database(0), 101, {u"一つ目"_s, u"二つ目"_s});
    case Write::Compaction:
        // The temporary file lies in the data folder, which is the folder the fault is armed for.
        return compactDatabaseFileInPlace(data.databasePath(1), data.dataFolder + u"tmp.mdb"_s, data.password);
    }
    return Result::failed(u"no such write"_s);
}

} // namespace

class TestFailureCauses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { platform::testing::setNow(QDateTime(QDate(2026, 12, 1), QTime(10, 0))); }

    void theCauseComesWithTheFailure_data()
    {
        // The order and types of the columns must match the values streamed into each row, and the
        // names must match the QFETCH calls.
        QTest::addColumn<Write>("what");
        QTest::addColumn<faultlayer::Call>("call");
        QTest::addColumn<int>("error");
        QTest::addColumn<FileCause>("cause");
        QTest::addColumn<QString>("file"); // the file the log line names
        using faultlayer::Call;
        const QString group = u"mlx30x01.mdb"_s, common = u"mlx30x00.mdb"_s;
        QTest::newRow("bulk change, full disk")
            << Write::BulkChange << Call::Write << ENOSPC << FileCause::NoSpace << group;
        QTest::newRow("item move, full disk")
            << Write::ItemMove << Call::Write << ENOSPC << FileCause::NoSpace << common;
        QTest::newRow("import, full disk") << Write::Import << Call::Write << ENOSPC << FileCause::NoSpace << group;
        QTest::newRow("copy, full disk") << Write::Transfer << Call::Write << ENOSPC << FileCause::NoSpace << group;
        QTest::newRow("delete, full disk") << Write::Delete << Call::Write << ENOSPC << FileCause::NoSpace << group;
        QTest::newRow("initial values, full disk")
            << Write::InitialValues << Call::Write << ENOSPC << FileCause::NoSpace << common;
        // The settings file is replaced by rename once the common file's rows are written.
        QTest::newRow("initial values, read-only settings file")
            << Write::InitialValues << Call::Rename << EROFS << FileCause::ReadOnly << u"mlx30x.dt1"_s;
        QTest::newRow("item settings, full disk")
            << Write::ItemSettings << Call::Write << ENOSPC << FileCause::NoSpace << common;
        QTest::newRow("master, full disk") << Write::Master << Call::Write << ENOSPC << FileCause::NoSpace << common;
        // The two compaction rows name different files: a failed write concerns the temporary
        // file, a failed rename the group database it was to replace.
        QTest::newRow("compaction, full disk")
            << Write::Compaction << Call::Write << ENOSPC << FileCause::NoSpace << u"tmp.mdb"_s;
        QTest::newRow("compaction, read-only folder")
            << Write::Compaction << Call::Rename << EROFS << FileCause::ReadOnly << group;
    }
    // Each write under the failing call: it fails with the cause, leaves the files it writes as they were,
    // and the log names the file; without the fault the same write goes through.
    void theCauseComesWithTheFailure()
    {
        QFETCH(Write, what);
        QFETCH(faultlayer::Call, call);
        QFETCH(int, error);
        QFETCH(FileCause, cause);
        QFETCH(QString, file);
        // A new log folder for each row, so a line logged by an earlier row can't satisfy the file
        // name check.
        QTemporaryDir logs;
        platform::setLogFolder(logs.path());
        TempDataFolder dir(u"data"_s);
        DataFolder &data = dir.data();
        QVERIFY(loadStorageAtStartup(data));
        CustomerRecord created;
        QVERIFY(createCustomerFile(data, 1, created));
        // Taken after the customer is created and before the fault is armed, so any difference
        // comes from the failed write.
        const QByteArray common = bytesOf(data.databasePath(0));
        const QByteArray group = bytesOf(data.databasePath(1));

        faultlayer::arm(QDir(data.dataFolder).absolutePath(), call, 1, faultlayer::Outcome::Fail, error);
        const Result failed = write(data, what, created.qIdu);
        faultlayer::disarm();
        // Shows that the armed call was really reached; otherwise the failure could have another
        // origin.
        QVERIFY(faultlayer::fired());
        QVERIFY(!failed.ok());
        QVERIFY2(failed.cause() == cause, qPrintable(failed.error()));
        // For the row that fails at the settings file's rename, this also shows that the rows
        // already written to the common file were undone.
        QCOMPARE(bytesOf(data.databasePath(0)), common);
        QCOMPARE(bytesOf(data.databasePath(1)), group);
        QFile log(platform::logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString lines = QString::fromUtf8(log.readAll());
        QVERIFY2(lines.contains(file), qPrintable(lines));
        platform::setLogFolder(QString());

        // Needs the record to have survived the failure: a delete, for instance, must still find
        // the same id.
        const Result written = write(data, what, created.qIdu);
        QVERIFY2(written.ok(), qPrintable(written.error()));
    }
};

QTEST_GUILESS_MAIN(TestFailureCauses)
#include "tst_failurecauses.moc"
