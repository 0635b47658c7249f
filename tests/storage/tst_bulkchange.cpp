/*
 * Checks writeBulkChange against real database files. A test builds a fresh group of six records
 * with prepareFolder, hands over changed rows, and reads the file back through rowOf and cellsOf,
 * which open it anew on each call and so see what was stored. prepareFolder has to run first,
 * because it fills m_ids, which changed() indexes. The folder object m_data is shared by the
 * tests, so a setting changed in its configuration has to be put back by the test that changed it.
 */
#include "platform/clock.h"
#include "storage/bulkchange.h"
#include "storage/configstore.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/schema.h"
#include "storage/values.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "tempdatafolder.h"

using namespace Qt::StringLiterals;
using namespace storage;

namespace {

// An empty map means no such record, and equally a file or table that did not open.
QVariantMap rowOf(const storage::DataFolder &data, const QString &id)
{
    Database db;
    if (!db.open(data.databasePath(1), Access::SharedReadOnly, data.password))
        return {};
    Cursor *c = db.openTable(u"TblCst"_s);
    // The seek searches the index chosen just before it, so setIndex has to come first; the test
    // for null guards both calls.
    if (!c || !c->setIndex(u"qIduIDX"_s) || c->seek({id}) != SeekResult::Found)
        return {};
    QVariantMap row;
    // The field names come from the table, so the comparisons below take in every stored column
    // without a list kept here.
    for (const QString &field : c->fieldNames())
        row.insert(field, c->value(field));
    return row;
}

// The 72 basic cells of a record as the bulk window shows them: its list line.
QStringList cellsOf(const storage::DataFolder &data, const QString &id)
{
    // Cells 0 to 35 are strings, 36 to 47 numbers, 48 to 59 dates and 60 to 71 check marks. The
    // update date in cell 72 and the history cells from 73 on are cut off.
    return splitClip(rowOf(data, id).value(u"qClpAas"_s).toString(), ClipForm::Row, kListLineCells)
        .cells.mid(0, kBasicItems);
}

} // namespace

