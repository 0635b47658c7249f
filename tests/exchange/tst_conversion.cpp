/*
 * Checks the conversion of the previous version's files into a current data folder, from the raw
 * settings record to the report shown at the end. The tests write small Jet files and a settings
 * record into a "previous" folder, run the whole conversion or a single step, and read the result
 * back from the stored files. initTestCase() makes one template data folder, and init() copies it
 * before each test and each data row, so no test sees what another stored. The clock stands still
 * at kNow, because the new customer identifiers are made from it.
 */
#include "exchange/conversion.h"
#include "exchange/conversionsettings.h"
#include "jetwriter.h"
#include "previousdata.h"

#include "platform/clock.h"
#include "platform/message.h"
#include "storage/configstore.h"
#include "storage/cp932.h"
#include "storage/customer.h"
#include "storage/datastore.h"
#include "storage/itemmove.h"
#include "storage/masters.h"
#include "storage/recordids.h"
#include "storage/startup.h"
#include "storage/values.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "listcrosscheck.h"
#include "storageresult.h"
#include "tempdatafolder.h"

using namespace Qt::StringLiterals;
using namespace jetfixture;
using exchange::ConversionReport;

namespace {

// The time at which every conversion here runs, so that recordIdOfNow() gives the same identifier
// in the check as it gave during the conversion.
const QDateTime kNow(QDate(2004, 5, 1), QTime(10, 0, 0));

// Every customer row of a group, in identifier (creation) order, each field by name.
QList<QVariantMap> customersOf(const storage::DataFolder &data, int group)
{
    // Stays empty when the database, the table or the index cannot be opened, just as it does for
    // a group without customers.
    QList<QVariantMap> rows;
    storage::Database db;
    if (!db.open(data.databasePath(group), storage::Access::SharedReadOnly, data.password))
        return rows;
    storage::Cursor *c = db.openTable(u"TblCst"_s);
    // The index on qIdu sets the order of the walk. The checks rely on it when they take the first
    // row as the customer converted first.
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

QString lines(const QStringList &cells)
{
    // Expected values are joined with the storage code's own joinClip(), so the tests check which
    // cells are stored and in what order, not how a column text is put together.
    return storage::joinClip(cells, storage::ClipForm::Column);
}

QString historyColumn(const QString &stem)
{
    // Gives 300 cells, stem1 to stem300. With an empty stem they are the plain numbers 1 to 300,
    // which serve as the amounts column.
    QStringList cells;
    for (int i = 1; i <= 300; ++i)
        cells << stem + QString::number(i);
    return lines(cells);
}

// Parts of the report that do not depend on which steps succeeded. Lines end with CR alone and a
// TAB indents the entries, so the comparisons need these characters exactly.
const QString kNotConverted = u"－ コンバージョン対象外：\r\t印刷値設定データ\r\tローカル設定データ\r\r"_s;
const QString kNotes =
    u"\r◆印刷値設定データはコンバージョンできないため、過去のデータを印刷される場合は注意が必要です。\r"
    u"◇「印刷値設定」等を確認されることをおすすめいたします。"_s;
// Only quoted in the report text; the tests neither write nor read a file of this name.
const QString kLog = u"/log/kuramasu.log"_s;

} // namespace

// All tests work on the same m_data object. init() points it at a fresh folder and loads it again,
// so changes made to it in memory do not reach the next test.
class TestConversion : public QObject
{
    Q_OBJECT

private:
    // Holds the template and every test's folders, and removes them all when the test object goes.
    QTemporaryDir m_dir;
    storage::DataFolder m_data;
    // Both paths end with '/', since file names are appended to them directly. m_previous changes
    // with every test, while m_template stays.
    QString m_template;
    QString m_previous;

    bool writePrevious(const QString &name, JetVersion version, const QList<Table> &tables)
    {
        // The writer's reason goes to the test log here, because the caller's QVERIFY would only
        // show that the call returned false.
        QString error;
        const bool ok = writeJetFile(m_previous + name, version, tables, &error);
        if (!ok)
            qWarning() << error;
        return ok;
    }

