/*
 * Runs the search helpers and the sort-key helpers on in-memory data, with no window and no
 * database. Test functions with a "_data" partner run once per row of its table, and the last
 * columns of a row hold the expected result. List tests build tab-joined lines and turn them into
 * entries; history tests supply cell texts through a callback. Both report a hit as a 1-based
 * column and row, with 0 and 0 for no hit, so the order in which cells are visited is pinned by
 * placing the text in more than one cell.
 */
#include "search/find.h"
#include "search/sortkeys.h"
#include "storage/settingsfiles.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace search;
using storage::CustomerListEntry;

namespace {

// A list line with the given string items (1-based item number → text) and a number, date and update
// date of its own, as the storage layer builds them: list columns 2..76 joined by tabs.
QString listLine(const QList<QPair<int, QString>> &items)
{
    // Starts with one empty cell per basic item, so items left out still hold their place. Item n
    // goes to index n-1 but appears in list column n+1, because the line begins at column 2: item
    // 3 is cells[2] and is found in column 4.
    QStringList cells(storage::kBasicItems);
    for (const auto &[item, text] : items)
        cells[item - 1] = text;
    // These cells are filled on each line, so a search for "2026" has something to hit if the
    // search ever strays past the string columns.
    cells << u"2026/12/01"_s << u"0"_s << u"0"_s;
    return cells.join(u'\t');
}

// The braces alone would set each flag to false, which means every column hidden; fill turns them
// all on.
std::array<bool, storage::kStringItems> allShown()
{
    std::array<bool, storage::kStringItems> shown{};
    shown.fill(true);
    return shown;
}

} // namespace

