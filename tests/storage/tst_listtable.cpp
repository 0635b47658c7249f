// The list table of a group file and the list sorted in memory, each checked against the engine's own
// reading of TblCst: the order for every list sort key over 20,000 generated rows (ties included), and
// the list after every write path of TblCst.
#include "platform/clock.h"
#include "platform/message.h"
#include "storage/bulkchange.h"
#include "storage/customerfiles.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/itemmove.h"
#include "storage/listtable.h"
#include "storage/schema.h"
#include "storage/startup.h"
#include "storage/values.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QTest>

#include "listcrosscheck.h"
#include "tempdatafolder.h"

using namespace Qt::StringLiterals;
using namespace storage;

namespace {

const QDateTime kNow(QDate(2004, 5, 1), QTime(10, 0, 0));

// Texts that fold alike in width, kana type or case, texts that differ only in voicing, and repeats, so
// that both comparisons of a text key and the next key all get to decide.
const QStringList kTexts{u""_s,      u"ｱｲｳ"_s,  u"アイウ"_s, u"あいう"_s, u"ABC"_s,   u"abc"_s, u"ＡＢＣ"_s, u"Abc"_s,
                         u"山田"_s,  u"やまだ"_s, u"ヤマダ"_s, u"ｶﾞｷﾞ"_s,  u"がぎ"_s,  u"カキ"_s, u"か"_s,     u"が"_s,
                         u"1"_s,     u"10"_s,   u"2"_s,     u"Ｚ"_s,    u" a"_s,    u"a "_s,  u"東京都"_s, u"とうきょう"_s};
const QStringList kNumbers{u""_s, u"0"_s, u"1"_s, u"1,000"_s, u"1000"_s, u"-5"_s, u"2.5"_s, u"2.50"_s, u"x"_s};
const QStringList kDates{u""_s, u"2004/05/01"_s, u"1999/12/31"_s, u"2099/12/31"_s, u"1900/01/01"_s};
const QStringList kChecks{u""_s, u"0"_s, u"1"_s};
const QList<int> kUpdated{20040501, 20010101, 19991231, 20040502};
const QStringList kHistoryNumbers{u""_s, u"1"_s, u"2.5"_s, u"-1"_s};

QString pick(QRandomGenerator &g, const QStringList &from)
{
    return from.at(int(g.bounded(from.size())));
}

// A record of generated cells: some items from the small pools above, some with many distinct values.
CustomerRecord generated(QRandomGenerator &g)
{
    CustomerRecord r;
    QStringList strings, numbers, dates, checks;
    for (int i = 0; i < kStringItems; ++i)
        strings << (i % 3 == 2 ? pick(g, kTexts) + QString::number(g.bounded(500)) : pick(g, kTexts));
    for (int i = 0; i < kNumberItems; ++i)
        numbers << (i % 2 ? QString::number(g.bounded(100000) / 100.0) : pick(g, kNumbers));
    for (int i = 0; i < kDateItems; ++i)
        dates << pick(g, kDates);
    for (int i = 0; i < kCheckItems; ++i)
        checks << pick(g, kChecks);
    r.qClpAabStr = joinClip(strings, ClipForm::Column);
    r.qClpAabNum = joinClip(numbers, ClipForm::Column);
    r.qClpAabDte = joinClip(dates, ClipForm::Column);
    r.qClpAabChk = joinClip(checks, ClipForm::Column);
    QStringList history;
    for (int i = 0, n = int(g.bounded(4)); i < n; ++i)
        history << pick(g, kHistoryNumbers);
    r.qClpAahNum = history.isEmpty() ? QString() : joinClip(history, ClipForm::Column);
    r.lDteUpd = kUpdated.at(int(g.bounded(kUpdated.size())));
    return r;
}

bool addGenerated(const DataFolder &data, int group, int count, quint32 seed)
{
    QRandomGenerator g(seed);
    CustomerWriter writer;
    if (!writer.open(data, group))
        return false;
    for (int i = 0; i < count; ++i) {
        CustomerRecord r = generated(g);
        if (!writer.add(r))
            return false;
    }
    return writer.commit();
}

void setListOrder(DataFolder &data, int key1, int order1, int key2, int order2)
{
    data.installation.listSortKeys[0] = {key1, key2};
    data.installation.listSortOrders[0] = {order1, order2};
}

QStringList ids(const QList<CustomerListEntry> &list)
{
    QStringList out;
    for (const CustomerListEntry &e : list)
        out << e.id;
    return out;
}

QList<CustomerListEntry> listOf(const DataFolder &data, int group)
{
    QList<CustomerListEntry> list;
    loadCustomerList(data, group, {}, list);
    return list;
}

enum class Between {
    Nothing,
    OtherOrder,
    OtherReader,
    RolledBack,
    OtherGroupWritten,
    OtherGroupListed,
    Saved,
};

enum class WritePath {
    Save,
    SaveDeletedMeanwhile,
    New,
    CopyWithin,
    CopyToOtherGroup,
    MoveToOtherGroup,
    Delete,
    BulkChange,
    ItemMove,
    Import,
    Compaction,
    OutsideWriter,
};

} // namespace

