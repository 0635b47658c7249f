// vCard cards as contact programs take them: the exported file read by python3-vobject and imported by
// khard, each showing the stored names, kana, company, address, phones, mail and URL, with a UID made
// from the record identifier; and the splitting of names and Japanese addresses into the card's parts.
#include "exchange/vcard.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Basic items of a new data folder's first class, with 名前２ renamed to a company heading.
constexpr int kCode = 1, kZip = 3, kAddress1 = 4, kAddress2 = 5, kName = 6, kCompany = 7, kKana = 9, kPhone = 10,
              kFax = 11, kMobile = 12, kMail = 13, kUrl = 14;

// Both whole-card tests go through this, by way of exported(). The definitions come back by value,
// so a test may rename headings on its own copy without touching another's.
storage::ItemDefinitions itemsWithACompany()
{
    storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
    // Headings are indexed from 0 and items numbered from 1, so item 7 has its heading at index 6.
    // vcardItemsOf() finds the company by this text; without the rename item 7 would stay among
    // the names.
    items.stringHeadings[kCompany - 1] = u"会社名"_s;
    return items;
}

// A stored customer and how its card splits the name, the kana and the address.
struct Customer
{
    // The card's UID is derived from this identifier, both by the export and by the Python script,
    // so two customers must not share one.
    QString id;
    // Items a customer lacks are left out rather than stored empty; value() then gives an empty
    // string, which the tests take as "nothing on the card".
    QMap<int, QString> stored; // item number → value
    // These are written by hand, not computed with the functions under test, so a wrong split
    // cannot agree with itself.
    QString fn, family, given, kanaLast, kanaFirst, street, locality, region;

    // Item n goes to cell n - 1, so the mobile number, item 12, lands in cell 11. Keys must lie
    // between 1 and 72; a key outside that range would index past the list.
    QStringList cells() const
    {
        // The list starts with 72 empty strings, so items missing from the map keep an empty cell
        // and the later ones are not shifted.
        QStringList c(72);
        for (auto it = stored.begin(); it != stored.end(); ++it)
            c[it.key() - 1] = it.value();
        return c;
    }
};

// The order matters: readByVobject() pairs card i with customer i. The first customer fills every
// item named above, the second has a semicolon and a comma in the address, which a card must
// escape, and no customer code, and the third has no person's name, so its fn falls back to the
// company.
const QList<Customer> kCustomers = {
    {u"260101090000"_s,
     {{kCode, u"C001"_s},
      {kZip, u"100-0005"_s},
      {kAddress1, u"東京都千代田区丸の内1-1"_s},
      {kAddress2, u"丸の内ビル3F"_s},
      {kName, u"竹内　陽菜"_s},
      {kCompany, u"株式会社クラマス"_s},
      {kKana, u"たけうち　ひな"_s},
      {kPhone, u"03-1234-5678"_s},
      {kFax, u"03-1234-5679"_s},
      {kMobile, u"090-1234-5678"_s},
      {kMail, u"hina@example.jp"_s},
      {kUrl, u"https://example.jp/"_s}},
     u"竹内　陽菜"_s,
     u"竹内"_s,
     u"陽菜"_s,
     u"たけうち"_s,
     u"ひな"_s,
     u"丸の内1-1 丸の内ビル3F"_s,
     u"千代田区"_s,
     u"東京都"_s},
    {u"260101090001"_s,
     {{kZip, u"604-0924"_s},
      {kAddress1, u"京都府京都市中京区木屋町通二条下る一之船入町"_s},
      {kAddress2, u"二条ビル;3F,東"_s},
      {kName, u"山田 太郎"_s},
      {kKana, u"ヤマダ タロウ"_s},
      {kPhone, u"075-123-4567"_s},
      {kMail, u"taro@example.jp"_s}},
     u"山田 太郎"_s,
     u"山田"_s,
     u"太郎"_s,
     u"ヤマダ"_s,
     u"タロウ"_s,
     u"木屋町通二条下る一之船入町 二条ビル;3F,東"_s,
     u"京都市中京区"_s,
     u"京都府"_s},
    {u"260101090002"_s,
     {{kZip, u"060-0001"_s},
      {kAddress1, u"北海道札幌市中央区北1条西2丁目"_s},
      {kCompany, u"有限会社 北海商事"_s},
      {kPhone, u"011-222-3333"_s},
      {kUrl, u"http://hokkai.example.jp/"_s}},
     u"有限会社 北海商事"_s, // a company alone is shown by its name
     QString(),
     QString(),
     QString(),
     QString(),
     u"北1条西2丁目"_s,
     u"札幌市中央区"_s,
     u"北海道"_s},
};

