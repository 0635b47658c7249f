// vCard files into a group: the export read back into an empty group gives every value the cards carry,
// values are fitted to their cells and counted, the group's room is kept, and cards that match customer
// files already in the group are imported anyway, left out or fill the empty items of the match.
#include "exchange/textimport.h"
#include "exchange/vcard.h"
#include "exchange/vcardimport.h"
#include "exchange/vcardreader.h"
#include "platform/clock.h"
#include "platform/message.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/itemmove.h"
#include "storage/schema.h"
#include "storage/startup.h"
#include "storage/values.h"

#include <QTest>

#include "tempdatafolder.h"

using namespace Qt::StringLiterals;

namespace {

// Basic items of a new data folder's first class, with 名前３ renamed to a company heading.
constexpr int kCode = 1, kKind = 2, kZip = 3, kAddress1 = 4, kAddress2 = 5, kName = 6, kName2 = 7, kCompany = 8,
              kKana = 9, kPhone = 10, kFax = 11, kMobile = 12, kMail = 13, kUrl = 14;

using Values = QMap<int, QString>;

// Serves both to store customers and to state what is expected of them. Keys must lie between 1
// and kBasicItems, since item n goes to cell n - 1.
QStringList cellsOf(const Values &values)
{
    QStringList c(storage::kBasicItems);
    for (auto it = values.begin(); it != values.end(); ++it)
        c[it.key() - 1] = it.value();
    return c;
}

// Splits the list line into the same count of cells as cellsOf() makes, so that the two can be
// compared directly.
QStringList cellsOfEntry(const storage::CustomerListEntry &e)
{
    return storage::splitClip(e.listLine, storage::ClipForm::Row, storage::kBasicItems).cells;
}

} // namespace

// The data folder is shared by most of the slots, with group 1 as the customers at hand and group
// 2 as an empty target. init() makes both groups anew, so no test depends on what an earlier one
// stored.
class TestVCardImport : public QObject
{
    Q_OBJECT

private:
    // This must stay declared before m_data, which is bound to its contents; members are
    // initialised in the order of their declaration.
    TempDataFolder m_folder;
    storage::DataFolder &m_data = m_folder.data();

    // Read from the configuration at each call, so the company heading set in initTestCase() is
    // seen by every test that uses it.
    storage::ItemDefinitions items() const { return m_data.config.itemsOfGroup(1); }

    bool freshGroups()
    {
        for (int group = 1; group <= 2; ++group) {
            // The result is not looked at, as there may be no file to remove yet; what counts is
            // that the new database can be made.
            QFile::remove(m_data.databasePath(group));
            if (!storage::createGroupDatabase(m_data.database(group)))
                return false;
        }
        return true;
    }

    // The customers go in within one writer, and an early return leaves before commit(). The
    // records come from the same cells-to-record conversion that the exchange code offers.
    bool store(int group, const QList<Values> &customers)
    {
        storage::CustomerWriter writer;
        if (!writer.open(m_data, group))
            return false;
        for (const Values &v : customers) {
            storage::CustomerRecord r = exchange::customerOfCells(cellsOf(v));
            if (!writer.add(r))
                return false;
        }
        return writer.commit();
    }

    // Reads the group afresh at each call, so a list taken before an import can be held against
    // one taken after it.
    QList<storage::CustomerListEntry> list(int group)
    {
        QList<storage::CustomerListEntry> entries;
        storage::loadCustomerList(m_data, group, {}, entries);
        return entries;
    }

    // The cards of a file on the class's items.
    QList<exchange::VCardValues> valuesOfFile(const QByteArray &file, exchange::ValueAdjustments *adjusted = nullptr)
    {
        // The items that cards map to are found once for the file. The counter is handed on for
        // each card and adds up over the whole file; without one the values are fitted uncounted.
        const exchange::VCardItems fields = exchange::vcardItemsOf(items());
        QList<exchange::VCardValues> values;
        for (const exchange::VCardContact &card : exchange::readVCards(file).cards)
            values.append(exchange::vcardValuesOf(card, fields, items(), adjusted));
        return values;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_data.password = u"p7vq2kzc"_s;
        // The company is found by its heading, so this has to be set before any call of
        // vcardItemsOf(). It is item 8 here, which leaves items 6 and 7 as names.
        m_data.config.items[0].stringHeadings[kCompany - 1] = u"会社名"_s;
        platform::testing::reset();
        platform::testing::scriptAnswers();
        // A fixed clock keeps the results the same whatever day the tests run.
        platform::testing::setNow(QDateTime(QDate(2026, 12, 31), QTime(10, 0)));
    }