class TestListTable : public QObject
{
    Q_OBJECT

    TempDataFolder m_folder;
    QString m_sorted; // a data folder with 20,000 generated rows in group 1
    ListCache m_cache; // shared by every order: each sorts the rows and ranks the ones before kept

private slots:
    void initTestCase()
    {
        platform::testing::reset();
        platform::testing::scriptAnswers();
        platform::testing::setNow(kNow);
        QVERIFY(m_folder.isValid());
        DataFolder &data = m_folder.data();
        data.password = u"tzq58vne"_s;
        QVERIFY(loadStorageAtStartup(data));
        QVERIFY(addGenerated(data, 1, kMaxCustomersPerGroup, 39));
    }

    void cleanupTestCase() { platform::testing::setNow({}); }

    // Every list key in both orders, each with a second key that decides among its ties (a text key of
    // few values, itself full of ties, or the creation order).
    void sortedInMemoryAsTheEngineSorts_data()
    {
        QTest::addColumn<int>("key1");
        QTest::addColumn<int>("order1");
        QTest::addColumn<int>("key2");
        QTest::addColumn<int>("order2");
        for (int key = 1; key <= kListColumns; ++key) {
            const int order = key % 2 ? 1 : 2;
            const int second = key == 2 ? 5 : 2; // string items 1 and 4 draw from the small pool
            QTest::addRow("key %d %s, then string item %d", key, order == 1 ? "ascending" : "descending", second - 1)
                << key << order << second << 3 - order;
        }
        QTest::newRow("history total descending, then creation order") << 76 << 2 << 1 << 1;
        QTest::newRow("history rows, then the same key") << 75 << 1 << 75 << 2;
        QTest::newRow("a key out of range sorts by creation order") << 0 << 2 << 77 << 1;
    }