// The same definitions serve to pick the fields and to write the cards; item numbers found on one
// set would point to other headings on another. Cards are appended in the order of kCustomers.
QByteArray exported()
{
    const storage::ItemDefinitions items = itemsWithACompany();
    QList<exchange::VCardCustomer> customers;
    for (const Customer &c : kCustomers)
        customers.append({c.id, c.cells()});
    return exchange::vcardBytes(customers, exchange::vcardItemsOf(items), items);
}

// A property missing from a card reaches the test as Python's None, which json.dumps writes as
// null. An empty QString would become "" in JSON and not compare equal to it, so empty values are
// turned into null here.
QJsonValue orNull(const QString &value)
{
    return value.isEmpty() ? QJsonValue() : QJsonValue(value);
}

// A python3 that has the vobject module (Debian's python3-vobject serves /usr/bin/python3, which another
// python3 earlier on PATH may hide), or empty.
QString pythonWithVobject()
{
    // findExecutable() gives an empty string when PATH has no python3, which the loop passes over.
    // When PATH leads to /usr/bin/python3 itself, the same program is simply tried twice.
    QStringList candidates{QStandardPaths::findExecutable(u"python3"_s), u"/usr/bin/python3"_s};
    for (const QString &python : candidates) {
        if (python.isEmpty() || !QFile::exists(python))
            continue;
        // A new process per candidate keeps the exit state of a failed one from being read for the
        // next.
        QProcess p;
        p.start(python, {u"-c"_s, u"import vobject"_s});
        // A missing module makes Python exit with 1, and a program that cannot start or takes over
        // 30 seconds makes waitForFinished() return false; both lead on to the next candidate.
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return {};
}

// Reads the cards as a contact program does, and makes the version 5 UUIDs of the record identifiers on
// its own.
const char *const kVobjectReader = R"(
import json, sys, uuid, vobject
data = open(sys.argv[1], encoding='utf-8', newline='').read()
namespace = uuid.UUID(sys.argv[2])
out = {'uuid5': ['urn:uuid:' + str(uuid.uuid5(namespace, i)) for i in sys.argv[3:]], 'cards': []}
for card in vobject.readComponents(data, validate=True):
    c = card.contents
    def one(name):
        return c[name][0].value if name in c else None
    n, adr = one('n'), one('adr')
    out['cards'].append({
        'version': one('version'), 'uid': one('uid'), 'fn': one('fn'),
        'family': n.family, 'given': n.given,
        'kanaLast': one('x-phonetic-last-name'), 'kanaFirst': one('x-phonetic-first-name'),
        'sort': one('sort-string'), 'org': one('org'),
        'street': adr.street, 'locality': adr.city, 'region': adr.region, 'code': adr.code,
        'tel': {t.params['TYPE'][0]: t.value for t in c.get('tel', [])},
        'email': one('email'), 'url': one('url'), 'note': one('note')})
print(json.dumps(out, ensure_ascii=False))
)";

} // namespace