    // Runs before each data row too, so the three choices of duplicates() all start from empty
    // groups.
    void init() { QVERIFY(freshGroups()); }

    void exportedCardsImportBackEveryValue()
    {
        // The first customer fills all fourteen items, with a semicolon, a comma and a backslash
        // that must survive escaping and unescaping. The others have a name that cannot be split,
        // half-width kana, a company with no person, and a code without kana.
        const QList<Values> customers = {
            {{kCode, u"C001"_s},
             {kKind, u"紹介"_s},
             {kZip, u"100-0005"_s},
             {kAddress1, u"東京都千代田区丸の内1-1"_s},
             {kAddress2, u"丸の内ビル3F"_s},
             {kName, u"竹内　陽菜"_s},
             {kName2, u"竹内 修"_s},
             {kCompany, u"株式会社クラマス;本社,東"_s},
             {kKana, u"たけうち　ひな"_s},
             {kPhone, u"03-1234-5678"_s},
             {kFax, u"03-1234-5679"_s},
             {kMobile, u"090-1234-5678"_s},
             {kMail, u"hina@example.jp"_s},
             {kUrl, u"https://example.jp/a\\b"_s}},
            {{kZip, u"604-0924"_s},
             {kAddress1, u"京都府京都市中京区一之船入町"_s},
             {kName, u"山田"_s},
             {kKana, u"ﾔﾏﾀﾞ ﾀﾛｳ"_s},
             {kMail, u"taro@example.jp"_s}},
            {{kCompany, u"有限会社だけ"_s}, {kPhone, u"0120-000-111"_s}},
            {{kAddress1, u"北海道札幌市中央区北一条西2丁目"_s}, {kName, u"佐藤　次郎"_s}, {kCode, u"C003"_s}},
        };
        QVERIFY(store(1, customers));
        const QList<storage::CustomerListEntry> stored = list(1);
        QList<exchange::VCardCustomer> cards;
        // The cards are made from what the group gives back, not from the literals above, so the
        // export works on stored values with their real identifiers.
        for (const storage::CustomerListEntry &e : stored)
            cards.append({e.id, cellsOfEntry(e)});
        const QByteArray file = exchange::vcardBytes(cards, exchange::vcardItemsOf(items()), items());

        exchange::ValueAdjustments adjusted;
        const QList<exchange::VCardValues> values = valuesOfFile(file, &adjusted);
        exchange::VCardImport result;
        // With no matches passed in, Skip has nothing to leave out and all the cards are added.
        QVERIFY(exchange::importVCardValues(m_data, 2, values, {}, exchange::VCardDuplicateChoice::Skip,
                                            storage::kMaxCustomersPerGroup, result));
        // Equal to a fresh counter means that no value had to be cut or changed to fit, so what
        // was exported fits the cells it came from.
        QCOMPARE(adjusted, exchange::ValueAdjustments());
        QCOMPARE(result.added.size(), customers.size());
        const QList<storage::CustomerListEntry> imported = list(2);
        QCOMPARE(imported.size(), customers.size());
        for (qsizetype i = 0; i < customers.size(); ++i) {
            // Entries are paired by position, so the import must also keep the order of the cards.
            QCOMPARE(cellsOfEntry(imported.at(i)), cellsOfEntry(stored.at(i)));
            storage::CustomerRecord r;
            // The list line holds only the cells; the memo has to be read from the full record.
            QCOMPARE(storage::loadCustomer(m_data, 2, imported.at(i).id, r), storage::CustomerLoad::Loaded);
            // An empty memo shows that each note line found its item again. A line that was not
            // recognised would have been left there.
            QCOMPARE(r.qOboe, QString());
        }
    }

