/*
 * Exercises the condition search at three levels: the pure functions that turn typed values into a
 * description and an SQL clause, the joined query run on a real group database, and the
 * ConditionSearch object that marks a customer list and judges single records. The free helpers
 * build cell columns, rows and sets; the fixture's helpers save customers, read them back and run
 * a set's query. Before every test function and data row, init() makes a new data folder with a
 * copy of one empty database, so customers of one test never reach another. The scripted answers
 * and the clock are shared state, so they are set up again there as well.
 */
#include "search/conditionsearch.h"
#include "search/conditionset.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/message.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/schema.h"
#include "storage/values.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tempdatafolder.h"

using namespace Qt::StringLiterals;
using namespace search;
using platform::Answer;
using storage::ConditionMark;

namespace {

// A record keeps all cells of one kind joined in a single string, so changing one cell means
// splitting, replacing and joining again in the same clip form. The row counts from 1: row 1 is
// cells[0].
void setCell(QString &column, int rows, int row, const QString &text)
{
    QStringList cells = storage::splitClip(column, storage::ClipForm::Column, rows).cells;
    cells[row - 1] = text;
    column = storage::joinClip(cells, storage::ClipForm::Column);
}

// The cell text of a basic item 1..72, as the input screens write it.
void setItem(storage::CustomerRecord &r, int item, const QString &text)
{
    // The slot index counts within one kind, not over all 72 items. The clause table below shows
    // the pairing: item 37 belongs to [dNum01] and item 48 to [dNum12], so each kind starts again
    // at 1 in its own column.
    const storage::ItemSlot slot = storage::itemSlot(item);
    switch (slot.kind) {
    case storage::ItemKind::String:
        return setCell(r.qClpAabStr, storage::kStringItems, slot.index, text);
    case storage::ItemKind::Number:
        return setCell(r.qClpAabNum, storage::kNumberItems, slot.index, text);
    case storage::ItemKind::Date:
        return setCell(r.qClpAabDte, storage::kDateItems, slot.index, text);
    // Check items take this branch. The tests write "1" for a checked box and leave the cell alone
    // for an unchecked one.
    default:
        return setCell(r.qClpAabChk, storage::kCheckItems, slot.index, text);
    }
}

// The second field, the item's name, stays empty: the clause finds its column from the code alone.
ConditionRow row(int code, const ConditionValues &v)
{
    return {code, QString(), v.description, v.value1, v.value2};
}

// Rows fill the set's fixed array from index 0, and a default row {} in the list leaves a gap at
// that place. The list must not be longer than the array.
ConditionSet setOf(Combine combine, const QList<ConditionRow> &rows)
{
    ConditionSet set;
    set.combine = combine;
    for (qsizetype i = 0; i < rows.size(); ++i)
        set.rows[size_t(i)] = rows.at(i);
    // The count is stored in the set, so it is taken after the rows are in place. Rows without a
    // condition do not count: the five rows of queryJoinsTheSetRowsInRowOrder give 3.
    set.activeCount = set.setRowCount();
    return set;
}

} // namespace