    void writeSettingsFile(const QByteArray &bytes)
    {
        QFile f(m_previous + u"mlx20.pub"_s);
        // A failure marks the test as failed but leaves only this helper; the calling test goes
        // on. The file is closed when f goes out of scope, so the conversion sees all the bytes.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static exchange::PreviousSettings previousSettings()
    {
        // Sets mostly first and last places, such as string headings 0 and 23 or the last extended
        // check heading, so a field read from a shifted position shows. Everything not set here
        // keeps its default, which the checks also use.
        exchange::PreviousSettings p;
        p.frozenColumns = 3;
        p.jumpStep = 25;
        p.addPrefecture = false;
        p.stringHeadings[0] = u"顧客番号"_s;
        p.stringHeadings[23] = u"備考２４"_s;
        p.numberHeadings[0] = u"売上"_s;
        p.dateHeadings[11] = u"誕生日"_s;
        p.checkHeadings[0] = u"ＤＭ"_s;
        p.historyHeadings[7] = u"金額"_s;
        p.stringIme[0] = true;
        p.historyIme[3] = true;
        p.numberSeparators[0] = true;
        p.historySeparators = true;
        // Places differ from item to item: 2 for the first number, 1 for the history and 0 for the
        // rest. A count taken from the wrong item would therefore change an expected text.
        p.numberDecimals[0] = 2;
        p.historyDecimals = 1;
        p.extendedDecimals[0] = 2;
        p.extendedSeparators[1] = true;
        p.extendedHeadings[0][0] = u"拡張Ａ"_s;
        p.extendedHeadings[3][19] = u"拡張チェック末"_s;
        return p;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Files without a password open fast; the conversion does not care.
        m_data.password = QString();
        m_template = m_dir.filePath(u"template/"_s);
        QVERIFY(QDir().mkpath(m_template));
        useFolder(m_data, m_template);
        // Run once on an empty folder. The files it leaves there are what init() copies for each
        // test.
        QVERIFY(storage::loadStorageAtStartup(m_data));
    }

    void init()
    {
        platform::testing::reset();
        platform::testing::scriptAnswers();
        platform::testing::setNow(kNow);
        // The folder name joins the test function and the data row, so each row of a data-driven
        // test gets its own folder. A test without rows has no tag and its name just ends in '_'.
        const QString name = QString::fromLatin1(QTest::currentTestFunction()) + u'_'
                             + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
        const QString data = m_dir.filePath(name + u"/data/"_s);
        m_previous = m_dir.filePath(name + u"/previous/"_s);
        // Has to come before the folders are made, as it would delete them too. It is also needed
        // for the copies below, because QFile::copy() does not overwrite a file that exists.
        QDir(m_dir.filePath(name)).removeRecursively();
        QVERIFY(QDir().mkpath(data));
        QVERIFY(QDir().mkpath(m_previous));
        for (const QString &file : QDir(m_template).entryList(QDir::Files))
            QVERIFY(QFile::copy(m_template + file, data + file));
        // Puts the configuration back to its defaults before the load, so nothing the last test
        // set in memory stays in force.
        useFolder(m_data, data);
        QVERIFY(storage::loadStorageAtStartup(m_data));
    }

    void cleanup() { platform::testing::setNow({}); }

    void settingsRecordRoundTrips()
    {
        // Encoding and decoding alone would agree even if both used the same wrong offset. The
        // fixed bytes in between tie the record to its real layout.
        const exchange::PreviousSettings p = previousSettings();
        const QByteArray bytes = exchange::encodePreviousSettings(p);
        QCOMPARE(bytes.size(), exchange::kPreviousSettingsSize);
        // Spot checks of the documented layout.
        QCOMPARE(bytes.mid(0, 4), QByteArray::fromHex("03000000"));
        QCOMPARE(bytes.mid(8, 2), QByteArray::fromHex("0000"));
        // Headings take 16 bytes. The four characters of this one need 8 bytes in code page 932,
        // and spaces fill the other 8.
        QCOMPARE(bytes.mid(10, 16), QByteArray("\x8c\xda\x8b\x71\x94\xd4\x8d\x86        "));
        // A set flag is two bytes of FF, which is -1 as a 16-bit integer, and not 1.
        QCOMPARE(bytes.mid(1098, 2), QByteArray::fromHex("ffff"));
        QCOMPARE(bytes.mid(1260, 4), QByteArray::fromHex("02000000"));
        exchange::PreviousSettings read;
        QVERIFY(exchange::decodePreviousSettings(bytes, read));
        QCOMPARE(read, p);
        // A double-byte character cut by the end of its field is dropped; a bad place count reads as 0.
        QByteArray damaged = bytes;
        // Fifteen letters and the first byte of a double-byte character make exactly 16 bytes, so
        // the second byte would lie in the next field.
        damaged.replace(10, 16, QByteArray("ABCDEFGHIJKLMNO\x8c"));
        damaged.replace(1260, 4, QByteArray::fromHex("09000000"));
        QVERIFY(exchange::decodePreviousSettings(damaged, read));
        QCOMPARE(read.stringHeadings[0], u"ABCDEFGHIJKLMNO"_s);
        QCOMPARE(read.numberDecimals[0], 0);
        // A record that is a single byte short is refused as a whole.
        QVERIFY(!exchange::decodePreviousSettings(bytes.left(bytes.size() - 1), read));
    }

    void convertsEverything()
    {
        writeSettingsFile(exchange::encodePreviousSettings(previousSettings()));
        // Has 23 double-byte characters, 46 bytes in code page 932. The group name holds 40 bytes,
        // so 20 characters remain and the value counts as cut.
        const QString longName = u"とても長いグループの名前で四十バイトを超えます"_s;
        // Only two of the four group rows may take effect: the one with another key and the one
        // for group 11 must be passed over. The master rows are stored out of key order, and kind
        // 1500 has no counterpart among the new kinds.
        QVERIFY(writePrevious(u"mlx20_00.mdb"_s, JetVersion::Jet4,
                              {groupTable({{u"0000000000000001"_s, 1, u"本店顧客"_s},
                                           {u"0000000000000001"_s, 3, longName},
                                           {u"0000000000000002"_s, 2, u"別のキー"_s},
                                           {u"0000000000000001"_s, 11, u"範囲外"_s}}),
                               masterTable({{u"0000000000000003"_s, 1001, u"Ｃ"_s},
                                            {u"0000000000000001"_s, 1001, u"Ａ"_s},
                                            {u"0000000000000002"_s, 1001, u"Ｂ"_s},
                                            {u"0000000000000004"_s, 6101, u"六一〇一"_s},
                                            {u"0000000000000005"_s, 3100, u"拡張百"_s},
                                            {u"0000000000000006"_s, 1500, u"対応なし"_s}})}));
        PreviousCustomer first;
        first.qIdn = u"0000000000000001"_s;
        // The second string has 29 double-byte characters, 58 bytes, and is the second value that
        // must be cut to 40 bytes.
        first.strings = QStringList{u"山田太郎"_s, u"二十五文字を超える住所の文字列です。ここまでで四十バイト超"_s};
        // Fills the list with empty strings up to 24 entries, so that the last previous item can
        // be set by index.
        first.strings.resize(24);
        first.strings[23] = u"二十四番目"_s;
        // Covers the three cases of a number cell: a fraction with a thousands separator, a zero
        // that must show as an empty cell, and a negative value.
        first.numbers = {1234.5, 0, -7};
        first.dates = {20040501, 0};
        // Both 1 and -1 mean a checked box in the previous data, and both must arrive as 1.
        first.checks = {1, 0, -1};
        first.updated = 20040615;
        first.historySum = 3000;
        first.historyRows = 2;
        // In the order check, date, texts 1 to 4, amount. The empty texts in the middle would
        // reveal columns that were moved up.
        first.history = {
            historyColumn(u"c"_s), historyColumn(u"2004/01/"_s), historyColumn(u"来店"_s), QString(), QString(),
            u"文字４\r\n"_s,       historyColumn(u""_s)};
        first.images = {u"/img/0.jpg"_s, u"/img/1.jpg"_s, u"/img/2.jpg"_s, u"/img/3.jpg"_s,
                        u"/img/4.jpg"_s, u"/img/5.jpg"_s, u"/img/6.jpg"_s};
        first.memo = u"覚書の本文"_s;
        first.extended = {u"拡張文字１\r\n"_s, u"1\r\n"_s, u"2004/05/01\r\n"_s, u"1\r\n"_s};
        first.extra = u"予備"_s;
        PreviousCustomer second;
        second.qIdn = u"0000000000000002"_s;
        second.strings = {u"二番目"_s};
        // Stored out of key order: the conversion follows the key.
        QVERIFY(writePrevious(u"mlx20_01.mdb"_s, JetVersion::Jet4, {customerTable({second, first})}));
        PreviousCustomer jet3;
        jet3.qIdn = u"0000000000000009"_s;
        // Mixes characters that a plain Shift JIS table lacks or maps differently with half-width
        // kana, so the Jet 3 text must really be read as code page 932.
        jet3.strings = {u"髙橋①～ｶﾅ"_s};
        jet3.memo = u"Ｊｅｔ３の覚書"_s;
        QVERIFY(writePrevious(u"MLX20_03.MDB"_s, JetVersion::Jet3, {customerTable({jet3})}));
        // No row written above is converted to kind 102, so this entry has to survive the
        // conversion.
        QVERIFY(storage::saveMaster(m_data.database(0), 102, {u"既存"_s}));

        QStringList statuses;
        const ConversionReport report =
            exchange::convertPreviousVersion(m_data, m_previous, {[&](const QString &t) { statuses << t; }, {}});
        for (int i = 0; i < exchange::kConversionSteps; ++i)
            QVERIFY2(report.succeeded[size_t(i)], qPrintable(report.errors[size_t(i)]));
        // Two customers from the file of group 1 and one from the file of group 3.
        QCOMPARE(report.customers, 3);
        QCOMPARE(report.valuesCut, 2); // the long group name and the long text item
        // The converted customers are in the groups' list tables as in TblCst, in every list order's
        // terms (sorted by a number, the converted values decide, not their cell texts).
        for (const int key : {1, 2, 38}) {
            m_data.installation.listSortKeys[0] = {key, 1};
            // Groups without customers are compared too, where both readings must be empty. The
            // sort key is changed in memory only, and both readings take their order from there.
            for (int group = 1; group <= storage::kGroups; ++group) {
                const QString differs = listDiffersFromEngine(m_data, group);
                QVERIFY2(differs.isEmpty(), qPrintable(u"group %1, key %2: "_s.arg(group).arg(key) + differs));
            }
        }
        m_data.installation.listSortKeys[0] = {1, 2};
        QCOMPARE(statuses.first(), u"初期値設定（一般）データをコンバージョン中です…"_s);
        QCOMPARE(statuses.last(), u"顧客データをコンバージョン中です…（0）"_s);
        QVERIFY(exchange::conversionReportText(report, kLog)
                    .startsWith(
                        u"コンバージョンを完了しました。\r\r◎ コンバージョン成功：\r\t初期値設定（一般）データ\r\t"
                        u"初期値設定（グループ）データ\r\t項目設定データ\r\tマスタデータ\r\t顧客データ（顧客数：3）\r"
                        u"\t　※最大文字数を超えた値 2 件は切り詰めて変換しました\r\r× コンバージョン失敗：\r\r"_s));

        // General initial values, in memory and in the settings file.
        QCOMPARE(m_data.general.frozenColumns, 3);
        QCOMPARE(m_data.general.jumpStep, 25);
        // The previous yes or no becomes a 16-bit number here, so false is compared as 0.
        QCOMPARE(m_data.general.addPrefecture, qint16(0));
        // Read back from the settings file and compared as a whole with the record in memory, so
        // that a value converted but not saved is noticed.
        storage::GeneralSettings stored;
        QVERIFY(storage::loadGeneralSettings(m_data.generalSettingsPath(), &stored));
        QCOMPARE(stored, m_data.general);

        // Group names and item settings as stored.
        m_data.setConfigurationDefaults();
        // Memory holds only defaults at this point, so the names and headings checked below can
        // only come from the database.
        QVERIFY(storage::loadGroups(m_data) && storage::loadItemDefinitions(m_data));
        const storage::Configuration &config = m_data.config;
        QCOMPARE(config.group(1).name, u"本店顧客"_s);
        // Still the default name: the row for group 2 carries the key ending in 2 and was passed
        // over.
        QCOMPARE(config.group(2).name, u"＜グループ－２＞"_s);
        QCOMPARE(config.group(3).name, storage::cp932::truncateToBytes(longName, 40));
        const storage::ItemDefinitions &items = config.itemsOfClass(1);
        QCOMPARE(items.stringHeadings[0], u"顧客番号"_s);
        QCOMPARE(items.stringHeadings[23], u"備考２４"_s);
        QCOMPARE(items.stringHeadings[24], u"文字項目２５"_s); // beyond the previous items: as it was
        QCOMPARE(items.numberHeadings[0], u"売上"_s);
        QCOMPARE(items.dateHeadings[11], u"誕生日"_s);
        QCOMPARE(items.historyHeadings[7], u"金額"_s);
        QCOMPARE(items.stringIme[0], true);
        QCOMPARE(items.stringIme[1], false);
        QCOMPARE(items.historyIme[3], true);
        QCOMPARE(items.numberDecimals[0], 3); // 2 places
        // Decimals are stored as places plus one: 2 places became 3 above, and the 1 place of the
        // history becomes 2 here. The extended items store a text per line instead.
        QCOMPARE(items.historyDecimals, 2);
        QCOMPARE(storage::ItemDefinitions::clipLine(items.extendedDecimals, 1), u"小数桁２"_s);
        QCOMPARE(storage::ItemDefinitions::clipLine(items.extendedDecimals, 2), u"小数桁０"_s);
        QCOMPARE(storage::ItemDefinitions::clipLine(items.extendedSeparators, 2), u"1"_s);
        QCOMPARE(storage::ItemDefinitions::clipLine(items.extendedHeadings[0], 1), u"拡張Ａ"_s);
        QCOMPARE(storage::ItemDefinitions::clipLine(items.extendedHeadings[3], 20), u"拡張チェック末"_s);
        // The conversion writes the item settings of class 1 only; class 2 must still equal its
        // defaults.
        QCOMPARE(config.itemsOfClass(2), storage::defaultItemDefinitions(2));

        // Masters: walked from the last row to the first; kinds without entries keep what they held.
        QStringList entries;
        QVERIFY(storage::loadMaster(m_data.database(0), 101, entries));
        QCOMPARE(entries, (QStringList{u"Ｃ"_s, u"Ｂ"_s, u"Ａ"_s}));
        // The kinds are renumbered: 1001 became 101, 6101 becomes 611 and 3100 becomes 400.
        QVERIFY(storage::loadMaster(m_data.database(0), 611, entries));
        QCOMPARE(entries, QStringList{u"六一〇一"_s});
        QVERIFY(storage::loadMaster(m_data.database(0), 400, entries));
        QCOMPARE(entries, QStringList{u"拡張百"_s});
        QVERIFY(storage::loadMaster(m_data.database(0), 102, entries));
        QCOMPARE(entries, QStringList{u"既存"_s});

        // Customers of group 1, in the previous key order with new identifiers from the clock on.
        const QList<QVariantMap> group1 = customersOf(m_data, 1);
        QCOMPARE(group1.size(), 2);
        const QVariantMap &r = group1[0];
        // Holds because the clock stands still: the first customer gets the identifier of kNow,
        // and the second gets the one that follows it.
        QCOMPARE(r[u"qIdu"_s].toString(), storage::recordIdOfNow());
        QCOMPARE(group1[1][u"qIdu"_s].toString(), storage::followingRecordId(storage::recordIdOfNow()));
        // This customer was written first in the file but has the higher previous key, so it comes
        // second.
        QCOMPARE(group1[1][u"qStr01"_s].toString(), u"二番目"_s);
        QCOMPARE(r[u"qStr01"_s].toString(), u"山田太郎"_s);
        const QString cutText = storage::cp932::truncateToBytes(first.strings[1], 40);
        QCOMPARE(r[u"qStr02"_s].toString(), cutText);
        QCOMPARE(r[u"qStr24"_s].toString(), u"二十四番目"_s);
        // The previous version had 24 strings and the present one has 36, so the last 12 stay
        // empty.
        for (int i = 25; i <= 36; ++i)
            QCOMPARE(r[u"qStr"_s + QString::number(i)].toString(), QString());
        // The expected column has the cut second string and is filled up to 36 cells, as empty
        // items keep their lines.
        QStringList strings = first.strings;
        strings[1] = cutText;
        strings.resize(36);
        QCOMPARE(r[u"qClpAabStr"_s].toString(), lines(strings));
        // The first item has 2 places and separators, so 1234.5 shows as "1,234.50". The zero
        // gives an empty cell, and -7 shows without places because its item has none.
        QStringList numbers{u"1,234.50"_s, QString(), u"-7"_s};
        numbers.resize(12);
        QCOMPARE(r[u"qClpAabNum"_s].toString(), lines(numbers));
        // 20040501 is split into year, month and day; a 0 means no date and gives an empty cell.
        QStringList dates{u"2004/05/01"_s};
        dates.resize(12);
        QCOMPARE(r[u"qClpAabDte"_s].toString(), lines(dates));
        // Unlike numbers and dates, an empty check is not an empty cell but "0".
        QStringList checks(12, u"0"_s);
        checks[0] = checks[2] = u"1"_s;
        QCOMPARE(r[u"qClpAabChk"_s].toString(), lines(checks));
        QCOMPARE(r[u"dNum01"_s].toDouble(), 1234.5);
        QCOMPARE(r[u"lDte01"_s].toInt(), 20040501);
        // Was -1 in the previous file, so the stored value is changed as well, not only its cell
        // text.
        QCOMPARE(r[u"iChk03"_s].toInt(), 1);
        QCOMPARE(r[u"qOboe"_s].toString(), u"覚書の本文"_s);
        QCOMPARE(r[u"lDteUpd"_s].toInt(), 20040615);
        QCOMPARE(r[u"lAahRowS"_s].toInt(), 2);
        QCOMPARE(r[u"dAahSum"_s].toDouble(), 3000.0);
        // The list line is one row of 75 cells: 36 strings, 12 numbers, 12 dates, 12 checks, then
        // the date of the last update, the number of history rows and the sum. The sum shows as
        // "3,000.0" from the history's 1 place and separator.
        QCOMPARE(r[u"qClpAas"_s].toString(), storage::joinClip(strings + numbers + dates + checks
                                                                   + QStringList{u"2004/06/15"_s, u"2"_s, u"3,000.0"_s},
                                                               storage::ClipForm::Row));
        // History texts byte for byte, images 1..3 and 4..6 each followed by TAB.
        const QStringList historyFields{u"qClpAahChk"_s, u"qClpAahDte"_s, u"qClpAahS01"_s, u"qClpAahS02"_s,
                                        u"qClpAahS03"_s, u"qClpAahS04"_s, u"qClpAahNum"_s};
        for (int i = 0; i < historyFields.size(); ++i)
            QCOMPARE(r[historyFields[i]].toString(), first.history[i]);
        // Image 0 has a field of its own; the other six are shared out to two fields of three.
        QCOMPARE(r[u"qImg"_s].toString(), u"/img/0.jpg"_s);
        QCOMPARE(r[u"qClpAai1"_s].toString(), u"/img/1.jpg\t/img/2.jpg\t/img/3.jpg\t"_s);
        QCOMPARE(r[u"qClpAai2"_s].toString(), u"/img/4.jpg\t/img/5.jpg\t/img/6.jpg\t"_s);
        QCOMPARE(r[u"qClpAai3"_s].toString(), QString());
        QCOMPARE(r[u"qClpAaeStr"_s].toString(), u"拡張文字１\r\n"_s);
        QCOMPARE(r[u"qClpAaeChk"_s].toString(), u"1\r\n"_s);
        QCOMPARE(r[u"qExtra"_s].toString(), u"予備"_s);

        // The Jet 3 file of group 3, found under its upper-case name, in code page 932.
        const QList<QVariantMap> group3 = customersOf(m_data, 3);
        QCOMPARE(group3.size(), 1);
        QCOMPARE(group3[0][u"qStr01"_s].toString(), u"髙橋①～ｶﾅ"_s);
        QCOMPARE(group3[0][u"qOboe"_s].toString(), u"Ｊｅｔ３の覚書"_s);
        // There was no file for group 2, which leaves the group empty and is not a failure.
        QCOMPARE(customersOf(m_data, 2).size(), 0);
    }

    void folderWithOnlyTheCommonFile()
    {
        // No settings record is written, so the general and item steps must fail, while the
        // missing group files only give a customer count of 0.
        QVERIFY(writePrevious(u"mlx20_00.mdb"_s, JetVersion::Jet4,
                              {groupTable({{u"0000000000000001"_s, 2, u"支店"_s}}),
                               masterTable({{u"0000000000000001"_s, 2001, u"履歴文字"_s}})}));
        const storage::GeneralSettings before = m_data.general;
        const ConversionReport report = exchange::convertPreviousVersion(m_data, m_previous);
        QCOMPARE(exchange::conversionReportText(report, kLog),
                 u"コンバージョンを完了しました。\r\r◎ コンバージョン成功：\r\t初期値設定（グループ）データ\r"
                 u"\tマスタデータ\r\t顧客データ（顧客数：0）\r\r× コンバージョン失敗：\r\t初期値設定（一般）データ\r"
                 u"\t項目設定データ\r\r"_s
                     + kNotConverted + u"※コンバージョン失敗の理由は、ログファイル「"_s + kLog
                     + u"」に記録しました。\r\r"_s + kNotes);
        QCOMPARE(m_data.config.group(2).name, u"支店"_s);
        // The failed step must not have changed the settings in memory.
        QCOMPARE(m_data.general, before);
        QStringList entries;
        QVERIFY(storage::loadMaster(m_data.database(0), 201, entries));
        QCOMPARE(entries, QStringList{u"履歴文字"_s});
    }

    // A previous common file that crashes libmdb (tests/data/jet) fails the two steps that read it, says
    // which file, and the conversion goes on: the settings and the customers are converted.
    void aDamagedPreviousFileFailsOnlyItsSteps()
    {
        QVERIFY(QFile::copy(QStringLiteral(KURAMASU_TEST_DATA) + u"/jet/damaged-catalog.mdb"_s,
                            m_previous + u"mlx20_00.mdb"_s));
        writeSettingsFile(exchange::encodePreviousSettings(previousSettings()));
        PreviousCustomer c;
        c.qIdn = u"0000000000000001"_s;
        c.strings = {u"壊れていない"_s};
        QVERIFY(writePrevious(u"mlx20_01.mdb"_s, JetVersion::Jet4, {customerTable({c})}));
        // Taken before the run, to show afterwards that the failed group step left the names
        // alone.
        const storage::Configuration before = m_data.config;
        const ConversionReport report = exchange::convertPreviousVersion(m_data, m_previous);
        // Expected twice in the report, once under each of the two steps that read the common
        // file.
        const QString damaged =
            u"\t　※過去のデータファイル mlx20_00.mdb を読み込めませんでした（ファイルが壊れている可能性があります）\r"_s;
        QCOMPARE(
            exchange::conversionReportText(report, kLog),
            u"コンバージョンを完了しました。\r\r◎ コンバージョン成功：\r\t初期値設定（一般）データ\r\t項目設定データ\r"
            u"\t顧客データ（顧客数：1）\r\r× コンバージョン失敗：\r\t初期値設定（グループ）データ\r"_s
                + damaged + u"\tマスタデータ\r"_s + damaged + u"\r"_s + kNotConverted
                + u"※コンバージョン失敗の理由は、ログファイル「"_s + kLog + u"」に記録しました。\r\r"_s + kNotes);
        // Entry 1 belongs to the group step. The crash reaches the conversion as an error text
        // naming the signal, and this process keeps running.
        QVERIFY2(report.errors[1].contains(u"crashed (signal 11"_s), qPrintable(report.errors[1]));
        QCOMPARE(m_data.config.groups, before.groups);
        QCOMPARE(customersOf(m_data, 1).size(), 1);
        QCOMPARE(customersOf(m_data, 1)[0][u"qStr01"_s].toString(), u"壊れていない"_s);
    }

    // A failed step is listed by its name only (the customer count belongs to the success list), and then
    // one line names the log that holds the reasons; without a failure there is no such line.
    void reportListsFailedStepsByName_data()
    {
        // One flag per step, in the order in which the report lists them: general, groups, items,
        // masters, customers.
        QTest::addColumn<QList<bool>>("succeeded");
        QTest::addColumn<qint64>("customers");
        QTest::addColumn<QString>("lists");
        QTest::addColumn<bool>("reasons");
        QTest::newRow("the customer step failed")
            << QList<bool>{true, true, true, true, false} << qint64(0)
            << u"◎ コンバージョン成功：\r\t初期値設定（一般）データ\r\t初期値設定（グループ）データ\r\t項目設定データ\r"
               u"\tマスタデータ\r\r× コンバージョン失敗：\r\t顧客データ\r\r"_s
            << true;
        // The count also shows the separator: 1234 must be written as 1,234.
        QTest::newRow("only the customer step succeeded")
            << QList<bool>{false, false, false, false, true} << qint64(1234)
            << u"◎ コンバージョン成功：\r\t顧客データ（顧客数：1,234）\r\r× コンバージョン失敗：\r"
               u"\t初期値設定（一般）データ\r\t初期値設定（グループ）データ\r\t項目設定データ\r\tマスタデータ\r\r"_s
            << true;
        QTest::newRow("nothing failed") << QList<bool>{true, true, true, true, true} << qint64(7)
                                        << u"◎ コンバージョン成功：\r\t初期値設定（一般）データ\r"
                                           u"\t初期値設定（グループ）データ\r\t項目設定データ\r\tマスタデータ\r"
                                           u"\t顧客データ（顧客数：7）\r\r× コンバージョン失敗：\r\r"_s
                                        << false;
    }

    void reportListsFailedStepsByName()
    {
        QFETCH(QList<bool>, succeeded);
        QFETCH(qint64, customers);
        QFETCH(QString, lists);
        QFETCH(bool, reasons);
        // Filled by hand and passed straight to the text function, so no conversion runs and any
        // mix of results can be tried.
        ConversionReport report;
        for (int i = 0; i < exchange::kConversionSteps; ++i)
            report.succeeded[size_t(i)] = succeeded.at(i);
        report.customers = customers;
        const QString log = u"/home/user/.local/share/kuramasu/kuramasu.log"_s;
        // The line that names the log is expected only in rows with a failure, between the fixed
        // list of unconverted data and the closing notes.
        QCOMPARE(exchange::conversionReportText(report, log),
                 u"コンバージョンを完了しました。\r\r"_s + lists + kNotConverted
                     + (reasons ? u"※コンバージョン失敗の理由は、ログファイル「"_s + log + u"」に記録しました。\r\r"_s
                                : QString())
                     + kNotes);
    }

    void settingsFileOfTheWrongSizeFailsItsSteps_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("short") << 100;
        // Too long is refused like too short: only a record of exactly the right size may be read.
        QTest::newRow("one byte long") << exchange::kPreviousSettingsSize + 1;
        QTest::newRow("empty") << 0;
    }
    void settingsFileOfTheWrongSizeFailsItsSteps()
    {
        QFETCH(int, size);
        QByteArray bytes = exchange::encodePreviousSettings(previousSettings());
        // Cuts the record for the smaller sizes and adds one 'x' for the larger, so what remains
        // is valid and only the length is wrong.
        bytes.resize(size, 'x');
        writeSettingsFile(bytes);
        const storage::Configuration config = m_data.config;
        const storage::GeneralSettings general = m_data.general;
        QString error;
        QVERIFY(!succeeded(exchange::convertGeneralSettings(m_data, m_previous), error));
        // The message names the size a record must have, whichever wrong size was given.
        QVERIFY(error.contains(u"2672 bytes"_s));
        QVERIFY(!succeeded(exchange::convertItemSettings(m_data, m_previous), error));
        QCOMPARE(m_data.config, config);
        QCOMPARE(m_data.general, general);
        storage::GeneralSettings stored;
        // Memory was compared above; this shows that the settings file was not rewritten either.
        QVERIFY(storage::loadGeneralSettings(m_data.generalSettingsPath(), &stored));
        QCOMPARE(stored, general);
    }