    // Three customers and a file of five cards: three match them (by mail, by the mobile number written
    // with +81, by name and reading with other spaces), two are new.
    void duplicates_data()
    {
        // The choice travels as an int and is cast back in duplicates(). In each row the three
        // counts add up to the five cards of the file.
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("updated");
        QTest::addColumn<int>("skipped");
        QTest::newRow("import anyway") << int(exchange::VCardDuplicateChoice::ImportAnyway) << 5 << 0 << 0;
        QTest::newRow("skip") << int(exchange::VCardDuplicateChoice::Skip) << 2 << 0 << 3;
        QTest::newRow("fill empty items") << int(exchange::VCardDuplicateChoice::FillEmptyItems) << 2 << 3 << 0;
    }

    void duplicates()
    {
        QFETCH(int, choice);
        QFETCH(int, added);
        QFETCH(int, updated);
        QFETCH(int, skipped);
        // The stored mail address has capitals that the card lacks, and the mobile number is in
        // the domestic form, so neither would match by plain comparison.
        const QList<Values> existing = {
            {{kName, u"青木　一"_s}, {kMail, u"Aoki@Example.jp"_s}},
            {{kName, u"井上　二郎"_s}, {kMobile, u"090-2222-3333"_s}, {kPhone, u"03-0000-0000"_s}},
            {{kName, u"上田　三子"_s}, {kKana, u"うえだ　みつこ"_s}, {kCode, u"K3"_s}},
        };
        QVERIFY(store(1, existing));
        // The second card has another given name, 次郎 for 二郎, so only its number can match: +81 90
        // 2222 3333 stands for 090-2222-3333. The fourth has the third customer's name but no
        // reading, which is not enough for a match.
        const QByteArray file = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:青木 一\r\nN:青木;一;;;\r\n"
                                "EMAIL:aoki@example.jp\r\nTEL;TYPE=HOME:06-1111-1111\r\nEND:VCARD\r\n"
                                "BEGIN:VCARD\r\nVERSION:3.0\r\nN:井上;次郎;;;\r\nTEL;TYPE=CELL:+81 90 2222 3333\r\n"
                                "EMAIL:jiro@example.jp\r\nTEL;TYPE=WORK:03-9999-9999\r\nEND:VCARD\r\n"
                                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:上田三子\r\nN:上田;三子;;;\r\n"
                                "SORT-STRING:うえだ みつこ\r\nNOTE:顧客コード：K9\r\nURL:https://ueda.example/\r\n"
                                "END:VCARD\r\n"
                                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:上田 三子\r\nN:上田;三子;;;\r\nEND:VCARD\r\n"
                                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:江藤 四郎\r\nN:江藤;四郎;;;\r\n"
                                "EMAIL:eto@example.jp\r\nEND:VCARD\r\n";
        const QList<exchange::VCardValues> values = valuesOfFile(file);
        // Taken before the import, since the matches name customers by identifier and the checks
        // below compare these identifiers again.
        const QList<storage::CustomerListEntry> before = list(1);
        const QList<exchange::VCardDuplicate> found =
            exchange::vcardDuplicates(values, before, exchange::vcardItemsOf(items()));
        QCOMPARE(found.size(), 3);
        const QList<exchange::VCardMatch> matches = {exchange::VCardMatch::Mail, exchange::VCardMatch::Phone,
                                                     exchange::VCardMatch::NameAndReading};
        // The file is arranged so that card i matches customer i, which lets one index check the
        // card, the customer and the reason.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(found.at(i).card, i);
            QCOMPARE(found.at(i).customerId, before.at(i).id);
            QCOMPARE(found.at(i).match, matches.at(i));
        }

