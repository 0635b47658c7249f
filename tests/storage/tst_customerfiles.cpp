/*
 * Checks how customer records are numbered, copied, moved, deleted and counted, using real group
 * databases. Before each test and each data row, init makes a new folder with a copy of one empty
 * database per group and stops the clock at kNow, which makes new identifiers predictable. Tests
 * put rows in with addFullRows or fillGroup, run the storage call, and read the result back with
 * rowOf and idsOf. Where a failed call must leave no trace, the files are compared byte for byte
 * with bytesOf.
 */
#include "platform/clock.h"
#include "platform/message.h"
#include "storage/customerfiles.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/recordids.h"
#include "storage/schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "storageresult.h"
#include "tempdatafolder.h"

#include <numeric>

using namespace Qt::StringLiterals;
using namespace storage;

namespace {

// An identifier is five digits of day, five of second within the day and two of sequence. Here
// that is 38106 days after 1 January 1900, then 36000 seconds for ten o'clock, then 00 to 99.
const QDateTime kNow(QDate(2004, 5, 1), QTime(10, 0, 0)); // identifiers of this second: 3810636000xx

// Every field of a row by name, as stored.
QVariantMap rowOf(const storage::DataFolder &data, int group, const QString &id)
{
    // The empty map stands for a missing record and for a file that did not open, so tests that
    // compare two maps check the size as well.
    Database db;
    if (!db.open(data.databasePath(group), Access::SharedReadOnly, data.password))
        return {};
    Cursor *c = db.openTable(u"TblCst"_s);
    if (!c || !c->setIndex(u"qIduIDX"_s) || c->seek({id}) != SeekResult::Found)
        return {};
    QVariantMap row;
    for (const QString &field : c->fieldNames())
        row.insert(field, c->value(field));
    return row;
}

// Gives the identifiers in the order the reader delivers them, without sorting; a file that does
// not open gives an empty list.
QStringList idsOf(const storage::DataFolder &data, int group)
{
    Database db;
    QStringList ids;
    if (!db.open(data.databasePath(group), Access::SharedReadOnly, data.password))
        return ids;
    RowReader *r = db.readTable(u"TblCst"_s, {u"qIdu"_s});
    while (r && r->next())
        ids.append(r->text(0));
    return ids;
}

// An unreadable file gives an empty array. The comparisons need every other holder of the file to
// be gone first.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool isTwelveDigits(const QString &id)
{
    // The size is tested as well because all_of is true for an empty string.
    return id.size() == 12 && std::all_of(id.begin(), id.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

class TestCustomerFiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Pointed at a new folder by init before each test; only the password stays the same
    // throughout.
    storage::DataFolder m_data;
    // Made once with the password of m_data and then copied to every group's path, so all groups
    // start out with the same bytes and open with the same password.
    QString m_emptyGroupFile;

    // Adds rows to a group in one transaction. Each row has a value in every field, different per field
    // and per row, so that a copy that drops or mixes up any field shows.
    bool addFullRows(int group, const QStringList &ids)
    {
        // The file is opened exclusively and closed again when the function returns, which the
        // storage calls under test rely on. An early return leaves the transaction without a
        // commit, so no row is stored. An empty list of identifiers commits nothing and succeeds.
        Database db;
        if (!db.open(m_data.databasePath(group), Access::Exclusive, m_data.password) || !db.beginTransaction())
            return false;
        Cursor *c = db.openTable(u"TblCst"_s);
        if (!c)
            return false;
        // The fields are taken from the table itself and filled by type, so the rows follow the
        // schema without a list of names here.
        const QList<Field> fields = c->fields();
        for (int n = 0; n < ids.size(); ++n) {
            if (!c->addNew())
                return false;
            for (int i = 0; i < fields.size(); ++i) {
                const Field &f = fields[i];
                QVariant v;
                switch (f.type) {
                case FieldType::Text:
                case FieldType::Memo:
                    // The text is the start of the field name and the row's position in the list:
                    // qClpAas of the third row becomes "qClpAa2". The tests below recognise a
                    // record by this value after it has been given a new identifier.
                    v = f.name == u"qIdu" ? ids[n] : f.name.left(6) + QString::number(n);
                    break;
                case FieldType::Long:
                case FieldType::Integer:
                    // The table has 99 fields, so a step of 100 per row keeps the numbers apart:
                    // the last field of row 0 can reach 98, and the first of row 1 starts from
                    // 100.
                    v = i + n * 100;
                    break;
                case FieldType::Double:
                    // The quarter would show a copy that rounds to whole numbers, and it is exact
                    // in binary, so the values can be compared for equality.
                    v = i + n * 100 + 0.25;
                    break;
                case FieldType::Boolean:
                    // Changes from one field position to the next and from one row to the next, so
                    // neighbouring rows never agree in a Boolean field.
                    v = (i + n) % 2 == 0;
                    break;
                }
                if (!c->setValue(f.name, v))
                    return false;
            }
            if (!c->update())
                return false;
        }
        return db.commit();
    }

    // Fills a group with identifier-only rows up to `count` rows.
    bool fillGroup(int group, int count)
    {
        // Adds its rows without counting those already there, so the group must be empty for the
        // total to be count.
        Database db;
        if (!db.open(m_data.databasePath(group), Access::Exclusive, m_data.password) || !db.beginTransaction())
            return false;
        Cursor *c = db.openTable(u"TblCst"_s);
        // Row 0 gets 100000000000 and row 5 gets 100000000005, far below the identifiers of kNow,
        // so they never stand in the way of a new one. A count of 0 skips the loop and commits an
        // empty transaction.
        for (int n = 0; n < count; ++n) {
            if (!c || !c->addNew() || !c->setValue(u"qIdu"_s, u"1"_s + QString::number(n).rightJustified(11, u'0'))
                || !c->update())
                return false;
        }
        return db.commit();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Has to be set before the empty database is created, because that file is made with it.
        m_data.password = u"tzq58vne"_s;
        m_emptyGroupFile = m_dir.filePath(u"empty.mdb"_s);
        QVERIFY(createGroupDatabase({m_emptyGroupFile, m_data.password}));
    }

    void init()
    {
        platform::testing::reset();
        platform::testing::scriptAnswers();
        platform::testing::setNow(kNow);
        // The data tag is part of the name, so each data row gets its own folder; for a test
        // without data the tag is null and the name ends in the underscore.
        const QString data = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'_'
                                            + QString::fromLatin1(QTest::currentDataTag()) + u'/');
        QDir(data).removeRecursively();
        QVERIFY(QDir().mkpath(data));
        useFolder(m_data, data);
        // QFile::copy does not overwrite, so this needs the folder emptied above, and useFolder
        // has to come before it because databasePath depends on the folder.
        for (int group = 1; group <= kGroups; ++group)
            QVERIFY(QFile::copy(m_emptyGroupFile, m_data.databasePath(group)));
    }

    // Runs after a failed test too, so the time kNow does not outlast the test that used it.
    void cleanup() { platform::testing::setNow({}); }

    void followingIdentifier_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("next");
        QTest::newRow("next sequence number") << u"381063600000"_s << u"381063600001"_s;
        QTest::newRow("after 99 the next second") << u"381063600099"_s << u"381063600100"_s;
        // Second 86399 is the last of a day. Adding one to the whole number would give second
        // 86400, which no day has, so the day goes up to 38107 and the rest starts again from
        // zero.
        QTest::newRow("after the day's last second the next day") << u"381068639999"_s << u"381070000000"_s;
        // Text that is not twelve digits has no successor; the empty result lets a caller tell
        // this from an identifier.
        QTest::newRow("no identifier") << u"38106360000x"_s << QString();
        QTest::newRow("too short") << u"3810636000"_s << QString();
    }
    void followingIdentifier()
    {
        QFETCH(QString, id);
        QFETCH(QString, next);
        QCOMPARE(followingRecordId(id), next);
    }

