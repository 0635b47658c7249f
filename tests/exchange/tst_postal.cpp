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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using exchange::PostalRow;

namespace {

// Has to equal the default of kuramasu-zipdb: zipdbTakesThePostalPasswordBesideItsOutput() opens
// with it a file that was built without a kuramasu.ini.
const QString kPassword = u"fcy92tuk"_s;
// The ideographic space that starts every address in a PostalRow. The lookups return addresses
// without it.
const QString kSpace = QString(QChar(0x3000));

// The raw bytes in code page 932, not decoded. A file that cannot be opened gives an empty array,
// which initTestCase() turns into a failure.
QByteArray fixture()
{
    QFile f(QStringLiteral(KURAMASU_TEST_DATA) + u"/postal/KEN_ALL.CSV"_s);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sorted by postal code. The two rows of 6048091 have 亀屋町 first, while addressesForZip() returns
// them the other way round, so the order within one code here is not the order of a lookup.
const QList<PostalRow> kExpected = {
    {u"0600000"_s, kSpace + u"北海道札幌市中央区"_s},
    {u"0600042"_s, kSpace + u"北海道札幌市中央区大通西"_s},
    {u"0790300"_s, kSpace + u"北海道空知郡奈井江町"_s},
    {u"1000001"_s, kSpace + u"東京都千代田区千代田"_s},
    {u"1000005"_s, kSpace + u"東京都千代田区丸の内"_s},
    {u"1006690"_s, kSpace + u"東京都千代田区丸の内グラントウキョウノースタワー地階・階層不明"_s},
    {u"3994301"_s, kSpace + u"長野県上伊那郡宮田村"_s},
    {u"5220317"_s, kSpace + u"滋賀県犬上郡多賀町一円"_s},
    {u"6048091"_s, kSpace + u"京都府京都市中京区亀屋町"_s},
    {u"6048091"_s, kSpace + u"京都府京都市中京区下丸屋町"_s},
    {u"6048234"_s, kSpace + u"京都府京都市中京区油屋町"_s},
};

// One line of Japan Post's list in the shape of KEN_ALL.CSV (the kana columns play no part here).
QString kenAllLine(const QString &zip, const QString &prefecture, const QString &city, const QString &town)
{
    // Fifteen fields and a CR LF. The four texts go into one arg() call, which fills all places in
    // a single pass, so a percent sign in a town could not be taken for a place to fill.
    return u"13101,\"100  \",\"%1\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ｶﾅ\",\"%2\",\"%3\",\"%4\",0,0,0,0,0,0\r\n"_s.arg(
        zip, prefecture, city, town);
}

// What kuramasu-zipdb wrote and how it ended.
struct ZipdbRun
{
    // Stays -1 when the program does not start or finish in time, so such a run cannot pass for
    // one of the exit statuses 0, 1 and 2 that the tests expect.
    int exitCode = -1;
    QString out, err;
};

// Waits up to two minutes, then hands back both output streams decoded as UTF-8. Callers need no
// check of their own for a run that timed out: the default ZipdbRun fails their comparison of the
// exit code.
ZipdbRun runZipdb(const QStringList &arguments)
{
    QProcess zipdb;
    zipdb.start(QStringLiteral(KURAMASU_ZIPDB), arguments);
    if (!zipdb.waitForFinished(120000))
        return {};
    return {zipdb.exitCode(), QString::fromUtf8(zipdb.readAllStandardOutput()),
            QString::fromUtf8(zipdb.readAllStandardError())};
}

} // namespace

// Most lookups read one shared file, which initTestCase() builds from the fixture. Tests that need
// other rows build a file under another name in the same folder through built(), and tests of the
// kuramasu-zipdb program or of the choice of folders work in a temporary folder of their own. The
// shared file must therefore stay as initTestCase() left it.
class TestPostal : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Path of the shared file with the rows of kExpected, encrypted with kPassword. Set once in
    // initTestCase().
    QString m_file;

