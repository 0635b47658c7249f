// The postal-code file: built from an excerpt of Japan Post's list in its real format (continuation lines,
// 以下に掲載がない場合, notes in parentheses, 一円 both ways, Kyoto's street names, duplicates), read back
// by postal code and by address, and the text helpers of the two conversions.
#include "exchange/postal.h"
#include "storage/cp932.h"
#include "storage/datastore.h"

#include "storageresult.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using exchange::PostalRow;

namespace {

const QString kPassword = u"fcy92tuk"_s;
const QString kSpace = QString(QChar(0x3000));

QByteArray fixture()
{
    QFile f(QStringLiteral(KURAMASU_TEST_DATA) + u"/postal/KEN_ALL.CSV"_s);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QList<PostalRow> kExpected = {
    {u"0600000"_s, kSpace + u"北海道札幌市中央区"_s},
    {u"0600042"_s, kSpace + u"北海道札幌市中央区大通西"_s},
    {u"0790300"_s, kSpace + u"北海道空知郡奈井江町"_s},
    {u"1000001"_s, kSpace + u"東京都千代田区千代田"_s},
    {u"1000005"_s, kSpace + u"東京都千代田区丸の内"_s},
    {u"1006690"_s, kSpace + u"東京都千代田区丸の内グラントウキョウノースタワー"_s},
    {u"3994301"_s, kSpace + u"長野県上伊那郡宮田村"_s},
    {u"5220317"_s, kSpace + u"滋賀県犬上郡多賀町一円"_s},
    {u"6048091"_s, kSpace + u"京都府京都市中京区亀屋町"_s},
    {u"6048091"_s, kSpace + u"京都府京都市中京区下丸屋町"_s},
    {u"6048234"_s, kSpace + u"京都府京都市中京区油屋町"_s},
};

} // namespace

class TestPostal : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_file;