    // The first identifier of an operation comes from the clock; later ones follow the previous one
    // without waiting for the clock, past every identifier the table holds.
    void bulkIdentifiersFollowThePreviousOne()
    {
        const QSet<QString> taken{u"381063600000"_s, u"381063600001"_s, u"381063600099"_s, u"381063600100"_s};
        // Takes the place of the table search, so the numbering can be checked without a database.
        const RecordIdLookup lookup = [&](const QString &id) {
            return taken.contains(id) ? SeekResult::Found : SeekResult::NotFound;
        };
        QCOMPARE(recordIdOfNow(), u"381063600000"_s);
        // With no previous identifier the search starts from the clock at ...00; 00 and 01 are
        // taken, which leaves 02.
        QString id = nextBulkRecordId(QString(), lookup);
        QCOMPARE(id, u"381063600002"_s);
        // Starts after 98 and not from the clock: 99 is taken, the carry gives 100, which is taken
        // too, and 101 is free.
        id = nextBulkRecordId(u"381063600098"_s, lookup);
        QCOMPARE(id, u"381063600101"_s);
        // A lookup that fails must not count as a free identifier, so the result is empty.
        QVERIFY(nextBulkRecordId(QString(), [](const QString &) { return SeekResult::Failed; }).isEmpty());
    }