    // An item settings store that fails leaves the definitions in force as they were; one that succeeds
    // makes the converted ones current.
    void itemSettingsBecomeCurrentOnlyOnceStored()
    {
        writeSettingsFile(exchange::encodePreviousSettings(previousSettings()));
        const storage::Configuration config = m_data.config;
        const QString common = m_data.databasePath(0);
        // With the common database out of the way the settings still decode, but there is nowhere
        // to store them.
        QVERIFY(QFile::rename(common, common + u".away"_s));
        QString error;
        QVERIFY(!succeeded(exchange::convertItemSettings(m_data, m_previous), error));
        QCOMPARE(m_data.config, config);
        // The failed attempt may have left a file under this name, and QFile::rename() does not
        // replace an existing one. The result is not checked, as there may be nothing to remove.
        QFile::remove(common);
        QVERIFY(QFile::rename(common + u".away"_s, common));
        QVERIFY2(succeeded(exchange::convertItemSettings(m_data, m_previous), error), qPrintable(error));
        // Without this check a step that stored the settings but left the old ones in force would
        // pass.
        QVERIFY(m_data.config.items[0] != config.items[0]);
    }

    void customersBeyondTheGroupLimitAreCounted()
    {
        // Five customers more than a group can hold, 20,005 in all.
        QList<PreviousCustomer> many(storage::kMaxCustomersPerGroup + 5);
        // The keys are the numbers 0 to 20004 padded with zeros to 16 characters, the length of
        // qIdn, so they are distinct and sort as numbers do.
        for (int i = 0; i < many.size(); ++i)
            many[i].qIdn = QString::number(i).rightJustified(16, u'0');
        QVERIFY(writePrevious(u"mlx20_02.mdb"_s, JetVersion::Jet4, {customerTable(many)}));
        QStringList statuses;
        ConversionReport report;
        QString error;
        QVERIFY2(succeeded(exchange::convertCustomers(m_data, m_previous,
                                                      {[&](const QString &t) { statuses << t; }, {}}, report),
                           error),
                 qPrintable(error));
        // The limit is not an error: the step succeeds, keeps the first 20,000 and reports the
        // other five separately.
        QCOMPARE(report.customers, qint64(storage::kMaxCustomersPerGroup));
        QCOMPARE(report.customersOverLimit, 5);
        QCOMPARE(statuses.last(), u"顧客データをコンバージョン中です…（20000）"_s);
        QCOMPARE(customersOf(m_data, 2).size(), qsizetype(storage::kMaxCustomersPerGroup));
        // Only the customer step ran, and on its own it was not checked to set these flags. The
        // text shows the customer lines only for a step marked as succeeded.
        report.succeeded.fill(true);
        QVERIFY(
            exchange::conversionReportText(report, kLog)
                .contains(
                    u"\t顧客データ（顧客数：20,000）\r\t　※最大１グループ保存数（20,000）を超えた顧客 5 件は変換されていません\r"_s));
    }