        exchange::VCardImport result;
        QVERIFY(exchange::importVCardValues(m_data, 1, values, found, exchange::VCardDuplicateChoice(choice),
                                            storage::kMaxCustomersPerGroup, result));
        QCOMPARE(result.added.size(), added);
        QCOMPARE(result.updated.size(), updated);
        QCOMPARE(result.skipped, skipped);
        const QList<storage::CustomerListEntry> after = list(1);
        QCOMPARE(after.size(), existing.size() + added);
        QStringList names;
        for (const storage::CustomerListEntry &e : after)
            names << cellsOfEntry(e).at(kName - 1);
        // The first three entries are the customers already there, so mid(3) leaves those the
        // import added. 江藤 四郎 matches nobody and is added under each choice.
        QCOMPARE(names.mid(3).contains(u"江藤 四郎"_s), true);
        // The first card becomes a customer of its own only when matches are imported anyway, the
        // row that adds 5.
        QCOMPARE(names.mid(3).contains(u"青木 一"_s), added == 5);

        // Filling keeps what the customer file holds and adds only where it is empty.
        const bool filled = choice == int(exchange::VCardDuplicateChoice::FillEmptyItems);
        // The second card's work number and the third card's code K9 meet items already filled, so
        // 03-0000-0000 and K3 stay. The first card's home number fills the empty phone item.
        const QList<Values> expected = {
            {{kName, u"青木　一"_s}, {kMail, u"Aoki@Example.jp"_s}, {kPhone, filled ? u"06-1111-1111"_s : QString()}},
            {{kName, u"井上　二郎"_s},
             {kMobile, u"090-2222-3333"_s},
             {kPhone, u"03-0000-0000"_s},
             {kMail, filled ? u"jiro@example.jp"_s : QString()}},
            {{kName, u"上田　三子"_s},
             {kKana, u"うえだ　みつこ"_s},
             {kCode, u"K3"_s},
             {kUrl, filled ? u"https://ueda.example/"_s : QString()}},
        };
        for (int i = 0; i < 3; ++i) {
            // The matched customers keep their identifier and their place under every choice, also
            // when they were filled.
            QCOMPARE(after.at(i).id, before.at(i).id);
            QCOMPARE(cellsOfEntry(after.at(i)), cellsOf(expected.at(i)));
        }
    }

    // Values longer than their cell are cut at a character and counted; a line break in a note item
    // becomes a space; the note's other lines go to the memo; no more files than the group has room for.
    void fittedAndWithinRoom()
    {
        // The doubled backslash puts a backslash and an n into the file, which is how a vCard
        // writes a line break within a value; a real one would end the NOTE.
        const QByteArray file = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:寿限無寿限無五劫の擦り切れ海砂利水魚の水行末雲来末風来末\r\n"
                                "NOTE:登録形態：店頭\\n来店\\n好み：甘口\r\nEND:VCARD\r\n"
                                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:二人目\r\nEND:VCARD\r\n";
        exchange::ValueAdjustments adjusted;
        const QList<exchange::VCardValues> values = valuesOfFile(file, &adjusted);
        QCOMPARE(adjusted.cut, 1);
        // The FN has 28 characters, of which the first 20 remain; 行末雲来末風来末 is dropped. The cut
        // counts once, for the value and not for each character.
        QCOMPARE(values.at(0).cells.at(kName - 1), u"寿限無寿限無五劫の擦り切れ海砂利水魚の水"_s);
        // The first note line starts with the heading of item 2 and a full-width colon, so what
        // follows the colon goes to that item.
        QCOMPARE(values.at(0).cells.at(kKind - 1), u"店頭"_s);
        // 好み is no item's heading, so that line stays in the memo with its label. The lines are
        // joined with a carriage return and line feed.
        QCOMPARE(values.at(0).memo, u"来店\r\n好み：甘口"_s);
        exchange::VCardImport result;
        // The limit of 1 meets an empty group: the first card takes the only place, and the second
        // is counted as skipped although it matches nobody.
        QVERIFY(exchange::importVCardValues(m_data, 1, values, {}, exchange::VCardDuplicateChoice::Skip, 1, result));
        QCOMPARE(result.added.size(), 1);
        QCOMPARE(result.skipped, 1);
        storage::CustomerRecord r;
        QCOMPARE(storage::loadCustomer(m_data, 1, result.added.at(0).id, r), storage::CustomerLoad::Loaded);
        QCOMPARE(r.qOboe, u"来店\r\n好み：甘口"_s);
        QCOMPARE(list(1).size(), 1);
    }

    // Cards read on the items of one installation's definitions, imported after another installation has
    // moved those items, would land under other items: nothing is imported or filled until the
    // definitions are loaded again.
    void cardsWaitForMovedItems_data()
    {
        // Both ways of writing are covered: adding a customer and changing one that is already
        // there.
        QTest::addColumn<int>("choice");
        QTest::newRow("new customers") << int(exchange::VCardDuplicateChoice::ImportAnyway);
        QTest::newRow("fill the match") << int(exchange::VCardDuplicateChoice::FillEmptyItems);
    }
    void cardsWaitForMovedItems()
    {
        QFETCH(int, choice);
        // A folder of its own, because the test moves items and would change the definitions for
        // the other tests.
        TempDataFolder dir;
        storage::DataFolder &mine = dir.data();
        QVERIFY(storage::loadStorageAtStartup(mine));
        // A second DataFolder on the same path plays the other installation. Both load the
        // definitions now, so they start out equal.
        storage::DataFolder other;
        useFolder(other, dir.path());
        QVERIFY(storage::loadStorageAtStartup(other));
        storage::CustomerRecord stored;
        // This customer, with no name or kind yet, is the match that the second row fills.
        QVERIFY(storage::createCustomerFile(mine, 1, stored));
        // The cells are laid out by the item numbers as they stand before the move, with no memo.
        const QList<exchange::VCardValues> values = {{cellsOf({{kName, u"竹内　陽菜"_s}, {kKind, u"紹介"_s}}), {}}};
        // The match is written by hand for card 0, since finding matches is not what is tested
        // here.
        const QList<exchange::VCardDuplicate> matches = {{0, stored.qIdu, exchange::VCardMatch::NameAndReading}};
        const bool fill = choice == int(exchange::VCardDuplicateChoice::FillEmptyItems);

        // Starting from the identity, two entries are exchanged: item 2 goes to 6 and item 6 to 2.
        // Both have to be set, or two items would claim the same place.
        storage::ItemMove move = storage::ItemMove::identity();
        move.strings[kKind - 1] = kName;
        move.strings[kName - 1] = kKind;
        // The move is made through the other installation, so the definitions held in mine are now
        // out of date.
        QVERIFY(storage::moveItems(other, 1, move));
        QList<storage::CustomerListEntry> before;
        QVERIFY(storage::loadCustomerList(mine, 1, {}, before));
        exchange::VCardImport result;
        const storage::Result refused =
            exchange::importVCardValues(mine, 1, values, fill ? matches : QList<exchange::VCardDuplicate>{},
                                        exchange::VCardDuplicateChoice(choice), storage::kMaxCustomersPerGroup, result);
        // The refusal must say that the definitions have changed; a failure for any other reason
        // would not prove the check.
        QVERIFY2(refused.definitionsHaveChanged(), qPrintable(refused.error()));
        QList<storage::CustomerListEntry> after;
        QVERIFY(storage::loadCustomerList(mine, 1, {}, after));
        // The count shows that no customer was added, and the cells below that the matched one was
        // not filled.
        QCOMPARE(after.size(), before.size());
        QCOMPARE(cellsOfEntry(after.at(0)), cellsOfEntry(before.at(0)));

        // Loading again brings mine up to the moved definitions. The same call then succeeds, so
        // the refusal came from the outdated definitions and not from the values or the match.
        QVERIFY(storage::loadStorageAtStartup(mine));
        QVERIFY(exchange::importVCardValues(mine, 1, values, fill ? matches : QList<exchange::VCardDuplicate>{},
                                            exchange::VCardDuplicateChoice(choice), storage::kMaxCustomersPerGroup,
                                            result));
        // The first row adds one customer and the second updates one, so the sum is 1 in both.
        QCOMPARE(result.added.size() + result.updated.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestVCardImport)
#include "tst_vcardimport.moc"