class TestBulkChange : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    storage::DataFolder m_data;
    // Counted from 0, while the row numbers in the tests count from 1: m_ids[2] is the record
    // "A003" of row 3.
    QStringList m_ids; // the six records of group 1, in the order they were added

    // Group 1 holds six records; string 1 is "A00n", the history of each has n rows and a total.
    void prepareFolder()
    {
        // The subfolder is named after the running test function. uniqueItem runs once per data
        // row under the same name, so what the run before left has to be removed.
        const QString data = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'/');
        QDir(data).removeRecursively();
        QVERIFY(QDir().mkpath(data));
        useFolder(m_data, data);
        QVERIFY(createCommonDatabase(m_data.database(0)));
        QVERIFY(saveClasses(m_data) && saveGroups(m_data) && saveItemDefinitions(m_data));
        QVERIFY(createGroupDatabase(m_data.database(1)));
        CustomerWriter writer;
        QVERIFY(writer.open(m_data, 1));
        m_ids.clear();
        for (int n = 1; n <= 6; ++n) {
            CustomerRecord r = newCustomerRecord(QString());
            QStringList strings(kStringItems);
            strings[0] = u"A00%1"_s.arg(n);
            strings[1] = u"keep%1"_s.arg(n);
            r.qClpAabStr = joinClip(strings, ClipForm::Column);
            // Record n gets n equal history entries, so the number of entries tells the records
            // apart; it comes back as cell 73 of the list line.
            QStringList history(n, u"1,000"_s);
            r.qClpAahNum = joinClip(history, ClipForm::Column);
            r.qOboe = u"memo%1"_s.arg(n);
            // Record 1 gets 20030102 and record 6 gets 20030107, all different from the date of
            // the fixed clock.
            r.lDteUpd = 20030101 + n;
            QVERIFY(writer.add(r));
            // Read after add, because it is add that puts the new identifier into the record.
            m_ids << r.qIdu;
        }
        QVERIFY(writer.commit());
    }

    // row is only the number the result and the duplicate message report back; index picks the
    // record and must lie within m_ids, 0 to 5.
    BulkChangeRow changed(int row, int index, const QStringList &cells) { return {row, m_ids[index], cells}; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_data.password = u"tzq58vne"_s;
        // With the clock fixed, a renewed update date is known beforehand: 20261201 in the field,
        // "2026/12/01" in the list line.
        platform::testing::setNow(QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    }

    // Rows 3 and 5 changed: exactly those two records, exactly the basic fields, the packed texts, the list
    // line and the update date; the typed fields follow the cell texts.
    void writesExactlyTheChangedRowsAndFields()
    {
        prepareFolder();
        // Taken before the write for all six records, so the four that were not handed over can be
        // compared whole.
        QList<QVariantMap> before;
        for (const QString &id : m_ids)
            before << rowOf(m_data, id);

        QStringList third = cellsOf(m_data, m_ids[2]);
        third[0] = u"新しい値"_s;
        // The typed field gets the number 1234.5, while the packed text keeps the cell as it was
        // typed, comma included. The same holds for "abc" below: 0 in the field, "abc" in the
        // text.
        third[36] = u"1,234.5"_s; // number 1
        third[37] = u"abc"_s;     // number 2: not a number, stored 0
        third[48] = u"2004/05/01"_s;
        third[60] = u"1"_s;
        QStringList fifth = cellsOf(m_data, m_ids[4]); // typed back unchanged: still written
        QList<BulkWrittenRow> written;
        QString error;
        QCOMPARE(writeBulkChange(m_data, 1, {changed(3, 2, third), changed(5, 4, fifth)}, true, written, nullptr, {},
                                 &error),
                 BulkChangeResult::Written);
        QCOMPARE(written.size(), 2);
        QCOMPARE(written[0].row, 3);
        QCOMPARE(written[1].row, 5);

        // The only names allowed to differ in a written record: 6 listed here, 36 strings and
        // three times 12 typed fields, 78 together.
        const QStringList changedFields = [] {
            QStringList f{u"qClpAas"_s,    u"qClpAabStr"_s, u"qClpAabNum"_s,
                          u"qClpAabDte"_s, u"qClpAabChk"_s, u"lDteUpd"_s};
            for (int n = 1; n <= 36; ++n)
                f << u"qStr%1"_s.arg(n, 2, 10, QLatin1Char('0'));
            for (int n = 1; n <= 12; ++n)
                f << u"dNum%1"_s.arg(n, 2, 10, QLatin1Char('0')) << u"lDte%1"_s.arg(n, 2, 10, QLatin1Char('0'))
                  << u"iChk%1"_s.arg(n, 2, 10, QLatin1Char('0'));
            return f;
        }();
        for (int i = 0; i < m_ids.size(); ++i) {
            QVariantMap after = rowOf(m_data, m_ids[i]);
            QVariantMap old = before[i];
            // Indexes 2 and 4 are rows 3 and 5; the other records must be equal in every field,
            // the update date included.
            if (i != 2 && i != 4) {
                QCOMPARE(after, old);
                continue;
            }
            QCOMPARE(after[u"lDteUpd"_s].toInt(), 20261201);
            const QStringList line = splitClip(after[u"qClpAas"_s].toString(), ClipForm::Row, kListLineCells).cells;
            QCOMPARE(line[72], u"2026/12/01"_s);
            // History cells from the stored row.
            const QStringList oldLine = splitClip(old[u"qClpAas"_s].toString(), ClipForm::Row, kListLineCells).cells;
            // The window hands over 72 cells only, so the history part of the list line has to be
            // carried over from the stored record.
            QCOMPARE(line.mid(73), oldLine.mid(73));
            QCOMPARE(line[73], QString::number(i + 1));
            // The list line reported for a row is the very text stored, so a caller can show it
            // without reading the record again.
            QCOMPARE(after[u"qClpAas"_s].toString(), written[i == 2 ? 0 : 1].listLine);
            // With the permitted fields taken out of both maps, what is left, such as the memo and
            // the packed history, must be equal.
            for (const QString &f : changedFields) {
                after.remove(f);
                old.remove(f);
            }
            QCOMPARE(after, old);
        }
        const QVariantMap third3 = rowOf(m_data, m_ids[2]);
        QCOMPARE(third3[u"qStr01"_s].toString(), u"新しい値"_s);
        QCOMPARE(third3[u"dNum01"_s].toDouble(), 1234.5);
        QCOMPARE(third3[u"dNum02"_s].toDouble(), 0.0);
        QCOMPARE(third3[u"lDte01"_s].toInt(), 20040501);
        QCOMPARE(third3[u"iChk01"_s].toInt(), 1);
        QCOMPARE(third3[u"iChk02"_s].toInt(), 0);
        QCOMPARE(third3[u"qClpAabStr"_s].toString(), joinClip(third.mid(0, 36), ClipForm::Column));
        QCOMPARE(third3[u"qClpAabNum"_s].toString(), joinClip(third.mid(36, 12), ClipForm::Column));
        QCOMPARE(cellsOf(m_data, m_ids[4]), fifth);
    }

    // Without a renewed date the stored update date stays, whatever the window showed.
    void keepsTheStoredUpdateDate()
    {
        prepareFolder();
        QStringList cells = cellsOf(m_data, m_ids[0]);
        cells[1] = u"changed"_s;
        QList<BulkWrittenRow> written;
        // The false argument leaves the date alone: record 1 keeps 20030101 + 1, in the field and
        // in cell 72 alike.
        QCOMPARE(writeBulkChange(m_data, 1, {changed(1, 0, cells)}, false, written), BulkChangeResult::Written);
        const QVariantMap row = rowOf(m_data, m_ids[0]);
        QCOMPARE(row[u"lDteUpd"_s].toInt(), 20030102);
        QCOMPARE(splitClip(row[u"qClpAas"_s].toString(), ClipForm::Row, kListLineCells).cells[72], u"2003/01/02"_s);
        QCOMPARE(row[u"qStr02"_s].toString(), u"changed"_s);
    }

    // A record deleted by another installation since the window opened is skipped; the others are written.
    void skipsADeletedRecord()
    {
        prepareFolder();
        QStringList first = cellsOf(m_data, m_ids[0]);
        first[1] = u"one"_s;
        QStringList gone(kBasicItems);
        gone[1] = u"gone"_s;
        QStringList sixth = cellsOf(m_data, m_ids[5]);
        sixth[1] = u"six"_s;
        QList<BulkWrittenRow> written;
        // The middle row names an identifier the file does not hold. The result is still Written,
        // and a caller learns of the skipped row from its number missing in the list: 1 and 6 come
        // back, 2 does not.
        QCOMPARE(writeBulkChange(m_data, 1, {changed(1, 0, first), {2, u"999999999999"_s, gone}, changed(6, 5, sixth)},
                                 true, written),
                 BulkChangeResult::Written);
        QCOMPARE(written.size(), 2);
        QCOMPARE(written[0].row, 1);
        QCOMPARE(written[1].row, 6);
        QCOMPARE(rowOf(m_data, m_ids[0])[u"qStr02"_s].toString(), u"one"_s);
        QCOMPARE(rowOf(m_data, m_ids[5])[u"qStr02"_s].toString(), u"six"_s);
        QVERIFY(rowOf(m_data, u"999999999999"_s).isEmpty());
    }

    // The unique item is checked for the changed rows against the file and against each other before
    // anything is written.
    void uniqueItem_data()
    {
        QTest::addColumn<QStringList>("values"); // new string 1 of rows 1 and 2 ("" keeps it)
        QTest::addColumn<int>("duplicateRow");   // 0: written
        QTest::addColumn<QString>("value");
        // Record 5 is not among the changed rows, so its stored value counts against row 1.
        QTest::newRow("value of an unchanged record") << QStringList{u"A005"_s, QString()} << 1 << u"A005"_s;
        QTest::newRow("two changed rows alike") << QStringList{u"B1"_s, u"B1"_s} << 2 << u"B1"_s;
        // The full-width small letter and digit equal "B1" once folded. The later of the two rows
        // is reported, with its own spelling.
        QTest::newRow("width and case fold as the engine compares") << QStringList{u"ｂ１"_s, u"B1"_s} << 2 << u"B1"_s;
        // Allowed, because the stored values of rows 1 and 2 are both being replaced; checking
        // each row against the file as it stands would refuse this.
        QTest::newRow("two rows exchange their values") << QStringList{u"A002"_s, u"A001"_s} << 0 << QString();
        QTest::newRow("a value the row itself holds") << QStringList{u"A001"_s, QString()} << 0 << QString();
    }
    void uniqueItem()
    {
        QFETCH(QStringList, values);
        QFETCH(int, duplicateRow);
        QFETCH(QString, value);
        prepareFolder();
        // As the item settings window does: stored, then current.
        m_data.config.items[0].uniqueItem = 1;
        // The value 1 makes the first string the unique item, the one the rows below change in
        // cell 0.
        QVERIFY(saveItemDefinitions(m_data));
        QList<BulkChangeRow> rows;
        // Both rows are handed over even where one keeps its value, so the kept value takes part
        // in the check.
        for (int i = 0; i < 2; ++i) {
            QStringList cells = cellsOf(m_data, m_ids[i]);
            if (!values[i].isEmpty())
                cells[0] = values[i];
            rows << changed(i + 1, i, cells);
        }
        const QVariantMap firstBefore = rowOf(m_data, m_ids[0]);
        QList<BulkWrittenRow> written;
        QString text;
        const BulkChangeResult result = writeBulkChange(m_data, 1, rows, true, written, &text);
        // Put back before the first comparison, since a failing one leaves the function, and
        // prepareFolder would then save the setting into the next folder.
        m_data.config.items[0].uniqueItem = 0;
        if (duplicateRow == 0) {
            QCOMPARE(result, BulkChangeResult::Written);
            QCOMPARE(rowOf(m_data, m_ids[0])[u"qStr01"_s].toString(), rows[0].cells[0]);
            return;
        }
        QCOMPARE(result, BulkChangeResult::Duplicate);
        QVERIFY(written.isEmpty());
        // Row 1 must be untouched even where the duplicate is found only at row 2, which shows
        // that the check is finished before the first write.
        QCOMPARE(rowOf(m_data, m_ids[0]), firstBefore);
        QCOMPARE(text, u"重複禁止設定されている項目〔顧客コード〕には、すでに\""_s + value
                           + u"\"のデータがあります。\r\r別の値を入力してください。\r\r（"_s
                           + QString::number(duplicateRow) + u"行目）"_s);
    }
};

// Runs the tests with a core application only, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestBulkChange)
#include "tst_bulkchange.moc"
