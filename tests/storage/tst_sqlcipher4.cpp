// Runs over SQLCipher 4 (the storage library built a second time over its source, see CMakeLists.txt):
// the files the program writes over SQLCipher 3 open, read, change and are made new here, and stay files
// that SQLCipher 3 (the sqlcipher shell of the system) reads.
#include "storage/customerstore.h"
#include "storage/engine.h"
#include "storage/startup.h"

#include "tempdatafolder.h"

#include <sqlite3.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What the sqlcipher shell (SQLCipher 3) prints for the statements on the file, the password given on
// its input.
QString shell3(const QString &file, const QString &password, const QString &statements)
{
    QProcess p;
    p.start(QStringLiteral(SQLCIPHER3_SHELL), {file});
    p.write((u"PRAGMA key = '"_s + password + u"';\n"_s + statements).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Every database file of the folder passes SQLCipher 3's integrity check with 1 KB pages.
void checkedBySqlcipher3(const storage::DataFolder &data)
{
    for (int i = 0; i <= storage::kGroups; ++i)
        QCOMPARE(shell3(data.databasePath(i), data.password, u"PRAGMA page_size;\nPRAGMA integrity_check;\n"_s),
                 u"1024\nok"_s);
}

} // namespace

class TestSqlcipher4 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        sqlite3_stmt *s = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &s, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(s), SQLITE_ROW);
        const QByteArray version(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        sqlite3_close(db);
        QVERIFY2(version.startsWith("4."), version.constData());
    }

    // A folder written over SQLCipher 3 loads, its customer reads and saves, and an attached group file
    // reads; SQLCipher 3 then reads every file and the saved change.
    void filesOfSqlcipher3OpenAndStayTheirs()
    {
        QTemporaryDir dir;
        QProcess writer;
        writer.start(QStringLiteral(SQLCIPHER3_FOLDER), {dir.path(), u"山田　花子"_s});
        QVERIFY(writer.waitForFinished(120000));
        QCOMPARE(writer.exitCode(), 0);
        const QString id = QString::fromUtf8(writer.readAllStandardOutput()).trimmed();
        QCOMPARE(id.size(), 12);

        storage::DataFolder data;
        useFolder(data, dir.path());
        QVERIFY(storage::loadStorageAtStartup(data));
        storage::CustomerRecord record;
        QString error;
        QCOMPARE(storage::loadCustomer(data, 1, id, record, &error), storage::CustomerLoad::Loaded);
        QCOMPARE(record.qStr[0], u"山田　花子"_s);
        record.qClpAabStr = u"山田　次郎\r\n"_s;
        QVERIFY(storage::saveCustomer(data, 1, record));

        storage::Database db;
        QVERIFY2(db.open(data.databasePath(1), storage::Access::Exclusive, data.password), qPrintable(db.errorText()));
        QVERIFY2(db.attach(data.databasePath(2), u"g02"_s, data.password), qPrintable(db.errorText()));
        QCOMPARE(db.rowCount(u"main"_s, u"TblCst"_s), 1);
        QCOMPARE(db.rowCount(u"g02"_s, u"TblCst"_s), 0);
        db.close();

        checkedBySqlcipher3(data);
        QCOMPARE(shell3(data.databasePath(1), data.password, u"SELECT qStr01 FROM TblCst;\n"_s), u"山田　次郎"_s);
    }

    // Files made new over SQLCipher 4 are SQLCipher 3's files too.
    void newFilesAreSqlcipher3Files()
    {
        QTemporaryDir dir;
        storage::DataFolder data;
        useFolder(data, dir.path());
        QVERIFY(storage::loadStorageAtStartup(data));
        storage::CustomerRecord record;
        QVERIFY(storage::createCustomerFile(data, 3, record));
        checkedBySqlcipher3(data);
        QCOMPARE(shell3(data.databasePath(3), data.password, u"SELECT qIdu FROM TblCst;\n"_s), record.qIdu);
    }
};

QTEST_GUILESS_MAIN(TestSqlcipher4)
#include "tst_sqlcipher4.moc"