class TestConditionSearch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Pointed at a new folder by init() before each test. The password is set once, in
    // initTestCase(), and the template database is created with it.
    storage::DataFolder m_data;
    // Path of the empty group database that is created once and then copied for each test.
    QString m_emptyGroupFile;

    // A customer of group 1 with the given item texts (and memo); returns its identifier.
    QString addCustomer(const QList<QPair<int, QString>> &items, const QString &memo = QString())
    {
        storage::CustomerRecord r;
        // The same record goes through create, is filled in, and is then saved. An empty string is
        // returned if either step fails, which tests can check before they rely on the identifier.
        if (!storage::createCustomerFile(m_data, 1, r))
            return {};
        for (const auto &[item, text] : items)
            setItem(r, item, text);
        r.qOboe = memo;
        if (!storage::saveCustomer(m_data, 1, r))
            return {};
        return r.qIdu;
    }

    // Reads the customer back from disk, so that evaluateRecord judges what was really saved and
    // not the texts handed to addCustomer.
    storage::CustomerRecord stored(const QString &id)
    {
        storage::CustomerRecord r;
        storage::loadCustomer(m_data, 1, id, r);
        return r;
    }

    // Runs the set's query on the file. A failed query comes back as one "failed: ..." entry
    // rather than an empty list, which would look like a search without matches; a comparison then
    // also prints the reason.
    QStringList idsOf(const ConditionSet &set)
    {
        QStringList ids;
        QString error;
        if (!matchingRecordIds(m_data.database(1), conditionQuery(set), {}, storage::kMaxCustomersPerGroup, ids,
                               &error))
            return {u"failed: "_s + error};
        return ids;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_data.password = u"tzq58vne"_s;
        m_emptyGroupFile = m_dir.filePath(u"empty.mdb"_s);
        // Must follow the assignment of the password, because the template is created with it.
        QVERIFY(storage::createGroupDatabase({m_emptyGroupFile, m_data.password}));
    }

    void init()
    {
        // The reset comes first, so that it cannot undo the answers and the clock set up after it.
        platform::testing::reset();
        platform::testing::scriptAnswers();
        // "Today" for each test. The condition on item 74, the update date, in
        // recordVerdictIsTheQueryVerdict covers exactly this day.
        platform::testing::setNow(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
        // Function name and data tag together give each data row its own folder. A test without
        // data has a null tag, which becomes an empty string, so itemNames works in "itemNames_/".
        const QString data = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'_'
                                            + QString::fromLatin1(QTest::currentDataTag()) + u'/');
        QDir(data).removeRecursively();
        QVERIFY(QDir().mkpath(data));
        useFolder(m_data, data);
        // QFile::copy refuses to overwrite, so the folder has to be emptied first; and
        // databasePath() needs m_data to point at the new folder already.
        QVERIFY(QFile::copy(m_emptyGroupFile, m_data.databasePath(1)));
    }

    // Qt Test also calls this after a failed test, so the fixed time does not outlive it.
    void cleanup() { platform::testing::setNow({}); }

    // The editor's values, the clause and the query they make, as pure functions.
    void clauses_data()
    {
        // Text and check rows give one input cell. Number and date rows must give two, because
        // clauses() reads input.at(1) for them.
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("input"); // kind-specific cell texts
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("clause");
        // Each of * ? # [ ] is put in brackets so that LIKE takes it literally, and the apostrophe
        // is doubled so that it does not end the SQL string. The outer asterisks are the only
        // wildcards left and give "contains".
        QTest::newRow("text with pattern characters")
            << 1 << QStringList{u"a*b?c#[d]'e"_s} << u"「a*b?c#[d]'e」を含む文字列"_s
            << u"[qStr01]LIKE'*a[*]b[?]c[#][[]d[]]''e*'"_s;
        QTest::newRow("memo") << 73 << QStringList{u"電話"_s} << u"「電話」を含む文字列"_s << u"[qOboe]LIKE'*電話*'"_s;
        QTest::newRow("history strings") << 78 << QStringList{u"x"_s} << u"「x」を含む文字列"_s
                                         << u"[qClpAahS02]LIKE'*x*'"_s;
        QTest::newRow("extended strings")
            << 81 << QStringList{u"y"_s} << u"「y」を含む文字列"_s << u"[qClpAaeStr]LIKE'*y*'"_s;
        // Empty text makes no condition at all: both the description and the clause are empty.
        QTest::newRow("empty text") << 2 << QStringList{QString()} << QString() << QString();
        // The thousands separator stays in the description but must not reach the SQL: "1,000"
        // becomes 1000.
        QTest::newRow("numbers") << 37 << QStringList{u"1,000"_s, u"2,500.5"_s} << u"「1,000」以上「2,500.5」以下"_s
                                 << u"[dNum01] BETWEEN 1000 AND 2500.5"_s;
        // Bounds typed in the wrong order are exchanged, since BETWEEN with 20 first and -3 second
        // would match nothing.
        QTest::newRow("numbers exchanged")
            << 48 << QStringList{u"20"_s, u"-3"_s} << u"「-3」以上「20」以下"_s << u"[dNum12] BETWEEN -3 AND 20"_s;
        // An empty number counts as 0, so a number condition has two bounds even when nothing was
        // typed. In the next row 5 and empty become 5 and 0, which are then exchanged to 0 and 5.
        QTest::newRow("numbers empty as 0")
            << 75 << QStringList{QString(), QString()} << u"「0」以上「0」以下"_s << u"[lAahRowS] BETWEEN 0 AND 0"_s;
        QTest::newRow("history total") << 76 << QStringList{u"5"_s, QString()} << u"「0」以上「5」以下"_s
                                       << u"[dAahSum] BETWEEN 0 AND 5"_s;
        QTest::newRow("dates") << 49 << QStringList{u"2024/01/01"_s, u"2024/12/31"_s}
                               << u"「2024/01/01」～「2024/12/31」"_s << u"[lDte01] BETWEEN 20240101 AND 20241231"_s;
        // Dates are exchanged like numbers and also brought to two-digit months and days: 2024/1/1
        // is shown as 2024/01/01 and compared as 20240101.
        QTest::newRow("dates exchanged") << 60 << QStringList{u"2024/12/31"_s, u"2024/1/1"_s}
                                         << u"「2024/01/01」～「2024/12/31」"_s
                                         << u"[lDte12] BETWEEN 20240101 AND 20241231"_s;
        // Unlike a number, an empty date is no bound: the clause becomes one-sided, with >= or <=.
        // With both dates empty there is no condition.
        QTest::newRow("date from only") << 74 << QStringList{u"2024/05/01"_s, QString()} << u"「2024/05/01」～"_s
                                        << u"[lDteUpd]>=20240501"_s;
        QTest::newRow("date to only") << 50 << QStringList{QString(), u"2024/05/01"_s} << u"～「2024/05/01」"_s
                                      << u"[lDte02]<=20240501"_s;
        QTest::newRow("no date") << 50 << QStringList{QString(), QString()} << QString() << QString();
        // A date before the accepted range is treated like an empty one, so with the other side
        // empty nothing remains.
        QTest::newRow("date out of range") << 50 << QStringList{u"1899/12/31"_s, QString()} << QString() << QString();
        QTest::newRow("checked") << 61 << QStringList{u"1"_s} << u"「チェックありを検索」"_s << u"[iChk01]=1"_s;
        QTest::newRow("not checked") << 72 << QStringList{u"0"_s} << u"「チェックなしを検索」"_s << u"[iChk12]=0"_s;
    }

    void clauses()
    {
        QFETCH(int, code);
        QFETCH(QStringList, input);
        QFETCH(QString, description);
        QFETCH(QString, clause);
        ConditionValues v;
        // The code alone decides which editor function reads the input, so a data row also checks
        // that its code has the intended kind.
        switch (conditionKind(code)) {
        case ConditionKind::Text:
            v = textCondition(input.at(0));
            break;
        case ConditionKind::Number:
            v = numberCondition(input.at(0), input.at(1));
            break;
        case ConditionKind::Date:
            v = dateCondition(input.at(0), input.at(1));
            break;
        case ConditionKind::Check:
            v = checkCondition(input.at(0) == u"1");
            break;
        // QFAIL returns from the test function, so a code without a kind stops here and is not
        // compared with empty values.
        case ConditionKind::None:
            QFAIL("no kind");
        }
        QCOMPARE(v.description, description);
        QCOMPARE(conditionClause(row(code, v)), clause);
    }

    void queryJoinsTheSetRowsInRowOrder()
    {
        // The blank second row and the valueless fourth one must leave neither a clause nor a
        // doubled OR. The codes 1, 61, 49 are out of numeric order on purpose: the query keeps the
        // order of the rows.
        ConditionSet set = setOf(Combine::Or, {row(1, textCondition(u"a"_s)),
                                               {},
                                               row(61, checkCondition(true)),
                                               row(5, ConditionValues{}),
                                               row(49, dateCondition({}, u"2024/1/2"_s))});
        QCOMPARE(set.activeCount, 3);
        QCOMPARE(conditionQuery(set), u"SELECT [qIdu] FROM TblCst WHERE [qStr01]LIKE'*a*' OR [iChk01]=1 OR "
                                      u"[lDte01]<=20240102 ORDER BY [qIdu]"_s);
        set.combine = Combine::And;
        QCOMPARE(conditionQuery(set), u"SELECT [qIdu] FROM TblCst WHERE [qStr01]LIKE'*a*' AND [iChk01]=1 AND "
                                      u"[lDte01]<=20240102 ORDER BY [qIdu]"_s);
        // A set without conditions gives no query, rather than one without WHERE that would select
        // every customer.
        QCOMPARE(conditionQuery(ConditionSet()), QString());
    }

    void itemNames()
    {
        storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
        // The trailing blanks of a heading are dropped in the name: names.at(0) is expected
        // without them.
        items.stringHeadings[0] = u"氏名  "_s;
        items.historyHeadings[3] = u"内容"_s;
        // Codes count from 1 and this list from 0, so names.at(72) belongs to code 73. The heading
        // set as historyHeadings[3] reappears at index 76 with a suffix, for code 77.
        const QStringList names = conditionItemNames(items);
        QCOMPARE(names.size(), kConditionItems);
        QCOMPARE(names.at(0), u"氏名"_s);
        QCOMPARE(names.at(72), u"覚書"_s);
        QCOMPARE(names.at(73), u"更新日"_s);
        QCOMPARE(names.at(74), u"履歴行数"_s);
        QCOMPARE(names.at(75), u"履歴数値合計"_s);
        QCOMPARE(names.at(76), u"内容一括"_s);
        QCOMPARE(names.at(80), u"拡張文字一括"_s);
        // 0 and 82 lie just outside the codes at either end, 81 being the last one with a name.
        QCOMPARE(conditionKind(0), ConditionKind::None);
        QCOMPARE(conditionKind(82), ConditionKind::None);
    }

    // On a real file: the pattern characters and the apostrophe match only themselves, and a value made to
    // look like SQL stays a value.
    void literalValuesMatchOnlyThemselves()
    {
        const QString special = addCustomer({{1, u"a*b?c#[d]'e"_s}});
        // Has X, Y and 1 where the first text has *, ? and #, the characters those would accept as
        // wildcards.
        const QString lookalike = addCustomer({{1, u"aXbYc1[d]'e"_s}});
        const QString quote = addCustomer({{1, u"O'Brien"_s}});
        QVERIFY(!special.isEmpty() && !lookalike.isEmpty() && !quote.isEmpty());
        QCOMPARE(idsOf(setOf(Combine::And, {row(1, textCondition(u"a*b?c#[d]'e"_s))})), QStringList{special});
        QCOMPARE(idsOf(setOf(Combine::And, {row(1, textCondition(u"'B"_s))})), QStringList{quote});
        // The doubled apostrophe keeps the whole text inside the string, so it is searched for as
        // it stands and no customer contains it.
        QCOMPARE(idsOf(setOf(Combine::And, {row(1, textCondition(u"' OR [qIdu]LIKE'*"_s))})), QStringList());
        // As a wildcard the asterisk would return all three customers; as a literal it finds just
        // the one that contains it.
        QCOMPARE(idsOf(setOf(Combine::And, {row(1, textCondition(u"*"_s))})), QStringList{special});
    }

    void numbersDatesAndChecksOnAFile()
    {
        const QString zero = addCustomer({{37, QString()}});
        const QString some = addCustomer({{37, u"12.5"_s}, {49, u"2024/03/01"_s}, {61, u"1"_s}});
        const QString late = addCustomer({{37, u"-4"_s}, {49, u"2025/01/01"_s}});
        // The empty number cell is stored as 0, so the range 0 to 0 finds it.
        QCOMPARE(idsOf(setOf(Combine::And, {row(37, numberCondition({}, {}))})), QStringList{zero});
        // Both bounds are included, as 12.5 shows. The identifiers are expected in the order of
        // creation, because the query sorts by [qIdu].
        QCOMPARE(idsOf(setOf(Combine::And, {row(37, numberCondition(u"-10"_s, u"12.5"_s))})),
                 (QStringList{zero, some, late}));
        // Only the upper date: an empty date (stored as 0) is before it.
        QCOMPARE(idsOf(setOf(Combine::And, {row(49, dateCondition({}, u"2024/12/31"_s))})), (QStringList{zero, some}));
        QCOMPARE(idsOf(setOf(Combine::And, {row(49, dateCondition(u"2024/12/31"_s, {}))})), QStringList{late});
        // An unticked condition also finds customers whose check cell was never written.
        QCOMPARE(idsOf(setOf(Combine::And, {row(61, checkCondition(false))})), (QStringList{zero, late}));
    }

    // The verdict on one saved record is the verdict of the query on the file, for every kind of row, both
    // combine modes, pattern characters, folding (width, kana, case), empty values and bounds.
    void recordVerdictIsTheQueryVerdict()
    {
        QList<storage::CustomerRecord> records;
        const QList<QList<QPair<int, QString>>> items{
            {{1, u"ｶﾀｶﾅ ABC"_s}, {37, u"0"_s}, {49, u"2024/03/01"_s}, {61, u"1"_s}},
            {{1, u"かたかな abc"_s}, {37, u"12.5"_s}, {38, u"-7"_s}, {50, u"1999/12/31"_s}},
            {{1, u"a*b?c#[d]'e"_s}, {37, u"100"_s}, {62, u"1"_s}},
            {{2, u"東京都"_s}, {49, u"2024/12/31"_s}},
            {},
        };
        // Paired with the items by index: the fifth customer has no items, only an apostrophe as
        // memo.
        const QStringList memos{u"電話済み"_s, QString(), u"ﾃﾞﾝﾜ"_s, u"メモ\r\n2行目"_s, u"'"_s};
        QStringList ids;
        for (qsizetype i = 0; i < items.size(); ++i)
            ids << addCustomer(items.at(i), memos.at(i));
        for (const QString &id : ids)
            records << stored(id);
        // The combined sets below pick rows by position (0, 1, 4, 9, 13, 19, 20), so a new row
        // belongs at the end. Two rows for item 37 are written by hand instead of through
        // numberCondition, to leave one of their bounds empty.
        const QList<ConditionRow> rows{
            row(1, textCondition(u"カタカナ"_s)),
            row(1, textCondition(u"abc"_s)),
            row(1, textCondition(u"*b?"_s)),
            row(1, textCondition(u"]'"_s)),
            row(73, textCondition(u"でんわ"_s)),
            row(73, textCondition(u"'"_s)),
            row(73, textCondition(u"2行"_s)),
            row(2, textCondition(u"東京"_s)),
            row(37, numberCondition({}, {})),
            row(37, numberCondition(u"10"_s, u"100"_s)),
            row(38, numberCondition(u"-10"_s, u"-7"_s)),
            row(37, {u"x"_s, u"12.5"_s, QString()}),
            row(37, {u"x"_s, QString(), u"0"_s}),
            row(49, dateCondition({}, u"2024/06/30"_s)),
            row(49, dateCondition(u"2024/06/30"_s, {})),
            row(50, dateCondition(u"1999/01/01"_s, u"1999/12/31"_s)),
            row(74, dateCondition(u"2024/05/01"_s, u"2024/05/01"_s)),
            row(75, numberCondition({}, {})),
            row(76, numberCondition(u"1"_s, {})),
            row(61, checkCondition(true)),
            row(62, checkCondition(false)),
        };
        QList<ConditionSet> sets;
        for (const ConditionRow &r : rows)
            sets << setOf(Combine::And, {r});
        for (Combine combine : {Combine::And, Combine::Or}) {
            sets << setOf(combine, {rows.at(0), rows.at(9), rows.at(19)});
            // The blank row between the two conditions checks that a gap is skipped by the query
            // and by the single-record verdict alike.
            sets << setOf(combine, {rows.at(4), {}, rows.at(13)});
            sets << setOf(combine, {rows.at(1), rows.at(20)});
        }
        // There are 27 sets: 21 single rows and three combinations in each of two modes. The check
        // at the end needs more than 27 / 2 = 13 matches, so two sides that agree on matching
        // nothing cannot pass.
        int matched = 0;
        for (const ConditionSet &set : sets) {
            const QStringList matching = idsOf(set);
            matched += int(matching.size());
            // A query error would otherwise pass as a list with no known identifier. For an empty
            // list value(0) is an empty string, so a set without matches goes through.
            QVERIFY2(!matching.value(0).startsWith(u"failed"), qPrintable(matching.value(0)));
            ConditionSearch search;
            // The conditions are set without confirm(), so no query is run by this object:
            // evaluateRecord has only the set and the record to go by.
            search.setConditions(set);
            for (const storage::CustomerRecord &r : records) {
                const ConditionMark expected =
                    matching.contains(r.qIdu) ? ConditionMark::Match : ConditionMark::NoMatch;
                QVERIFY2(search.evaluateRecord(r) == expected, qPrintable(conditionQuery(set) + u" on "_s + r.qIdu));
            }
        }
        QVERIFY(matched > sets.size() / 2); // the cases match as well as miss
    }

    // OR marks a customer that matches one row only "○", AND marks it "×"; the saved record alone gives
    // the same verdict.
    void andOrAndTheSingleRecord()
    {
        const QString second = addCustomer({{1, u"山田"_s}, {2, u"東京"_s}}, u"メモ"_s);
        const QString none = addCustomer({{1, u"佐藤"_s}});
        // The marks come back in the order of these entries, not in the order of the query, so the
        // customer that does not match is put first.
        const QList<storage::CustomerListEntry> entries{{none, ConditionMark::Unmarked, {}},
                                                        {second, ConditionMark::Unmarked, {}}};
        // The second customer meets only the memo row: its name differs and its box is unchecked.
        // That is enough for OR and too little for AND.
        ConditionSet set = setOf(Combine::Or, {row(1, textCondition(u"鈴木"_s)), row(73, textCondition(u"メモ"_s)),
                                               row(61, checkCondition(true))});
        ConditionSearch search;
        QList<ConditionMark> marks;
        // While the marks are computed the evaluation counts as running (commands wait for it).
        bool runningMeanwhile = false;
        // The flag is sampled inside the progress callback. It stays false if the callback is
        // never called, so the check after it also proves that progress is reported.
        QVERIFY(search.confirm(set, m_data.database(1), entries, marks,
                               [&](platform::ProgressStep, int) { runningMeanwhile = search.isEvaluating(); }));
        QVERIFY(runningMeanwhile);
        QVERIFY(!search.isEvaluating());
        QCOMPARE(marks, (QList<ConditionMark>{ConditionMark::NoMatch, ConditionMark::Match}));
        QCOMPARE(search.evaluateRecord(stored(second)), ConditionMark::Match);
        QCOMPARE(search.evaluateRecord(stored(none)), ConditionMark::NoMatch);
        set.combine = Combine::And;
        QVERIFY(search.confirm(set, m_data.database(1), entries, marks));
        QCOMPARE(marks, (QList<ConditionMark>{ConditionMark::NoMatch, ConditionMark::NoMatch}));
        QCOMPARE(search.evaluateRecord(stored(second)), ConditionMark::NoMatch);
        // Without a set the verdict is Unmarked, which differs from NoMatch: nothing was asked
        // about the record.
        search.forget();
        QCOMPARE(search.evaluateRecord(stored(second)), ConditionMark::Unmarked);
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // A new set that cannot be evaluated is not kept when the user gives up: the previous one returns.
    void givingUpKeepsThePreviousSet()
    {
        const QString id = addCustomer({{1, u"山田"_s}});
        const QList<storage::CustomerListEntry> entries{{id, ConditionMark::Unmarked, {}}};
        ConditionSearch search;
        QList<ConditionMark> marks;
        ConditionSet first = setOf(Combine::And, {row(1, textCondition(u"山"_s))});
        first.snapshot = u"first"_s;
        QVERIFY(search.confirm(first, m_data.database(1), entries, marks));
        // The first set was confirmed while the file existed; from here on each evaluation fails.
        QVERIFY(QFile::remove(m_data.databasePath(1)));
        // One answer per failed attempt: Yes leads to a second failure and a second question, No
        // ends it. Hence two shown messages.
        platform::testing::queueAnswer(Answer::Yes); // retry once
        platform::testing::queueAnswer(Answer::No);  // then give up
        ConditionSet second = setOf(Combine::And, {row(2, textCondition(u"x"_s))});
        QVERIFY(!search.confirm(second, m_data.database(1), entries, marks, {}, platform::askRetryOnFileError));
        // The list still held the marks of the first set when it was passed in, so it must have
        // been emptied.
        QVERIFY(marks.isEmpty());
        QCOMPARE(search.conditions(), first);
        QCOMPARE(platform::testing::shownMessages().size(), 2);
        QVERIFY(!search.isEvaluating());
    }

    void releaseAsksWithItsLead()
    {
        ConditionSearch search;
        int released = 0;
        search.setReleaseHandler([&] { ++released; });
        // With no conditions set, release succeeds without a question and without calling the
        // handler, as the count of 0 further down confirms.
        QVERIFY(search.release(u"並べ替え処理には、条件検索を解除する必要があります。"_s,
                               platform::askMessage)); // nothing set
        QVERIFY(platform::testing::shownMessages().isEmpty());
        search.setConditions(setOf(Combine::Or, {row(1, textCondition(u"a"_s))}));
        QVERIFY(search.isSet());
        platform::testing::queueAnswer(Answer::No);
        // A refusal returns false and changes nothing, so the caller can drop its own operation.
        QVERIFY(!search.release(u"グループ変更には、条件検索を解除する必要があります。"_s, platform::askMessage));
        QVERIFY(search.isSet());
        QCOMPARE(released, 0);
        const platform::Message asked = platform::testing::shownMessages().value(0);
        QCOMPARE(asked.title, u"■ 条件検索解除 ■"_s);
        QCOMPARE(asked.kind, platform::MessageKind::Question);
        // The message is the caller's lead, two carriage returns and a fixed question.
        QCOMPARE(asked.text,
                 u"グループ変更には、条件検索を解除する必要があります。\r\r条件検索を解除してよろしいですか？"_s);
        platform::testing::queueAnswer(Answer::Yes);
        QVERIFY(search.release(u"x"_s, platform::askMessage));
        QVERIFY(!search.isSet());
        QCOMPARE(search.conditions(), ConditionSet());
        QCOMPARE(released, 1);
        search.setConditions(setOf(Combine::Or, {row(1, textCondition(u"a"_s))}));
        QVERIFY(search.release(QString(), platform::askMessage)); // no lead: no question
        // Still the two questions answered No and Yes. The handler, though, has run for both
        // successful releases of a set.
        QCOMPARE(platform::testing::shownMessages().size(), 2);
        QCOMPARE(released, 2);
    }
};

// Needs no GUI application, as the questions are answered by script. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestConditionSearch)
#include "tst_conditionsearch.moc"
