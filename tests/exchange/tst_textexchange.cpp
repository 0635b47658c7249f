// Delimited text files, the mapping of fields to items, the customer import into a group, the address book
// and the vCard export.
#include "exchange/addressbook.h"
#include "exchange/textfile.h"
#include "exchange/textimport.h"
#include "exchange/vcard.h"
#include "platform/clock.h"
#include "platform/message.h"
#include "storage/access.h"
#include "storage/cp932.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/schema.h"
#include "storage/values.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "tempdatafolder.h"

using namespace Qt::StringLiterals;
using exchange::DelimitedFormat;
using exchange::TextEncoding;

namespace {

// The fixed time that init() sets before each test. Its date comes back in importIntoGroup() as
// the stored update date 20040501.
const QDateTime kNow(QDate(2004, 5, 1), QTime(10, 0, 0));
using Lines = QList<QStringList>;

// Short form for the numeric choices used in the data rows: delimiter 1 is a comma, 2 a semicolon,
// 3 a tab; qualifier 1 is the double quote, 2 the single quote, 3 none. CP932 is taken unless a
// test names another character set.
DelimitedFormat format(int delimiter, int qualifier, TextEncoding encoding = TextEncoding::Cp932)
{
    return {delimiter, qualifier, encoding};
}

exchange::ItemSelection noItems()
{
    // The empty braces value-initialise the selection, so a caller starts with no item chosen and
    // switches items on at index item number minus one.
    exchange::ItemSelection s{};
    return s;
}

// Gives an empty array when the file cannot be opened, so a missing file shows up as a failed
// comparison with the expected bytes and not as an error of its own.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fresh data folder with empty group files.
bool freshDataFolder(storage::DataFolder &data, const QString &folder, const QString &emptyGroupFile)
{
    // Old contents must go first because QFile::copy() does not overwrite: a group file left from
    // before would make the copy below fail.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        return false;
    // The folder is set before the loop asks for the paths of the group files.
    useFolder(data, folder);
    // Two groups are prepared because the round trips store and export in group 1 and import into
    // group 2.
    for (int group = 1; group <= 2; ++group)
        if (!QFile::copy(emptyGroupFile, data.databasePath(group)))
            return false;
    return true;
}

// The 72 basic cells of generated customer n: texts with commas, quotes and Japanese, numbers in the
// items' form, dates, checks.
QStringList generatedCells(int n)
{
    // Index is item number minus one: 0 to 35 are texts, 36 to 47 numbers, 48 to 59 dates and 60
    // to 71 checks. Cells not set below stay empty.
    QStringList cells(72);
    // The names mix kanji, a space, half-width katakana, an apostrophe and 髙, a CP932 extension
    // character outside JIS X 0208, so that a wrong character table shows up in the round trips.
    const QStringList names = {u"山田"_s, u"佐藤 花子"_s, u"ｶﾅ"_s, u"髙橋～"_s, u"O'Brien"_s};
    // Zero-padded to four digits: n = 7 gives C0007.
    cells[0] = u"C%1"_s.arg(n, 4, 10, QChar(u'0'));
    cells[1] = names[n % names.size()];
    // Cycles through the two contents that need quoting in a CSV file and no text at all: n = 3
    // has a comma, n = 1 has double quotes, n = 2 is empty.
    cells[2] = n % 3 == 0 ? u"a,b"_s : n % 3 == 1 ? u"say \"hi\""_s : QString();
    cells[3] = u"東京都千代田区%1-%2"_s.arg(n % 9 + 1).arg(n % 17 + 1);
    // Twenty full-width characters take 40 bytes in CP932, just the cell's limit. One more would
    // be cut on import, and the round trips expect no adjustments.
    cells[35] = QString(20, QChar(0x3042 + n % 10));
    cells[36] =
        n % 4 == 0 ? QString() : storage::formatNumber(QString::number(n * 1234), storage::screenNumberFormat(0, true));
    // The sign has to survive the export and the import as well: n = 5 is stored as -5.
    cells[37] = storage::formatNumber(QString::number(-n), storage::screenNumberFormat(0, true));
    // Steps of 37 days spread the dates over months and years: n = 1 gives 1990/02/07.
    cells[48] = storage::formatDate(storage::storedDateOf(QDate(1990, 1, 1).addDays(n * 37)), 1);
    cells[49] = n % 5 == 0 ? QString() : u"2004/05/01"_s;
    // The checks alternate along the row and flip from one customer to the next, so columns or
    // rows shifted by one would not compare equal. For n = 1, cell 60 is "1" and cell 61 is "0".
    for (int i = 60; i < 72; ++i)
        cells[i] = (n + i) % 2 ? u"1"_s : u"0"_s;
    return cells;
}

} // namespace

// The tests share one temporary directory and one data folder object. Those that need databases
// call freshDataFolder() first with a folder of their own, so customers stored by one test are not
// seen by another. The _data slots supply the rows for the test of the same name.
class TestTextExchange : public QObject
{
    Q_OBJECT

private:
    // Deletes the directory with all test files when the test object is destroyed, which needs its
    // subfolders to be writable again by then.
    QTemporaryDir m_dir;
    storage::DataFolder m_data;
    // The empty database made once in initTestCase(); freshDataFolder() copies it for each group.
    QString m_emptyGroupFile;

    // Generated customers 1..count stored in the group; the stored records in list order.
    QList<storage::CustomerRecord> storeGenerated(int group, int count)
    {
        // Any failure in here returns an empty list, so the callers compare the size of the result
        // with the count they asked for before they use it.
        storage::CustomerWriter writer;
        if (!writer.open(m_data, group))
            return {};
        for (int n = 1; n <= count; ++n) {
            storage::CustomerRecord r = exchange::customerOfCells(generatedCells(n));
            if (!writer.add(r))
                return {};
        }
        // The records are read back through the list only after the commit, so what is returned is
        // what was stored, not what was handed to the writer.
        if (!writer.commit())
            return {};
        // The order of this list is also the order in which exportRows() writes its lines. The
        // round trips rely on that when they match row i with record i.
        QList<storage::CustomerListEntry> list;
        storage::loadCustomerList(m_data, group, {}, list);
        QList<storage::CustomerRecord> records;
        for (const storage::CustomerListEntry &e : std::as_const(list)) {
            storage::CustomerRecord r;
            if (storage::loadCustomer(m_data, group, e.id, r) != storage::CustomerLoad::Loaded)
                return {};
            records.append(r);
        }
        return records;
    }

