// Masters: the entries a stored row gives (a damaged count never sizes anything), the tidying rule, and
// reading and writing rows of TblMas by kind in the common file.
#include "platform/message.h"
#include "storage/datastore.h"
#include "storage/masters.h"
#include "storage/schema.h"

#include <QTemporaryDir>
#include <QTest>

#include "tempdatafolder.h"

using namespace Qt::StringLiterals;
using namespace storage;

// Checks masters from the pure parsing of a stored row up to rows read and written in a database.
// The first tests pass values straight to masterEntriesOf and tidyMasterEntries, while the later
// ones save and load through database 0 of m_data. Before each test function and each data row,
// init builds that database afresh, so no case depends on what another one wrote.
class TestMasters : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves the whole run and is removed with the test object; each test
    // function gets a subfolder of it.
    QTemporaryDir m_dir;
    storage::DataFolder m_data;

private slots:
    void init()
    {
        platform::testing::reset();
        platform::testing::scriptAnswers();
        const QString data = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'/');
        // The rows of a data-driven test share one function name and so one folder, which
        // therefore has to be emptied before each row.
        QDir(data).removeRecursively();
        QVERIFY(QDir().mkpath(data));
        // The folder must be set before database(0) is asked for, since the common file is created
        // inside it.
        useFolder(m_data, data);
        QVERIFY(createCommonDatabase(m_data.database(0)));
    }

    void entriesOfAStoredRow_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("packed");
        QTest::addColumn<QStringList>("entries");
        // Three entries, the last one empty: the final break ends an entry and does not begin a
        // fourth.
        const QString three = u"東京\r\n大阪\r\n\r\n"_s;
        QTest::newRow("as stored") << qint64(3) << three << QStringList{u"東京"_s, u"大阪"_s, QString()};
        QTest::newRow("count below the lines") << qint64(2) << three << QStringList{u"東京"_s, u"大阪"_s};
        // The text limits the result: a count of 1,000,000 over three lines still gives three
        // entries.
        QTest::newRow("damaged count") << qint64(1'000'000) << three << QStringList{u"東京"_s, u"大阪"_s, QString()};
        QTest::newRow("negative count") << qint64(-5) << three << QStringList{};
        QTest::newRow("no text") << qint64(4) << QString() << QStringList{};
        // The last entry counts even though no break follows it.
        QTest::newRow("bare line feeds, no final break")
            << qint64(3) << u"a\nb\nc"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
    }
    void entriesOfAStoredRow()
    {
        QFETCH(qint64, count);
        QFETCH(QString, packed);
        QFETCH(QStringList, entries);
        QCOMPARE(masterEntriesOf(count, packed), entries);
    }

    void theLimitBoundsTheEntries()
    {
        // Both the count and the lines exceed the limit by 10, so only the limit itself can cut
        // the result.
        const QString packed = u"x\r\n"_s.repeated(kMaxMasterEntries + 10);
        QCOMPARE(masterEntriesOf(kMaxMasterEntries + 10, packed).size(), kMaxMasterEntries);
    }

    void tidy_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<int>("duplicates");
        QTest::addColumn<int>("empties");
        QTest::newRow("registered twice")
            << QStringList{u"A"_s, u"A"_s, u"B"_s, QString()} << QStringList{u"A"_s, u"B"_s, QString()} << 1 << 0;
        // The two A rows become neighbours only once the empty row between them is gone, so
        // neither counts as a duplicate.
        QTest::newRow("one pass over the rows as they stood")
            << QStringList{u"A"_s, QString(), u"A"_s} << QStringList{u"A"_s, u"A"_s} << 0 << 1;
        // Of two empty rows the first is removed and counts as an empty, not as a duplicate; the
        // last row is kept although it is empty.
        QTest::newRow("the last empty row stays")
            << QStringList{QString(), QString()} << QStringList{QString()} << 0 << 1;
        QTest::newRow("not neighbours") << QStringList{u"A"_s, u"B"_s, u"A"_s} << QStringList{u"A"_s, u"B"_s, u"A"_s}
                                        << 0 << 0;
        // Two of the three half-width rows go, but the full-width one stays because the comparison
        // does not fold width.
        QTest::newRow("three alike") << QStringList{u"ｶ"_s, u"ｶ"_s, u"ｶ"_s, u"カ"_s} << QStringList{u"ｶ"_s, u"カ"_s}
                                     << 2 << 0;
    }
    void tidy()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, kept);
        QFETCH(int, duplicates);
        QFETCH(int, empties);
        // The list is tidied in place, and the return value holds only the counts of what was
        // removed.
        const MasterTidy removed = tidyMasterEntries(rows);
        QCOMPARE(rows, kept);
        QCOMPARE(removed.duplicates, duplicates);
        QCOMPARE(removed.empties, empties);
    }

    // Each kind is a row of its own; a save edits the row it finds and adds the others.
    void kindsAreRowsOfTheirOwn()
    {
        // Loading a kind that has no row yet succeeds and must clear whatever the list held
        // before.
        QStringList read{u"left over"_s};
        QVERIFY(loadMaster(m_data.database(0), 102, read));
        QVERIFY(read.isEmpty());
        QVERIFY(saveMaster(m_data.database(0), 102, {u"株式会社山田"_s, u"有限会社佐藤"_s}));
        QVERIFY(saveMaster(m_data.database(0), 202, {u"カット"_s}));
        QVERIFY(loadMaster(m_data.database(0), 102, read));
        QCOMPARE(read, (QStringList{u"株式会社山田"_s, u"有限会社佐藤"_s}));
        // One entry replaces two, so a remnant of the longer list would show in the next read.
        QVERIFY(saveMaster(m_data.database(0), 102, {u"新"_s}));
        QVERIFY(loadMaster(m_data.database(0), 102, read));
        QCOMPARE(read, QStringList{u"新"_s});
        QVERIFY(loadMaster(m_data.database(0), 202, read));
        QCOMPARE(read, QStringList{u"カット"_s});
        // An empty list can be saved too, and reads back as empty.
        QVERIFY(saveMaster(m_data.database(0), 202, {}));
        QVERIFY(loadMaster(m_data.database(0), 202, read));
        QVERIFY(read.isEmpty());
    }

    // A failure changes nothing: a list beyond the limit is refused, a missing file is an error.
    void failuresLeaveTheMasterAsItWas()
    {
        QVERIFY(saveMaster(m_data.database(0), 301, {u"a"_s}));
        // One entry over the limit refuses the whole save instead of storing a shortened list.
        QVERIFY(!saveMaster(m_data.database(0), 301, QStringList(kMaxMasterEntries + 1, u"b"_s)));
        QStringList read;
        QVERIFY(loadMaster(m_data.database(0), 301, read));
        QCOMPARE(read, QStringList{u"a"_s});
        QVERIFY(QFile::remove(m_data.databasePath(0)));
        // Unlike a kind without a row, a failed load leaves the caller's list untouched.
        read = {u"kept"_s};
        QVERIFY(!loadMaster(m_data.database(0), 301, read));
        QCOMPARE(read, QStringList{u"kept"_s});
        QVERIFY(!saveMaster(m_data.database(0), 301, {u"c"_s}));

        // Each failure is one the retry question is asked for, with its description for the log.
        const Result refused = saveMaster(m_data.database(0), 301, QStringList(kMaxMasterEntries + 1, u"b"_s));
        const Result unread = loadMaster(m_data.database(0), 301, read);
        const Result unwritten = saveMaster(m_data.database(0), 301, {u"c"_s});
        for (const Result *failed : {&refused, &unread, &unwritten}) {
            QCOMPARE(failed->status(), Result::Status::Failed);
            QVERIFY(!failed->error().isEmpty());
        }
    }
};

QTEST_MAIN(TestMasters)
#include "tst_masters.moc"