    void aFailingGroupLeavesEveryGroupUnchanged()
    {
        PreviousCustomer c;
        c.qIdn = u"0000000000000001"_s;
        c.strings = {u"残らないはず"_s};
        QVERIFY(writePrevious(u"mlx20_01.mdb"_s, JetVersion::Jet4, {customerTable({c})}));
        // Two customers with the same previous key. Each must become a customer of its own, as new
        // identifiers are given.
        QVERIFY(writePrevious(u"mlx20_05.mdb"_s, JetVersion::Jet4, {customerTable({c, c})}));
        // Group 7's file holds no customer table.
        QVERIFY(writePrevious(u"mlx20_07.mdb"_s, JetVersion::Jet4, {groupTable({})}));
        ConversionReport report;
        QString error;
        // Groups 1 and 5 have good files and come before the bad one. If each group were stored by
        // itself, their customers would remain after the failure.
        QVERIFY(!succeeded(exchange::convertCustomers(m_data, m_previous, {}, report), error));
        QVERIFY(error.contains(u"no table cst"_s));
        QCOMPARE(report.customers, 0);
        for (int group = 1; group <= storage::kGroups; ++group)
            QCOMPARE(customersOf(m_data, group).size(), 0);
        // Once the file is mended, a second run adds every group once.
        QVERIFY(writePrevious(u"mlx20_07.mdb"_s, JetVersion::Jet4, {customerTable({c})}));
        QVERIFY(succeeded(exchange::convertCustomers(m_data, m_previous, {}, report), error));
        // One from group 1, two from group 5 and one from group 7. The report object is the one
        // used for the failed run, so nothing may be left in its count.
        QCOMPARE(report.customers, 4);
        QCOMPARE(customersOf(m_data, 1).size(), 1);
        QCOMPARE(customersOf(m_data, 5).size(), 2);
        QCOMPARE(customersOf(m_data, 7).size(), 1);
    }