class TestFind : public QObject
{
    Q_OBJECT

private slots:
    void textFinder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("found");
        // Half-width katakana finds hiragana and full-width katakana only with fuzzy on.
        QTest::newRow("half-width kana, fuzzy, katakana") << u"ﾔﾏﾀﾞ"_s << true << u"株式会社ヤマダ商店"_s << true;
        QTest::newRow("half-width kana, fuzzy, hiragana") << u"ﾔﾏﾀﾞ"_s << true << u"やまだ"_s << true;
        QTest::newRow("half-width kana, exact, katakana") << u"ﾔﾏﾀﾞ"_s << false << u"ヤマダ"_s << false;
        QTest::newRow("half-width kana, exact, hiragana") << u"ﾔﾏﾀﾞ"_s << false << u"やまだ"_s << false;
        // Exact search still matches part of a cell; only the characters themselves must be the
        // same.
        QTest::newRow("half-width kana, exact, itself") << u"ﾔﾏﾀﾞ"_s << false << u"ﾔﾏﾀﾞ商店"_s << true;
        QTest::newRow("lower case, fuzzy, full-width upper") << u"abc"_s << true << u"ＡＢＣ社"_s << true;
        QTest::newRow("lower case, exact, upper") << u"abc"_s << false << u"ABC"_s << false;
        // Fuzzy matching joins hiragana and katakana but keeps the voicing mark, so "ka" does not
        // find "ga".
        QTest::newRow("voicing counts, fuzzy") << u"か"_s << true << u"ガ"_s << false;
        QTest::newRow("empty cell") << u"a"_s << true << QString() << false;
    }

    void textFinder()
    {
        QFETCH(QString, text);
        QFETCH(bool, fuzzy);
        QFETCH(QString, cell);
        QFETCH(bool, found);
        QCOMPARE(TextFinder({text, fuzzy}).contains(cell), found);
    }

    void list_data()
    {
        QTest::addColumn<QList<QString>>("lines");
        QTest::addColumn<int>("activeRow");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hiddenItem"); // a string item whose column has no heading (0: none)
        QTest::addColumn<int>("col");        // 0: not found
        QTest::addColumn<int>("row");

        const QString number = listLine({{1, u"A001"_s}, {37, u"12345"_s}});
        // Item 37 is the first after the 36 string items. The headings flag nothing as hidden
        // here, so the miss must come from the kind of column.
        QTest::newRow("only in a number column") << QList<QString>{number} << 1 << u"12345"_s << 0 << 0 << 0;
        QTest::newRow("only in a date column")
            << QList<QString>{listLine({{49, u"1999/12/31"_s}})} << 1 << u"1999"_s << 0 << 0 << 0;
        QTest::newRow("only in the update date")
            << QList<QString>{listLine({{1, u"A"_s}})} << 1 << u"2026"_s << 0 << 0 << 0;
        // One matching row is found again from itself, at its first matching string column.
        const QList<QString> single{listLine({{1, u"x"_s}}), listLine({{3, u"山田"_s}, {5, u"山田"_s}}),
                                    listLine({{1, u"y"_s}})};
        // With row 2 active the search tries rows 3 and 1, then row 2 itself. Items 3 and 5 both
        // match there, and the lower one wins: item 3 gives column 4.
        QTest::newRow("single row from itself") << single << 2 << u"山田"_s << 0 << 4 << 2;
        QTest::newRow("single row from above") << single << 1 << u"山田"_s << 0 << 4 << 2;
        // Rows after the active row come first; the search wraps to row 1.
        const QList<QString> two{listLine({{2, u"佐藤"_s}}), listLine({{1, u"x"_s}}), listLine({{36, u"佐藤"_s}})};
        // Row 1 matches too, but as the active row it comes last, so row 3 is hit first. Item 36,
        // the last string item, gives column 37.
        QTest::newRow("next row after the active") << two << 1 << u"佐藤"_s << 0 << 37 << 3;
        QTest::newRow("wraps to row 1") << two << 3 << u"佐藤"_s << 0 << 3 << 1;
        // A string column without a heading is hidden: text there is no hit, a later shown column is.
        const QList<QString> hidden{listLine({{2, u"鈴木"_s}}), listLine({{2, u"鈴木"_s}, {4, u"鈴木"_s}})};
        // From row 2 the search wraps to row 1, whose only match is in hidden item 2, and then
        // returns to row 2, where item 4 gives column 5.
        QTest::newRow("hidden column passed over") << hidden << 2 << u"鈴木"_s << 2 << 5 << 2;
        QTest::newRow("hidden column only") << QList<QString>{hidden.first()} << 1 << u"鈴木"_s << 2 << 0 << 0;
        QTest::newRow("no active row starts at row 1") << two << 0 << u"佐藤"_s << 0 << 3 << 1;
        QTest::newRow("empty list") << QList<QString>{} << 0 << u"佐藤"_s << 0 << 0 << 0;
    }

    void list()
    {
        QFETCH(QList<QString>, lines);
        QFETCH(int, activeRow);
        QFETCH(QString, text);
        QFETCH(int, hiddenItem);
        QFETCH(int, col);
        QFETCH(int, row);
        QList<CustomerListEntry> entries;
        for (const QString &line : lines)
            entries.append({u"000000000001"_s, storage::ConditionMark::Unmarked, line});
        // hiddenItem counts from 1 and the flags from 0; a value of 0 leaves every column shown.
        auto shown = allShown();
        if (hiddenItem > 0)
            shown[size_t(hiddenItem - 1)] = false;
        const CellHit hit = findInList(entries, activeRow, TextFinder({text, false}), shown);
        QCOMPARE(hit, (CellHit{col, row}));
    }

    void listFuzzy()
    {
        const QList<CustomerListEntry> entries{
            {u"1"_s, storage::ConditionMark::Unmarked, listLine({{6, u"ヤマダ　タロウ"_s}})},
            {u"2"_s, storage::ConditionMark::Unmarked, listLine({{6, u"やまだ はなこ"_s}})},
        };
        // Both rows match in item 6, column 7, so only the active row decides which one is
        // returned: row 2 from row 1, and row 1 from row 2.
        QCOMPARE(findInList(entries, 1, TextFinder({u"ﾔﾏﾀﾞ"_s, true}), allShown()), (CellHit{7, 2}));
        QCOMPARE(findInList(entries, 2, TextFinder({u"ﾔﾏﾀﾞ"_s, true}), allShown()), (CellHit{7, 1}));
        QVERIFY(!findInList(entries, 2, TextFinder({u"ﾔﾏﾀﾞ"_s, false}), allShown()).found());
    }

    void searchableColumnsFollowTheHeadings()
    {
        storage::ItemDefinitions items;
        // Indexes 0 and 35 are the two ends of the string items, so an off-by-one at either end
        // would show.
        items.stringHeadings[0] = u"顧客コード"_s;
        items.stringHeadings[35] = u"備考"_s;
        const auto searchable = searchableStringItems(items);
        QVERIFY(searchable[0]);
        QVERIFY(!searchable[1]);
        QVERIFY(searchable[35]);
    }

    void history_data()
    {
        QTest::addColumn<int>("activeCol");
        QTest::addColumn<int>("activeRow");
        QTest::addColumn<QList<QPoint>>("cells"); // (col, row) holding the text; other cells are empty
        QTest::addColumn<QPoint>("hit");          // (0, 0): not found
        // Column 8: the search starts at column 4 of the next row and reaches column 7 of the active row last.
        QTest::newRow("right of 7: next row first") << 8 << 2 << QList<QPoint>{{7, 2}, {4, 3}} << QPoint(4, 3);
        QTest::newRow("right of 7: own column 7 last") << 8 << 2 << QList<QPoint>{{7, 2}} << QPoint(7, 2);
        // Left of column 4: column 4 of the active row comes first, not last.
        QTest::newRow("left of 4: own column 4 first") << 1 << 2 << QList<QPoint>{{4, 2}, {5, 3}} << QPoint(4, 2);
        QTest::newRow("calendar column: own column 4 first") << 3 << 2 << QList<QPoint>{{5, 1}, {4, 2}} << QPoint(4, 2);
        // From row 2 the order is rows 2, 3 and 1, each from column 4 to 7, which makes column 7
        // of row 1 the last cell visited.
        QTest::newRow("left of 4: previous row's 7 last") << 1 << 2 << QList<QPoint>{{7, 1}} << QPoint(7, 1);
        QTest::newRow("within the row to the right") << 5 << 2 << QList<QPoint>{{4, 2}, {6, 2}} << QPoint(6, 2);
        QTest::newRow("the start cell itself last") << 5 << 2 << QList<QPoint>{{5, 2}} << QPoint(5, 2);
        // After column 7 of the last row comes column 4 of row 1, so (5, 1) is reached long before
        // (6, 3) in the starting row.
        QTest::newRow("wraps from the last row") << 7 << 3 << QList<QPoint>{{6, 3}, {5, 1}} << QPoint(5, 1);
        QTest::newRow("left of 4 in row 1: last row's 7 last") << 2 << 1 << QList<QPoint>{{7, 3}} << QPoint(7, 3);
        QTest::newRow("nothing") << 4 << 1 << QList<QPoint>{} << QPoint(0, 0);
    }

    void history()
    {
        QFETCH(int, activeCol);
        QFETCH(int, activeRow);
        QFETCH(QList<QPoint>, cells);
        QFETCH(QPoint, hit);
        // Every other cell of columns 1..8 holds the text too: only columns 4..7 count.
        const auto text = [&cells](int col, int row) {
            if (col < 4 || col > 7)
                return u"予約"_s;
            // Cells without a hit are varied on purpose: row 2 holds a word that is part of the
            // matching text but lacks the search term, and the other rows are empty.
            return cells.contains(QPoint(col, row)) ? u"定期点検の予約"_s : (row == 2 ? u"点検"_s : QString());
        };
        const CellHit found = findInHistory(3, activeCol, activeRow, text, TextFinder({u"予約"_s, false}));
        QCOMPARE(QPoint(found.col, found.row), hit);
    }

    void historySortColumns_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("column");
        // Indexed by code. Column 3 is left out, so codes from 3 on are one behind their column
        // (code 3 gives 4, code 7 gives 8); codes 0 and 8 give 0, no column.
        const int columns[] = {0, 1, 2, 4, 5, 6, 7, 8, 0};
        for (int code = 0; code <= 8; ++code)
            QTest::addRow("code %d", code) << code << columns[code];
    }

    void historySortColumns()
    {
        QFETCH(int, code);
        QFETCH(int, column);
        QCOMPARE(historySortColumn(code), column);
    }

    void eachClassKeepsItsOwnKeys()
    {
        storage::InstallationSettings s = storage::defaultInstallationSettings();
        // The four values alternate key and order: first key 76 with order 2, then key 6 with
        // order 1.
        storeSortKeys(s, SortTarget::List, 2, {76, 2, 6, 1});
        storeSortKeys(s, SortTarget::History, 3, {7, 2, 1, 2});
        QCOMPARE(storedSortKeys(s, SortTarget::List, 2), (SortKeys{76, 2, 6, 1}));
        // Classes that were not stored to must still return the defaults, which differ between
        // list and history.
        QCOMPARE(storedSortKeys(s, SortTarget::List, 1), (SortKeys{1, 1, 2, 1}));
        QCOMPARE(storedSortKeys(s, SortTarget::List, 3), (SortKeys{1, 1, 2, 1}));
        QCOMPARE(storedSortKeys(s, SortTarget::History, 3), (SortKeys{7, 2, 1, 2}));
        QCOMPARE(storedSortKeys(s, SortTarget::History, 2), (SortKeys{2, 1, 3, 1}));
        // The stored form is the settings record's own.
        QCOMPARE(s.listSortKeys[1][0], 76);
        QCOMPARE(s.listSortOrders[1][0], 2);
        QCOMPARE(s.historySortKeys[2][0], 7);
        // Class 3 is index 2 and the second order is index 1, so this reads the last of {7, 2, 1,
        // 2}.
        QCOMPARE(s.historySortOrders[2][1], 2);
    }
};

QTEST_GUILESS_MAIN(TestFind)
#include "tst_find.moc"