    void sortedInMemoryAsTheEngineSorts()
    {
        QFETCH(int, key1);
        QFETCH(int, order1);
        QFETCH(int, key2);
        QFETCH(int, order2);
        DataFolder data = m_folder.data();
        setListOrder(data, key1, order1, key2, order2);
        const QString differs = listDiffersFromEngine(data, 1, &m_cache);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // After each way of writing TblCst, the list table holds exactly what TblCst holds.
    void listTableFollowsEveryWrite_data()
    {
        QTest::addColumn<WritePath>("path");
        QTest::newRow("save") << WritePath::Save;
        QTest::newRow("save of a record deleted meanwhile") << WritePath::SaveDeletedMeanwhile;
        QTest::newRow("new customer file") << WritePath::New;
        QTest::newRow("copy within the group") << WritePath::CopyWithin;
        QTest::newRow("copy to another group") << WritePath::CopyToOtherGroup;
        QTest::newRow("move to another group") << WritePath::MoveToOtherGroup;
        QTest::newRow("delete") << WritePath::Delete;
        QTest::newRow("bulk change") << WritePath::BulkChange;
        QTest::newRow("item move") << WritePath::ItemMove;
        QTest::newRow("bulk addition (text import)") << WritePath::Import;
        QTest::newRow("compaction") << WritePath::Compaction;
        QTest::newRow("the sqlcipher shell") << WritePath::OutsideWriter;
    }

    void listTableFollowsEveryWrite()
    {
        QFETCH(WritePath, path);
        TempDataFolder folder;
        DataFolder &data = folder.data();
        data.password = u"tzq58vne"_s;
        QVERIFY(loadStorageAtStartup(data));
        QVERIFY(addGenerated(data, 1, 300, 7));
        QVERIFY(addGenerated(data, 2, 50, 8));
        setListOrder(data, 2, 1, 1, 2);
        // Each group's list read through a cache before the write: the write must show through it too.
        ListCache caches[2];
        QList<CustomerListEntry> before, other;
        QVERIFY(loadCustomerList(data, 1, {}, before, nullptr, &caches[0]));
        QVERIFY(loadCustomerList(data, 2, {}, other, nullptr, &caches[1]));
        QCOMPARE(before.size(), 300);
        const CustomerSelection some{{3, before[2].id}, {10, before[9].id}, {200, before[199].id}};
        CustomerSelection written;
        switch (path) {
        case WritePath::Save:
        case WritePath::SaveDeletedMeanwhile: {
            CustomerRecord r;
            QCOMPARE(loadCustomer(data, 1, before[5].id, r), CustomerLoad::Loaded);
            if (path == WritePath::SaveDeletedMeanwhile)
                QVERIFY(deleteCustomerFiles(data, 1, {{6, r.qIdu}}, written));
            QStringList strings = splitClip(r.qClpAabStr, ClipForm::Column, kStringItems).cells;
            strings[0] = u"ｱｱｱ"_s;
            r.qClpAabStr = joinClip(strings, ClipForm::Column);
            QVERIFY(saveCustomer(data, 1, r));
            break;
        }
        case WritePath::New: {
            // An hour later: the generated rows took the identifiers of the clock's second.
            platform::testing::setNow(kNow.addSecs(3600));
            CustomerRecord created;
            QVERIFY(createCustomerFile(data, 1, created));
            platform::testing::setNow(kNow);
            break;
        }
        case WritePath::CopyWithin:
            QVERIFY(transferCustomerFiles(data, Transfer::Copy, 1, 1, some, written));
            break;
        case WritePath::CopyToOtherGroup:
            QVERIFY(transferCustomerFiles(data, Transfer::Copy, 1, 2, some, written));
            break;
        case WritePath::MoveToOtherGroup:
            QVERIFY(transferCustomerFiles(data, Transfer::Move, 1, 2, some, written));
            break;
        case WritePath::Delete:
            QVERIFY(deleteCustomerFiles(data, 1, some, written));
            break;
        case WritePath::BulkChange: {
            QList<BulkChangeRow> rows;
            for (const SelectedCustomer &s : some) {
                BulkChangeRow row{s.row, s.id, QStringList(kBasicItems)};
                row.cells[0] = u"あああ"_s + QString::number(s.row);
                rows << row;
            }
            QList<BulkWrittenRow> done;
            QCOMPARE(writeBulkChange(data, 1, rows, true, done), BulkChangeResult::Written);
            // The rows' numbers became 0: sorted by a number, a sort table left behind shows.
            setListOrder(data, 39, 2, 50, 1);
            break;
        }
        case WritePath::ItemMove: {
            // Every kind moves, so that the sort table's numbers, dates and checks move too; sorted by
            // number item 1 (now the former number 2), then date item 1.
            ItemMove move = ItemMove::identity();
            for (ItemKind kind : {ItemKind::String, ItemKind::Number, ItemKind::Date, ItemKind::Check}) {
                move.setFormerSlot(kind, 1, 2);
                move.setFormerSlot(kind, 2, 1);
            }
            QVERIFY(moveItems(data, 1, move));
            setListOrder(data, 38, 2, 50, 1);
            break;
        }
        case WritePath::Import:
            QVERIFY(addGenerated(data, 1, 40, 9));
            break;
        case WritePath::Compaction:
            QVERIFY(deleteCustomerFiles(data, 1, some, written));
            QVERIFY(compactDatabaseFileInPlace(data.databasePath(1), unusedTemporaryPath(data.databasePath(1)),
                                               data.password));
            break;
        case WritePath::OutsideWriter: {
            const QString shell = QStandardPaths::findExecutable(u"sqlcipher"_s);
            if (shell.isEmpty())
                QSKIP("the sqlcipher shell is not installed");
            QProcess p;
            p.start(shell, {u"-batch"_s, data.databasePath(1)});
            p.write((u"PRAGMA key = '"_s + data.password + u"';\n"_s
                     u"UPDATE TblCst SET qStr01 = 'ん', qClpAas = 'ん' || substr(qClpAas, instr(qClpAas, char(9))) "
                     u"WHERE qIdu = '"_s + before[1].id + u"';\n"_s
                     u"DELETE FROM TblCst WHERE qIdu = '"_s + before[2].id + u"';\n"_s
                     u"INSERT INTO TblCst (qIdu, qClpAas, qStr01) SELECT '999999999999', qClpAas, qStr01 FROM TblCst "_s
                     u"WHERE qIdu = '"_s + before[3].id + u"';\n"_s)
                        .toUtf8());
            p.closeWriteChannel();
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitCode(), 0);
            QVERIFY(p.readAllStandardError().isEmpty());
            break;
        }
        }
        for (int group : {1, 2}) {
            const QString differs = listDiffersFromEngine(data, group, &caches[group - 1]);
            QVERIFY2(differs.isEmpty(), qPrintable(u"group %1: "_s.arg(group) + differs));
        }
        if (path == WritePath::Save) {
            const QList<CustomerListEntry> after = listOf(data, 1);
            const auto saved = std::find_if(after.cbegin(), after.cend(),
                                            [&](const CustomerListEntry &e) { return e.id == before[5].id; });
            QVERIFY(saved != after.cend());
            QVERIFY(saved->listLine.startsWith(u"ｱｱｱ\t"_s));
        }
    }