    // The export lines of the group's list with every item, as "io2" writes them.
    QList<QStringList> exportRows(int group)
    {
        // A failed load leaves no rows to export, which the tests notice when they compare the
        // number of rows or added customers.
        QList<storage::CustomerListEntry> list;
        storage::loadCustomerList(m_data, group, {}, list);
        const storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
        QList<QStringList> rows;
        // The fields are taken from the list line of each entry; the customer record itself is not
        // loaded for an export.
        for (const storage::CustomerListEntry &e : std::as_const(list))
            rows.append(exchange::exportFieldsOfListLine(e.listLine, exchange::TextExchangeOptions::allItems(), items));
        return rows;
    }

    // The imported customer files hold the originals' stored columns, one for one.
    void compareStored(int group, const QList<storage::CustomerListEntry> &added,
                       const QList<storage::CustomerRecord> &originals)
    {
        // Checked first because the loop indexes originals by the position in added. A failed
        // QCOMPARE returns from this helper only, not from the test that called it, so the call
        // belongs at the end of a test.
        QCOMPARE(added.size(), originals.size());
        for (qsizetype i = 0; i < added.size(); ++i) {
            storage::CustomerRecord copy;
            QCOMPARE(storage::loadCustomer(m_data, group, added[i].id, copy), storage::CustomerLoad::Loaded);
            const storage::CustomerRecord &r = originals[i];
            // The columns are compared one by one and not the records as a whole; lDteUpd, for
            // one, is left out.
            QCOMPARE(copy.qStr, r.qStr);
            QCOMPARE(copy.dNum, r.dNum);
            QCOMPARE(copy.lDte, r.lDte);
            QCOMPARE(copy.iChk, r.iChk);
            QCOMPARE(copy.qClpAabStr, r.qClpAabStr);
            QCOMPARE(copy.qClpAabNum, r.qClpAabNum);
            QCOMPARE(copy.qClpAabDte, r.qClpAabDte);
            QCOMPARE(copy.qClpAabChk, r.qClpAabChk);
            QCOMPARE(copy.qClpAas, r.qClpAas);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Has to be set before the empty database is created with it, as the copies made later are
        // opened through m_data.
        m_data.password = u"tzq58vne"_s;
        m_emptyGroupFile = m_dir.filePath(u"empty.mdb"_s);
        QVERIFY(storage::createGroupDatabase({m_emptyGroupFile, m_data.password}));
    }

    // Runs before each test and before each data row of a test, so all of them start from the same
    // platform state and the same time.
    void init()
    {
        platform::testing::reset();
        platform::testing::scriptAnswers();
        platform::testing::setNow(kNow);
    }

    // Runs after failed tests too, and replaces kNow with a null date and time.
    void cleanup() { platform::testing::setNow({}); }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("delimiter");
        QTest::addColumn<int>("qualifier");
        QTest::addColumn<Lines>("lines");
        // The width of the widest line, not of the first or last one.
        QTest::addColumn<int>("fieldCount");

        // The second line stays two fields long although the file is three wide, and the break at
        // the end of the file does not start a third line.
        QTest::newRow("comma, no qualifier")
            << QByteArray("a,b,c\r\nd,e\r\n") << 1 << 3 << Lines{{u"a"_s, u"b"_s, u"c"_s}, {u"d"_s, u"e"_s}} << 3;
        // Without a qualifier the quote is an ordinary character, so the comma between the quotes
        // splits the text: three fields, two of them with a quote left in.
        QTest::newRow("no qualifier keeps quotes")
            << QByteArray("\"a,b\",c\r\n") << 1 << 3 << Lines{{u"\"a"_s, u"b\""_s, u"c"_s}} << 3;
        // Between quotes the comma is text, and two quotes in a row stand for one.
        QTest::newRow("quoted field keeps delimiters and doubled quotes")
            << QByteArray("\"a,b\",\"say \"\"hi\"\"\",x\r\n") << 1 << 1 << Lines{{u"a,b"_s, u"say \"hi\""_s, u"x"_s}}
            << 3;
        // A quote opens a quoted field only at the start of the field. In ab"c it comes too late,
        // so it is dropped and the comma after it still separates.
        QTest::newRow("stray quote inside an unquoted field is dropped")
            << QByteArray("ab\"c,\"d\"\r\n") << 1 << 1 << Lines{{u"abc"_s, u"d"_s}} << 2;
        QTest::newRow("single quote qualifier, semicolon")
            << QByteArray("'x;y';'it''s'\r\n") << 2 << 2 << Lines{{u"x;y"_s, u"it's"_s}} << 2;
        // Two tabs in a row enclose an empty field, so the 4 stays in the fourth column.
        QTest::newRow("tab") << QByteArray("1\t2\t\t4\r\n") << 3 << 3 << Lines{{u"1"_s, u"2"_s, u""_s, u"4"_s}} << 4;
        QTest::newRow("one column") << QByteArray("a\r\nb\r\nc\r\n") << 1 << 3 << Lines{{u"a"_s}, {u"b"_s}, {u"c"_s}}
                                    << 1;
        QTest::newRow("LF only") << QByteArray("a,b\nc,d\n") << 1 << 3 << Lines{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}}
                                 << 2;
        // The last line has no break after it and still counts as a line.
        QTest::newRow("CR only") << QByteArray("a,b\rc,d") << 1 << 3 << Lines{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}} << 2;
        // The empty line is kept as a line with one empty field; dropping it would shift the lines
        // after it and lower the total.
        QTest::newRow("empty line inside counts")
            << QByteArray("a\r\n\r\nb\r\n") << 1 << 3 << Lines{{u"a"_s}, {u""_s}, {u"b"_s}} << 1;
        QTest::newRow("CP932") << storage::cp932::encode(u"山田,ｶﾅ\r\n") << 1 << 3 << Lines{{u"山田"_s, u"ｶﾅ"_s}} << 2;
        // format() leaves CP932 chosen here, but the byte-order mark decides. The mark itself must
        // not end up in the first field.
        QTest::newRow("UTF-8 BOM wins over CP932") << (QByteArray("\xEF\xBB\xBF") + u"山田,太郎\r\n"_s.toUtf8()) << 1
                                                   << 3 << Lines{{u"山田"_s, u"太郎"_s}} << 2;
    }

    void reading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, delimiter);
        QFETCH(int, qualifier);
        QFETCH(Lines, lines);
        QFETCH(int, fieldCount);
        // A maximum of 0 lines means no limit; 72 is the most fields taken from a line.
        const exchange::DelimitedText text = exchange::parseDelimited(bytes, format(delimiter, qualifier), 0, 72);
        QCOMPARE(text.lines, lines);
        QCOMPARE(text.fieldCount, fieldCount);
        // With no limit on the lines, the total and the number of lines returned must agree.
        QCOMPARE(text.totalLines, lines.size());
    }

    // A quoted field holds a line break (Excel's Alt+Enter, LibreOffice's LF) within its record; outside
    // quotes, and in files without a text delimiter, every line break still ends a record as before.
    void quotedLineBreaks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("qualifier");
        QTest::addColumn<Lines>("lines");

        // Each kind of break runs through the same three cases. The rows are named by its hex
        // bytes, such as 0d0a, as the break itself cannot be shown in a name.
        for (const QByteArray &br : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
            // The break is expected in the field unchanged: CR LF is not turned into LF at this
            // stage.
            const QString inside = QString::fromLatin1(br);
            const QByteArray name = br.toHex();
            // The first record ends with CR LF whatever break it holds inside, so two kinds of
            // break can meet in one file. The second record ends with the break under test.
            QTest::newRow("break " + name + " inside quotes")
                << (storage::cp932::encode(u"\"東京都千代田区"_s) + br + storage::cp932::encode(u"丸の内1-1\",x\r\n"_s)
                    + "\"b\",y" + br)
                << 1 << Lines{{u"東京都千代田区"_s + inside + u"丸の内1-1"_s, u"x"_s}, {u"b"_s, u"y"_s}};
            // After the break, '' gives a quote, b follows, and of the last three quotes two give
            // a quote and the third closes the field. The comma after it separates again.
            QTest::newRow("break " + name + " with a doubled quote after it")
                << ("'a" + br + "''b''',c" + br + "d") << 2 << Lines{{u"a"_s + inside + u"'b'"_s, u"c"_s}, {u"d"_s}};
            // Here the quotes are plain text, so the break splits the value into a record ending
            // in "a and one beginning with b".
            QTest::newRow("break " + name + " ends the record without a qualifier")
                << ("\"a" + br + "b\",c" + br) << 3 << Lines{{u"\"a"_s}, {u"b\""_s, u"c"_s}};
        }
        QTest::newRow("a quote closed on its line, then a break")
            << QByteArray("\"a\"\nb\n") << 1 << Lines{{u"a"_s}, {u"b"_s}};
        // If the quote in ab"c opened a quoted part, it would run on to the quote in d"e and join
        // both lines into one record.
        QTest::newRow("a stray quote inside a field does not open one")
            << QByteArray("ab\"c\nd\"e\n") << 1 << Lines{{u"abc"_s}, {u"de"_s}};
        // With no closing quote to be found, the field ends at its own line break; otherwise the
        // rest of the file would vanish into one field. The comma before the break still counts as
        // text.
        QTest::newRow("a quote never closed ends with its line")
            << QByteArray("\"abc,def\r\nnext,1\r\n") << 1 << Lines{{u"abc,def"_s}, {u"next"_s, u"1"_s}};
        // The doubled quote is still read as one, and the lines before and after are not affected.
        QTest::newRow("an unclosed quote keeps its doubled quotes")
            << QByteArray("x\n\"a\"\"b\nc\n") << 1 << Lines{{u"x"_s}, {u"a\"b"_s}, {u"c"_s}};
    }

    void quotedLineBreaks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, qualifier);
        QFETCH(Lines, lines);
        const exchange::DelimitedText text = exchange::parseDelimited(bytes, format(1, qualifier), 0, 72);
        QCOMPARE(text.lines, lines);
        QCOMPARE(text.totalLines, lines.size());
        // Beyond the maximum the records are still counted as records, not lines.
        QCOMPARE(exchange::parseDelimited(bytes, format(1, qualifier), 1, 72).totalLines, lines.size());
    }

    // A line break in an imported text becomes one space and is counted; a TAB becomes a space uncounted.
    void importedLineBreaks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("lineBreaks");
        QTest::newRow("LF") << u"東京都\n丸の内"_s << u"東京都 丸の内"_s << true;
        // CR LF is one break and gives one space, not two.
        QTest::newRow("CR LF") << u"東京都\r\n丸の内"_s << u"東京都 丸の内"_s << true;
        QTest::newRow("CR") << u"東京都\r丸の内"_s << u"東京都 丸の内"_s << true;
        // Each break gives its own space and the one at the end is not trimmed away. The later
        // count is still 1, because it counts texts with breaks, not the breaks.
        QTest::newRow("two breaks") << u"a\n\nb\r\n"_s << u"a  b "_s << true;
        QTest::newRow("TAB") << u"a\tb"_s << u"a b"_s << false;
        // Two spaces that were in the text already are not merged.
        QTest::newRow("plain") << u"a  b"_s << u"a  b"_s << false;
    }

    void importedLineBreaks()
    {
        QFETCH(QString, field);
        QFETCH(QString, cell);
        QFETCH(bool, lineBreaks);
        // Both flags start with the opposite of the expected result, so importedText() has to set
        // them in either case; flags left untouched would fail the test.
        bool cut = true;
        bool broken = !lineBreaks;
        QCOMPARE(exchange::importedText(field, exchange::kCellTextBytes, &cut, &broken), cell);
        QCOMPARE(broken, lineBreaks);
        QVERIFY(!cut);
        // The same field again, this time through the mapping of a whole line: it is the second
        // field and so goes to the second selected item.
        QStringList fields(2);
        fields[1] = field;
        exchange::ValueAdjustments adjusted;
        exchange::ItemSelection selection = noItems();
        selection[0] = selection[1] = true;
        const QStringList cells =
            exchange::basicCellsOfLine(fields, 2, selection, storage::defaultItemDefinitions(1), &adjusted);
        QCOMPARE(cells[1], cell);
        QCOMPARE(adjusted.lineBreaks, lineBreaks ? 1 : 0);
        QCOMPARE(adjusted.cut, 0);
    }

    // UTF-16 with a byte-order mark is read as such whatever was chosen; bytes that are not text in the
    // chosen character set are refused, and nothing is split from them.
    void characterSets_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("isText");
        QTest::addColumn<Lines>("lines");

        // 𠮷 lies outside the Basic Multilingual Plane and takes a surrogate pair in UTF-16, so the
        // rows also show that a valid pair is not mistaken for a lone surrogate.
        const QString tabbed = u"山田\t太郎\r\n𠮷野\t①\r\n"_s;
        const Lines tabbedLines{{u"山田"_s, u"太郎"_s}, {u"𠮷野"_s, u"①"_s}};
        // The encoders write no byte-order mark by default. The rows that need one put it in front
        // by hand, and the bare bytes serve the rows without a mark.
        QStringEncoder le(QStringConverter::Utf16LE);
        QStringEncoder be(QStringConverter::Utf16BE);
        const QByteArray utf16le = le.encode(tabbed);
        const QByteArray utf16be = be.encode(tabbed);
        QTest::newRow("UTF-16LE with its mark, CP932 chosen")
            << (QByteArray("\xFF\xFE") + utf16le) << 1 << true << tabbedLines;
        QTest::newRow("UTF-16BE with its mark, UTF-8 chosen")
            << (QByteArray("\xFE\xFF") + utf16be) << 2 << true << tabbedLines;
        // Tab, CR and LF have a zero byte each in UTF-16. Read in a byte-oriented character set
        // these are NULs, which are refused as in the plain ASCII row below.
        QTest::newRow("UTF-16LE without a mark") << utf16le << 1 << false << Lines{};
        QTest::newRow("UTF-16LE without a mark, UTF-8 chosen") << utf16le << 2 << false << Lines{};
        // The length of 5 is given because the text would otherwise end at its NUL.
        QTest::newRow("UTF-16LE holding a NUL")
            << (QByteArray("\xFF\xFE") + le.encode(QStringView(u"a\0b\r\n", 5))) << 1 << false << Lines{};
        // Qt's decoder takes these without an error.
        QTest::newRow("UTF-16BE with a surrogate alone") << QByteArray("\xFE\xFF\x00"
                                                                       "a\xDE\x2C\x00\r\x00\n",
                                                                       10)
                                                         << 1 << false << Lines{};
        // A single byte after the last complete code unit is enough to refuse the whole file.
        QTest::newRow("UTF-16LE with an odd last byte")
            << (QByteArray("\xFF\xFE") + utf16le + "\x5E") << 2 << false << Lines{};
        QTest::newRow("NUL in ASCII") << QByteArray("a\tb\r\nc\0\r\n", 9) << 1 << false << Lines{};
        // 0x81 begins a two-byte character, and the second byte is missing.
        QTest::newRow("CP932 lead byte at the end")
            << (storage::cp932::encode(u"山田\r\n") + "\x81") << 1 << false << Lines{};
        // The pair 85 40 has the form of a two-byte character but no character is assigned to it,
        // so it is refused and not replaced.
        QTest::newRow("CP932 code without a character") << QByteArray("a\x85\x40z\r\n") << 1 << false << Lines{};
        // The first byte of 山 in CP932 is 8E, which cannot begin a character in UTF-8.
        QTest::newRow("CP932 bytes as UTF-8") << storage::cp932::encode(u"山田\r\n") << 2 << false << Lines{};
        // B1 is a complete one-byte character, and F0 40 is the first code of the user-defined
        // area, which maps to U+E000. Such characters count as text.
        QTest::newRow("CP932 half-width kana and a user character")
            << QByteArray("\xB1\tb\xF0\x40\r\n") << 1 << true << Lines{{u"ｱ"_s, u"b\uE000"_s}};
    }

    void characterSets()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(bool, isText);
        QFETCH(Lines, lines);
        const QString path = m_dir.filePath(u"charset.txt"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
        f.close();
        const DelimitedFormat chosen = format(3, 3, encoding == 2 ? TextEncoding::Utf8 : TextEncoding::Cp932);
        exchange::DelimitedText text;
        // Filled beforehand to show that a refused file also clears the result; lines left from an
        // earlier read could otherwise be imported.
        text.lines = {{u"left over"_s}};
        const exchange::FileRead read = exchange::readDelimitedFile(path, chosen, 0, 72, text);
        QCOMPARE(read.outcome, isText ? exchange::ReadOutcome::Read : exchange::ReadOutcome::NotText);
        QCOMPARE(text.lines, lines);
        QString decoded;
        // The decoder on its own must come to the same verdict as the file reader.
        QCOMPARE(exchange::decodeText(bytes, chosen.encoding, decoded), isText);
    }

    void readingUtf8WithoutBom()
    {
        // No mark is written here, so the chosen character set alone decides how the bytes are
        // read.
        const QByteArray bytes = u"東京,大阪\n"_s.toUtf8();
        QCOMPARE(exchange::parseDelimited(bytes, format(1, 3, TextEncoding::Utf8), 0, 72).lines,
                 Lines({{u"東京"_s, u"大阪"_s}}));
        // The same bytes read as CP932 are not the text: the choice matters without a byte-order mark.
        QVERIFY(exchange::parseDelimited(bytes, format(1, 3), 0, 72).lines.first().first() != u"東京"_s);
    }

    void readingLimits()
    {
        QByteArray bytes;
        for (int i = 1; i <= 25; ++i)
            bytes += QByteArray::number(i) + ",a,b,c\r\n";
        // At most 10 lines of 2 fields each are kept from 25 lines of 4 fields.
        const exchange::DelimitedText text = exchange::parseDelimited(bytes, format(1, 3), 10, 2);
        QCOMPARE(text.lines.size(), 10);
        QCOMPARE(text.totalLines, 25); // the true size, for the capacity question
        QCOMPARE(text.lines.last(), QStringList({u"10"_s, u"a"_s}));
        // The field count is limited too: fields beyond the maximum are dropped and not counted.
        QCOMPARE(text.fieldCount, 2);
    }

    void writing_data()
    {
        QTest::addColumn<int>("delimiter");
        QTest::addColumn<int>("qualifier");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QByteArray>("bytes");

        // Nothing protects the comma in this form, so the two values would be read back as three.
        QTest::newRow("none keeps a comma as it is")
            << 1 << 3 << QStringList{u"a,b"_s, u"c"_s} << QByteArray("a,b,c\r\n");
        // With a qualifier each value is enclosed, even an empty one.
        QTest::newRow("double quote, plain values")
            << 1 << 1 << QStringList{u"a"_s, u""_s} << QByteArray("\"a\",\"\"\r\n");
        QTest::newRow("double quote doubled")
            << 1 << 1 << QStringList{u"say \"hi\""_s, u"x,y"_s} << QByteArray("\"say \"\"hi\"\"\",\"x,y\"\r\n");
        QTest::newRow("single quote, tab")
            << 3 << 2 << QStringList{u"it's"_s, u"z"_s} << QByteArray("'it''s'\t'z'\r\n");
        // 𠮷 is not in CP932 and becomes one question mark, although it is two code units in a
        // QString. 髙 is in CP932 and stays.
        QTest::newRow("CP932 replacement") << 2 << 3 << QStringList{u"𠮷野家"_s, u"髙"_s}
                                           << (QByteArray("?") + storage::cp932::encode(u"野家;髙\r\n"));
    }

    void writing()
    {
        QFETCH(int, delimiter);
        QFETCH(int, qualifier);
        QFETCH(QStringList, row);
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(u"out.txt"_s);
        QVERIFY(exchange::writeDelimitedFile(path, format(delimiter, qualifier), {row}));
        QCOMPARE(bytesOf(path), bytes);
        // With a qualifier every value comes back as written.
        if (qualifier != 3) {
            // Without a qualifier this cannot hold for all rows, as a delimiter within a value
            // would split it.
            exchange::DelimitedText back;
            QVERIFY(exchange::readDelimitedFile(path, format(delimiter, qualifier), 0, 72, back));
            QCOMPARE(back.lines, Lines{row});
        }
    }

    void writingUtf8HasBomAndReadsBackAsCp932Choice()
    {
        const QString path = m_dir.filePath(u"utf8.csv"_s);
        QVERIFY(exchange::writeDelimitedFile(path, format(1, 1, TextEncoding::Utf8), {{u"𠮷野家"_s, u"①"_s}}));
        QCOMPARE(bytesOf(path), QByteArray("\xEF\xBB\xBF") + u"\"𠮷野家\",\"①\"\r\n"_s.toUtf8());
        exchange::DelimitedText back;
        // The mark written with the file overrides the CP932 choice. 𠮷 does not exist in CP932, so
        // it can only come back if the bytes were read as UTF-8.
        QVERIFY(exchange::readDelimitedFile(path, format(1, 1, TextEncoding::Cp932), 0, 72, back));
        QCOMPARE(back.lines, Lines({{u"𠮷野家"_s, u"①"_s}}));
    }

    void failedWriteKeepsTheOldFile()
    {
        const QString folder = m_dir.filePath(u"locked"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + u"/old.csv"_s;
        QVERIFY(exchange::writeDelimitedFile(path, format(1, 3), {{u"old"_s}}));
        // Takes write access from the folder, not from the file. A writer that emptied old.csv in
        // place would still succeed, so the expected failure means that a new file has to be
        // created in the folder before the old one is replaced.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        QString error;
        const bool written = exchange::writeDelimitedFile(path, format(1, 3), {{u"new"_s}}, &error);
        // Restored before any check can leave the test, as the temporary directory could not be
        // deleted otherwise.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (written)
            QSKIP("the folder stays writable (running as root)");
        QVERIFY(!error.isEmpty());
        QCOMPARE(bytesOf(path), QByteArray("old\r\n"));
    }

    void missingFileFails()
    {
        exchange::DelimitedText text;
        QString error;
        QVERIFY(!exchange::readDelimitedFile(m_dir.filePath(u"none.csv"_s), format(1, 3), 0, 72, text, &error));
        QVERIFY(!error.isEmpty());
    }

    void values_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("cell");

        // Zero and no number are the same thing in a cell: both are empty.
        QTest::newRow("number 0") << u"n"_s << u"0"_s << u""_s;
        QTest::newRow("number letters") << u"n"_s << u"abc"_s << u""_s;
        // A half is rounded up here: rounding to the nearest even number would give 1,234.
        QTest::newRow("number rounded with separators") << u"n"_s << u"1234.5"_s << u"1,235"_s;
        QTest::newRow("number negative") << u"n"_s << u"-12"_s << u"-12"_s;
        // A number too long for the cell is dropped as a whole; cutting off digits would leave a
        // wrong number.
        QTest::newRow("number beyond the cells") << u"n"_s << u"123456789012"_s << u""_s;
        QTest::newRow("date without zeros") << u"d"_s << u"2004/2/3"_s << u"2004/02/03"_s;
        // A real calendar date, but before the range that is accepted.
        QTest::newRow("date 1899") << u"d"_s << u"1899/12/31"_s << u""_s;
        // Heisei 16 is 1988 + 16 = 2004.
        QTest::newRow("era date") << u"d"_s << u"平成16年5月1日"_s << u"2004/05/01"_s;
        QTest::newRow("date words") << u"d"_s << u"soon"_s << u""_s;
        QTest::newRow("check 1") << u"c"_s << u"1"_s << u"1"_s;
        // Only the outcome for this one mark is fixed here: a full-width V does not count as a set
        // check.
        QTest::newRow("check full-width V") << u"c"_s << u"Ｖ"_s << u"0"_s;
        QTest::newRow("check empty") << u"c"_s << u""_s << u"0"_s;
    }

    void values()
    {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, cell);
        const QString got = kind == u"n"   ? exchange::importedNumber(field, 0, true)
                            : kind == u"d" ? exchange::importedDate(field)
                                           : exchange::importedCheck(field);
        QCOMPARE(got, cell);
    }

    void longTextIsCutAtACharacter()
    {
        bool cut = false;
        // 90 characters: 39 ASCII, then full-width ones; 40 bytes end inside the first full-width one.
        const QString value = QString(39, u'a') + QString(51, QChar(0x3042));
        // The 40th byte would be the first half of a two-byte character, so the text ends at 39
        // bytes and not at 40.
        QCOMPARE(exchange::importedText(value, exchange::kCellTextBytes, &cut), QString(39, u'a'));
        QVERIFY(cut);
        // The flag is still true from the call before, so this also shows that it is cleared when
        // nothing is cut.
        QCOMPARE(exchange::importedText(u"a\tb"_s, 40, &cut), u"a b"_s);
        QVERIFY(!cut);
    }

    void mapping_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("fieldCount");
        QTest::addColumn<QStringList>("expected"); // items 1, 2, 37 (number), 49 (date), 61 (check)

        // Five items are selected, so the fields x and y have no item to go to and are dropped.
        QTest::newRow("more fields than items")
            << QStringList{u"a"_s, u"b"_s, u"5"_s, u"2004/2/3"_s, u"1"_s, u"x"_s, u"y"_s} << 7
            << QStringList{u"a"_s, u"b"_s, u"5"_s, u"2004/02/03"_s, u"1"_s};
        // Items without a field get empty cells. The check is empty too, not the "0" that
        // importedCheck() gives for an empty field.
        QTest::newRow("fewer fields") << QStringList{u"a"_s, u"b"_s} << 2
                                      << QStringList{u"a"_s, u"b"_s, u""_s, u""_s, u""_s};
        // The line is shorter than the file is wide; its missing fields are treated as in the row
        // before.
        QTest::newRow("short line in a wider file")
            << QStringList{u"a"_s} << 5 << QStringList{u"a"_s, u""_s, u""_s, u""_s, u""_s};
    }

    void mapping()
    {
        QFETCH(QStringList, fields);
        QFETCH(int, fieldCount);
        QFETCH(QStringList, expected);
        exchange::ItemSelection selection = noItems();
        for (int item : {1, 2, 37, 49, 61})
            selection[size_t(item - 1)] = true;
        const storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
        // Fields go to the selected items in ascending order of the item number, not to the item
        // at the field's own position: the third field lands in item 37.
        const QStringList cells = exchange::basicCellsOfLine(fields, fieldCount, selection, items);
        QCOMPARE(cells.size(), 72);
        QCOMPARE((QStringList{cells[0], cells[1], cells[36], cells[48], cells[60]}), expected);
        // Unselected items stay empty.
        QVERIFY(cells[2].isEmpty() && cells[37].isEmpty() && cells[61].isEmpty());
    }

    void importIntoGroup()
    {
        QVERIFY(freshDataFolder(m_data, m_dir.filePath(u"import/"_s), m_emptyGroupFile));

        exchange::ItemSelection selection = noItems();
        for (int item : {1, 37, 49, 61})
            selection[size_t(item - 1)] = true;
        // The second line holds a value its item cannot take in all four places: a text that is
        // too long, letters for a number, a date before the range and a mark that is no check.
        const Lines lines = {{u"山田"_s, u"1234.5"_s, u"2004/2/3"_s, u"1"_s},
                             {QString(90, QChar(0x3042)), u"abc"_s, u"1899/1/1"_s, u"Ｖ"_s}};
        exchange::CustomerImport result;
        QVERIFY(exchange::importCustomerLines(m_data, 1, lines, 4, selection, result));
        QCOMPARE(result.added.size(), 2);
        // Only the long text counts as cut. The number and the date that were dropped do not add
        // to it.
        QCOMPARE(result.adjusted.cut, 1);
        // Ids rise in the order of the lines, so the list shows the customers in the order of the
        // file.
        QVERIFY(result.added[0].id < result.added[1].id);

        QList<storage::CustomerListEntry> list;
        QVERIFY(storage::loadCustomerList(m_data, 1, {}, list));
        // The entries returned by the import must equal those loaded afresh, so that a caller can
        // add them to a list without reading the database again.
        QCOMPARE(list, result.added);

        storage::CustomerRecord first;
        QCOMPARE(storage::loadCustomer(m_data, 1, result.added[0].id, first), storage::CustomerLoad::Loaded);
        QCOMPARE(first.qStr[0], u"山田"_s);
        // Items 37, 49 and 61 are the first of their kinds, so they land at index 0 of their
        // columns. The number is stored already rounded, the date as the integer yyyymmdd.
        QCOMPARE(first.dNum[0], 1235.0);
        QCOMPARE(first.lDte[0], 20040203);
        QCOMPARE(first.iChk[0], qint16(1));
        QCOMPARE(first.lDteUpd, 20040501);
        // The stored values turned back into cell texts: separators and slashes belong to the text
        // form only.
        const QStringList cells = storage::basicCellTexts(first);
        QCOMPARE(cells[36], u"1,235"_s);
        QCOMPARE(cells[48], u"2004/02/03"_s);
        // A later save of the same texts changes nothing.
        storage::CustomerRecord saved = first;
        // Works because the clock stands still: the update date set by a save on the same day is
        // the one already stored.
        QVERIFY(storage::saveCustomer(m_data, 1, saved));
        QCOMPARE(saved, first);

        storage::CustomerRecord second;
        QCOMPARE(storage::loadCustomer(m_data, 1, result.added[1].id, second), storage::CustomerLoad::Loaded);
        // The 90 characters are cut to 20, which fill the 40 bytes of the cell.
        QCOMPARE(second.qStr[0], QString(20, QChar(0x3042)));
        // Values that could not be read are stored as 0, not refused with the line, and a stored 0
        // is shown as an empty cell.
        QCOMPARE(second.dNum[0], 0.0);
        QCOMPARE(second.lDte[0], 0);
        QCOMPARE(second.iChk[0], qint16(0));
        QCOMPARE(storage::basicCellTexts(second)[36], QString());
    }

    void exportLine()
    {
        storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
        // Index 1 is the second number item, item 38, whose cell is index 37.
        items.numberDecimals[1] = 3; // two places
        QStringList cells(72);
        cells[0] = u"a,b"_s;
        cells[36] = u"1,235"_s;
        cells[37] = u"1,234.50"_s;
        cells[48] = u"2004/02/03"_s;
        cells[60] = u"1"_s;
        // The comma in the first cell and the separators in the numbers have to survive being
        // packed into one list line and split again.
        const QString line = storage::buildListLine(cells, 20040501, 0, u"0"_s);
        exchange::ItemSelection selection = noItems();
        for (int item : {1, 2, 37, 38, 39, 49, 61, 62})
            selection[size_t(item - 1)] = true;
        // Numbers lose their separators but keep their decimals: 1,234.50 becomes 1234.50. An
        // empty number or text stays empty, while the empty check of item 62 is written as "0".
        QCOMPARE(exchange::exportFieldsOfListLine(line, selection, items),
                 QStringList({u"a,b"_s, u""_s, u"1235"_s, u"1234.50"_s, u""_s, u"2004/02/03"_s, u"1"_s, u"0"_s}));
    }

    void historyRows()
    {
        const storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
        // A history line has seven cells: a check, a date, four that are taken as they are and a
        // number. The check, date and number are converted like those of the basic items.
        QCOMPARE(
            exchange::historyCellsOfLine({u"Ｖ"_s, u"2004/2/3"_s, u"x"_s, u""_s, u""_s, u""_s, u"1234.5"_s}, items),
            QStringList({u"0"_s, u"2004/02/03"_s, u"x"_s, u""_s, u""_s, u""_s, u"1,235"_s}));
        // A line that is too short is filled up to seven cells with empty ones.
        QCOMPARE(exchange::historyCellsOfLine({u"1"_s}, items),
                 QStringList({u"1"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s}));
        // The reverse direction: an empty check is written as "0" and the number loses its
        // separator.
        QCOMPARE(
            exchange::historyExportFields({u""_s, u"2004/02/03"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"1,235"_s}, items),
            QStringList({u"0"_s, u"2004/02/03"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"1235"_s}));
    }

    void roundTrip()
    {
        const QString python = QStandardPaths::findExecutable(u"python3"_s);
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        QVERIFY(freshDataFolder(m_data, m_dir.filePath(u"roundtrip/"_s), m_emptyGroupFile));
        const QList<storage::CustomerRecord> originals = storeGenerated(1, 200);
        QCOMPARE(originals.size(), 200);
        const QString path = m_dir.filePath(u"roundtrip.csv"_s);
        // CP932 with commas and double quotes, which the default settings of Python's csv reader
        // can read.
        QVERIFY(exchange::writeDelimitedFile(path, format(1, 1), exportRows(1)));

        // Another program's CSV reader sees the stored values.
        QProcess p;
        // newline='' leaves the line breaks to the csv reader. json.dumps writes other than ASCII
        // characters as escapes, so the character set of the standard output does not matter.
        p.start(python, {u"-c"_s,
                         u"import csv, json, sys\n"
                         u"rows = list(csv.reader(open(sys.argv[1], encoding='cp932', newline='')))\n"
                         u"sys.stdout.write(json.dumps(rows))"_s,
                         path});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QJsonArray read = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        // Checked before the loop, which uses the same index for the rows and the originals.
        QCOMPARE(read.size(), 200);
        for (int i = 0; i < 200; ++i) {
            const storage::CustomerRecord &r = originals[i];
            const QJsonArray fields = read[i].toArray();
            QCOMPARE(fields.size(), 72);
            for (int k = 0; k < 36; ++k)
                QCOMPARE(fields[k].toString(), r.qStr[size_t(k)]);
            for (int k = 0; k < 12; ++k) {
                // An empty field converts to 0, which is how a missing number is stored. A field
                // with a thousands separator would convert to 0 as well and fail against the
                // stored number.
                QCOMPARE(fields[36 + k].toString().toDouble(), r.dNum[size_t(k)]);
                QCOMPARE(fields[48 + k].toString(), storage::formatDate(r.lDte[size_t(k)], 1));
                QCOMPARE(fields[60 + k].toString(), QString::number(r.iChk[size_t(k)]));
            }
        }

        // Imported again into an empty group: the same stored columns.
        exchange::DelimitedText text;
        QVERIFY(exchange::readDelimitedFile(path, format(1, 1), 20000, 72, text));
        exchange::CustomerImport result;
        QVERIFY(exchange::importCustomerLines(m_data, 2, text.lines, text.fieldCount,
                                              exchange::TextExchangeOptions::allItems(), result));
        // No text was cut and no line break replaced: the stored values all fit their cells when
        // they come back.
        QCOMPARE(result.adjusted, exchange::ValueAdjustments());
        compareStored(2, result.added, originals);
    }

    // The export read by LibreOffice Calc as a user opens a CSV file (the import's defaults) and saved by
    // it as CSV in the character set of the row: imported again, every stored value comes back.
    void libreOfficeRoundTrip_data()
    {
        QTest::addColumn<int>("calcCharset"); // LibreOffice's number of the character set it writes
        QTest::addColumn<int>("encoding");    // the character set chosen for the import
        QTest::newRow("Shift_JIS") << 64 << 1;
        QTest::newRow("Japanese (Windows-932)") << 60 << 1;
        QTest::newRow("UTF-8") << 76 << 2;
    }
    void libreOfficeRoundTrip()
    {
        QFETCH(int, calcCharset);
        QFETCH(int, encoding);
        const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        // One folder for each row, so the profile, the exported file and the converted file are
        // not shared between the character sets.
        const QString folder = m_dir.filePath(u"calc-%1/"_s.arg(calcCharset));
        QVERIFY(freshDataFolder(m_data, folder, m_emptyGroupFile));
        const QList<storage::CustomerRecord> originals = storeGenerated(1, 60);
        const QString exported = folder + u"export.csv"_s;
        QVERIFY(exchange::writeDelimitedFile(exported, format(1, 1), exportRows(1)));

        QProcess calc;
        // The profile of its own keeps this run apart from a LibreOffice the user has open. In the
        // filter options 44 and 34 are the codes of the comma and the double quote, then come the
        // character set and the first line to read. The separate output folder keeps the result,
        // which has the same name, from replacing the exported file.
        calc.start(soffice, {u"-env:UserInstallation="_s + QUrl::fromLocalFile(folder + u"profile"_s).toString(),
                             u"--headless"_s, u"--infilter=CSV:44,34,64,1"_s, u"--convert-to"_s,
                             u"csv:Text - txt - csv (StarCalc):44,34,%1,1"_s.arg(calcCharset), u"--outdir"_s,
                             folder + u"calc"_s, exported});
        QVERIFY(calc.waitForFinished(180000));
        QCOMPARE(calc.exitCode(), 0);
        const QString saved = folder + u"calc/export.csv"_s;
        // An exit code of 0 is not taken as proof that the file was written; if it is missing, the
        // error output is shown as the reason.
        QVERIFY2(QFile::exists(saved), calc.readAllStandardError().constData());
        QVERIFY(bytesOf(saved) != bytesOf(exported)); // Calc wrote a file of its own

        exchange::DelimitedText text;
        // Only the character set follows the row; the delimiter and the qualifier are those passed
        // to LibreOffice.
        QVERIFY(exchange::readDelimitedFile(
            saved, format(1, 1, encoding == 2 ? TextEncoding::Utf8 : TextEncoding::Cp932), 20000, 72, text));
        exchange::CustomerImport result;
        QVERIFY(exchange::importCustomerLines(m_data, 2, text.lines, text.fieldCount,
                                              exchange::TextExchangeOptions::allItems(), result));
        QCOMPARE(result.adjusted, exchange::ValueAdjustments());
        compareStored(2, result.added, originals);
    }

    void addressBook()
    {
        const QString path = m_dir.filePath(u"tmp.bab"_s);
        // The empty address in the middle still gets a card, so the number of cards equals the
        // number of addresses.
        QVERIFY(exchange::writeAddressBook(path, {u"a@example.jp"_s, QString(), u"山田@example.jp"_s}));
        const QByteArray bytes = bytesOf(path);
        QVERIFY(bytes.endsWith("\r\n"));
        // The last LF is taken off so that splitting leaves no empty line at the end; each line
        // keeps its CR for the check below.
        const QList<QByteArray> lines = bytes.chopped(1).split('\n');
        // Three cards of seven lines each. The address is the third line of a card, hence the
        // indexes 2, 9 and 16 below.
        QCOMPARE(lines.size(), 21);
        for (const QByteArray &l : lines)
            QVERIFY(l.endsWith('\r'));
        QCOMPARE(lines[2], QByteArray("EMAIL;PREF:a@example.jp\r"));
        QCOMPARE(lines[9], QByteArray("EMAIL;PREF:\r"));
        // The file is written in CP932, not in UTF-8.
        QCOMPARE(lines[16], "EMAIL;PREF:" + storage::cp932::encode(u"山田") + "@example.jp\r");
        QVERIFY(bytes.startsWith("BEGIN:VCARD\r\nFN:\r\nEMAIL;PREF:a@example.jp\r\nNOTE:\r\nX-BECKY-NICKNAME:\r\n"));
        QVERIFY(bytes.contains("URL:\r\nEND:VCARD\r\nBEGIN:VCARD\r\n"));
    }

    void vcardFolding()
    {
        // 80 ASCII octets: 75, then a space and 5.
        const QByteArray ascii = exchange::vcardFolded(QString(80, u'x'));
        QCOMPARE(ascii, QByteArray(75, 'x') + "\r\n " + QByteArray(5, 'x') + "\r\n");
        // Three-octet characters never split: 25 of them fill 75 octets, a continuation holds 24.
        const QString kana(60, QChar(0x3042));
        const QList<QByteArray> lines = exchange::vcardFolded(kana).split('\n');
        QCOMPARE(lines.size(), 4); // 25 + 24 + 11 characters and the empty tail after the last LF
        // The lines still end in CR here because the split was made at LF, hence the added 1.
        QCOMPARE(lines[0].size(), 75 + 1);
        // The space that marks a continuation counts towards the 75 octets: 1 + 24 * 3 = 73, and
        // another character would make it 76.
        QCOMPARE(lines[1].size(), 1 + 72 + 1);
        QVERIFY(lines[2].startsWith(' '));
        // Unfolding by taking off each CR and each leading space must give back the text with no
        // character damaged.
        QCOMPARE(QString::fromUtf8(lines[0].chopped(1) + lines[1].mid(1).chopped(1) + lines[2].mid(1).chopped(1)),
                 kana);
        // A backslash is doubled and a line break becomes the two characters \n, so the value
        // stays on one logical line.
        QCOMPARE(exchange::vcardEscaped(u"a,b;c\\d\ne"_s), u"a\\,b\\;c\\\\d\\ne"_s);
    }

    void vcardCards()
    {
        const storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
        const exchange::VCardItems fields = exchange::vcardItemsOf(items);
        // These are item numbers counted from 1, so item 6 is found in cells[5]. A 0, as in org,
        // means that no item was found for the field.
        QCOMPARE(fields.names, QList<int>({6, 7, 8}));
        QCOMPARE(fields.kana, 9);
        QCOMPARE(fields.phone, 10);
        QCOMPARE(fields.fax, 11);
        QCOMPARE(fields.mobile, 12);
        QCOMPARE(fields.address, QList<int>({4, 5}));
        QCOMPARE(fields.notes, QList<int>({1, 2}));
        QCOMPARE(fields.org, 0);

        QStringList cells(72);
        cells[0] = u"C001"_s;
        cells[2] = u"100-0001"_s;
        cells[3] = u"東京都千代田区"_s;
        cells[4] = u"皇居前;ビル,3F"_s;
        cells[5] = u"山田"_s;
        cells[6] = u"太郎"_s;
        cells[8] = u"やまだ たろう"_s;
        cells[9] = u"03-1234-5678"_s;
        cells[12] = u"taro@example.jp"_s;
        cells[13] = u"https://example.jp/"_s;
        // The second customer has 72 empty cells and shows what is left of a card without values.
        const QByteArray bytes =
            exchange::vcardBytes({{u"260101090000"_s, cells}, {u"260101090001"_s, QStringList(72)}}, fields, items);
        QVERIFY(bytes.endsWith("\r\n"));
        const QList<QByteArray> lines = bytes.chopped(1).split('\n');
        for (const QByteArray &l : lines) {
            QVERIFY2(l.endsWith('\r'), l.constData());
            // The limit is counted in octets of the encoded line, without its line break.
            QVERIFY(l.size() - 1 <= 75);
        }
        const QStringList text = QString::fromUtf8(bytes).split(u"\r\n"_s);
        // The first address cell is split into prefecture and city and the second one goes to the
        // street part, with its semicolon and comma escaped so that they do not act as separators.
        // The phonetic name is divided at its space. Whole lines can be compared since none of
        // them is long enough to be folded.
        const QStringList expectedFirst = {u"BEGIN:VCARD"_s,
                                           u"VERSION:3.0"_s,
                                           u"UID:"_s + exchange::vcardUid(u"260101090000"_s),
                                           u"FN:山田 太郎"_s,
                                           u"N:山田;;;;"_s,
                                           u"X-PHONETIC-LAST-NAME:やまだ"_s,
                                           u"X-PHONETIC-FIRST-NAME:たろう"_s,
                                           u"SORT-STRING:やまだ たろう"_s,
                                           u"ADR;TYPE=POSTAL:;;皇居前\\;ビル\\,3F;千代田区;東京都;100-0001;"_s,
                                           u"TEL;TYPE=VOICE:03-1234-5678"_s,
                                           u"EMAIL;TYPE=INTERNET:taro@example.jp"_s,
                                           u"URL:https://example.jp/"_s,
                                           u"NOTE:顧客コード：C001"_s,
                                           u"END:VCARD"_s};
        QCOMPARE(text.mid(0, expectedFirst.size()), expectedFirst);
        // FN and N are written even when empty, as vCard 3.0 requires both; the other lines are
        // left out when they have no value.
        QCOMPARE(text.mid(expectedFirst.size(), 6),
                 QStringList({u"BEGIN:VCARD"_s, u"VERSION:3.0"_s, u"UID:"_s + exchange::vcardUid(u"260101090001"_s),
                              u"FN:"_s, u"N:;;;;"_s, u"END:VCARD"_s}));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included after
// it because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestTextExchange)
#include "tst_textexchange.moc"