    // QVERIFY returns without a value and so cannot be used in a function that returns a path. A
    // failed write is printed as a warning instead, and the path is returned all the same.
    QString built(const QList<PostalRow> &rows, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        if (!succeeded(exchange::writePostalDatabase(path, kPassword, rows), error))
            qWarning("%s", qPrintable(error));
        return path;
    }

private slots:
    // Qt Test runs this before every other slot and runs none of them if it fails, so a missing
    // fixture shows up here once and not in each test.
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
        // The counts add up to the rows: 14 lines, less 1 joined to the line before it and 2
        // duplicates, leave the 11 of kExpected.
        QCOMPARE(build.linesRead, 14);
        QCOMPARE(build.linesJoined, 1);
        QCOMPARE(build.duplicatesSkipped, 2); // 千代田 twice, and the two 亀屋町 once their notes are gone
    }

    // The UTF-8 list of one line per town gives the same file.
    void theUtf8ListReadsTheSame()
    {
        // The replacement takes out the end of the first line and the next line's fields up to its
        // town, so the two halves of the town meet at the 、. Were the text not found in the
        // fixture, the line would still be joined by readPostalList() and linesJoined would be 1,
        // not 0.
        QString text = storage::cp932::decode(fixture());
        // One line per town: the continuation joined as the UTF-8 list has it.
        text.replace(
            u"、\",0,0,0,1,0,0\r\n26104,\"604  \",\"6048234\",\"ｷｮｳﾄﾌ\",\"ｷｮｳﾄｼﾅｶｷﾞｮｳｸ\",\"ｱﾈｺｳｼﾞﾄﾞｵﾘｱﾌﾞﾗｺｳｼﾞﾋｶﾞｼｲﾙ)\",\"京都府\",\"京都市中京区\",\""_s,
            u"、"_s);
        // The same function gets UTF-8 here and code page 932 elsewhere, with no argument to say
        // which, so it has to tell them apart by the bytes.
        const exchange::PostalBuild build = exchange::readPostalList(text.toUtf8());
        QCOMPARE(build.error, QString());
        QCOMPARE(build.rows, kExpected);
        QCOMPARE(build.linesJoined, 0);
    }

    // Japan Post gives each floor of a large building a code of its own: the floor stays in the address,
    // so that the floors can be told apart; the other notes in parentheses go.
    void floorsOfLargeBuildingsStay()
    {
        // The lines are out of postal-code order on purpose: 1006090 comes first here and last in
        // the result. Of the five notes the three that name floors lose their parentheses and keep
        // their text, （１階） becoming １階, while the other two vanish whole.
        const QString list =
            kenAllLine(u"1006090"_s, u"東京都"_s, u"千代田区"_s, u"霞が関霞が関ビル（地階・階層不明）"_s)
            + kenAllLine(u"1006001"_s, u"東京都"_s, u"千代田区"_s, u"霞が関霞が関ビル（１階）"_s)
            + kenAllLine(u"1006030"_s, u"東京都"_s, u"千代田区"_s, u"霞が関霞が関ビル（３０階）"_s)
            + kenAllLine(u"1000013"_s, u"東京都"_s, u"千代田区"_s, u"霞が関（次のビルを除く）"_s)
            + kenAllLine(u"1000014"_s, u"東京都"_s, u"千代田区"_s, u"永田町（１～２丁目）"_s);
        const exchange::PostalBuild build = exchange::readPostalList(storage::cp932::encode(list));
        QCOMPARE(build.error, QString());
        const QString ward = kSpace + u"東京都千代田区"_s;
        QCOMPARE(build.rows, (QList<PostalRow>{{u"1000013"_s, ward + u"霞が関"_s},
                                               {u"1000014"_s, ward + u"永田町"_s},
                                               {u"1006001"_s, ward + u"霞が関霞が関ビル１階"_s},
                                               {u"1006030"_s, ward + u"霞が関霞が関ビル３０階"_s},
                                               {u"1006090"_s, ward + u"霞が関霞が関ビル地階・階層不明"_s}}));
        QStringList found;
        // The search text is the building's name without a floor, so it has to find every floor.
        // The row 霞が関 of 1000013 lacks the building and must stay out.
        QVERIFY(exchange::zipsForAddress(built(build.rows, u"floors.mde"_s), kPassword, u"霞が関霞が関ビル"_s, false,
                                         u"  "_s, found));
        QCOMPARE(found, (QStringList{u"100-6001  東京都千代田区霞が関霞が関ビル１階"_s,
                                     u"100-6030  東京都千代田区霞が関霞が関ビル３０階"_s,
                                     u"100-6090  東京都千代田区霞が関霞が関ビル地階・階層不明"_s}));
    }

    void aListInAnotherFormatIsRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("line");
        // The first line of the fixture with its CR LF, a line known to be good.
        const QByteArray good = fixture().left(fixture().indexOf("\r\n") + 2);
        // The bad line comes after two good ones, so the error has to count lines from 1 and name
        // the third. The repeated good line is a duplicate, which is no error.
        QTest::newRow("too few fields") << good + good + "01101,\"060  \",\"0600000\"\r\n" << u"3 行目"_s;
        // Has its fifteen fields like a proper line, so the code of five digits is the one thing
        // to refuse.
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
        // Good lines ahead of the bad one must not come back either: a refused list gives no rows
        // at all.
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
        // Missing digits are filled with zeros on the right: 060 becomes 0600000, the code of the
        // ward as a whole.
        QTest::newRow("three digits padded") << u"060"_s << true << QStringList{u"北海道札幌市中央区"_s};
        QTest::newRow("several, in address order")
            << u"6048091"_s << false
            << QStringList{u"京都市中京区下丸屋町"_s, u"京都市中京区亀屋町"_s}; // 下 (か) before 亀 (き)
        QTest::newRow("none") << u"9999999"_s << true << QStringList{};
        // Nothing is left of this text once its non-digits are gone, and the padding makes it
        // 0000000, which no row holds. The quote in it must do no harm to the query.
        QTest::newRow("no digits at all: 0000000") << u"abc'; DROP"_s << true << QStringList{};
    }
    void addressesForZip()
    {
        QFETCH(QString, zip);
        QFETCH(bool, withPrefecture);
        QFETCH(QStringList, addresses);
        // Starts with an entry so that a lookup which finds nothing shows whether it empties the
        // list. A failed lookup leaves the list alone, as failures() checks.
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
        // With an empty separator an entry is the postal code alone; with any other it is the
        // code, the separator and the address, as in the next row. That row also has spaces around
        // its search text, which must not count.
        QTest::newRow("short part") << u"丸の内"_s << false << QString() << QStringList{u"100-0005"_s, u"100-6690"_s};
        QTest::newRow("separator")
            << u" 丸の内グラント "_s << false << u"  "_s
            << QStringList{u"100-6690  東京都千代田区丸の内グラントウキョウノースタワー地階・階層不明"_s};
        QTest::newRow("full width") << u"多賀町"_s << true << QString() << QStringList{u"５２２－０３１７"_s};
        QTest::newRow("apostrophe") << u"O'Hara"_s << false << QString() << QStringList{u"100-0009"_s};
        // １００ビル of 1000012 is there to be missed: a percent sign working as a wildcard would find
        // it as well.
        QTest::newRow("percent sign") << u"１００％"_s << false << QString() << QStringList{u"100-0010"_s};
        QTest::newRow("pattern characters") << u"[*]"_s << false << QString() << QStringList{u"100-0011"_s};
        QTest::newRow("none") << u"大阪府"_s << false << QString() << QStringList{};
        // ヶ, ケ, ヵ and カ stand for each other in place names; voicing still counts.
        QTest::newRow("small ヶ finds Japan Post's ケ")
            << u"旭ヶ丘"_s << false << QString() << QStringList{u"100-0014"_s};
        QTest::newRow("small ヵ") << u"旭ヵ丘"_s << false << QString() << QStringList{u"100-0014"_s};
        QTest::newRow("large カ") << u"旭カ丘"_s << false << QString() << QStringList{u"100-0014"_s};
        QTest::newRow("ケ finds a stored ヶ") << u"駒ケ根"_s << false << QString() << QStringList{u"100-0016"_s};
        // Finds 1000015 and not 1000014. If ケ and が were taken for the same, both would be found
        // here and in the ケ rows above.
        QTest::newRow("が is not ケ") << u"旭が丘"_s << false << QString() << QStringList{u"100-0015"_s};
        // カ followed by U+3099 is the decomposed form of ガ. It finds the stored が, so the mark
        // must be joined to its letter before the small and large forms are made equal; otherwise
        // the bare カ would lead to 旭ケ丘.
        QTest::newRow("カ with a combining voicing mark is ガ")
            << u"旭カ\u3099丘"_s << false << QString() << QStringList{u"100-0015"_s};
    }
    void zipsForAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, fullWidth);
        QFETCH(QString, separator);
        QFETCH(QStringList, entries);
        // Addresses with the characters a pattern or a query could take for their own.
        QList<PostalRow> rows = kExpected;
        // These rows follow the last of kExpected and so are not in postal-code order, unlike what
        // readPostalList() returns. kExpected itself is not touched, because `rows` is a copy.
        rows << PostalRow{u"1000009"_s, kSpace + u"東京都千代田区O'Hara"_s}
             << PostalRow{u"1000010"_s, kSpace + u"東京都千代田区１００％ビル"_s}
             << PostalRow{u"1000011"_s, kSpace + u"東京都千代田区[*]ビル"_s}
             << PostalRow{u"1000012"_s, kSpace + u"東京都千代田区１００ビル"_s}
             << PostalRow{u"1000013"_s, kSpace + u"東京都千代田区Xビル"_s}
             << PostalRow{u"1000014"_s, kSpace + u"東京都千代田区旭ケ丘"_s}
             << PostalRow{u"1000015"_s, kSpace + u"東京都千代田区旭が丘"_s}
             << PostalRow{u"1000016"_s, kSpace + u"長野県駒ヶ根市"_s};
        // Runs once for each data row and builds the file anew under the same name, each time in
        // place of the one before.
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
        // Opening a database that is not there must not create an empty one, which later calls
        // would take for the real file.
        QVERIFY(!QFile::exists(m_dir.filePath(u"none.mde"_s)));

        // A file that will not open says why, in the engine's words and without the password; no file is
        // not found.
        const storage::Result refused = exchange::addressesForZip(m_file, u"wrong"_s, u"1000001"_s, true, found);
        // The two kinds of failure are kept apart: a file that is there but will not open is
        // Failed, a file that is not there is isNotFound(), so a caller can treat the second as
        // nothing installed.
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
        // The key counts in the section [installation] alone; under [exchange] it is ignored and
        // the default password applies.
        QTest::newRow("another section's") << QByteArray("[exchange]\nPostalPassword=own\n") << kPassword << u"own"_s;
    }
    void zipdbTakesThePostalPasswordBesideItsOutput()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, opens);
        QFETCH(QString, refused);
        QTemporaryDir out;
        // The inner block closes the file, and with that writes it out, before kuramasu-zipdb
        // starts and reads it.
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
        // Both passwords are tried, since a file that opened with any password would pass the
        // first check by itself.
        QVERIFY(exchange::addressesForZip(output, opens, u"1000001"_s, true, found));
        QCOMPARE(found, QStringList{u"東京都千代田区千代田"_s});
        QVERIFY(!exchange::addressesForZip(output, refused, u"1000001"_s, true, found));
    }

    // Every word of kuramasu-zipdb is its own Japanese (no Qt or engine English), with exit status 1.
    void zipdbSaysWhatIsWrongInJapanese_data()
    {
        QTest::addColumn<QString>("list");   // relative to a fresh folder; "*" for the fixture
        QTest::addColumn<QString>("output"); // relative to that folder
        QTest::addColumn<QString>("folder"); // a folder made there first, or empty
        QTest::addColumn<QString>("said");   // %1 the folder
        QTest::newRow("no list") << u"none.csv"_s << u"zip23.mde"_s << QString() << u"%1/none.csv がありません。\n"_s;
        QTest::newRow("a folder as the list")
            << u"in"_s << u"zip23.mde"_s << u"in"_s
            << u"%1/in はフォルダです。郵便番号データのファイルを指定してください。\n"_s;
        // The progress line shows when the error is found: the list has been read to its end, but
        // nothing has been written yet.
        QTest::newRow("no output folder")
            << u"*"_s << u"no/zip23.mde"_s << QString()
            << u"読込 100%\n%1/no/zip23.mde を作成できません。出力先のフォルダ %1/no がありません。\n"_s;
        // Here the writing is through as well, so the folder is in the way only when the finished
        // file is to take its name.
        QTest::newRow("a folder in the output's place")
            << u"*"_s << u"zip23.mde"_s << u"zip23.mde"_s
            << u"読込 100%\n書込 100%\n%1/zip23.mde を作成できません。同じ名前のフォルダがあります。\n"_s;
    }
    void zipdbSaysWhatIsWrongInJapanese()
    {
        QFETCH(QString, list);
        QFETCH(QString, output);
        QFETCH(QString, folder);
        QFETCH(QString, said);
        QTemporaryDir dir;
        if (!folder.isEmpty())
            QVERIFY(QDir(dir.path()).mkdir(folder));
        const QString listPath =
            list == u"*" ? QStringLiteral(KURAMASU_TEST_DATA) + u"/postal/KEN_ALL.CSV"_s : dir.filePath(list);
        const ZipdbRun run = runZipdb({listPath, dir.filePath(output)});
        QCOMPARE(run.exitCode, 1);
        // arg() fills every %1 in the text, so the folder may occur twice. The percent sign of
        // "100%" is followed by a line end and is left as it is.
        QCOMPARE(run.err, said.arg(dir.path()));
        // A run that fails must clear away its temporary file, also when it had already been
        // written in full.
        QCOMPARE(QDir(dir.path()).entryList({u"*.tmp"_s}, QDir::Files), QStringList());
    }

    // Into a pipe each stage says one line when it is through; on a terminal its line is rewritten in place.
    void zipdbProgress()
    {
        QTemporaryDir dir;
        const QString list = QStringLiteral(KURAMASU_TEST_DATA) + u"/postal/KEN_ALL.CSV"_s;
        const QString output = dir.filePath(u"zip23.mde"_s);
        const exchange::PostalBuild build = exchange::readPostalList(fixture());
        // Worked out from the library's own counts for the same list, with the fixture 14 lines
        // read, 1 joined, 2 duplicates and 11 rows written. The path goes in last, so that a
        // percent sign in it cannot be taken for a later place to fill.
        const QString summary = u"読んだ行 %1、結合した行 %2、重複 %3、書いた行 %4: %5\n"_s.arg(build.linesRead)
                                    .arg(build.linesJoined)
                                    .arg(build.duplicatesSkipped)
                                    .arg(build.rows.size())
                                    .arg(output);
        const ZipdbRun piped = runZipdb({list, output});
        QCOMPARE(piped.exitCode, 0);
        // Progress and summary both go to the error stream, and the comparison is exact: nothing
        // may stand between the two stages or after the summary.
        QCOMPARE(piped.err, u"読込 100%\n書込 100%\n"_s + summary);

        // script(1) gives it a terminal; the terminal turns each line end into CR LF.
        const QString script = QStandardPaths::findExecutable(u"script"_s);
        if (script.isEmpty())
            QSKIP("script (util-linux) is not installed");
        QProcess onTerminal;
        // script passes the command to a shell as one string, so each path needs quotes to stay
        // one word if it contains spaces.
        const auto quoted = [](const QString &s) { return u"'"_s + s + u"'"_s; };
        // -q drops script's own messages, -e passes on the exit status of the command, which is
        // checked below, and -c gives the command. The typescript goes to /dev/null; the test
        // reads what script shows on its standard output, where the program's error stream arrives
        // too.
        onTerminal.start(script, {u"-qec"_s,
                                  quoted(QStringLiteral(KURAMASU_ZIPDB)) + u' ' + quoted(list) + u' ' + quoted(output),
                                  u"/dev/null"_s});
        QVERIFY(onTerminal.waitForFinished(120000));
        QCOMPARE(onTerminal.exitCode(), 0);
        const QString shown = QString::fromUtf8(onTerminal.readAllStandardOutput());
        // Each state starts with a carriage return and pads the number to three places, so 100%
        // covers 0% exactly. The line end comes once the stage is through, and the next stage
        // starts on a line of its own.
        QVERIFY2(shown.startsWith(u"\r読込   0%\r読込 100%\r\n\r書込   0%"_s), qPrintable(shown));
        // QString::replace() changes the string it is called on, hence the copy of the const
        // summary.
        QVERIFY2(shown.endsWith(u"\r書込 100%\r\n"_s + QString(summary).replace(u"\n"_s, u"\r\n"_s)),
                 qPrintable(shown));
    }

    // Help that was asked for goes to standard output with status 0. An unknown option gives the
    // usage line on the error stream with status 2, which sets a wrong call apart from the status
    // 1 of a failed build.
    void zipdbHelp()
    {
        const ZipdbRun help = runZipdb({u"--help"_s});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.startsWith(u"使い方: kuramasu-zipdb KEN_ALL.CSV [zip23.mde]\n"_s), qPrintable(help.out));
        QCOMPARE(help.err, QString());
        const ZipdbRun wrong = runZipdb({u"--unknown"_s});
        QCOMPARE(wrong.exitCode, 2);
        QCOMPARE(wrong.err, u"使い方: kuramasu-zipdb KEN_ALL.CSV [zip23.mde]\n"_s);
    }

    // The ProgramFolder's file comes first, zip23.mde before zip21.mde; the installation's system-wide
    // folder is read only when the ProgramFolder holds neither.
    void whichFile_data()
    {
        QTest::addColumn<QStringList>("inProgramFolder");
        QTest::addColumn<QStringList>("inSystemFolder");
        QTest::addColumn<QString>("expected");
        // With no file anywhere the result is still a path, that of zip21.mde in the
        // ProgramFolder, and not an empty string. A lookup with it then reports that the file is
        // not found.
        QTest::newRow("none") << QStringList() << QStringList() << u"program/zip21.mde"_s;
        QTest::newRow("program zip23") << QStringList{u"zip23.mde"_s} << QStringList() << u"program/zip23.mde"_s;
        // The folder counts before the name: the ProgramFolder's zip21.mde wins although the
        // system folder has the otherwise preferred zip23.mde.
        QTest::newRow("program zip21") << QStringList{u"zip21.mde"_s} << QStringList{u"zip23.mde"_s}
                                       << u"program/zip21.mde"_s;
        QTest::newRow("program both") << QStringList{u"zip21.mde"_s, u"zip23.mde"_s} << QStringList()
                                      << u"program/zip23.mde"_s;
        QTest::newRow("system zip23") << QStringList() << QStringList{u"zip21.mde"_s, u"zip23.mde"_s}
                                      << u"system/zip23.mde"_s;
        QTest::newRow("system zip21") << QStringList() << QStringList{u"zip21.mde"_s} << u"system/zip21.mde"_s;
    }

    void whichFile()
    {
        QFETCH(QStringList, inProgramFolder);
        QFETCH(QStringList, inSystemFolder);
        QFETCH(QString, expected);
        QTemporaryDir root;
        // The slash at the end is needed, as the file names are appended to the folder directly
        // below.
        const QString program = root.filePath(u"program/"_s);
        const QString system = root.filePath(u"system/"_s);
        QVERIFY(QDir().mkpath(program) && QDir().mkpath(system));
        // std::as_const keeps the loop from detaching the shared list and copying it.
        for (const QString &name : std::as_const(inProgramFolder))
            QVERIFY(QFile::copy(m_file, program + name));
        for (const QString &name : std::as_const(inSystemFolder))
            QVERIFY(QFile::copy(m_file, system + name));
        QCOMPARE(exchange::postalDatabasePath(program, system), root.filePath(expected));
        // Without a system-wide folder only the ProgramFolder counts.
        if (inProgramFolder.isEmpty())
            QCOMPARE(exchange::postalDatabasePath(program), program + u"zip21.mde"_s);
    }

    // A new file takes the place of the old one whole; a failed build leaves the old one.
    void rebuildingReplacesTheFile()
    {
        const QString path = built({{u"1111111"_s, kSpace + u"東京都旧"_s}}, u"replace.mde"_s);
        // Same name, so the path is the one already held in `path`.
        built({{u"2222222"_s, kSpace + u"東京都新"_s}}, u"replace.mde"_s);
        QStringList found;
        QVERIFY(exchange::addressesForZip(path, kPassword, u"2222222"_s, true, found));
        QCOMPARE(found, QStringList{u"東京都新"_s});
        QString error;
        // Fails because the folder does not exist. The checks after it make sure that an error
        // text is given, that the file built before still answers and that no temporary file is
        // left in the shared folder, whichever test wrote it.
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
        // Both the full-width and the ordinary space are left out without ending the text; the
        // first digit ends it, so "1-1" is gone.
        QTest::newRow("spaces skipped, stops at a digit")
            << u"　東京都 千代田区丸の内1-1"_s << u"東京都千代田区丸の内"_s;
        // The very first character ends the text, which leaves an empty search part and not an
        // error.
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
        // These two checks use no column of the data and are simply repeated with each row. The
        // hyphen and the space are widened like the digits and the letter.
        QCOMPARE(exchange::toFullWidth(u"100-0001 a"_s), u"１００－０００１　ａ"_s);
        // Full-width digits come back as ordinary ones, and those after the seventh are dropped:
        // nine digits give 1234567.
        QCOMPARE(exchange::zipDigits(u"１２３４５６７８９"_s), u"1234567"_s);
    }
};

QTEST_MAIN(TestPostal)
#include "tst_postal.moc"
