#include "platform/clock.h"
#include "platform/message.h"
#include "storage/configstore.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/itemmove.h"
#include "storage/schema.h"
#include "storage/values.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "storageresult.h"
#include "storedrows.h"
#include "tempdatafolder.h"

using namespace Qt::StringLiterals;
using namespace storage;

namespace {

using Dump = QList<QVariantMap>;

// Every row of a group's customer table, every field as stored, in the order of the key.
Dump dumpGroup(const storage::DataFolder &data, int group)
{
    Database db;
    Dump rows;
    if (!db.open(data.databasePath(group), Access::SharedReadOnly, data.password))
        return rows;
    Cursor *c = db.openTable(u"TblCst"_s);
    if (!c || !c->setIndex(u"qIduIDX"_s))
        return rows;
    for (; !c->eof(); c->moveNext()) {
        QVariantMap row;
        for (const QString &field : c->fieldNames())
            row.insert(field, c->value(field));
        rows.append(row);
    }
    return rows;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A record whose every basic cell says where it is: "g<group>r<row>s<slot>" for strings, numbers
// slot * 100 + row + 0.5 (number 2 is 1234.5 and number 3 is 0 in every record), dates 2004/05/<slot>,
// checks on for odd slots. History cells and memo are set so that a move that touches them shows.
CustomerRecord sampleRecord(int group, int row)
{
    CustomerRecord r = newCustomerRecord(QString());
    QStringList strings, numbers, dates, checks;
    for (int n = 1; n <= kStringItems; ++n)
        strings << u"g%1r%2s%3"_s.arg(group).arg(row).arg(n);
    for (int n = 1; n <= kNumberItems; ++n)
        numbers << (n == 2 ? u"1,234.5"_s : n == 3 ? QString() : QString::number(n * 100 + row + 0.5));
    for (int n = 1; n <= kDateItems; ++n)
        dates << u"2004/05/%1"_s.arg(n, 2, 10, QLatin1Char('0'));
    for (int n = 1; n <= kCheckItems; ++n)
        checks << (n % 2 ? u"1"_s : u"0"_s);
    r.qClpAabStr = joinClip(strings, ClipForm::Column);
    r.qClpAabNum = joinClip(numbers, ClipForm::Column);
    r.qClpAabDte = joinClip(dates, ClipForm::Column);
    r.qClpAabChk = joinClip(checks, ClipForm::Column);
    r.qOboe = u"memo"_s;
    r.qClpAahNum = u"5\r\n7\r\n"_s;
    r.lDteUpd = 20040101 + row;
    return r;
}

} // namespace

class TestItemMove : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    storage::DataFolder m_data;

    // Groups 4 and 8 belong to class 2, the others to class 1; every group holds three records.
    void prepareFolder()
    {
        const QString data = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'/');
        QDir(data).removeRecursively();
        QVERIFY(QDir().mkpath(data));
        useFolder(m_data, data);
        m_data.config.groups[3].classNumber = 2;
        m_data.config.groups[7].classNumber = 2;
        QVERIFY(createCommonDatabase(m_data.database(0)));
        QVERIFY(saveClasses(m_data) && saveGroups(m_data) && saveItemDefinitions(m_data));
        for (int group = 1; group <= kGroups; ++group) {
            QVERIFY(createGroupDatabase(m_data.database(group)));
            CustomerWriter writer;
            QVERIFY(writer.open(m_data, group));
            for (int row = 1; row <= 3; ++row) {
                CustomerRecord r = sampleRecord(group, row);
                QVERIFY(writer.add(r));
            }
            QVERIFY(writer.commit());
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_data.password = u"tzq58vne"_s;
        platform::testing::setNow(QDateTime(QDate(2004, 5, 1), QTime(10, 0)));
    }