// The table-driven slots test the splitting functions alone, while readByVobject() and
// importedByKhard() judge the finished bytes through outside programs. Those two skip themselves
// where the program is not installed, so a run without failures may not have covered them.
class TestVCard : public QObject
{
    Q_OBJECT

private slots:
    // The rows fix the rule: outer spaces of either width are dropped, the first run of spaces
    // divides family from given name, and whatever follows stays whole.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("given");
        QTest::newRow("full-width space") << u"竹内　陽菜"_s << u"竹内"_s << u"陽菜"_s;
        QTest::newRow("half-width space") << u"山田 太郎"_s << u"山田"_s << u"太郎"_s;
        // A full-width space leads, two half-width ones divide and one trails. Cutting at a single
        // character would leave a space in front of 花子.
        QTest::newRow("spaces around and doubled") << u"　佐藤  花子 "_s << u"佐藤"_s << u"花子"_s;
        // Only the first gap divides, so the given name keeps its inner space: 一郎 様.
        QTest::newRow("the first space only") << u"鈴木 一郎 様"_s << u"鈴木"_s << u"一郎 様"_s;
        // With no space there is nothing to tell where the family name ends, so the whole name
        // goes there and the given name stays empty.
        QTest::newRow("no space: family only") << u"たなか"_s << u"たなか"_s << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(QString, given);
        const exchange::VCardName split = exchange::vcardName(name);
        QCOMPARE(split.family, family);
        QCOMPARE(split.given, given);
    }

    // Municipality names hold the very characters that end one (市川市, 四日市市, 大町市, 蒲郡市, 余市郡).
    void addresses_data()
    {
        // The address is a list because it is spread over two items of the customer file, which
        // the split receives in order.
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("locality");
        QTest::addColumn<QString>("street");
        // The values must be streamed in the order of the addColumn() calls above; the named
        // parameters keep that order in one place.
        const auto row = [](const char *tag, const QStringList &parts, const QString &region, const QString &locality,
                            const QString &street) { QTest::newRow(tag) << parts << region << locality << street; };
        // The second item is joined to the rest of the street with one half-width space.
        row("a ward of Tokyo, two items", {u"東京都千代田区丸の内1-1"_s, u"丸の内ビル3F"_s}, u"東京都"_s, u"千代田区"_s,
            u"丸の内1-1 丸の内ビル3F"_s);
        // A ward belongs to its city, so the locality runs on past 市 to 区 instead of ending at
        // 札幌市.
        row("a city's ward", {u"北海道札幌市中央区北1条西2丁目"_s}, u"北海道"_s, u"札幌市中央区"_s, u"北1条西2丁目"_s);
        // The street holds 町 as well, but the locality has ended at 中京区 by then and must not
        // stretch to it.
        row("a ward of three characters", {u"京都府京都市中京区木屋町通二条下る一之船入町"_s}, u"京都府"_s,
            u"京都市中京区"_s, u"木屋町通二条下る一之船入町"_s);
        row("a ward with ケ", {u"神奈川県横浜市保土ケ谷区星川1-1"_s}, u"神奈川県"_s, u"横浜市保土ケ谷区"_s,
            u"星川1-1"_s);
        // Here 村 is inside the ward's name. Ending at it would give 名古屋市中村 and leave 区名駅1-1 as the
        // street.
        row("a ward with 村 in it", {u"愛知県名古屋市中村区名駅1-1"_s}, u"愛知県"_s, u"名古屋市中村区"_s, u"名駅1-1"_s);
        // Ending at the first 市 would give 四日市 and a street of 市諏訪町1-5; the second 市 is the one
        // that closes the name.
        row("市 doubled", {u"三重県四日市市諏訪町1-5"_s}, u"三重県"_s, u"四日市市"_s, u"諏訪町1-5"_s);
        row("市 doubled, 々", {u"石川県野々市市三納1-1"_s}, u"石川県"_s, u"野々市市"_s, u"三納1-1"_s);
        // A leading 市 cannot close a name, as nothing stands before it, so the search has to go on
        // to the second one.
        row("市 first", {u"千葉県市川市八幡1-1"_s}, u"千葉県"_s, u"市川市"_s, u"八幡1-1"_s);
        row("町 first", {u"東京都町田市原町田6-1"_s}, u"東京都"_s, u"町田市"_s, u"原町田6-1"_s);
        // The same word opens the street again, so taking the shortest match gives 大町 and taking
        // the longest runs into the street; 大町市 lies between.
        row("町 in a city's name", {u"長野県大町市大町1-1"_s}, u"長野県"_s, u"大町市"_s, u"大町1-1"_s);
        row("村 in a city's name", {u"東京都東村山市本町1-2"_s}, u"東京都"_s, u"東村山市"_s, u"本町1-2"_s);
        row("村 in a longer city's name", {u"東京都武蔵村山市本町1-1"_s}, u"東京都"_s, u"武蔵村山市"_s, u"本町1-1"_s);
        // A district is not a municipality by itself: 郡 is passed and the locality ends at the
        // town that follows it.
        row("a district and its town", {u"東京都西多摩郡奥多摩町氷川215"_s}, u"東京都"_s, u"西多摩郡奥多摩町"_s,
            u"氷川215"_s);
        row("a district with 村 in it", {u"山形県北村山郡大石田町緑町1"_s}, u"山形県"_s, u"北村山郡大石田町"_s,
            u"緑町1"_s);
        // 市 occurs in both the district's and the town's name, and a further 町 follows in the
        // street; the locality ends at the first 町 after 郡.
        row("a district with 市 in it", {u"北海道余市郡余市町黒川町1"_s}, u"北海道"_s, u"余市郡余市町"_s, u"黒川町1"_s);
        // 市 comes straight after the town here. It begins the street, so 町市 must not be read as
        // the end of a city's name.
        row("a town starting with 市", {u"栃木県芳賀郡市貝町市塙1280"_s}, u"栃木県"_s, u"芳賀郡市貝町"_s,
            u"市塙1280"_s);
        // In 蒲郡市 the 郡 is followed at once by 市, so it is part of the city's name and opens no
        // district.
        row("郡 in a city's name", {u"愛知県蒲郡市旭町17-1"_s}, u"愛知県"_s, u"蒲郡市"_s, u"旭町17-1"_s);
        row("郡 first", {u"福島県郡山市朝日1-23-7"_s}, u"福島県"_s, u"郡山市"_s, u"朝日1-23-7"_s);
        // 郡 stands in the middle of the city's name, and the street has both 郡 and 町 again, so
        // neither may be taken for a border.
        row("郡 inside a city's name", {u"奈良県大和郡山市北郡山町248-4"_s}, u"奈良県"_s, u"大和郡山市"_s,
            u"北郡山町248-4"_s);
        // A missing prefecture leaves the region empty, and the city and ward are still found.
        row("no prefecture", {u"大阪市北区梅田1-1"_s}, QString(), u"大阪市北区"_s, u"梅田1-1"_s);
        // The space in front and the one behind the prefecture both go; otherwise the locality
        // would begin with a full-width space.
        row("a space after the prefecture", {u"　東京都　港区芝公園4-2-8"_s}, u"東京都"_s, u"港区"_s, u"芝公園4-2-8"_s);
        // When no municipality can be told, the text stays in the street rather than being lost or
        // guessed at.
        row("no municipality to tell", {u"丸の内1-1"_s}, QString(), QString(), u"丸の内1-1"_s);
        // The empty second item must not add its joining space, or the street would be " " instead
        // of empty.
        row("the prefecture alone", {u"東京都"_s, QString()}, u"東京都"_s, QString(), QString());
        row("written in Latin letters", {u"1-1 Marunouchi"_s}, QString(), QString(), u"1-1 Marunouchi"_s);
        row("nothing", {QString(), QString()}, QString(), QString(), QString());
    }
    void addresses()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, region);
        QFETCH(QString, locality);
        QFETCH(QString, street);
        const exchange::VCardAddress a = exchange::vcardAddress(parts);
        QCOMPARE(a.region, region);
        QCOMPARE(a.locality, locality);
        QCOMPARE(a.street, street);
        // Every character of the address is on the card.
        const auto withoutSpaces = [](QString s) { return s.remove(u' ').remove(QChar(0x3000)); };
        // Spaces are left out on both sides because the split drops some and adds one between
        // items. The parts are joined in address order, so a character lost, doubled or moved to
        // the wrong part's far side shows up, whatever the row expects.
        QCOMPARE(withoutSpaces(a.region + a.locality + a.street), withoutSpaces(parts.join(QString())));
    }

    // The company item is found by its heading, also among the name items, and leaves the names.
    void theCompanyItemByItsHeading()
    {
        const exchange::VCardItems fields = exchange::vcardItemsOf(itemsWithACompany());
        QCOMPARE(fields.org, kCompany);
        // Item 7 would be a name under its default heading; as the company it drops out and leaves
        // 6 and 8.
        QCOMPARE(fields.names, QList<int>({kName, 8}));
        QCOMPARE(fields.kana, kKana);

        storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
        // Index 1 is item 2, so this also shows that another word for a workplace is taken as a
        // company heading.
        items.stringHeadings[1] = u"勤務先"_s;          // item 2, before the names: no note any more
        items.stringHeadings[19] = u"会社名フリガナ"_s; // the company's kana is no person's kana, nor a company
        // This takes the kana heading away from item 9. With item 20 not accepted in its place, no
        // kana item is left.
        items.stringHeadings[8] = u"備考"_s;
        const exchange::VCardItems other = exchange::vcardItemsOf(items);
        QCOMPARE(other.org, 2);
        // Item numbers start at 1, so 0 stands for "no such item".
        QCOMPARE(other.kana, 0);
        QCOMPARE(other.notes, QList<int>({1}));
        // Items 6 to 8 have their default headings here, so all three are names again.
        QCOMPARE(other.names, QList<int>({6, 7, 8}));
    }

    void readByVobject()
    {
        const QString python = pythonWithVobject();
        if (python.isEmpty())
            QSKIP("python3 with the vobject module (python3-vobject) is not installed");
        QTemporaryDir dir;
        // The file lies in the temporary folder and goes with it when the test ends, also when a
        // check fails on the way.
        const QString path = dir.filePath(u"kuramasu.vcf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(exported());
        // Closing writes out what is still buffered; the Python process opens the file by its path
        // and would otherwise read a shortened one.
        file.close();

        // With -c the script sees the path as sys.argv[1], the namespace, stripped of its braces,
        // as sys.argv[2] and the identifiers from sys.argv[3] on.
        QStringList arguments{u"-c"_s, QString::fromUtf8(kVobjectReader), path,
                              QString::fromLatin1(exchange::kVCardUidNamespace).remove(u'{').remove(u'}')};
        for (const Customer &c : kCustomers)
            arguments << c.id;
        QProcess p;
        p.start(python, arguments);
        QVERIFY(p.waitForFinished(60000));
        // The reader validates each card, and one it rejects raises an exception: Python exits
        // with 1 and the traceback becomes the failure message.
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QJsonObject read = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        const QJsonArray cards = read.value(u"cards").toArray();
        const QJsonArray uuid5 = read.value(u"uuid5").toArray();
        // Output that is not JSON parses to an empty object, so it also ends here, with 0 cards,
        // before the loop reads by index.
        QCOMPARE(cards.size(), kCustomers.size());
        QSet<QString> uids;
        for (qsizetype i = 0; i < kCustomers.size(); ++i) {
            const Customer &c = kCustomers[i];
            // This is for whole properties, which are missing from the card when the item is
            // empty.
            const auto value = [&c](int item) { return orNull(c.stored.value(item)); };
            QJsonObject tel;
            // The first element spells out std::pair so that the others can be bare braces. Empty
            // numbers are not inserted, so the third customer expects VOICE alone.
            for (const auto &[item, type] : {std::pair{kPhone, u"VOICE"}, {kMobile, u"CELL"}, {kFax, u"FAX"}})
                if (!c.stored.value(item).isEmpty())
                    tel.insert(QString::fromUtf16(type), c.stored.value(item));
            // Parts of N and ADR are compared as plain strings, because those properties are on
            // the card even when a part is empty; whole properties that may be missing go through
            // null. ORG is an array since vobject splits it into components.
            const QJsonObject expected{
                {u"version"_s, u"3.0"_s},
                {u"uid"_s, uuid5.at(i)},
                {u"fn"_s, c.fn},
                {u"family"_s, c.family},
                {u"given"_s, c.given},
                {u"kanaLast"_s, orNull(c.kanaLast)},
                {u"kanaFirst"_s, orNull(c.kanaFirst)},
                {u"sort"_s, value(kKana)},
                {u"org"_s, c.stored.value(kCompany).isEmpty() ? QJsonValue() : QJsonArray{c.stored.value(kCompany)}},
                {u"street"_s, c.street},
                {u"locality"_s, c.locality},
                {u"region"_s, c.region},
                {u"code"_s, c.stored.value(kZip)},
                {u"tel"_s, tel},
                {u"email"_s, value(kMail)},
                {u"url"_s, value(kUrl)},
                {u"note"_s,
                 c.stored.contains(kCode) ? QJsonValue(u"顧客コード："_s + c.stored.value(kCode)) : QJsonValue()},
            };
            // QJsonObject keeps its keys sorted, so the order in which the script writes them does
            // not matter, and a failure shows readable text.
            QCOMPARE(QJsonDocument(cards.at(i).toObject()).toJson(), QJsonDocument(expected).toJson());
            uids.insert(cards.at(i).toObject().value(u"uid").toString());
        }
        // A UID given to two cards would enter the set once and make it smaller than the list of
        // customers.
        QCOMPARE(uids.size(), kCustomers.size());
    }

    // khard reads an address-book folder of one card per file (the vdir layout vdirsyncer keeps), and
    // refuses a card without a UID.
    void importedByKhard()
    {
        const QString khard = QStandardPaths::findExecutable(u"khard"_s);
        if (khard.isEmpty())
            QSKIP("khard is not installed");
        // Book, configuration and home all lie in this folder, so the user's own address books are
        // neither read nor changed.
        QTemporaryDir home;
        const QString book = home.filePath(u"book"_s);
        QVERIFY(QDir(home.path()).mkpath(u"book"_s));
        const QString config = home.filePath(u"khard.conf"_s);
        {
            // The inner block closes the file at its end, so the configuration is on disk before
            // khard first starts.
            QFile conf(config);
            QVERIFY(conf.open(QIODevice::WriteOnly));
            // khard shows extension fields under the names listed in private_objects, written
            // without their X- prefix. The editors are set to /bin/false so that nothing can open
            // and wait for input.
            conf.write("[addressbooks]\n[[kuramasu]]\npath = " + QFile::encodeName(book)
                       + "\n\n[general]\neditor = /bin/false\nmerge_editor = /bin/false\n\n"
                         "[vcard]\nprivate_objects = PHONETIC-LAST-NAME, PHONETIC-FIRST-NAME\n"
                         "preferred_version = 3.0\n");
        }
        const QByteArray bytes = exported();
        // Splitting at the line feed leaves the carriage return on each line, which is why the end
        // of a card is compared with "END:VCARD\r".
        const QList<QByteArray> lines = bytes.split('\n');
        int n = 0;
        QByteArray card;
        for (const QByteArray &line : lines) {
            if (line.isEmpty())
                continue;
            // The line feed taken by split() is put back, so the card files hold the exported
            // bytes.
            card += line + '\n';
            if (line == "END:VCARD\r") {
                // arg() acts on the file name alone, before it is joined to the folder, so a
                // percent sign in the path is left as it is.
                QFile f(book + u"/card%1.vcf"_s.arg(++n));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(card);
                card.clear();
            }
        }
        // A card that ended without a carriage return would not be recognised above, and the count
        // would fall short here.
        QCOMPARE(n, kCustomers.size());

        // The rest of the environment is kept so that khard finds its interpreter; the home
        // folders point away from the user's. The encoding settings make Python print UTF-8 under
        // any locale, as run() decodes it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home.path());
        env.insert(u"XDG_CONFIG_HOME"_s, home.path());
        env.insert(u"LANG"_s, u"C.UTF-8"_s);
        env.insert(u"PYTHONIOENCODING"_s, u"utf-8"_s);
        // False means that khard could not start, took over a minute or exited with an error. In
        // the last case its error output is logged, since the caller's QVERIFY would show none of
        // it.
        const auto run = [&](const QStringList &arguments, QString &out) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(khard, QStringList{u"-c"_s, config} + arguments);
            if (!p.waitForFinished(60000))
                return false;
            out = QString::fromUtf8(p.readAllStandardOutput());
            if (p.exitCode() != 0)
                qWarning("%s", p.readAllStandardError().constData());
            return p.exitCode() == 0;
        };
        QString list;
        QVERIFY(run({u"list"_s, u"--parsable"_s}, list));
        QSet<QString> listed;
        // The fields of a parsable line are separated by tabs, and the first of them is the UID.
        for (const QString &line : list.split(u'\n', Qt::SkipEmptyParts))
            listed.insert(line.section(u'\t', 0, 0));
        QSet<QString> uids;
        for (const Customer &c : kCustomers)
            uids.insert(exchange::vcardUid(c.id));
        // Sets are compared because khard sorts the list in its own order. A card it refused would
        // be missing here.
        QCOMPARE(listed, uids);

        for (const Customer &c : kCustomers) {
            QString shown;
            QVERIFY(run({u"show"_s, u"--format"_s, u"yaml"_s, u"uid:"_s + exchange::vcardUid(c.id)}, shown));
            // Trimmed lines free the comparison from YAML's indentation, and looking up whole
            // lines keeps 竹内 from matching within a longer value.
            QSet<QString> lines;
            for (const QString &line : shown.split(u'\n'))
                lines.insert(line.trimmed());
            // Every customer above has these five values, so they are expected without a check for
            // empty.
            QStringList expected{u"Formatted name: "_s + c.fn, u"Street: "_s + c.street, u"City: "_s + c.locality,
                                 u"Region: "_s + c.region, u"Code: "_s + c.stored.value(kZip)};
            const auto expect = [&](const QString &key, const QString &value) {
                if (!value.isEmpty())
                    expected << key + value;
            };
            expect(u"Last name: "_s, c.family);
            expect(u"First name: "_s, c.given);
            expect(u"PHONETIC-LAST-NAME: "_s, c.kanaLast);
            expect(u"PHONETIC-FIRST-NAME: "_s, c.kanaFirst);
            // The company comes out as an entry of a nested YAML list, so its line starts with
            // dashes instead of a key.
            expect(u"-   - "_s, c.stored.value(kCompany));
            expect(u"VOICE: "_s, c.stored.value(kPhone));
            expect(u"CELL: "_s, c.stored.value(kMobile));
            expect(u"FAX: "_s, c.stored.value(kFax));
            expect(u"INTERNET: "_s, c.stored.value(kMail));
            expect(u"Webpage: "_s, c.stored.value(kUrl));
            for (const QString &e : std::as_const(expected))
                QVERIFY2(lines.contains(e), qPrintable(e + u"\n--- khard shows:\n"_s + shown));
        }
    }
};

QTEST_GUILESS_MAIN(TestVCard)
#include "tst_vcard.moc"
