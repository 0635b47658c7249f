/*
 * Checks the configuration of a new data folder and the helpers that read it, without any database
 * or file. Each test builds its values afresh from defaultConfiguration or defaultItemDefinitions,
 * so the order of the tests does not matter. Item numbers run from 1 through strings, numbers,
 * dates and checks, and heading and itemSlot both turn such a number into a place within its kind.
 */
#include "storage/config.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace storage;

class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    void newDataFolderDefaults()
    {
        const Configuration c = defaultConfiguration();
        QCOMPARE(c.classInfo(1).name, u"＜クラス－１＞"_s);
        QCOMPARE(c.classInfo(3).name, u"＜クラス－３＞"_s);
        QCOMPARE(c.group(10).name, u"＜グループ－１０＞"_s);
        QCOMPARE(c.group(10).classNumber, 1);
        for (int cls = 1; cls <= kClasses; ++cls) {
            const ItemDefinitions &d = c.itemsOfClass(cls);
            QCOMPARE(d.zipItem, 3);
            QCOMPARE(d.addressItem, 4);
            // The extra parentheses keep the commas inside the braces from being read as macro
            // arguments.
            QCOMPARE(d.honorificItems, (std::array<int, 3>{6, 7, 8}));
            QCOMPARE(d.mailItem, 13);
            QCOMPARE(d.urlItem, 14);
            QCOMPARE(d.scheduleItem, 3);
            QCOMPARE(d.uniqueItem, 0);
            QCOMPARE(d.historyHeadings[7], u"履歴数値"_s);
            QVERIFY(d.historyHeadings[2].isEmpty());
            // The list is one text with a line per item. Lines count from 1, so 90 asks for the
            // ninetieth heading.
            QCOMPARE(ItemDefinitions::clipLine(d.extendedHeadings[3], 90), u"拡張チェック９０"_s);
            QCOMPARE(ItemDefinitions::clipLine(d.extendedDecimals, 1), u"小数桁０"_s);
            QCOMPARE(d.numberDecimals[11], 1);
        }
        // Class 1 comes with headings of its own, while class 2 has the general ones made of kind
        // and number.
        QCOMPARE(c.itemsOfClass(1).heading(3), u"郵便番号"_s);
        QCOMPARE(c.itemsOfClass(2).heading(3), u"文字項目３"_s);
    }

    void headingsByItemNumber_data()
    {
        QTest::addColumn<int>("classNumber");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("heading");
        QTest::newRow("string 1") << 1 << 1 << u"顧客コード"_s;
        QTest::newRow("string 14") << 1 << 14 << u"ＵＲＬ"_s;
        QTest::newRow("string 15") << 1 << 15 << u"文字項目１５"_s;
        // Strings take items 1 to 36, numbers 37 to 48, dates 49 to 60 and checks 61 to 72. Item
        // 38 is number 2 (38 - 36), and item 55 is date 7 (55 - 48).
        QTest::newRow("number 2") << 1 << 38 << u"金額"_s;
        QTest::newRow("number 4 (item 40)") << 1 << 40 << u"数値項目４"_s;
        QTest::newRow("date 2") << 1 << 50 << u"更新日"_s;
        QTest::newRow("date 7 (item 55)") << 1 << 55 << u"日付項目７"_s;
        QTest::newRow("check 2") << 1 << 62 << u"暑中見舞"_s;
        QTest::newRow("check 12") << 2 << 72 << u"チェック１２"_s;
        // One past the last item gives an empty heading.
        QTest::newRow("outside") << 1 << 73 << QString();
    }
    void headingsByItemNumber()
    {
        QFETCH(int, classNumber);
        QFETCH(int, item);
        QFETCH(QString, heading);
        QCOMPARE(defaultConfiguration().itemsOfClass(classNumber).heading(item), heading);
    }

    void imeDefaults()
    {
        const ItemDefinitions one = defaultItemDefinitions(1);
        const ItemDefinitions two = defaultItemDefinitions(2);
        for (int n = 1; n <= kStringItems; ++n) {
            // In class 1 the input method is off for string 1 and strings 10 to 14; in class 2 it
            // is on throughout.
            const bool off = n == 1 || (n >= 10 && n <= 14);
            QCOMPARE(one.stringIme[n - 1], !off);
            QVERIFY(two.stringIme[n - 1]);
        }
    }

    void itemSlots()
    {
        QCOMPARE(int(itemSlot(40).kind), int(ItemKind::Number));
        // The index counts from 1 within the kind: 40 - 36 = 4. Item 0 belongs to no kind.
        QCOMPARE(itemSlot(40).index, 4);
        QCOMPARE(int(itemSlot(55).kind), int(ItemKind::Date));
        QCOMPARE(itemSlot(55).index, 7);
        QCOMPARE(int(itemSlot(0).kind), int(ItemKind::None));
    }

    void shortExtendedListsReadEmpty()
    {
        QString twenty;
        for (int r = 1; r <= 20; ++r)
            twenty += u"行"_s + fullWidthDigits(r) + u"\r\n"_s;
        QCOMPARE(ItemDefinitions::clipLine(twenty, 20), u"行２０"_s);
        QCOMPARE(ItemDefinitions::clipLine(twenty, 21), QString());
        QCOMPARE(ItemDefinitions::clipLine(twenty, 90), QString());
        QCOMPARE(fullWidthDigits(10), u"１０"_s);
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