    // Another installation moves items (or the group's class changes) after this one loaded the
    // definitions: the customers' list lines would be made with the old items, so nothing is converted
    // until the definitions are loaded again.
    void customersWaitForChangedDefinitions_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("item move") << true;
        QTest::newRow("group class") << false;
    }
    void customersWaitForChangedDefinitions()
    {
        QFETCH(bool, move);
        PreviousCustomer c;
        c.qIdn = u"0000000000000001"_s;
        c.strings = {u"一人目"_s};
        QVERIFY(writePrevious(u"mlx20_01.mdb"_s, JetVersion::Jet4, {customerTable({c})}));
        // A second DataFolder over the same folder plays the other installation. It changes the
        // database, while m_data keeps the definitions it loaded earlier.
        storage::DataFolder other;
        useFolder(other, m_data.dataFolder);
        other.password = m_data.password;
        QVERIFY(storage::loadStorageAtStartup(other));
        if (move) {
            // Starts with every item in its own place and then exchanges the first two. The index
            // counts from 0, but the values are item numbers from 1.
            storage::ItemMove swap = storage::ItemMove::identity();
            swap.strings[0] = 2;
            swap.strings[1] = 1;
            QVERIFY(storage::moveItems(other, 1, swap));
        } else {
            // Gives group 1 another class, which changes the items its customers use without
            // moving any item.
            other.config.groups[0].classNumber = 3;
            QVERIFY(storage::saveGroups(other));
        }
        ConversionReport report;
        const storage::Result refused = exchange::convertCustomers(m_data, m_previous, {}, report);
        // The refusal must be recognisable as changed definitions and not just as some failure, so
        // that a caller can load them again and retry.
        QVERIFY2(refused.definitionsHaveChanged(), qPrintable(refused.error()));
        QCOMPARE(report.customers, 0);
        QCOMPARE(customersOf(m_data, 1).size(), 0);
        // Loading again brings m_data up to the stored definitions. The same call with the same
        // files must then succeed, which shows that nothing else stood in its way.
        QVERIFY(storage::loadStorageAtStartup(m_data));
        QString error;
        QVERIFY2(succeeded(exchange::convertCustomers(m_data, m_previous, {}, report), error), qPrintable(error));
        QCOMPARE(customersOf(m_data, 1).size(), 1);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestConversion)
#include "tst_conversion.moc"