    // A list read through a cache reads no row again while the file is as the cache's rows were read
    // from it (whatever else happens, a sort by other keys included) and reads the group again once anyone
    // has written it; either way the list is the one a read of the file gives.
    void cachedListIsReadAgainOnlyAfterAWrite_data()
    {
        QTest::addColumn<Between>("between");
        QTest::addColumn<bool>("readsAgain");
        QTest::newRow("nothing") << Between::Nothing << false;
        QTest::newRow("a sort by a number and a text key") << Between::OtherOrder << false;
        QTest::newRow("another installation's read") << Between::OtherReader << false;
        QTest::newRow("a write rolled back") << Between::RolledBack << false;
        QTest::newRow("a write to another group") << Between::OtherGroupWritten << false;
        QTest::newRow("another group listed through the cache") << Between::OtherGroupListed << true;
        QTest::newRow("a save") << Between::Saved << true;
    }

    void cachedListIsReadAgainOnlyAfterAWrite()
    {
        QFETCH(Between, between);
        QFETCH(bool, readsAgain);
        TempDataFolder folder;
        DataFolder &data = folder.data();
        data.password = u"tzq58vne"_s;
        QVERIFY(loadStorageAtStartup(data));
        QVERIFY(addGenerated(data, 1, 300, 5));
        QVERIFY(addGenerated(data, 2, 20, 6));
        setListOrder(data, 4, 1, 1, 2);
        ListCache cache;
        QList<CustomerListEntry> first;
        QVERIFY(loadCustomerList(data, 1, {}, first, nullptr, &cache));
        const QString savedId = first[7].id;
        switch (between) {
        case Between::Nothing:
            break;
        case Between::OtherOrder: {
            setListOrder(data, 40, 2, 3, 1);
            QList<CustomerListEntry> sorted;
            QVERIFY(loadCustomerList(data, 1, {}, sorted, nullptr, &cache));
            setListOrder(data, 4, 1, 1, 2);
            break;
        }
        case Between::OtherReader: {
            Database db;
            QVERIFY(db.open(data.databasePath(1), Access::Exclusive, data.password));
            QCOMPARE(db.rowCount(tblCst().name), 300);
            break;
        }
        case Between::RolledBack: {
            Database db;
            QVERIFY(db.open(data.databasePath(1), Access::Exclusive, data.password));
            QVERIFY(db.beginTransaction());
            QCOMPARE(db.removeKey(u"main"_s, tblCst().name, u"qIdu"_s, savedId), SeekResult::Found);
            QVERIFY(db.rollback());
            break;
        }
        case Between::OtherGroupWritten:
            QVERIFY(addGenerated(data, 2, 5, 13));
            break;
        case Between::OtherGroupListed: {
            QList<CustomerListEntry> second;
            QVERIFY(loadCustomerList(data, 2, {}, second, nullptr, &cache));
            QCOMPARE(second.size(), 20);
            break;
        }
        case Between::Saved: {
            CustomerRecord r;
            QCOMPARE(loadCustomer(data, 1, savedId, r), CustomerLoad::Loaded);
            QStringList strings = splitClip(r.qClpAabStr, ClipForm::Column, kStringItems).cells;
            strings[2] = u"ーー保存"_s;
            r.qClpAabStr = joinClip(strings, ClipForm::Column);
            QVERIFY(saveCustomer(data, 1, r));
            break;
        }
        }
        // Sorted from the cache alone exactly when nothing needs reading; otherwise nothing is touched.
        QList<CustomerListEntry> fromCache{{u"kept"_s, ConditionMark::Unmarked, QString()}};
        QCOMPARE(sortCachedCustomerList(data, 1, cache, fromCache), !readsAgain);
        if (readsAgain)
            QCOMPARE(ids(fromCache), QStringList{u"kept"_s});
        int starts = 0;
        QList<CustomerListEntry> again;
        QVERIFY(loadCustomerList(
            data, 1, [&](ListProgressStep step, int) { starts += step == ListProgressStep::Start; }, again, nullptr,
            &cache));
        QCOMPARE(starts > 0, readsAgain);
        const QList<CustomerListEntry> read = listOf(data, 1);
        QCOMPARE(ids(again), ids(read));
        for (qsizetype i = 0; i < read.size(); ++i)
            QCOMPARE(again[i].listLine, read[i].listLine);
        if (!readsAgain)
            QCOMPARE(ids(fromCache), ids(read));
        if (between == Between::Saved) {
            const auto saved =
                std::find_if(again.cbegin(), again.cend(), [&](const CustomerListEntry &e) { return e.id == savedId; });
            QVERIFY(saved != again.cend());
            QVERIFY(saved->listLine.section(u'\t', 2, 2) == u"ーー保存"_s);
        }
        const QString differs = listDiffersFromEngine(data, 1, &cache);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // A bulk addition writes the list table's rows after its own, in its transaction: committed, both
    // tables hold every added row's fields as TblCst stores them (storage class included) and the file
    // keeps its triggers; abandoned, nothing of it stays and the triggers are there as before. Checked on
    // the file itself, before any list read could make the list table again.
    void bulkAdditionKeepsListTableAndTriggers_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::newRow("committed") << true;
        QTest::newRow("abandoned") << false;
    }