    QString built(const QList<PostalRow> &rows, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        if (!succeeded(exchange::writePostalDatabase(path, kPassword, rows), error))
            qWarning("%s", qPrintable(error));
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!fixture().isEmpty());
        m_file = built(exchange::readPostalList(fixture()).rows, u"zip23.mde"_s);
    }

    void theListIsCleanedJoinedAndSorted()
    {
        const exchange::PostalBuild build = exchange::readPostalList(fixture());
        QCOMPARE(build.error, QString());
        QCOMPARE(build.rows, kExpected);
        QCOMPARE(build.linesRead, 14);
        QCOMPARE(build.linesJoined, 1);
        QCOMPARE(build.duplicatesSkipped, 2); // 千代田 twice, and the two 亀屋町 once their notes are gone
    }

    // The UTF-8 list of one line per town gives the same file.
    void theUtf8ListReadsTheSame()
    {
        QString text = storage::cp932::decode(fixture());
        // One line per town: the continuation joined as the UTF-8 list has it.
        text.replace(
            u"、\",0,0,0,1,0,0\r\n26104,\"604  \",\"6048234\",\"ｷｮｳﾄﾌ\",\"ｷｮｳﾄｼﾅｶｷﾞｮｳｸ\",\"ｱﾈｺｳｼﾞﾄﾞｵﾘｱﾌﾞﾗｺｳｼﾞﾋｶﾞｼｲﾙ)\",\"京都府\",\"京都市中京区\",\""_s,
            u"、"_s);
        const exchange::PostalBuild build = exchange::readPostalList(text.toUtf8());
        QCOMPARE(build.error, QString());
        QCOMPARE(build.rows, kExpected);
        QCOMPARE(build.linesJoined, 0);
    }

    void aListInAnotherFormatIsRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("line");
        const QByteArray good = fixture().left(fixture().indexOf("\r\n") + 2);
        QTest::newRow("too few fields") << good + good + "01101,\"060  \",\"0600000\"\r\n" << u"3 行目"_s;
        QTest::newRow("no postal code") << good + "01101,\"060  \",\"06000\",a,b,c,d,e,f,0,0,0,0,0,0\r\n"
                                        << u"2 行目"_s;
        QTest::newRow("not a list at all") << QByteArray("顧客名,住所\r\n") << u"1 行目"_s;
    }
    void aListInAnotherFormatIsRefused()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, line);
        const exchange::PostalBuild build = exchange::readPostalList(data);
        QVERIFY2(build.error.startsWith(line), qPrintable(build.error));
        QVERIFY(build.rows.isEmpty());
    }

    void addressesForZip_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<bool>("withPrefecture");
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("full-width with 〒 and hyphen")
            << u"〒１００－０００１"_s << true << QStringList{u"東京都千代田区千代田"_s};
        QTest::newRow("without the prefecture") << u"100-0001"_s << false << QStringList{u"千代田区千代田"_s};
        QTest::newRow("three digits padded") << u"060"_s << true << QStringList{u"北海道札幌市中央区"_s};
        QTest::newRow("several, in address order")
            << u"6048091"_s << false
            << QStringList{u"京都市中京区下丸屋町"_s, u"京都市中京区亀屋町"_s}; // 下 (か) before 亀 (き)
        QTest::newRow("none") << u"9999999"_s << true << QStringList{};
        QTest::newRow("no digits at all: 0000000") << u"abc'; DROP"_s << true << QStringList{};
    }
    void addressesForZip()
    {
        QFETCH(QString, zip);
        QFETCH(bool, withPrefecture);
        QFETCH(QStringList, addresses);
        QStringList found{u"left over"_s};
        QVERIFY(exchange::addressesForZip(m_file, kPassword, zip, withPrefecture, found));
        QCOMPARE(found, addresses);
    }

    void zipsForAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fullWidth");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("short part") << u"丸の内"_s << false << QString() << QStringList{u"100-0005"_s, u"100-6690"_s};
        QTest::newRow("separator") << u" 丸の内グラント "_s << false << u"  "_s
                                   << QStringList{u"100-6690  東京都千代田区丸の内グラントウキョウノースタワー"_s};
        QTest::newRow("full width") << u"多賀町"_s << true << QString() << QStringList{u"５２２－０３１７"_s};
        QTest::newRow("apostrophe") << u"O'Hara"_s << false << QString() << QStringList{u"100-0009"_s};
        QTest::newRow("percent sign") << u"１００％"_s << false << QString() << QStringList{u"100-0010"_s};
        QTest::newRow("pattern characters") << u"[*]"_s << false << QString() << QStringList{u"100-0011"_s};
        QTest::newRow("none") << u"大阪府"_s << false << QString() << QStringList{};
    }
    void zipsForAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, fullWidth);
        QFETCH(QString, separator);
        QFETCH(QStringList, entries);
        // Addresses with the characters a pattern or a query could take for their own.
        QList<PostalRow> rows = kExpected;
        rows << PostalRow{u"1000009"_s, kSpace + u"東京都千代田区O'Hara"_s}
             << PostalRow{u"1000010"_s, kSpace + u"東京都千代田区１００％ビル"_s}
             << PostalRow{u"1000011"_s, kSpace + u"東京都千代田区[*]ビル"_s}
             << PostalRow{u"1000012"_s, kSpace + u"東京都千代田区１００ビル"_s}
             << PostalRow{u"1000013"_s, kSpace + u"東京都千代田区Xビル"_s};
        const QString file = built(rows, u"special.mde"_s);
        QStringList found{u"left over"_s};
        QVERIFY(exchange::zipsForAddress(file, kPassword, address, fullWidth, separator, found));
        QCOMPARE(found, entries);
    }

    void failures()
    {
        QStringList found{u"kept"_s};
        QVERIFY(!exchange::addressesForZip(m_file, u"wrong"_s, u"1000001"_s, true, found));
        QVERIFY(!exchange::zipsForAddress(m_file, u"wrong"_s, u"東京"_s, false, QString(), found));
        QVERIFY(!exchange::addressesForZip(m_dir.filePath(u"none.mde"_s), kPassword, u"1000001"_s, true, found));
        QCOMPARE(found, QStringList{u"kept"_s});
        QVERIFY(!QFile::exists(m_dir.filePath(u"none.mde"_s)));

        // A file that will not open says why, in the engine's words and without the password; no file is
        // not found.
        const storage::Result refused = exchange::addressesForZip(m_file, u"wrong"_s, u"1000001"_s, true, found);
        QCOMPARE(refused.status(), storage::Result::Status::Failed);
        QVERIFY(!refused.error().isEmpty());
        QVERIFY(!refused.error().contains(u"wrong"_s));
        QVERIFY(exchange::zipsForAddress(m_dir.filePath(u"none.mde"_s), kPassword, u"東京"_s, false, QString(), found)
                    .isNotFound());
    }

    // kuramasu-zipdb encrypts the file with the PostalPassword of the kuramasu.ini beside its output, as an
    // administrator writes it, else with the program's default.
    void zipdbTakesThePostalPasswordBesideItsOutput_data()
    {
        QTest::addColumn<QByteArray>("ini"); // kuramasu.ini in the output folder; empty: none
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("refused");
        QTest::newRow("no kuramasu.ini") << QByteArray() << kPassword << u"own"_s;
        QTest::newRow("its PostalPassword")
            << QByteArray("[installation]\r\nPostalPassword=own\r\n") << u"own"_s << kPassword;
        QTest::newRow("another section's") << QByteArray("[exchange]\nPostalPassword=own\n") << kPassword << u"own"_s;
    }
    void zipdbTakesThePostalPasswordBesideItsOutput()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, opens);
        QFETCH(QString, refused);
        QTemporaryDir out;
        if (!ini.isEmpty()) {
            QFile file(out.filePath(u"kuramasu.ini"_s));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        const QString output = out.filePath(u"zip23.mde"_s);
        QProcess zipdb;
        zipdb.start(QStringLiteral(KURAMASU_ZIPDB),
                    {QStringLiteral(KURAMASU_TEST_DATA) + u"/postal/KEN_ALL.CSV"_s, output});
        QVERIFY(zipdb.waitForFinished(120000));
        QCOMPARE(zipdb.exitCode(), 0);
        QStringList found;
        QVERIFY(exchange::addressesForZip(output, opens, u"1000001"_s, true, found));
        QCOMPARE(found, QStringList{u"東京都千代田区千代田"_s});
        QVERIFY(!exchange::addressesForZip(output, refused, u"1000001"_s, true, found));
    }

    void whichFile()
    {
        QTemporaryDir folder;
        const QString path = folder.path() + u'/';
        QCOMPARE(exchange::postalDatabasePath(path), path + u"zip21.mde"_s);
        QVERIFY(QFile::copy(m_file, path + u"zip23.mde"_s));
        QCOMPARE(exchange::postalDatabasePath(path), path + u"zip23.mde"_s);
    }

    // A new file takes the place of the old one whole; a failed build leaves the old one.
    void rebuildingReplacesTheFile()
    {
        const QString path = built({{u"1111111"_s, kSpace + u"東京都旧"_s}}, u"replace.mde"_s);
        built({{u"2222222"_s, kSpace + u"東京都新"_s}}, u"replace.mde"_s);
        QStringList found;
        QVERIFY(exchange::addressesForZip(path, kPassword, u"2222222"_s, true, found));
        QCOMPARE(found, QStringList{u"東京都新"_s});
        QString error;
        QVERIFY(!succeeded(exchange::writePostalDatabase(m_dir.filePath(u"no/such/folder/zip23.mde"_s), kPassword, {}),
                           error));
        QVERIFY(!error.isEmpty());
        QVERIFY(exchange::addressesForZip(path, kPassword, u"2222222"_s, true, found));
        QCOMPARE(QDir(m_dir.path()).entryList({u"*.tmp"_s}, QDir::Files), QStringList());
    }

    void textHelpers_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("searchPart");
        QTest::newRow("spaces skipped, stops at a digit")
            << u"　東京都 千代田区丸の内1-1"_s << u"東京都千代田区丸の内"_s;
        QTest::newRow("full-width digit first") << u"１丁目"_s << QString();
        QTest::newRow("full-width Latin") << u"東京都Ａビル"_s << u"東京都"_s;
        QTest::newRow("half-width kana") << u"東京都ｱ"_s << u"東京都"_s;
        QTest::newRow("apostrophe ends it") << u"東京都'"_s << u"東京都"_s;
    }
    void textHelpers()
    {
        QFETCH(QString, address);
        QFETCH(QString, searchPart);
        QCOMPARE(exchange::addressSearchPart(address), searchPart);
        QCOMPARE(exchange::toFullWidth(u"100-0001 a"_s), u"１００－０００１　ａ"_s);
        QCOMPARE(exchange::zipDigits(u"１２３４５６７８９"_s), u"1234567"_s);
    }
};

QTEST_MAIN(TestPostal)
#include "tst_postal.moc"
