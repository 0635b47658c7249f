/*
 * Tests how customer records are created, saved, loaded, listed, sorted and checked for
 * duplicates, against real database files in a temporary folder. One empty group database is built
 * once, and before each test a copy of it becomes group 1 in a fresh folder, so no rows carry over
 * between tests. The clock is set to a fixed moment and moved by hand, which makes identifiers and
 * update dates predictable. Records enter either through the create and save functions, which also
 * fill the derived fields, or through a bulk insert that writes only identifier and list line.
 * Expected values are then compared with the record in memory, with the record read back and with
 * the customer list.
 */
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/message.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/dispatch.h"
#include "storage/schema.h"
#include "storage/values.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "storageresult.h"
#include "tempdatafolder.h"

using namespace Qt::StringLiterals;
using namespace storage;
using platform::Answer;

namespace {

// Start time of every test. Expected values such as 20040501, "2004/05/01" and the identifier
// 381063600000 follow from it, so changing it breaks them.
const QDateTime kNow(QDate(2004, 5, 1), QTime(10, 0, 0));

// Sets one cell (1-based row) of a column text of `rows` lines.
void setCell(QString &column, int rows, int row, const QString &text)
{
    // The split must give at least `row` cells even for an empty column, because tests set cells
    // in columns that are still empty. An index past the end would be out of range.
    QStringList cells = splitClip(column, ClipForm::Column, rows).cells;
    cells[row - 1] = text;
    // The whole column is rewritten from all its cells, so setting one cell turns an empty column
    // into one with blank rows around the new text.
    column = joinClip(cells, ClipForm::Column);
}

// Sets the cell text of a basic item 1..72.
void setItem(CustomerRecord &r, int item, const QString &text)
{
    // The slot index counts from 1 within its kind, as setCell expects: item 36 is string 36, item
    // 37 is number 1, item 49 is date 1 and item 61 is check 1. Only the column text changes here.
    // Typed fields such as dNum keep their old values until the record is saved or derived.
    const ItemSlot slot = itemSlot(item);
    switch (slot.kind) {
    case ItemKind::String:
        return setCell(r.qClpAabStr, kStringItems, slot.index, text);
    case ItemKind::Number:
        return setCell(r.qClpAabNum, kNumberItems, slot.index, text);
    case ItemKind::Date:
        return setCell(r.qClpAabDte, kDateItems, slot.index, text);
    default:
        return setCell(r.qClpAabChk, kCheckItems, slot.index, text);
    }
}

// Cells of a list line, counted from 0: 0 to 71 are the basic items 1 to 72, 72 is the update
// date, 73 the number of history rows in use and 74 the history total.
QStringList listCells(const QString &listLine)
{
    return splitClip(listLine, ClipForm::Row, kListLineCells).cells;
}

// Joins title and text of the messages shown since the last reset. It is empty when none was
// shown, and comparing it with an empty string makes a failing test print the unexpected messages.
QString messageTexts()
{
    QStringList texts;
    for (const platform::Message &m : platform::testing::shownMessages())
        texts << m.title + u": "_s + m.text;
    return texts.join(u" | "_s);
}

} // namespace

class TestCustomerStore : public QObject
{
    Q_OBJECT

private:
    // Holds the template and the folder of each test; it is deleted with the test object.
    QTemporaryDir m_dir;
    // One object serves all tests. init() points it at a new folder, and tests change its
    // configuration and sort keys directly.
    storage::DataFolder m_data;
    QString m_emptyGroupFile; // created once, copied for every test

    // A record saved into group 1 with the given cell texts.
    CustomerRecord saved(const QList<QPair<int, QString>> &items)
    {
        // The record goes through create and then save, so what is returned carries the derived
        // fields and can be compared directly with a loaded one. On failure an empty record comes
        // back, which callers can recognise by its empty qIdu.
        CustomerRecord r;
        if (!createCustomerFile(m_data, 1, r))
            return {};
        for (const auto &[item, text] : items)
            setItem(r, item, text);
        if (!saveCustomer(m_data, 1, r))
            return {};
        return r;
    }

    // Rows of group 1 holding only an identifier and the list line "line " + identifier, added in order.
    bool addListRows(const QStringList &ids)
    {
        // Writes rows directly instead of through saveCustomer, so tests can use identifiers of
        // any form and add many rows in one transaction. The commit comes only after the last row
        // has been written; any failure returns before it.
        Database db;
        if (!db.open(m_data.databasePath(1), Access::Exclusive, m_data.password) || !db.beginTransaction())
            return false;
        Cursor *c = db.openTable(u"TblCst"_s);
        for (const QString &id : ids) {
            // The table pointer is tested here rather than after opening, so a failed open ends at
            // the first identifier.
            if (!c || !c->addNew() || !c->setValue(u"qIdu"_s, id) || !c->setValue(u"qClpAas"_s, u"line "_s + id)
                || !c->update())
                return false;
        }
        return db.commit();
    }