    void bulkAdditionKeepsListTableAndTriggers()
    {
        QFETCH(bool, commit);
        TempDataFolder folder;
        DataFolder &data = folder.data();
        data.password = u"tzq58vne"_s;
        QVERIFY(loadStorageAtStartup(data));
        QVERIFY(addGenerated(data, 1, 30, 21));
        {
            QRandomGenerator g(22);
            CustomerWriter writer;
            QVERIFY(writer.open(data, 1));
            for (int i = 0; i < 120; ++i) {
                CustomerRecord r = generated(g);
                QVERIFY(writer.add(r));
            }
            if (commit)
                QVERIFY(writer.commit());
        }
        {
            Database db;
            QVERIFY(db.open(data.databasePath(1), Access::SharedReadOnly, data.password));
            QVERIFY(hasListTable(db));
            QCOMPARE(db.rowCount(tblCst().name), commit ? 150 : 30);
        }
        // The storage class of every copied field too, which only the engine's own SQL shows.
        const QString shell = QStandardPaths::findExecutable(u"sqlcipher"_s);
        if (shell.isEmpty())
            QSKIP("the sqlcipher shell is not installed");
        QString script = u"PRAGMA key = '"_s + data.password + u"';\n"_s;
        for (const auto &[mirror, fields] : {std::pair{listTableName(), listTableFields()},
                                             std::pair{sortTableName(), sortTableFields()}}) {
            QStringList columns{u"rowid"_s};
            for (const QString &f : fields)
                columns << f << u"typeof(%1)"_s.arg(f);
            const QString c = columns.join(u", "_s);
            script += u"SELECT '%2', (SELECT count(*) FROM %2), (SELECT count(*) FROM (SELECT %1 FROM TblCst EXCEPT "
                      u"SELECT %1 FROM %2));\n"_s.arg(c, mirror);
        }
        QProcess p;
        p.start(shell, {u"-batch"_s, data.databasePath(1)});
        p.write(script.toUtf8());
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.readAllStandardError(), QByteArray());
        const int rows = commit ? 150 : 30;
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
                 QStringList({u"%1|%2|0"_s.arg(listTableName()).arg(rows),
                              u"%1|%2|0"_s.arg(sortTableName()).arg(rows)}));
    }

    // Another installation reads a file that has no list table yet: the list cannot make it now (that
    // needs the file alone), so the engine reads TblCst for this once, and the next read makes it.
    void listTableWaitsForAFileInUse()
    {
        TempDataFolder folder;
        DataFolder &data = folder.data();
        data.password = u"tzq58vne"_s;
        QVERIFY(loadStorageAtStartup(data));
        QVERIFY(QFile::remove(data.databasePath(1)));
        QVERIFY(createDatabaseFile(data.databasePath(1), data.password));
        {
            Database db;
            QVERIFY(db.open(data.databasePath(1), Access::Exclusive, data.password));
            QVERIFY(db.beginTransaction());
            QVERIFY(db.createTable(tblCst()));
            QVERIFY(db.commit());
        }
        QVERIFY(addGenerated(data, 1, 200, 12));
        setListOrder(data, 3, 2, 1, 1);
        QProcess holder;
        holder.start(QStringLiteral(LOCK_HOLDER), {data.databasePath(1), data.password, u"shared"_s});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));
        QList<CustomerListEntry> list;
        ListSource source = ListSource::ListTable;
        QVERIFY(loadCustomerList(data, 1, {}, list, &source));
        QCOMPARE(source, ListSource::Table);
        QCOMPARE(list.size(), 200);
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(30000));
        QList<CustomerListEntry> again;
        QVERIFY(loadCustomerList(data, 1, {}, again, &source));
        QCOMPARE(source, ListSource::ListTable);
        QCOMPARE(ids(again), ids(list));
    }

    // A file made before the list table gets it on the first read, which reports the copy as progress
    // before the read; the triggers keep it from then on.
    void fileWithoutListTableGetsItOnce()
    {
        TempDataFolder folder;
        DataFolder &data = folder.data();
        data.password = u"tzq58vne"_s;
        QVERIFY(loadStorageAtStartup(data));
        // What a file made before the list table holds: TblCst alone.
        QVERIFY(QFile::remove(data.databasePath(1)));
        QVERIFY(createDatabaseFile(data.databasePath(1), data.password));
        {
            Database db;
            QVERIFY(db.open(data.databasePath(1), Access::Exclusive, data.password));
            QVERIFY(db.beginTransaction());
            QVERIFY(db.createTable(tblCst()));
            QVERIFY(db.commit());
        }
        QVERIFY(addGenerated(data, 1, 2500, 11));
        {
            Database db;
            QVERIFY(db.open(data.databasePath(1), Access::SharedReadOnly, data.password));
            QVERIFY(!hasListTable(db));
        }
        setListOrder(data, 3, 1, 1, 1);
        QList<QPair<ListProgressStep, int>> steps;
        QList<CustomerListEntry> list;
        ListSource source = ListSource::Table;
        QVERIFY(loadCustomerList(
            data, 1, [&](ListProgressStep s, int v) { steps.append({s, v}); }, list, &source));
        QCOMPARE(source, ListSource::ListTable);
        QCOMPARE(list.size(), 2500);
        QList<ListProgressStep> starts;
        int advanced = 0;
        for (const auto &[step, value] : steps) {
            if (step == ListProgressStep::Start) {
                QCOMPARE(value, 2500);
                starts << step;
            }
            if (step == ListProgressStep::Advance)
                advanced += value;
        }
        QCOMPARE(starts.size(), 2); // the copy, then the read
        QCOMPARE(advanced, 2 * 2500);
        QCOMPARE(steps.last().first, ListProgressStep::End);
        {
            Database db;
            QVERIFY(db.open(data.databasePath(1), Access::SharedReadOnly, data.password));
            QVERIFY(hasListTable(db));
        }
        CustomerSelection deleted;
        QVERIFY(deleteCustomerFiles(data, 1, {{1, list[0].id}}, deleted));
        const QString differs = listDiffersFromEngine(data, 1);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }
};

QTEST_GUILESS_MAIN(TestListTable)
#include "tst_listtable.moc"
