// Item definitions becoming headings and formats of the customer grids, and column widths per class.
#include "grid/editstate.h"
#include "grid/grid.h"
#include "screens/itemdefinitions.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace grid;
using namespace screens;

namespace {

// Gives a new grid its dimensions; the tests call it before they set formats, texts or widths.
void size(Grid &grid, int cols, int rows)
{
    grid.setMaxCols(cols);
    grid.setMaxRows(rows);
}

} // namespace

// Each test builds its own grids and definitions, so the tests share no state and can run in any
// order. Most follow one pattern: format the cells, enter a raw number, apply the definitions,
// then read the text back to see the new format. Definition arrays count from 0, while grid rows
// and columns count from 1, with 0 for the headings.
class TestItemDefinitions : public QObject
{
    Q_OBJECT

private slots:
    // For codes 1 to 5 the places are the code minus one, so code 3 means 2. Labels are recognised
    // by their full-width digit; the half-width 3 gives 0, as do an empty label and the codes 0
    // and 6.
    void decimalPlaces_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("places");
        QTest::newRow("code 1 / 小数桁０") << 1 << u"小数桁０"_s << 0;
        QTest::newRow("code 3 / 小数桁２") << 3 << u"小数桁２"_s << 2;
        QTest::newRow("code 5 / 小数桁４") << 5 << u"小数桁４"_s << 4;
        QTest::newRow("code 0 / empty") << 0 << u""_s << 0;
        QTest::newRow("code 6 / half-width digit") << 6 << u"小数桁3"_s << 0;
    }
    void decimalPlaces()
    {
        QFETCH(int, code);
        QFETCH(QString, label);
        QFETCH(int, places);
        QCOMPARE(decimalPlacesFromCode(code), places);
        QCOMPARE(decimalPlacesFromLabel(label), places);
    }

    // The mark column is frozen in addition to the setting, so setting 3 freezes 3 + 1 = 4
    // columns.
    void listColumns_data()
    {
        QTest::addColumn<int>("frozenSetting");
        QTest::addColumn<int>("frozenCols");
        QTest::newRow("setting 0: only the mark column") << 0 << 1;
        QTest::newRow("setting 1") << 1 << 2;
        QTest::newRow("setting 3") << 3 << 4;
    }
    // String item 0 belongs to column 2, number item 0 to column 38 and check item 11 to column
    // 73. Column 76 takes its format from the history settings.
    void listColumns()
    {
        QFETCH(int, frozenSetting);
        QFETCH(int, frozenCols);
        storage::ItemDefinitions items;
        items.stringHeadings[0] = u"氏名"_s;
        items.stringHeadings[2] = u"住所"_s;
        items.numberHeadings[0] = u"売上"_s;
        // This is a code, not a count: 3 means two places, so 1234.5 becomes 1,234.50. The history
        // code 2 below means one place, so 1234.56 becomes 1234.6.
        items.numberDecimals[0] = 3;
        items.numberSeparators[0] = true;
        items.checkHeadings[11] = u"会員"_s;
        items.historyDecimals = 2;
        items.historySeparators = false;
        Grid list;
        EditState edits;
        list.setEditState(&edits);
        size(list, 76, 3);
        // Both columns start without decimals or separators, and the texts are entered before the
        // definitions are applied. The formats read back later must therefore come from the
        // definitions.
        list.setNumberCell(38, -1, 0, false);
        list.setNumberCell(76, -1, 0, false);
        list.setText(38, 1, u"1234.5"_s);
        list.setText(76, 1, u"1234.56"_s);
        applyListDefinitions(list, items, frozenSetting);
        QCOMPARE(list.text(2, 0), u"氏名"_s);
        QVERIFY(!list.isColHidden(2));
        QVERIFY(list.isColHidden(3)); // string item 2 has no name
        QVERIFY(!list.isColHidden(4));
        // No heading was given for the item in this column, so it is hidden.
        QVERIFY(list.isColHidden(50));
        QVERIFY(!list.isColHidden(73));
        QCOMPARE(list.text(73, 0), u"会員"_s);
        QCOMPARE(list.text(38, 1), u"1,234.50"_s);
        QCOMPARE(list.text(76, 1), u"1234.6"_s);
        QCOMPARE(list.frozenCols(), frozenCols);
        // Bold type follows the frozen columns: with setting 1, columns 1 and 2 are bold and 3 to
        // 6 are not.
        for (int col = 1; col <= 6; ++col)
            QCOMPARE(list.cellStyle(col, 2).bold, col <= frozenCols);
        // The list is attached to an EditState, so this shows that applying definitions does not
        // count as an edit by the user.
        QCOMPARE(edits.isModified(), false);
    }

    // Here the items run down the rows: index 2 describes row 3, and its heading goes into column
    // 0. Decimal code 2 means one place, which turns 9876.54 into 9,876.5.
    void basicRows()
    {
        storage::ItemDefinitions items;
        items.stringHeadings[1] = u"フリガナ"_s;
        items.stringIme[0] = true;
        items.numberHeadings[2] = u"金額"_s;
        items.numberDecimals[2] = 2;
        items.numberSeparators[2] = true;
        items.dateHeadings[0] = u"誕生日"_s;
        items.checkHeadings[0] = u"DM送付"_s;
        Grid strings, numbers, dates, checks;
        size(strings, 3, 36);
        size(numbers, 1, 12);
        size(dates, 2, 12);
        size(checks, 1, 12);
        strings.setTextCell(1, -1, 40);
        numbers.setNumberCell(1, -1, 0, false);
        numbers.setText(1, 3, u"9876.54"_s);
        applyBasicDefinitions(strings, numbers, dates, checks, items);
        QCOMPARE(strings.text(0, 2), u"フリガナ"_s);
        QCOMPARE(strings.text(0, 1), u""_s); // rows without a name stay, with an empty heading
        QVERIFY(strings.cellStyle(1, 1).imeOn);
        QVERIFY(!strings.cellStyle(1, 2).imeOn);
        QCOMPARE(numbers.text(1, 3), u"9,876.5"_s);
        QCOMPARE(numbers.text(0, 3), u"金額"_s);
        QCOMPARE(dates.text(0, 1), u"誕生日"_s);
        QCOMPARE(checks.text(0, 1), u"DM送付"_s);
    }

    // The eight headings fill columns 1 to 8 in order, but the input method flags start at column
    // 4: flag 0 is read back there and flag 1 in column 5.
    void historyColumns()
    {
        storage::ItemDefinitions items;
        items.historyHeadings = {u"済"_s, u"日付"_s, u""_s, u"内容"_s, u"担当"_s, u"場所"_s, u"備考"_s, u"金額"_s};
        items.historyIme = {true, false, true, false};
        items.historyDecimals = 1;
        items.historySeparators = true;
        Grid history, sum;
        size(history, 8, 300);
        size(sum, 2, 1);
        // Both amount cells start with two decimals. Code 1 means none, so the 0 read back below
        // can only come from the definitions.
        history.setNumberCell(8, -1, 2, false);
        sum.setNumberCell(2, 1, 2, false);
        sum.setText(2, 1, u"12345"_s);
        applyHistoryDefinitions(history, sum, items);
        QCOMPARE(history.text(4, 0), u"内容"_s);
        QCOMPARE(history.text(8, 0), u"金額"_s);
        // Looks at the last row, so the setting has to reach the whole column and not just its
        // top.
        QVERIFY(history.cellStyle(4, 300).imeOn);
        QVERIFY(!history.cellStyle(5, 1).imeOn);
        QCOMPARE(history.cellStyle(8, 7).decimals, 0);
        QCOMPARE(sum.text(2, 1), u"12,345"_s);
    }

    void extendedRows_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("show-heading flags set") << true;
        QTest::newRow("no show-heading flags") << false;
    }
    void extendedRows()
    {
        QFETCH(bool, shown);
        storage::ItemDefinitions items;
        items.extendedHeadings = {u"趣味\r\n特技\r\n"_s, u"身長\r\n体重\r\n"_s, u"入会日\r\n"_s, u"継続\r\n"_s};
        items.extendedIme = u"1\r\n0\r\n"_s;
        items.extendedSeparators = u"0\r\n1\r\n"_s;
        items.extendedDecimals = u"小数桁３\r\n小数桁０\r\n"_s;
        items.extendedShown = {shown, shown, shown};
        Grid extended;
        size(extended, 11, 20);
        extended.setNumberCell(6, -1, 0, false);
        extended.setText(6, 1, u"1234.5678"_s);
        extended.setText(6, 2, u"1234.5678"_s);
        applyExtendedDefinitions(extended, items);
        QCOMPARE(extended.text(1, 2), u"特技"_s);
        QCOMPARE(extended.text(5, 1), u"身長"_s);
        QCOMPARE(extended.text(7, 2), u""_s);
        QCOMPARE(extended.text(10, 1), u"継続"_s);
        // The same number in two rows shows that the format is set row by row: three places
        // without separators give 1234.568, no places with separators give 1,235.
        QCOMPARE(extended.text(6, 1), u"1234.568"_s);
        QCOMPARE(extended.text(6, 2), u"1,235"_s);
        QVERIFY(extended.cellStyle(2, 1).imeOn);
        QVERIFY(!extended.cellStyle(2, 2).imeOn);
        // The three flags control the heading columns 5, 7 and 10. The first heading column has no
        // flag and stays visible in both cases.
        for (int col : {5, 7, 10})
            QCOMPARE(extended.isColHidden(col), !shown);
        QVERIFY(!extended.isColHidden(1));
    }

    // Classes count from 1 and the stored arrays from 0, so column 2 of class 1 is
    // listWidths[0][1]. Widths are stored as float; the values used here, 21.75 included, are
    // exact in binary, so they can be compared after the round trip.
    void widthsPerClass()
    {
        Grid list, history, extended;
        size(list, 76, 1);
        size(history, 8, 1);
        size(extended, 11, 1);
        storage::InstallationSettings settings;
        list.setColWidth(2, 20);
        history.setColWidth(4, 21.75);
        extended.setColWidth(11, 6);
        storeColumnWidths(settings, 1, &list, &history, &extended);
        // Changing the widths after storing class 1 gives class 2 its own values and makes the
        // later restore of class 1 visible.
        list.setColWidth(2, 5);
        history.setColWidth(4, 8);
        storeColumnWidths(settings, 2, &list, &history, nullptr);
        QCOMPARE(settings.listWidths[0][1], 20.0f);
        QCOMPARE(settings.listWidths[1][1], 5.0f);
        QCOMPARE(settings.extendedWidths[1][10], 0.0f); // no extended grid given: class 2 untouched

        restoreColumnWidths(settings, 1, &list, &history, &extended);
        QCOMPARE(list.colWidth(2), 20.0);
        QCOMPARE(history.colWidth(4), 21.75);
        restoreColumnWidths(settings, 2, &list, &history, nullptr);
        QCOMPARE(list.colWidth(2), 5.0);
        // No extended grid was passed for class 2, so its width is still the 6 restored for class
        // 1.
        QCOMPARE(extended.colWidth(11), 6.0);
        restoreColumnWidths(settings, 9, &list, &history, &extended); // no such class: nothing changes
        QCOMPARE(list.colWidth(2), 5.0);
    }
};

QTEST_MAIN(TestItemDefinitions)
#include "tst_itemdefinitions.moc"