    void plainNumberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero is an empty cell") << 0.0 << QString();
        QTest::newRow("one decimal") << 1234.5 << u"1234.5"_s;
        QTest::newRow("no exponent for seven integer digits") << 1234567.89 << u"1234567.89"_s;
        QTest::newRow("negative whole") << -42.0 << u"-42"_s;
        QTest::newRow("largest cell value") << 9999999999.9999 << u"9999999999.9999"_s;
        QTest::newRow("small fraction") << 0.00001 << u"0.00001"_s;
        QTest::newRow("binary noise rounded away") << 0.1 + 0.2 << u"0.3"_s;
    }
    void plainNumberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(storage::plainNumberText(value), text);
    }

    // String 3 moved up twice to slot 1, numbers 1 and 2 exchanged: every record of every class-1 group
    // follows (typed field, packed text, list line), class-2 groups and every other field stay as they were.
    void moveRewritesEveryRecordOfTheClass()
    {
        prepareFolder();
        std::array<Dump, kGroups> before;
        for (int group = 1; group <= kGroups; ++group)
            before[size_t(group - 1)] = dumpGroup(m_data, group);
        const ItemDefinitions itemsBefore = m_data.config.itemsOfClass(1);
        const ItemDefinitions otherClassBefore = m_data.config.itemsOfClass(2);

        ItemMove move = ItemMove::identity();
        move.strings[0] = 3;
        move.strings[1] = 1;
        move.strings[2] = 2;
        move.numbers[0] = 2;
        move.numbers[1] = 1;
        // Number 3 (always 0) goes to slot 4: an empty cell, a typed 0.
        move.numbers[2] = 4;
        move.numbers[3] = 3;
        QList<int> steps;
        QString error;
        QVERIFY2(succeeded(moveItems(m_data, 1, move, [&](platform::ProgressStep s, int v) { steps << int(s) << v; }),
                           error),
                 qPrintable(error));
        QCOMPARE(steps.first(), int(platform::ProgressStep::Start));
        QCOMPARE(steps.at(1), 24); // eight class-1 groups of three records
        QCOMPARE(steps.at(steps.size() - 2), int(platform::ProgressStep::End));

        for (int group = 1; group <= kGroups; ++group) {
            const Dump after = dumpGroup(m_data, group);
            const Dump &old = before[size_t(group - 1)];
            QCOMPARE(after.size(), 3);
            if (m_data.config.group(group).classNumber != 1) {
                QCOMPARE(after, old);
                continue;
            }
            for (int i = 0; i < 3; ++i) {
                const QVariantMap &a = after[i];
                const QVariantMap &b = old[i];
                const int row = i + 1;
                QCOMPARE(a[u"qStr01"_s].toString(), u"g%1r%2s3"_s.arg(group).arg(row));
                QCOMPARE(a[u"qStr02"_s].toString(), u"g%1r%2s1"_s.arg(group).arg(row));
                QCOMPARE(a[u"qStr03"_s].toString(), u"g%1r%2s2"_s.arg(group).arg(row));
                QCOMPARE(a[u"qStr04"_s], b[u"qStr04"_s]);
                QCOMPARE(a[u"dNum01"_s].toDouble(), 1234.5);
                QCOMPARE(a[u"dNum02"_s].toDouble(), 100 + row + 0.5);
                QCOMPARE(a[u"dNum03"_s].toDouble(), 400 + row + 0.5);
                QCOMPARE(a[u"dNum04"_s].toDouble(), 0.0);

                const QStringList line = splitClip(a[u"qClpAas"_s].toString(), ClipForm::Row, kListLineCells).cells;
                const QStringList oldLine = splitClip(b[u"qClpAas"_s].toString(), ClipForm::Row, kListLineCells).cells;
                QCOMPARE(line.mid(0, 4), (QStringList{a[u"qStr01"_s].toString(), a[u"qStr02"_s].toString(),
                                                      a[u"qStr03"_s].toString(), oldLine[3]}));
                // Numbers as plain decimal text until the record is saved again; 0 an empty cell.
                QCOMPARE(line.mid(36, 5), (QStringList{u"1234.5"_s, QString::number(100 + row + 0.5),
                                                       QString::number(400 + row + 0.5), QString(), oldLine[40]}));
                QCOMPARE(line.mid(48, 25), oldLine.mid(48, 25)); // dates, checks, update date
                QCOMPARE(line.mid(73), oldLine.mid(73));         // history rows and total
                QVERIFY(a[u"qClpAas"_s].toString().endsWith(u"\r\n"_s));
                QCOMPARE(a[u"qClpAabStr"_s].toString(), joinClip(line.mid(0, 36), ClipForm::Column));
                QCOMPARE(a[u"qClpAabNum"_s].toString(), joinClip(line.mid(36, 12), ClipForm::Column));
                QCOMPARE(a[u"qClpAabDte"_s], b[u"qClpAabDte"_s]);
                QCOMPARE(a[u"qClpAabChk"_s], b[u"qClpAabChk"_s]);

                // Nothing else of the record moves.
                QVariantMap restA = a, restB = b;
                for (const QString &f : {u"qClpAas"_s, u"qStr01"_s, u"qStr02"_s, u"qStr03"_s, u"dNum01"_s, u"dNum02"_s,
                                         u"dNum03"_s, u"dNum04"_s, u"qClpAabStr"_s, u"qClpAabNum"_s}) {
                    restA.remove(f);
                    restB.remove(f);
                }
                QCOMPARE(restA, restB);
            }
        }

        // The definitions of class 1 moved with the items, the general assignments stayed; class 2 as it was.
        QVERIFY(loadItemDefinitions(m_data));
        const ItemDefinitions &items = m_data.config.itemsOfClass(1);
        QCOMPARE(items.stringHeadings[0], itemsBefore.stringHeadings[2]);
        QCOMPARE(items.stringHeadings[1], itemsBefore.stringHeadings[0]);
        QCOMPARE(items.stringHeadings[2], itemsBefore.stringHeadings[1]);
        QCOMPARE(items.stringIme[0], itemsBefore.stringIme[2]);
        QCOMPARE(items.stringIme[1], itemsBefore.stringIme[0]);
        QCOMPARE(items.numberHeadings[0], itemsBefore.numberHeadings[1]);
        QCOMPARE(items.numberHeadings[1], itemsBefore.numberHeadings[0]);
        QCOMPARE(items.zipItem, 3);
        ItemDefinitions expected = itemsBefore;
        applyItemMove(expected, move);
        QCOMPARE(items, expected);
        QCOMPARE(m_data.config.itemsOfClass(2), otherClassBefore);
    }

    // The move writes every field exactly as the table cursor writes the same moved values row by row (the
    // storage class and bytes of every field of every record), also for fields that hold no value and for
    // numbers that are no short decimals: rewriting faster changes how the rows are written, not what.
    void moveStoresWhatARowByRowRewriteStores()
    {
        prepareFolder();
        constexpr int manyRows = 100; // group 1 is rewritten in several batches
        {
            CustomerWriter writer;
            QVERIFY(writer.open(m_data, 1));
            for (int row = 4; row <= manyRows; ++row) {
                CustomerRecord r = sampleRecord(1, row);
                QVERIFY(writer.add(r));
            }
            QVERIFY(writer.commit());
        }
        {
            Database db;
            QVERIFY(db.open(m_data.databasePath(2), Access::Exclusive, m_data.password));
            Cursor *c = db.openTable(u"TblCst"_s);
            QVERIFY(c && c->setIndex(u"qIduIDX"_s));
            QVERIFY(c->edit());
            for (const QString &f : {u"qClpAas"_s, u"qStr02"_s, u"dNum01"_s, u"lDte02"_s, u"iChk01"_s})
                QVERIFY(c->setValue(f, QVariant()));
            QVERIFY(c->setValue(u"dNum02"_s, 1234567.8899999999) && c->setValue(u"dNum05"_s, -0.5));
            QVERIFY(c->update());
        }
        const QString reference = m_dir.filePath(u"reference/"_s);
        QDir(reference).removeRecursively();
        QVERIFY(QDir().mkpath(reference));
        for (int i = 0; i <= kGroups; ++i)
            QVERIFY(QFile::copy(m_data.databasePath(i), reference + QFileInfo(m_data.databasePath(i)).fileName()));

        ItemMove move = ItemMove::identity();
        move.strings = {};
        for (int i = 0; i < kStringItems; ++i)
            move.strings[size_t(i)] = kStringItems - i;
        move.numbers[0] = 5;
        move.numbers[4] = 1;
        move.numbers[1] = 3;
        move.numbers[2] = 2;
        move.dates[0] = 2;
        move.dates[1] = 1;
        move.checks[0] = 12;
        move.checks[11] = 1;
        QString error;
        QVERIFY2(succeeded(moveItems(m_data, 1, move), error), qPrintable(error));

        const QStringList typed = typedItemFields();
        for (int group = 1; group <= kGroups; ++group) {
            const QString path = reference + QFileInfo(m_data.databasePath(group)).fileName();
            if (m_data.config.group(group).classNumber == 1) {
                Database db;
                QVERIFY(db.open(path, Access::Exclusive, m_data.password));
                Cursor *c = db.openTable(u"TblCst"_s);
                QVERIFY(c && c->setIndex(u"qIduIDX"_s));
                for (; !c->eof(); c->moveNext()) {
                    std::array<QString, kStringItems> strings;
                    std::array<double, kNumberItems> numbers{};
                    std::array<int, kDateItems> dates{};
                    std::array<int, kCheckItems> checks{};
                    int f = 0;
                    for (QString &v : strings)
                        v = c->value(typed[f++]).toString();
                    for (double &v : numbers)
                        v = c->value(typed[f++]).toDouble();
                    for (int &v : dates)
                        v = c->value(typed[f++]).toInt();
                    for (int &v : checks)
                        v = c->value(typed[f++]).toInt();
                    const MovedRecord m =
                        moveRecordItems(strings, numbers, dates, checks, c->value(u"qClpAas"_s).toString(), move);
                    QVERIFY(c->edit() && c->setValue(u"qClpAas"_s, m.listLine));
                    f = 0;
                    for (const QString &v : m.strings)
                        QVERIFY(c->setValue(typed[f++], v));
                    for (double v : m.numbers)
                        QVERIFY(c->setValue(typed[f++], v));
                    for (int v : m.dates)
                        QVERIFY(c->setValue(typed[f++], v));
                    for (int v : m.checks)
                        QVERIFY(c->setValue(typed[f++], v));
                    QVERIFY(c->setValue(u"qClpAabStr"_s, joinClip(m.cells.mid(0, 36), ClipForm::Column)));
                    QVERIFY(c->setValue(u"qClpAabNum"_s, joinClip(m.cells.mid(36, 12), ClipForm::Column)));
                    QVERIFY(c->setValue(u"qClpAabDte"_s, joinClip(m.cells.mid(48, 12), ClipForm::Column)));
                    QVERIFY(c->setValue(u"qClpAabChk"_s, joinClip(m.cells.mid(60, 12), ClipForm::Column)));
                    QVERIFY(c->update());
                }
            }
            const QList<QStringList> moved = storedRows(m_data.databasePath(group), m_data.password, u"TblCst"_s);
            QCOMPARE(moved.size(), group == 1 ? manyRows : 3);
            QCOMPARE(moved, storedRows(path, m_data.password, u"TblCst"_s));
        }
        // The record with fields that held no value: they were written as an empty text and zeros.
        const QStringList second = storedRows(m_data.databasePath(2), m_data.password, u"TblCst"_s).first();
        QVERIFY(second.contains(u"qStr35=text:"_s));
        QVERIFY(second.contains(u"iChk12=integer:30"_s)); // 0 stored as the integer 0 ("0" in hex of its text)
    }

    // The decimals and separator of a number item travel with it in the definitions.
    void definitionsMoveWithTheirItems()
    {
        ItemDefinitions items = defaultItemDefinitions(1);
        items.numberDecimals[1] = 3;
        items.numberSeparators[1] = false;
        items.stringIme[2] = false;
        items.uniqueItem = 3;
        ItemMove move = ItemMove::identity();
        move.numbers[0] = 2;
        move.numbers[1] = 1;
        move.strings[2] = 5;
        move.strings[4] = 3;
        applyItemMove(items, move);
        QCOMPARE(items.numberDecimals[0], 3);
        QCOMPARE(items.numberSeparators[0], false);
        QCOMPARE(items.numberDecimals[1], 1);
        QCOMPARE(items.stringIme[4], false);
        QCOMPARE(items.stringHeadings[4], u"郵便番号"_s);
        QCOMPARE(items.uniqueItem, 3);
        QCOMPARE(items.zipItem, 3);

        ItemMove broken = ItemMove::identity();
        broken.strings[0] = 2; // slot 2's item twice, slot 1's lost
        QVERIFY(!broken.isValid());
        QString error;
        QVERIFY(!succeeded(moveItems(m_data, 1, broken), error));
    }

    // One group file held by another process: the move fails before anything is written and every file
    // stays as it was; once the file is free the same move goes through.
    void heldGroupFileChangesNoFile()
    {
        prepareFolder();
        std::array<QByteArray, kGroups + 1> before;
        for (int i = 0; i <= kGroups; ++i)
            before[size_t(i)] = bytesOf(m_data.databasePath(i));
        QProcess holder;
        holder.start(QStringLiteral(LOCK_HOLDER), {m_data.databasePath(7), m_data.password, u"exclusive"_s});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));

        ItemMove move = ItemMove::identity();
        move.strings[0] = 2;
        move.strings[1] = 1;
        QString error;
        QVERIFY(!succeeded(moveItems(m_data, 1, move), error));
        QVERIFY(!error.isEmpty());
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        for (int i = 0; i <= kGroups; ++i)
            QCOMPARE(bytesOf(m_data.databasePath(i)), before[size_t(i)]);

        QVERIFY2(succeeded(moveItems(m_data, 1, move), error), qPrintable(error));
        QCOMPARE(dumpGroup(m_data, 7).first().value(u"qStr01"_s).toString(), u"g7r1s2"_s);
    }

    // A record of a late group that cannot be rewritten rolls back the records of the groups already
    // rewritten and the definitions.
    void failureHalfWayRollsEverythingBack()
    {
        prepareFolder();
        // Group 9's table lacks a packed column, so its first record fails after groups 1..7 are rewritten.
        QVERIFY(QFile::remove(m_data.databasePath(9)));
        {
            QVERIFY(createDatabaseFile(m_data.databasePath(9), m_data.password));
            Database db;
            QVERIFY(db.open(m_data.databasePath(9), Access::Exclusive, m_data.password));
            TableDefinition cst = tblCst();
            cst.fields.removeIf([](const Field &f) { return f.name == u"qClpAabChk"; });
            QVERIFY(db.createTable(cst));
            QVERIFY(db.beginTransaction());
            Cursor *c = db.openTable(u"TblCst"_s);
            QVERIFY(c && c->addNew() && c->setValue(u"qIdu"_s, u"100000000001"_s) && c->update());
            QVERIFY(db.commit());
        }
        std::array<QByteArray, kGroups + 1> before;
        for (int i = 0; i <= kGroups; ++i)
            before[size_t(i)] = bytesOf(m_data.databasePath(i));
        ItemMove move = ItemMove::identity();
        move.dates[0] = 2;
        move.dates[1] = 1;
        QString error;
        QVERIFY(!succeeded(moveItems(m_data, 1, move), error));
        QVERIFY(error.contains(u"qClpAabChk"_s));
        for (int i = 0; i <= kGroups; ++i)
            QCOMPARE(bytesOf(m_data.databasePath(i)), before[size_t(i)]);
    }

    // A class whose definitions row is missing changes nothing.
    void missingDefinitionsFail()
    {
        prepareFolder();
        {
            Database db;
            QVERIFY(db.open(m_data.databasePath(0), Access::Exclusive, m_data.password));
            QVERIFY(db.beginTransaction());
            Cursor *c = db.openTable(u"TblHed"_s);
            QVERIFY(c && c->setIndex(u"qIdulClaIDX"_s));
            QCOMPARE(c->seek({u"000000000001"_s, 3}), SeekResult::Found);
            QVERIFY(c->remove());
            QVERIFY(db.commit());
        }
        const QByteArray common = bytesOf(m_data.databasePath(0));
        QString error;
        QVERIFY(!succeeded(moveItems(m_data, 3, ItemMove::identity()), error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(bytesOf(m_data.databasePath(0)), common);
    }
};

QTEST_GUILESS_MAIN(TestItemMove)
#include "tst_itemmove.moc"