    CustomerRecord stored(const QString &id)
    {
        // The load result is ignored on purpose of comparison: a record that is not found leaves
        // `r` as constructed, and the caller's comparison with real values then fails.
        CustomerRecord r;
        loadCustomer(m_data, 1, id, r);
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Must be set before the template is created, since every copy is later opened with this
        // same password.
        m_data.password = u"tzq58vne"_s;
        m_emptyGroupFile = m_dir.filePath(u"empty.mdb"_s);
        QVERIFY(createGroupDatabase({m_emptyGroupFile, m_data.password}));
    }

    void init()
    {
        // Clears messages and answers left by the previous test before the clock is set, so checks
        // for "no message shown" concern the current test only.
        platform::testing::reset();
        platform::testing::scriptAnswers();
        platform::testing::setNow(kNow);
        // Function name plus data tag gives each data row its own folder. Tests without data have
        // no tag, and the name then ends in the underscore.
        const QString data = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'_'
                                            + QString::fromLatin1(QTest::currentDataTag()) + u'/');
        // The folder has to be empty, because QFile::copy does not overwrite an existing file and
        // would fail below.
        QDir(data).removeRecursively();
        QVERIFY(QDir().mkpath(data));
        // Must come before the copy, as databasePath(1) has to point into the new folder.
        useFolder(m_data, data);
        QVERIFY(QFile::copy(m_emptyGroupFile, m_data.databasePath(1)));
    }

    // An invalid date and time takes the fixed clock away again.
    void cleanup() { platform::testing::setNow({}); }

    void newRecordShowsEmptyCellsTodayAndZeros()
    {
        CustomerRecord created;
        QVERIFY(createCustomerFile(m_data, 1, created));
        QCOMPARE(created.qIdu, u"381063600000"_s);
        // Every basic cell is empty, so the line is one tab per basic item followed by update
        // date, history rows and history total: 75 cells with 74 tabs.
        const QString expectedLine = QString(kBasicItems, u'\t') + u"2004/05/01\t0\t0\r\n"_s;
        QCOMPARE(created.qClpAas, expectedLine);
        QCOMPARE(created.lDteUpd, 20040501);
        // An unfilled basic column is not an empty string: it holds one line end per item, 36 for
        // strings and 12 for checks. The history number column, in contrast, stays truly empty.
        QCOMPARE(created.qClpAabStr, u"\r\n"_s.repeated(36));
        QCOMPARE(created.qClpAabChk, u"\r\n"_s.repeated(12));
        QVERIFY(created.qClpAahNum.isEmpty());

        QList<CustomerListEntry> list;
        QVERIFY(loadCustomerList(m_data, 1, {}, list));
        QCOMPARE(list, (QList<CustomerListEntry>{{created.qIdu, ConditionMark::Unmarked, expectedLine}}));
        QCOMPARE(stored(created.qIdu), created);

        // A second one in the same second takes the next suffix.
        CustomerRecord second;
        // The clock has not moved, so a time-based identifier alone would collide with the first
        // record's.
        QVERIFY(createCustomerFile(m_data, 1, second));
        QCOMPARE(second.qIdu, u"381063600001"_s);
    }

    void orderClause_data()
    {
        // A sort key is one higher than the item number, because key 1 is the identifier: 2 to 37
        // are strings, 38 to 49 numbers, 50 to 61 dates and 62 to 73 checks, followed by 74 update
        // date, 75 history rows and 76 history total. Order 1 ascends and 2 descends.
        QTest::addColumn<QList<int>>("keys"); // key 1, order 1, key 2, order 2
        QTest::addColumn<QString>("clause");
        QTest::newRow("defaults") << QList<int>{1, 1, 2, 1} << u"[qIdu]ASC,[qStr01]ASC"_s;
        QTest::newRow("string 5 descending, creation") << QList<int>{6, 2, 1, 1} << u"[qStr05]DESC,[qIdu]ASC"_s;
        // A repeated key appears once, with the order given first: descending wins here.
        QTest::newRow("same key twice") << QList<int>{38, 2, 38, 1} << u"[dNum01]DESC"_s;
        QTest::newRow("last of each kind") << QList<int>{37, 1, 49, 2} << u"[qStr36]ASC,[dNum12]DESC"_s;
        QTest::newRow("date, check") << QList<int>{50, 1, 73, 1} << u"[lDte01]ASC,[iChk12]ASC"_s;
        QTest::newRow("update date, history rows") << QList<int>{74, 1, 75, 2} << u"[lDteUpd]ASC,[lAahRowS]DESC"_s;
        QTest::newRow("history total") << QList<int>{76, 2, 62, 1} << u"[dAahSum]DESC,[iChk01]ASC"_s;
        // Keys outside 1 to 76 fall back to the identifier. Both are kept here, although they name
        // the same column, each with its own order.
        QTest::newRow("out of range") << QList<int>{0, 1, 77, 2} << u"[qIdu]ASC,[qIdu]DESC"_s;
    }

    void orderClause()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, clause);
        QCOMPARE(listOrderClause(keys[0], keys[1], keys[2], keys[3]), clause);
    }

    void listFollowsTheClassSortKeysAndReportsProgress()
    {
        // Readings in Japanese order: あ, か (katakana カ sorts with か), さ.
        const CustomerRecord sa = saved({{1, u"さとう"_s}});
        // Each record gets its own second, so identifiers rise in the order of creation: sa, a,
        // ka. That order differs from the order of the names, which lets the checks below tell the
        // two sorts apart.
        platform::testing::setNow(kNow.addSecs(1));
        const CustomerRecord a = saved({{1, u"あべ"_s}});
        platform::testing::setNow(kNow.addSecs(2));
        const CustomerRecord ka = saved({{1, u"カトウ"_s}});

        auto ids = [](const QList<CustomerListEntry> &list) {
            QStringList out;
            for (const CustomerListEntry &e : list)
                out << e.id;
            return out;
        };
        QList<CustomerListEntry> list;
        QList<QPair<ListProgressStep, int>> steps;
        QVERIFY(loadCustomerList(
            m_data, 1,
            [&](ListProgressStep s, int v) {
                steps.append({s, v});
            },
            list));
        // With the initial sort keys the list follows the identifiers, not the names.
        QCOMPARE(ids(list), (QStringList{sa.qIdu, a.qIdu, ka.qIdu}));
        QCOMPARE(list.at(1).listLine, a.qClpAas);
        // Start carries the number of rows, each Advance the rows read since the last one, and End
        // carries 0. Three rows give steps of one.
        QCOMPARE(steps, (QList<QPair<ListProgressStep, int>>{{ListProgressStep::Start, 3},
                                                             {ListProgressStep::Advance, 1},
                                                             {ListProgressStep::Advance, 1},
                                                             {ListProgressStep::Advance, 1},
                                                             {ListProgressStep::End, 0}}));

        // Class 1's key 1 becomes string item 1, descending.
        m_data.installation.listSortKeys[0] = {2, 1};
        // The keys are {string item 1, identifier} and the orders {descending, ascending}, so the
        // names come as さ, か, あ. Plain code order would put the katakana name before さとう here.
        m_data.installation.listSortOrders[0] = {2, 1};
        QVERIFY(loadCustomerList(m_data, 1, {}, list));
        QCOMPARE(ids(list), (QStringList{sa.qIdu, ka.qIdu, a.qIdu}));
        // Another class's keys do not apply to group 1.
        m_data.installation.listSortKeys[0] = {1, 2};
        m_data.installation.listSortOrders[0] = {2, 1};
        // Index 0 belongs to class 1 and index 1 to class 2. Group 1 must still be sorted by
        // descending identifier, giving the reverse of the creation order.
        m_data.installation.listSortKeys[1] = {2, 2};
        QVERIFY(loadCustomerList(m_data, 1, {}, list));
        QCOMPARE(ids(list), (QStringList{ka.qIdu, a.qIdu, sa.qIdu}));
    }

    void listStopsAtTheGroupLimit()
    {
        QStringList ids;
        // Adds one row more than the limit, highest identifier first. The row to be left out is
        // thus the first one added, which shows that the limit applies after sorting and not in
        // the order of insertion.
        for (int i = kMaxCustomersPerGroup; i >= 0; --i)
            ids << u"%1"_s.arg(i, 12, 10, QLatin1Char('0'));
        QVERIFY(addListRows(ids));
        QList<CustomerListEntry> list;
        QVERIFY(loadCustomerList(m_data, 1, {}, list));
        QCOMPARE(list.size(), kMaxCustomersPerGroup);
        // ids.at(0) is the highest identifier and falls outside the limit, so the last listed row
        // is ids.at(1).
        QCOMPARE(list.last().listLine, u"line "_s + ids.at(1));

        // The progress counts every row of the file but advances only over the rows listed.
        int advanced = 0;
        QList<ListProgressStep> ends;
        QVERIFY(loadCustomerList(
            m_data, 1,
            [&](ListProgressStep s, int v) {
                // A failing QCOMPARE inside the lambda returns from the lambda only. The failure
                // is recorded, but the load and the rest of the test go on.
                if (s == ListProgressStep::Start)
                    QCOMPARE(v, kMaxCustomersPerGroup + 1);
                if (s == ListProgressStep::Advance)
                    advanced += v;
                ends << s;
            },
            list));
        QCOMPARE(advanced, kMaxCustomersPerGroup);
        QCOMPARE(ends.first(), ListProgressStep::Start);
        QCOMPARE(ends.last(), ListProgressStep::End);
    }

    void listProgressComesInStepsOfOnePercent_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("advances");
        // The step is the row count divided by 100, rounded up, and at least 1.
        QTest::newRow("one row") << 1 << 1 << 1;
        QTest::newRow("fewer than a hundred: every row") << 60 << 1 << 60;
        QTest::newRow("a hundred") << 100 << 1 << 100;
        // 250 / 100 rounds up to 3. 83 steps of 3 make 249 rows, and the last advance brings the
        // remaining 1, so there are 84.
        QTest::newRow("1 % rounded up, remainder last") << 250 << 3 << 84;
        // 1001 / 100 rounds up to 11, and 91 steps of 11 make exactly 1001, with no shorter step
        // at the end.
        QTest::newRow("exact steps") << 1001 << 11 << 91;
    }

    void listProgressComesInStepsOfOnePercent()
    {
        QFETCH(int, rows);
        QFETCH(int, step);
        QFETCH(int, advances);
        QStringList ids;
        for (int i = 1; i <= rows; ++i)
            ids << u"%1"_s.arg(i, 12, 10, QLatin1Char('0'));
        QVERIFY(addListRows(ids));
        QList<QPair<ListProgressStep, int>> steps;
        QList<CustomerListEntry> list;
        QVERIFY(loadCustomerList(
            m_data, 1,
            [&](ListProgressStep s, int v) {
                steps.append({s, v});
            },
            list));
        QCOMPARE(list.size(), rows);
        QCOMPARE(steps.first(), qMakePair(ListProgressStep::Start, rows));
        QCOMPARE(steps.last(), qMakePair(ListProgressStep::End, 0));
        // Drops the Start and End entries, leaving only the advances.
        const auto middle = steps.mid(1, steps.size() - 2);
        QCOMPARE(middle.size(), advances);
        int sum = 0;
        for (qsizetype i = 0; i < middle.size(); ++i) {
            QCOMPARE(middle[i].first, ListProgressStep::Advance);
            // Every advance except the last must be a full step. The last one may be shorter, but
            // never zero.
            if (i + 1 < middle.size())
                QCOMPARE(middle[i].second, step);
            QVERIFY(middle[i].second >= 1 && middle[i].second <= step);
            sum += middle[i].second;
        }
        // The advances must add up to the rows announced at the start, or a progress bar would
        // stop short or overrun.
        QCOMPARE(sum, rows);
    }

    // Sorted by identifier, the list comes in the Japanese order of the identifiers, also when one of
    // them is not the twelve digits the program makes (the order of the stored bytes differs then).
    void listInIdentifierOrder_data()
    {
        QTest::addColumn<QStringList>("stored"); // in the order the rows were added
        QTest::addColumn<int>("order");          // of sort key 1, the identifier
        QTest::addColumn<QStringList>("listed");
        const QStringList plain{u"381063600002"_s, u"381063600000"_s, u"381063600001"_s};
        QTest::newRow("plain, ascending")
            << plain << 1 << QStringList{u"381063600000"_s, u"381063600001"_s, u"381063600002"_s};
        QTest::newRow("plain, descending")
            << plain << 2 << QStringList{u"381063600002"_s, u"381063600001"_s, u"381063600000"_s};
        // By character code "C" comes before "b", while the Japanese order ignores that difference
        // in case and puts b before C. Digits come first in both.
        const QStringList letters{u"C00000000001"_s, u"b00000000001"_s, u"000000000005"_s};
        QTest::newRow("letters, ascending")
            << letters << 1 << QStringList{u"000000000005"_s, u"b00000000001"_s, u"C00000000001"_s};
        QTest::newRow("letters, descending")
            << letters << 2 << QStringList{u"C00000000001"_s, u"b00000000001"_s, u"000000000005"_s};
        // Full-width digits sort like their plain forms, so the full-width value stands as
        // 000000000011: after 000000000002, yet before the shorter 00000000003, whose eleventh
        // character 3 is greater than 1. By character code it would come last.
        const QStringList wide{u"000000000002"_s, u"００００００００００１１"_s, u"000000000001"_s, u"00000000003"_s};
        QTest::newRow("full-width and short, ascending")
            << wide << 1
            << QStringList{u"000000000001"_s, u"000000000002"_s, u"００００００００００１１"_s, u"00000000003"_s};
    }

    void listInIdentifierOrder()
    {
        // This local name hides the member function stored() for the rest of the test.
        QFETCH(QStringList, stored);
        QFETCH(int, order);
        QFETCH(QStringList, listed);
        QVERIFY(addListRows(stored));
        // Key 1 is the identifier with the order under test. Key 2, string item 1, is unset in
        // these rows and cannot decide anything.
        m_data.installation.listSortKeys[0] = {1, 2};
        m_data.installation.listSortOrders[0] = {order, 1};
        QList<CustomerListEntry> list;
        int advanced = 0;
        QVERIFY(loadCustomerList(
            m_data, 1,
            [&](ListProgressStep s, int v) {
                if (s == ListProgressStep::Start) // again when the read starts over in the Japanese order
                    advanced = 0;
                if (s == ListProgressStep::Advance)
                    advanced += v;
            },
            list));
        QList<CustomerListEntry> expected;
        for (const QString &id : listed)
            expected.append({id, ConditionMark::Unmarked, u"line "_s + id});
        QCOMPARE(list, expected);
        // Counting from the last Start, each row is reported exactly once, even if the read had to
        // begin again.
        QCOMPARE(advanced, int(stored.size()));
    }

    // Storage asks nobody: the failure comes back with its reason.
    void listOfAMissingFileIsEmptyWithItsReason()
    {
        // The list starts with an old entry, so the test also proves that a failed load clears it
        // instead of leaving outdated customers.
        QList<CustomerListEntry> list{{u"000000000001"_s, ConditionMark::Match, u"old"_s}};
        QVERIFY(QFile::remove(m_data.databasePath(1)));
        QString error;
        QVERIFY(!succeeded(loadCustomerList(m_data, 1, {}, list), error));
        QVERIFY(list.isEmpty());
        QVERIFY(!error.isEmpty());
        QVERIFY(platform::testing::shownMessages().isEmpty());
    }

    void historyRowsInUse_data()
    {
        QTest::addColumn<QString>("column"); // which history column gets the cell
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rowsInUse");
        // Rows in use means the number of the last row with content, not the count of filled rows:
        // a single date in row 7 gives 7.
        QTest::newRow("date in row 7 after empty rows") << u"date"_s << 7 << u"2004/05/01"_s << 7;
        QTest::newRow("ticked check in row 3") << u"check"_s << 3 << u"1"_s << 3;
        // A check cell of "0" counts as empty, so a row holding nothing else is not in use.
        QTest::newRow("unticked check only") << u"check"_s << 9 << u"0"_s << 0;
        QTest::newRow("string 4 in the last row") << u"s4"_s << kHistoryRows << u"メモ"_s << kHistoryRows;
        QTest::newRow("number in row 2") << u"number"_s << 2 << u"5"_s << 2;
    }

    void historyRowsInUse()
    {
        QFETCH(QString, column);
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(int, rowsInUse);
        CustomerRecord r;
        QVERIFY(createCustomerFile(m_data, 1, r));
        setCell(r.qClpAahDte, kHistoryRows, 1, QString()); // a present but empty first row
        QString &target = column == u"date"    ? r.qClpAahDte
                          : column == u"check" ? r.qClpAahChk
                          : column == u"s4"    ? r.qClpAahS[3]
                                               : r.qClpAahNum;
        setCell(target, kHistoryRows, row, text);
        QVERIFY(saveCustomer(m_data, 1, r));
        QCOMPARE(r.lAahRowS, rowsInUse);
        // The saved field, the cell in the list line and the stored row must all agree on the same
        // number.
        QCOMPARE(listCells(r.qClpAas).at(73), QString::number(rowsInUse));
        QCOMPARE(stored(r.qIdu).lAahRowS, rowsInUse);
    }

    // A bulk addition hands over the cells it joined the basic columns from: the record gets the same
    // fields as from its columns, also when the cells are not what the columns give back.
    void derivedFromGivenCellsAsFromColumns_data()
    {
        // Builds the 72 basic cells in item order with gaps in every kind except checks, so that
        // empty and filled cells are both derived.
        QStringList base;
        for (int i = 1; i <= kStringItems; ++i)
            base << (i % 3 ? u"文字%1"_s.arg(i) : QString());
        for (int i = 1; i <= kNumberItems; ++i)
            base << (i % 2 ? u"1,234.5"_s : QString());
        for (int i = 1; i <= kDateItems; ++i)
            base << (i % 4 ? QString() : u"2004/02/29"_s);
        for (int i = 1; i <= kCheckItems; ++i)
            base << (i % 2 ? u"1"_s : u"0"_s);
        // The index counts from 0 over all items: 0 is string 1, 36 is number 1, 51 is date 4 and
        // 71 is check 12.
        const auto with = [&base](int at, const QString &text) {
            QStringList cells = base;
            cells[at] = text;
            return cells;
        };
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("joined"); // what the record's basic columns are joined from
        QTest::newRow("the cells of the columns") << base << base;
        QTest::newRow("a line break in a string cell") << with(0, u"東京都\r\n千代田区"_s) << with(0, u"東京都\r\n千代田区"_s);
        QTest::newRow("a lone LF in a number cell") << with(36, u"1\n2"_s) << with(36, u"1\n2"_s);
        QTest::newRow("a tab in a date cell") << with(51, u"2004/02/29\t"_s) << with(51, u"2004/02/29\t"_s);
        QTest::newRow("a lone CR in a check cell") << with(71, u"1\r"_s) << with(71, u"1\r"_s);
        // The given cells do not match the columns here, and neither do those of the next row,
        // which has 71 instead of 72. In both cases the columns decide the result.
        QTest::newRow("the cells of another record") << with(1, u"別"_s) << base;
        QTest::newRow("a cell short") << base.mid(0, kBasicItems - 1) << base;
    }

    void derivedFromGivenCellsAsFromColumns()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, joined);
        CustomerRecord r = newCustomerRecord(u"200405011000"_s);
        // Cuts the joined list back into four columns by kind: cells 0 to 35, 36 to 47, 48 to 59
        // and 60 to 71.
        r.qClpAabStr = joinClip(joined.mid(0, kStringItems), ClipForm::Column);
        r.qClpAabNum = joinClip(joined.mid(kStringItems, kNumberItems), ClipForm::Column);
        r.qClpAabDte = joinClip(joined.mid(kStringItems + kNumberItems, kDateItems), ClipForm::Column);
        r.qClpAabChk = joinClip(joined.mid(kStringItems + kNumberItems + kDateItems), ClipForm::Column);
        // History columns are not part of the given cells, so both ways must still derive rows and
        // total from here; the last filled row is row 3.
        r.qClpAahNum = joinClip({u"5"_s, QString(), u"2.5"_s}, ClipForm::Column);
        const ItemDefinitions &items = m_data.config.itemsOfGroup(1);
        CustomerRecord fromColumns = r;
        deriveCustomerFields(fromColumns, items);
        CustomerRecord fromCells = r;
        deriveCustomerFields(fromCells, items, given);
        QCOMPARE(fromCells, fromColumns);
        // Equality alone would also hold if both results were wrong in the same way, so the list
        // line is checked against the texts of the columns as well.
        QCOMPARE(listCells(fromCells.qClpAas).mid(0, kBasicItems), basicCellTexts(r));
    }

    void fullRecordRoundTrip_data()
    {
        QTest::addColumn<bool>("emptyHistoryNumbers");
        QTest::newRow("every field") << false;
        QTest::newRow("empty history numbers") << true;
    }

    void fullRecordRoundTrip()
    {
        QFETCH(bool, emptyHistoryNumbers);
        // A reference into the shared configuration, so the save below formats the history total
        // by these settings.
        ItemDefinitions &items = m_data.config.items[0];
        items.historyDecimals = 3; // two places
        items.historySeparators = true;

        CustomerRecord r;
        QVERIFY(createCustomerFile(m_data, 1, r));
        for (int i = 1; i <= kStringItems; ++i)
            setItem(r, i, u"文字%1'\"*"_s.arg(i));
        setItem(r, 37, u"1,234.5"_s);
        setItem(r, 48, u"-7"_s);
        setItem(r, 49, u"1999/12/31"_s);
        setItem(r, 60, u"2004/02/29"_s);
        setItem(r, 61, u"1"_s);
        setItem(r, 62, u"0"_s);
        r.qOboe = u"メモ\r\n二行目"_s;
        r.qImg = u"C:\\画像\\顧客.jpg"_s;
        setCell(r.qClpAahChk, kHistoryRows, 1, u"1"_s);
        setCell(r.qClpAahDte, kHistoryRows, 2, u"2004/04/01"_s);
        // Puts one text per string column in successive rows from row 3, so the last lands in row
        // 6. That is the expected row count when there are no history numbers.
        for (int s = 0; s < kHistoryStringColumns; ++s)
            setCell(r.qClpAahS[s], kHistoryRows, 3 + s, u"履歴%1"_s.arg(s + 1));
        if (!emptyHistoryNumbers) {
            setCell(r.qClpAahNum, kHistoryRows, 1, u"1,000.50"_s);
            // Row 10 becomes the last row in use, and the total is 1000.50 + 2.25 = 1002.75, shown
            // as "1,002.75".
            setCell(r.qClpAahNum, kHistoryRows, 10, u"2.25"_s);
        }
        for (int i = 0; i < kImageRows; ++i)
            r.qClpAai[i] = joinClip({u"a%1.png"_s.arg(i), QString(), u"c.png"_s}, ClipForm::Row);
        r.qClpAaeStr = joinClip({u"拡張"_s, QString(), u"三"_s}, ClipForm::Column);
        r.qClpAaeNum = joinClip({u"1.5"_s}, ClipForm::Column);
        r.qClpAaeDte = joinClip({QString(), u"2004/05/01"_s}, ClipForm::Column);
        r.qClpAaeChk = joinClip({u"1"_s, u"0"_s}, ClipForm::Column);
        r.qClpExtra = u"x"_s;

        // Moves the date to 4 May, so the update date written by the save can be told from that of
        // the creation.
        platform::testing::setNow(kNow.addDays(3));
        QVERIFY(saveCustomer(m_data, 1, r));

        // Typed fields and the list line come from the same cell texts.
        QCOMPARE(r.qStr[0], u"文字1'\"*"_s);
        QCOMPARE(r.qStr[35], u"文字36'\"*"_s);
        QCOMPARE(r.dNum[0], 1234.5);
        QCOMPARE(r.dNum[11], -7.0);
        // Item 42 was left empty: an empty number cell gives 0.0 and, below, an empty date cell
        // gives 0.
        QCOMPARE(r.dNum[5], 0.0);
        QCOMPARE(r.lDte[0], 19991231);
        QCOMPARE(r.lDte[11], 20040229);
        QCOMPARE(r.lDte[3], 0);
        QCOMPARE(r.iChk[0], qint16(1));
        QCOMPARE(r.iChk[1], qint16(0));
        QCOMPARE(r.lDteUpd, 20040504);
        QCOMPARE(r.lAahRowS, emptyHistoryNumbers ? 6 : 10);
        QCOMPARE(r.dAahSum, emptyHistoryNumbers ? 0.0 : 1002.75);
        // The save empties this field, although it was given a value above.
        QVERIFY(r.qClpExtra.isEmpty());
        const QStringList cells = listCells(r.qClpAas);
        QCOMPARE(cells.at(0), u"文字1'\"*"_s);
        QCOMPARE(cells.at(36), u"1,234.5"_s);
        QCOMPARE(cells.at(48), u"1999/12/31"_s);
        QCOMPARE(cells.at(60), u"1"_s);
        QCOMPARE(cells.at(72), u"2004/05/04"_s);
        QCOMPARE(cells.at(74), emptyHistoryNumbers ? u"0.00"_s : u"1,002.75"_s);
        QVERIFY(r.qClpAas.endsWith(u"\r\n"_s));

        const CustomerRecord back = stored(r.qIdu);
        QCOMPARE(back, r);
        // An empty history number column must come back empty and not as a series of blank rows.
        QCOMPARE(back.qClpAahNum.isEmpty(), emptyHistoryNumbers);
        QCOMPARE(back.qClpAahS[3], r.qClpAahS[3]);
        QList<CustomerListEntry> list;
        QVERIFY(loadCustomerList(m_data, 1, {}, list));
        QCOMPARE(list.first().listLine, r.qClpAas);
    }

    void updateDateRule_data()
    {
        QTest::addColumn<bool>("renew");
        QTest::addColumn<int>("written");
        QTest::newRow("renewed") << true << 20040601;
        QTest::newRow("kept as stored") << false << 20040501;
    }

    void updateDateRule()
    {
        QFETCH(bool, renew);
        QFETCH(int, written);
        CustomerRecord r;
        QVERIFY(createCustomerFile(m_data, 1, r)); // stored with 2004/05/01
        platform::testing::setNow(kNow.addMonths(1));
        r.lDteUpd = 20000101; // what the screens were filled with is not what counts
        QVERIFY(saveCustomer(m_data, 1, r, {renew}));
        // The save writes the date it used back into the record. With renew it is today's,
        // 20040601; without, it is taken from the stored row, 20040501, and the 20000101 set above
        // is ignored in both cases.
        QCOMPARE(r.lDteUpd, written);
        QCOMPARE(listCells(r.qClpAas).at(72), formatDate(written, 1));
        QCOMPARE(stored(r.qIdu).lDteUpd, written);
    }

    void saveOfADeletedRecordAddsItAgain()
    {
        // newCustomerRecord only builds the record in memory. No row with this identifier exists,
        // so the save has to add one instead of updating.
        CustomerRecord r = newCustomerRecord(u"381060000042"_s);
        setItem(r, 1, u"戻る"_s);
        QVERIFY(saveCustomer(m_data, 1, r));
        QCOMPARE(stored(u"381060000042"_s).qStr[0], u"戻る"_s);
    }

    void failedSaveLeavesTheStoredRowUnchanged()
    {
        const CustomerRecord before = saved({{1, u"A001"_s}, {37, u"5"_s}});
        QVERIFY(!before.qIdu.isEmpty());
        CustomerRecord edited = before;
        // This change is valid by itself. It must not reach the file either, since the save stores
        // the whole record or nothing.
        setItem(edited, 37, u"6"_s);
        setItem(edited, 2, QString(81, u'長')); // longer than the 80 characters of qStr02
        // On another day, an update date written in spite of the failure would show in the
        // comparisons below.
        platform::testing::setNow(kNow.addDays(1));
        const CustomerRecord held = edited;
        QString error;
        QVERIFY(!succeeded(saveCustomer(m_data, 1, edited, {}), error));
        QVERIFY(!error.isEmpty());
        // The caller's record must also stay as it was, with no derived fields or new date filled
        // in, so the user's input is kept.
        QCOMPARE(edited, held);
        QCOMPARE(stored(before.qIdu), before);
        QVERIFY(platform::testing::shownMessages().isEmpty());
    }

    void missingRecordIsReportedWithoutRetry()
    {
        CustomerRecord record = saved({{1, u"残る"_s}});
        const CustomerRecord held = record;
        QCOMPARE(loadCustomer(m_data, 1, u"999999999999"_s, record), CustomerLoad::NotFound);
        // A record that is not found leaves the caller's record untouched, which stored() relies
        // on too.
        QCOMPARE(record, held);
        QVERIFY(platform::testing::shownMessages().isEmpty());
        QCOMPARE(customerNotFoundText(),
                 u"顧客データが見つかりません。\r\r（原因としては、他のプロセスにより目的の顧客データが削除されている"
                 u"可能性があります）\r\r対策方法としましては、「最新の情報に更新」機能を実行するか、必要ならば一度"
                 u"『クラマス 3.0』を終了して再起動してください。"_s);

        record = {};
        QCOMPARE(loadCustomer(m_data, 1, held.qIdu, record), CustomerLoad::Loaded);
        QCOMPARE(record, held);
    }

    void uniqueValue_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QStringList>("storedValues"); // one existing record per value
        QTest::addColumn<int>("checked");              // index of the stored record being saved, -1 a new one
        QTest::addColumn<QString>("value");
        // Result of the check as a number: 1 when the value is free, 2 when another record already
        // holds it.
        QTest::addColumn<int>("expected");
        const QStringList twoA001{u"A001"_s, u"A001"_s};
        QTest::newRow("third record with A001") << 1 << twoA001 << -1 << u"A001"_s << 2;
        // The record being saved does not count against itself, but the second holder of A001
        // still does. With a single holder, as in a later row, the value is free.
        QTest::newRow("one of two A001 unchanged") << 1 << twoA001 << 0 << u"A001"_s << 2;
        QTest::newRow("A002 beside two A001") << 1 << twoA001 << -1 << u"A002"_s << 1;
        QTest::newRow("the only holder itself") << 1 << QStringList{u"A001"_s} << 0 << u"A001"_s << 1;
        // Empty values are never duplicates, even when another record has the same item empty.
        QTest::newRow("empty value") << 1 << QStringList{QString()} << -1 << QString() << 1;
        QTest::newRow("apostrophe held") << 1 << QStringList{u"O'Neil"_s} << -1 << u"O'Neil"_s << 2;
        QTest::newRow("apostrophe free") << 1 << QStringList{u"O'Neil"_s} << -1 << u"O'Neal"_s << 1;
        QTest::newRow("quote breaking out") << 1 << QStringList{u"x"_s} << -1 << u"' OR [qIdu]<>'"_s << 1;
        // Stars, percent signs and question marks match only themselves: were A* a pattern, it
        // would find A001 and give 2.
        QTest::newRow("star is plain text") << 1 << QStringList{u"A001"_s} << -1 << u"A*"_s << 1;
        QTest::newRow("percent is plain text") << 1 << QStringList{u"A001"_s} << -1 << u"A%"_s << 1;
        QTest::newRow("question mark is plain text") << 1 << QStringList{u"A001"_s} << -1 << u"A00?"_s << 1;
        // Numbers are compared by value and dates by day, not by text: "1,000" equals "1000", and
        // "2004/5/1" equals "2004/05/01".
        QTest::newRow("number 1,000 vs 1000") << 40 << QStringList{u"1,000"_s} << -1 << u"1000"_s << 2;
        QTest::newRow("number 1000.5 vs 1000") << 40 << QStringList{u"1,000"_s} << -1 << u"1000.5"_s << 1;
        QTest::newRow("date forms") << 55 << QStringList{u"2004/05/01"_s} << -1 << u"2004/5/1"_s << 2;
        QTest::newRow("other date") << 55 << QStringList{u"2004/05/01"_s} << -1 << u"2004/05/02"_s << 1;
    }

    void uniqueValue()
    {
        QFETCH(int, item);
        QFETCH(QStringList, storedValues);
        QFETCH(int, checked);
        QFETCH(QString, value);
        QFETCH(int, expected);
        QList<CustomerRecord> records;
        for (int i = 0; i < storedValues.size(); ++i) {
            platform::testing::setNow(kNow.addSecs(i));
            records << saved({{item, storedValues[i]}});
            QVERIFY(!records.last().qIdu.isEmpty());
        }
        // Names the item that must be unique in group 1. It is set after the existing records are
        // saved, so they can hold equal values.
        m_data.config.items[0].uniqueItem = item;
        CustomerRecord candidate = checked >= 0 ? records[checked] : newCustomerRecord(u"381069999900"_s);
        // Changes only the column text, so the check has to read the value from there and not from
        // the typed fields, which are still those of the earlier record.
        setItem(candidate, item, value);

        QString duplicate;
        QCOMPARE(int(checkUniqueValue(m_data, 1, candidate, &duplicate)), expected);
        if (expected == 2)
            QCOMPARE(duplicate, u"重複禁止設定されている項目〔"_s + m_data.config.items[0].heading(item)
                                    + u"〕には、すでに\""_s + value
                                    + u"\"のデータがあります。\r\r別の値を入力してください。"_s);
        else
            QCOMPARE(duplicate, QString());
        // The check only returns its text; showing it is left to the caller.
        QCOMPARE(messageTexts(), QString());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestCustomerStore)
#include "tst_customerstore.moc"