    // The writer of many customer files (text import, generated data) takes the same identifiers: 250
    // additions within one clock second, passing by the identifiers already stored ahead of the clock.
    void writerTakesBulkIdentifiers_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("hundredth");
        QTest::addColumn<QString>("last");
        // The numbers simply run on from 0: position 100 has used up the first second, and
        // position 249 is sequence 49 of the second after next.
        QTest::newRow("empty group") << QStringList() << u"381063600100"_s << u"381063600249"_s;
        QTest::newRow("older identifiers only")
            << QStringList{u"100000000001"_s} << u"381063600100"_s << u"381063600249"_s;
        // Number 1 is passed by, so position 100 holds 101. Number 120 is passed by as well, which
        // puts the last position, 249, at 251.
        QTest::newRow("identifiers ahead")
            << QStringList{u"381063600001"_s, u"381063600120"_s} << u"381063600101"_s << u"381063600251"_s;
    }
    void writerTakesBulkIdentifiers()
    {
        QFETCH(QStringList, stored);
        QVERIFY(fillGroup(1, 0));
        QVERIFY(addFullRows(1, stored));
        CustomerWriter writer;
        QVERIFY(writer.open(m_data, 1));
        QStringList ids;
        // One second has only 100 sequence numbers and the clock stands still, so 250 additions
        // succeed only if the writer runs ahead of the clock and does not wait for it.
        for (int n = 0; n < 250; ++n) {
            CustomerRecord r = newCustomerRecord(QString());
            QVERIFY2(writer.add(r), qPrintable(writer.errorText()));
            ids.append(r.qIdu);
        }
        QVERIFY(writer.commit());
        QCOMPARE(ids.first(), u"381063600000"_s);
        QTEST(ids.at(100), "hundredth");
        QTEST(ids.last(), "last");
        for (const QString &id : std::as_const(stored))
            QVERIFY(!ids.contains(id));
        // Both lists are sorted, since only the content matters here: equal lists mean that no row
        // was lost, doubled or stored under another identifier than the one reported.
        QStringList all = stored + ids;
        all.sort();
        QStringList inFile = idsOf(m_data, 1);
        inFile.sort();
        QCOMPARE(inFile, all);
    }

    // A copy equals its source in every field but the identifier; identifiers are 12 digits, unique in
    // the target and ascending in the order of the selection.
    void copyBetweenGroupsIsFieldForField_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("firstId");
        QTest::newRow("to a higher group") << 1 << 2 << u"381063600001"_s;
        QTest::newRow("to a lower group") << 7 << 3 << u"381063600001"_s;
        // Nothing in the group holds the first identifier of the second, so the copies start at
        // 00; in the cases above the target holds it and they start at 01.
        QTest::newRow("within the group") << 4 << 4 << u"381063600000"_s;
    }
    void copyBetweenGroupsIsFieldForField()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, firstId);
        // The target already holds the identifier of this second, so the copies must pass it by.
        QVERIFY(addFullRows(from, {u"100000000001"_s, u"100000000002"_s, u"100000000003"_s}));
        if (from != to)
            QVERIFY(addFullRows(to, {u"381063600000"_s}));
        // Row 3 comes before row 1 on purpose: the results have to follow the order of the
        // selection, not that of the row numbers or identifiers.
        const CustomerSelection selection{{3, u"100000000003"_s}, {1, u"100000000001"_s}};
        CustomerSelection written;
        int reports = 0;
        QVERIFY(transferCustomerFiles(m_data, Transfer::Copy, from, to, selection, written,
                                      [&](platform::ProgressStep, int) { ++reports; }));
        QVERIFY(reports >= 3);
        QCOMPARE(written.size(), 2);
        QCOMPARE(written[0].row, 3);
        QCOMPARE(written[1].row, 1);
        QVERIFY(isTwelveDigits(written[0].id) && isTwelveDigits(written[1].id));
        QVERIFY(written[0].id < written[1].id);
        const QStringList targetIds = idsOf(m_data, to);
        QCOMPARE(QSet<QString>(targetIds.begin(), targetIds.end()).size(), targetIds.size());
        QCOMPARE(written[0].id, firstId);
        QCOMPARE(written[1].id, followingRecordId(firstId));
        for (int i = 0; i < 2; ++i) {
            QVariantMap source = rowOf(m_data, from, selection[i].id);
            QVariantMap copy = rowOf(m_data, to, written[i].id);
            // Two failed reads would give two equal empty maps; the expected number of fields
            // rules that out.
            QCOMPARE(source.size(), 99);
            QCOMPARE(copy.value(u"qIdu"_s).toString(), written[i].id);
            source.remove(u"qIdu"_s);
            copy.remove(u"qIdu"_s);
            QCOMPARE(copy, source);
        }
        QCOMPARE(rowOf(m_data, from, u"100000000003"_s).isEmpty(), false); // a copy leaves its source
    }

    // A move deletes what it copied; a record that is gone is skipped, not among the written pairs but
    // among the gone ones.
    void moveSkipsRecordsThatAreGone_data()
    {
        QTest::addColumn<int>("to");
        QTest::newRow("to another group") << 5;
        QTest::newRow("within the group") << 2;
    }
    void moveSkipsRecordsThatAreGone()
    {
        QFETCH(int, to);
        QVERIFY(addFullRows(2, {u"100000000001"_s, u"100000000002"_s, u"100000000003"_s}));
        // Identifier ...09 was never added and stands for a record deleted meanwhile, while ...02
        // exists but is not selected and has to stay.
        const CustomerSelection selection{{1, u"100000000001"_s}, {2, u"100000000009"_s}, {3, u"100000000003"_s}};
        CustomerSelection written;
        // Starts with an entry so that the comparison below also shows that the call empties the
        // list before using it.
        CustomerSelection gone{{7, u"left over"_s}};
        QVERIFY(transferCustomerFiles(m_data, Transfer::Move, 2, to, selection, written, {}, &gone));
        QCOMPARE(gone, (CustomerSelection{{2, u"100000000009"_s}}));
        QCOMPARE(written.size(), 2);
        QCOMPARE(written[0].row, 1);
        QCOMPARE(written[1].row, 3);
        QVERIFY(rowOf(m_data, 2, u"100000000001"_s).isEmpty());
        QVERIFY(rowOf(m_data, 2, u"100000000003"_s).isEmpty());
        QVERIFY(!rowOf(m_data, 2, u"100000000002"_s).isEmpty());
        QCOMPARE(rowOf(m_data, to, written[0].id).value(u"qClpAas"_s).toString(), u"qClpAa0"_s);
        QCOMPARE(rowOf(m_data, to, written[1].id).value(u"qClpAas"_s).toString(), u"qClpAa2"_s);
        // The total stays 3 either way: one left in group 2 and two in group 5, or all three in
        // group 2, which is then counted only once.
        QCOMPARE(idsOf(m_data, 2).size() + (to == 2 ? 0 : idsOf(m_data, to).size()), 3);
    }

    // Within one group the identifier a copy takes is never one the selection still names: the record of
    // a selected identifier that is gone does not come back as the copy just made and move twice.
    void aGoneIdentifierIsNotTakenByACopy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("move") << int(Transfer::Move);
        QTest::newRow("copy") << int(Transfer::Copy);
    }
    void aGoneIdentifierIsNotTakenByACopy()
    {
        QFETCH(int, kind);
        const QString now = recordIdOfNow(); // the first identifier a copy would take
        QVERIFY(addFullRows(1, {u"100000000001"_s, u"100000000003"_s}));
        // Were the first copy to take the identifier now, the second entry would find that copy
        // and treat it as a selected record. The entry must end up among the gone ones instead.
        const CustomerSelection selection{{1, u"100000000001"_s}, {2, now}, {3, u"100000000003"_s}};
        CustomerSelection written;
        CustomerSelection gone;
        QVERIFY(transferCustomerFiles(m_data, Transfer(kind), 1, 1, selection, written, {}, &gone));
        QCOMPARE(gone, (CustomerSelection{{2, now}}));
        QCOMPARE(written.size(), 2);
        QCOMPARE(written[0].row, 1);
        QCOMPARE(written[1].row, 3);
        QVERIFY(written[0].id != now && written[1].id != now);
        QCOMPARE(rowOf(m_data, 1, written[0].id).value(u"qClpAas"_s).toString(), u"qClpAa0"_s);
        QCOMPARE(rowOf(m_data, 1, written[1].id).value(u"qClpAas"_s).toString(), u"qClpAa1"_s);
        // A move replaces the two records by their copies; a copy adds two to the two.
        QCOMPARE(idsOf(m_data, 1).size(), Transfer(kind) == Transfer::Move ? 2 : 4);
    }

    void deleteSkipsRecordsThatAreGone()
    {
        QVERIFY(addFullRows(1, {u"100000000001"_s, u"100000000002"_s}));
        CustomerSelection deleted;
        CustomerSelection gone;
        // A record that is missing does not make the call fail: it is listed in gone, and the rest
        // is deleted.
        QVERIFY(deleteCustomerFiles(m_data, 1, {{1, u"100000000001"_s}, {2, u"100000000005"_s}}, deleted, {}, &gone));
        QCOMPARE(deleted, (CustomerSelection{{1, u"100000000001"_s}}));
        QCOMPARE(gone, (CustomerSelection{{2, u"100000000005"_s}}));
        QCOMPARE(idsOf(m_data, 1), QStringList{u"100000000002"_s});
    }

    // The target's count is taken inside the transaction: no copy goes beyond the most a group holds,
    // whatever the caller counted before.
    void copyStopsAtTheGroupLimit()
    {
        QVERIFY(addFullRows(1, {u"100000000001"_s, u"100000000002"_s, u"100000000003"_s}));
        // Leaves room for exactly two more records, so the third of the selection no longer fits.
        QVERIFY(fillGroup(2, kMaxCustomersPerGroup - 2));
        CustomerSelection written;
        // Reaching the limit still counts as success, so the caller has to compare written with
        // its selection to see that row 3 was left out.
        QVERIFY(transferCustomerFiles(m_data, Transfer::Copy, 1, 2,
                                      {{1, u"100000000001"_s}, {2, u"100000000002"_s}, {3, u"100000000003"_s}},
                                      written));
        QCOMPARE(written.size(), 2);
        QCOMPARE(written[1].row, 2);
        qint64 count = 0;
        QVERIFY(countCustomerFiles(m_data, 2, count));
        QCOMPARE(count, qint64(kMaxCustomersPerGroup));
        // A new customer file counts inside its transaction too.
        CustomerRecord created;
        // Tells a full group from other failures. The second call below shows that a success sets
        // it back to false.
        bool full = false;
        QVERIFY(!createCustomerFile(m_data, 2, created, &full));
        QVERIFY(full);
        QVERIFY(createCustomerFile(m_data, 1, created, &full));
        QVERIFY(!full);
    }

    // Another installation holding either file makes the copy or move fail at once, and both files stay
    // byte for byte as they were (one transaction over both files).
    void aHeldFileFailsTheTransferAndChangesNothing_data()
    {
        // The transfer goes from group 3 to group 6, so the two cases block its source and its
        // target in turn.
        QTest::addColumn<int>("held");
        QTest::newRow("the target, the higher group") << 6;
        QTest::newRow("the source, the lower group") << 3;
    }
    void aHeldFileFailsTheTransferAndChangesNothing()
    {
        QFETCH(int, held);
        QVERIFY(addFullRows(3, {u"100000000001"_s, u"100000000002"_s}));
        QVERIFY(addFullRows(6, {u"200000000001"_s}));
        // Read before the other process starts, while nobody holds the files.
        const QByteArray source = bytesOf(m_data.databasePath(3));
        const QByteArray target = bytesOf(m_data.databasePath(6));
        QProcess holder;
        holder.start(QStringLiteral(LOCK_HOLDER), {m_data.databasePath(held), m_data.password, u"exclusive"_s});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(30000));
        // The holder prints this only once it has the file open, so the transfer cannot get there
        // first.
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));

        // Starts with an entry, because a failed transfer must hand back an empty list and not
        // what the caller had in it.
        CustomerSelection written{{9, u"x"_s}};
        QString error;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!succeeded(transferCustomerFiles(m_data, Transfer::Move, 3, 6,
                                                 {{1, u"100000000001"_s}, {2, u"100000000002"_s}}, written, {}),
                           error));
        // The limit shows that the call gives up on a held file and does not go on waiting for it.
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(!error.isEmpty());
        QVERIFY(written.isEmpty());
        // The holder reads its input until the end; closing the channel ends that loop and the
        // process, which lets go of the file before the bytes are read.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(bytesOf(m_data.databasePath(3)), source);
        QCOMPARE(bytesOf(m_data.databasePath(6)), target);
        // Free again, the same move goes through.
        QVERIFY(transferCustomerFiles(m_data, Transfer::Move, 3, 6, {{1, u"100000000001"_s}, {2, u"100000000002"_s}},
                                      written));
        QCOMPARE(idsOf(m_data, 3), QStringList());
        QCOMPARE(idsOf(m_data, 6).size(), 3);
    }

    // A failure half-way through a move between two files rolls back both: the first customer file,
    // already copied and deleted, is back in its group and not in the other.
    void aFailureHalfWayRollsBackBothFiles()
    {
        const QString shell = QStringLiteral(SQLCIPHER_SHELL);
        if (shell.isEmpty() || !QFile::exists(shell))
            QSKIP("the sqlcipher shell is not installed");
        QVERIFY(addFullRows(1, {u"100000000001"_s, u"100000000002"_s}));
        // The target refuses a second row.
        QProcess p;
        p.start(shell, {m_data.databasePath(2)});
        // The key has to be given before any other statement on an encrypted database. The trigger
        // lets the first insert into the empty table through and aborts the second, so the
        // transfer fails after record 1 was already dealt with.
        p.write((u"PRAGMA key = '"_s + m_data.password
                 + u"';\nCREATE TRIGGER one_only BEFORE INSERT ON TblCst WHEN (SELECT count(*) FROM TblCst) >= 1 "
                   u"BEGIN SELECT RAISE(ABORT, 'one only'); END;\n"_s)
                    .toUtf8());
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        // Taken after the trigger was added, since adding it changes the target file too.
        const QByteArray source = bytesOf(m_data.databasePath(1));
        const QByteArray target = bytesOf(m_data.databasePath(2));
        CustomerSelection written;
        QString error;
        QVERIFY(!succeeded(transferCustomerFiles(m_data, Transfer::Move, 1, 2,
                                                 {{1, u"100000000001"_s}, {2, u"100000000002"_s}}, written, {}),
                           error));
        QVERIFY(!error.isEmpty());
        // The values show that record 1 is back in its group; the byte comparison below goes
        // further and allows no other change in either file.
        QCOMPARE(idsOf(m_data, 1), (QStringList{u"100000000001"_s, u"100000000002"_s}));
        QCOMPARE(idsOf(m_data, 2), QStringList());
        QCOMPARE(bytesOf(m_data.databasePath(1)), source);
        QCOMPARE(bytesOf(m_data.databasePath(2)), target);
    }

    void countAllGroupsCountsEveryFile()
    {
        QVERIFY(addFullRows(1, {u"100000000001"_s}));
        QVERIFY(fillGroup(10, 3));
        std::array<qint64, kGroups> counts{};
        QVERIFY(countAllGroups(m_data, counts));
        // Groups count from 1 and the array from 0, so group 10 is at position 9. The sum of 4
        // shows that the other eight are zero.
        QCOMPARE(counts[0], 1);
        QCOMPARE(counts[9], 3);
        QCOMPARE(std::accumulate(counts.begin(), counts.end(), qint64(0)), 4);
        QFile::remove(m_data.databasePath(5));
        // One missing file fails the whole count; the group is not passed off as empty.
        QVERIFY(!countAllGroups(m_data, counts));
    }
};

QTEST_GUILESS_MAIN(TestCustomerFiles)
#include "tst_customerfiles.moc"
