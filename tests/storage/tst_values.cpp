/*
 * Checks the value functions of the storage code against tables of input and expected output:
 * dates, numbers, typed values, clipboard text and record ids. Qt Test first calls the slot whose
 * name ends in _data to fill a table, then runs the matching slot once per row, which fetches the
 * columns by name and compares the function's result. The clock is the shared state: it is set to
 * a fixed moment before each run, because several expected values depend on the current date or
 * second. The record id tests also work on a real database file in a temporary folder.
 */
#include "platform/clock.h"
#include "storage/engine.h"
#include "storage/values.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace storage;

// Qt Test finds its tests by introspection: private slots run in the order of declaration, except
// init, cleanup and those ending in _data, which it calls around or before the others. A test with
// a table needs both slots, and the column names and types must agree between them.
class TestValues : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row as well as before every plain test, so a test may move the clock
    // without affecting the next one.
    void init();
    void cleanup();

    void parseDate_data();
    void parseDate();
    void parseDateRoundTripsEveryForm();
    void formatDate_data();
    void formatDate();
    void eraDates_data();
    void eraDates();
    void formatNumber_data();
    void formatNumber();
    void normalizeNumberText_data();
    void normalizeNumberText();
    void toTypedValue_data();
    void toTypedValue();
    void numberTextUnits_data();
    void numberTextUnits();
    void trimSpaces();
    void splitClip_data();
    void splitClip();
    void joinClip_data();
    void joinClip();
    void newRecordId();
    void newRecordIdGivesUpWhenTheSecondIsFull();
};

void TestValues::init()
{
    // The date supplies 20040501 for "now", for form input of -1 and for a missing year. The ten
    // seconds after midnight supply the 00010 inside the ids that newRecordId is expected to
    // build.
    platform::testing::setNow(QDateTime(QDate(2004, 5, 1), QTime(0, 0, 10)));
}

void TestValues::cleanup()
{
    // Passes an empty QDateTime so that the fixed moment is not left set once a test has ended.
    platform::testing::setNow({});
}

// A stored date is the integer year * 10000 + month * 100 + day, so 2004/05/01 is 20040501. Text
// that gives no acceptable date is expected as 0, without a separate error result.
void TestValues::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    // The word for the current date is matched without regard to case and with a trailing space
    // allowed; the result comes from the fixed clock.
    QTest::newRow("now") << u"now"_s << 20040501;
    QTest::newRow("NOW and a space") << u"NOW "_s << 20040501;
    QTest::newRow("empty") << QString() << 0;
    // The accepted range runs from 1900/01/01 to 2099/12/31 inclusive, so these rows sit directly
    // on both sides of each end.
    QTest::newRow("before 1900") << u"1899/12/31"_s << 0;
    QTest::newRow("2100") << u"2100/01/01"_s << 0;
    QTest::newRow("first valid") << u"1900/01/01"_s << 19000101;
    QTest::newRow("last valid") << u"2099/12/31"_s << 20991231;
    // Being in range is not enough: the day must exist. February 30 gives 0 while February 29 of
    // the leap year 2004 is kept.
    QTest::newRow("no such day") << u"2004/02/30"_s << 0;
    QTest::newRow("leap day") << u"2004/2/29"_s << 20040229;
    QTest::newRow("hyphens") << u"2004-5-1"_s << 20040501;
    // Without separators exactly eight digits are needed, read as yyyymmdd. They pass the same
    // range and calendar checks, and seven or nine digits give 0 instead of a guess.
    QTest::newRow("eight digits") << u"20250101"_s << 20250101;
    QTest::newRow("eight full-width digits") << u"２００４０５０１"_s << 20040501;
    QTest::newRow("eight digits, first valid") << u"19000101"_s << 19000101;
    QTest::newRow("eight digits, no such day") << u"20250230"_s << 0;
    QTest::newRow("eight digits, before 1900") << u"18991231"_s << 0;
    QTest::newRow("seven digits") << u"2025011"_s << 0;
    QTest::newRow("nine digits") << u"202501011"_s << 0;
    QTest::newRow("full-width") << u"２００４／０５／０１"_s << 20040501;
    // Slashes and hyphens are each accepted, but one date may not combine them.
    QTest::newRow("mixed separators") << u"2004/05-01"_s << 0;
    // With no year given, the year of the clock is used: 12/31 becomes 20041231 because the clock
    // stands in 2004.
    QTest::newRow("month and day") << u"12/31"_s << 20041231;
    QTest::newRow("month and day in kanji") << u"5月1日"_s << 20040501;
    QTest::newRow("not a date") << u"abc"_s << 0;
    // An era year is turned into a calendar year by adding the year before the era began: Heisei
    // 16 is 1988 + 16 = 2004. The era may be written in kanji or as a letter of either case.
    QTest::newRow("heisei") << u"平成16年5月1日"_s << 20040501;
    QTest::newRow("heisei letter") << u"H16/5/1"_s << 20040501;
    QTest::newRow("heisei lower-case") << u"h16.05.01"_s << 20040501;
    // The first year of an era is written 元 instead of 1, so Reiwa 元 is 2018 + 1 = 2019.
    QTest::newRow("reiwa first year") << u"令和元年5月1日"_s << 20190501;
    QTest::newRow("reiwa letter") << u"R2/1/15"_s << 20200115;
    QTest::newRow("showa") << u"昭和64年1月7日"_s << 19890107;
    QTest::newRow("showa letter") << u"S50/10/10"_s << 19751010;
    QTest::newRow("taisho") << u"大正元年8月1日"_s << 19120801;
    // The lower limit applies after the era has been converted: Meiji 32 is 1867 + 32 = 1899 and
    // is refused, while Meiji 33 is 1900 and is accepted.
    QTest::newRow("meiji before 1900") << u"明治32年12月31日"_s << 0;
    QTest::newRow("meiji") << u"M33/1/1"_s << 19000101;
    QTest::newRow("era year zero") << u"H0/1/1"_s << 0;
    QTest::newRow("era with spaces") << u"平成 16年 5月 1日"_s << 20040501;
}

void TestValues::parseDate()
{
    QFETCH(QString, text);
    QFETCH(int, stored);
    QCOMPARE(storage::parseDate(text), stored);
}

// Whatever formatDate shows in forms 1 to 5 must be readable again by parseDate, or a date shown
// and then read back would change. That includes the padded forms, with spaces before month and
// day.
void TestValues::parseDateRoundTripsEveryForm()
{
    // The values cover both ends of the range, a one-digit month and day, where the forms differ
    // in padding, and a two-digit month and day.
    for (int value : {19000101, 20040105, 20041231, 20991231}) {
        for (int form = 1; form <= 5; ++form)
            QCOMPARE(storage::parseDate(storage::formatDate(value, form)), value);
    }
}

void TestValues::eraDates_data()
{
    // Both sides of every era boundary, the first storable date, and the era letters typed either case.
    QTest::addColumn<int>("stored");
    // The text expected from formatEraDate: the era in kanji, 元 for year 1, and month and day
    // without leading zeros.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("typed");
    QTest::newRow("明治33年") << 19000101 << u"明治33年1月1日"_s << QStringList{u"M33/1/1"_s, u"m33.01.01"_s};
    QTest::newRow("明治45年最後") << 19120729 << u"明治45年7月29日"_s << QStringList{u"M45/7/29"_s};
    QTest::newRow("大正元年") << 19120730 << u"大正元年7月30日"_s << QStringList{u"T1/7/30"_s, u"大正1年7月30日"_s};
    // Eras change on a day, not at a new year: 1926/12/24 is still Taisho 15 and the next day is
    // Showa 元. A conversion that went by the year alone would fail on such pairs.
    QTest::newRow("大正15年最後") << 19261224 << u"大正15年12月24日"_s << QStringList{u"t15-12-24"_s};
    QTest::newRow("昭和元年") << 19261225 << u"昭和元年12月25日"_s << QStringList{u"S1/12/25"_s};
    QTest::newRow("昭和64年最後") << 19890107 << u"昭和64年1月7日"_s << QStringList{u"S64/1/7"_s};
    QTest::newRow("平成元年") << 19890108 << u"平成元年1月8日"_s << QStringList{u"H1/1/8"_s, u"Ｈ１／１／８"_s};
    QTest::newRow("平成31年最後") << 20190430 << u"平成31年4月30日"_s << QStringList{u"H31/4/30"_s};
    QTest::newRow("令和元年") << 20190501 << u"令和元年5月1日"_s << QStringList{u"R1/5/1"_s, u"r01/05/01"_s};
    QTest::newRow("令和81年最後") << 20991231 << u"令和81年12月31日"_s << QStringList{u"R81/12/31"_s};
}

// Goes both ways: the stored number must give the shown text, and both that text and each typed
// variant must lead back to the same number.
void TestValues::eraDates()
{
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(QStringList, typed);
    QCOMPARE(storage::formatEraDate(stored), shown);
    QCOMPARE(storage::parseDate(shown), stored);
    for (const QString &text : typed)
        QCOMPARE(storage::parseDate(text), stored);
}

void TestValues::formatDate_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("text");
    QTest::newRow("form 1") << 20040501 << 1 << u"2004/05/01"_s;
    QTest::newRow("form 2") << 20040501 << 2 << u"2004年05月01日"_s;
    QTest::newRow("form 3") << 20040501 << 3 << u"2004年5月1日"_s;
    // Forms 4 and 5 agree for one-digit months and days. Form 4 pads them to two places, so 12月
    // gets no space, while form 5 puts one space before the number whatever its length.
    QTest::newRow("form 4") << 20040501 << 4 << u"2004年 5月 1日"_s;
    QTest::newRow("form 5") << 20040501 << 5 << u"2004年 5月 1日"_s;
    // A form number outside the known ones falls back to the layout of form 1, as 9 and 0 show.
    QTest::newRow("other form") << 20040501 << 9 << u"2004/05/01"_s;
    QTest::newRow("first day, form 1") << 19000101 << 1 << u"1900/01/01"_s;
    QTest::newRow("last day, form 0") << 20991231 << 0 << u"2099/12/31"_s;
    QTest::newRow("form 4 two digits") << 20041231 << 4 << u"2004年12月31日"_s;
    QTest::newRow("form 5 one space each") << 20040105 << 5 << u"2004年 1月 5日"_s;
    QTest::newRow("form 5 two digits") << 20041231 << 5 << u"2004年 12月 31日"_s;
    // A number that is no storable date gives empty text, whether it is 0, out of range or a day
    // missing from the calendar such as 20040231.
    QTest::newRow("zero") << 0 << 1 << QString();
    QTest::newRow("2100") << 21000101 << 1 << QString();
    QTest::newRow("before 1900") << 18991231 << 1 << QString();
    QTest::newRow("not a calendar day") << 20040231 << 1 << QString();
    // -1 stands for the current day, so this result also depends on the fixed clock.
    QTest::newRow("today") << -1 << 3 << u"2004年5月1日"_s;
}

void TestValues::formatDate()
{
    QFETCH(int, stored);
    QFETCH(int, form);
    QFETCH(QString, text);
    QCOMPARE(storage::formatDate(stored, form), text);
}

void TestValues::formatNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("thousands");
    QTest::addColumn<int>("rounding");
    QTest::addColumn<int>("maxIntegerDigits");
    QTest::addColumn<int>("fieldWidth");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("dropSign");
    QTest::addColumn<bool>("blankWhenZero");
    QTest::addColumn<QString>("result");

    // Builds a row with the rarely changed settings as defaults, so that a case names only what it
    // is about. The result comes before those defaults in the parameters but last in the stream,
    // since values must be streamed in the order of the addColumn calls.
    auto row = [](const char *name, const QString &text, int decimals, bool thousands, int rounding,
                  const QString &result, int maxInt = 14, int width = 0, int maxLength = 0, bool dropSign = false,
                  bool blank = false) {
        QTest::newRow(name) << text << decimals << thousands << rounding << maxInt << width << maxLength << dropSign
                            << blank << result;
    };
    row("minus zero has no sign", u"-0.00"_s, 2, false, 0, u"0.00"_s);
    row("rounds half up with separator", u"1234.5"_s, 0, true, 0, u"1,235"_s);
    row("carry into the integer part", u"99.996"_s, 2, false, 0, u"100.00"_s);
    // Text without a number counts as zero and still gets its decimal places, unless blankWhenZero
    // turns that zero into empty text.
    row("not a number", u"abc"_s, 0, false, 0, u"0"_s);
    row("not a number, two places", u"abc"_s, 2, false, 0, u"0.00"_s);
    row("not a number, blank", u"abc"_s, 2, false, 0, QString(), 14, 0, 0, false, true);
    // A number with more integer digits than maxIntegerDigits is replaced by zero as a whole, not
    // cut to fit: 15 digits fail the limit of 14, and 12345 fails a limit of 4.
    row("15 integer digits", u"123456789012345"_s, 0, false, 0, u"0"_s);
    row("14 integer digits", u"12345678901234"_s, 0, true, 0, u"12,345,678,901,234"_s);
    row("more digits than allowed", u"12345"_s, 0, false, 0, u"0"_s, 4);
    // Mode 1 rounds up when the first dropped digit is not 0, and looks no further. 1.001 at two
    // places drops a 1 and becomes 1.01; 1.0001 drops 0 first and stays 1.00.
    row("mode 1 looks at the next digit", u"1.001"_s, 2, false, 1, u"1.01"_s);
    row("mode 1 only the next digit", u"1.0001"_s, 2, false, 1, u"1.00"_s);
    row("mode 0 below five", u"1.004"_s, 2, false, 0, u"1.00"_s);
    // Mode -1 simply cuts the surplus digits, so 1.999 stays 1.99.
    row("truncate", u"1.999"_s, 2, false, -1, u"1.99"_s);
    // Rounding works on the size of the number and puts the sign back, so a half moves away from
    // zero. The case also guards against going through a double, where 1.005 lies slightly below
    // its decimal value and would round to 1.00.
    row("symmetric for negatives", u"-1.005"_s, 2, false, 0, u"-1.01"_s);
    row("negative with separator", u"-1234567.891"_s, 2, true, 0, u"-1,234,567.89"_s);
    row("no places carries the integer", u"9.5"_s, 0, false, 0, u"10"_s);
    row("pads the fraction", u"3"_s, 3, false, 0, u"3.000"_s);
    // The sign is settled after rounding: -0.001 becomes 0.00, and a zero must not show a minus.
    row("rounds to zero without a sign", u"-0.001"_s, 2, false, 0, u"0.00"_s);
    row("decimals out of range", u"1"_s, 5, false, 0, u"0.00000"_s);
    // fieldWidth pads on the left with spaces, and the sign takes up one of the places. A number
    // wider than the field becomes zero, and that zero is not padded.
    row("field width pads", u"12"_s, 0, false, 0, u"   12"_s, 14, 5);
    row("field width counts the sign", u"-12"_s, 0, false, 0, u"  -12"_s, 14, 5);
    row("field width exact", u"12345"_s, 0, false, 0, u"12345"_s, 14, 5);
    row("field width too small", u"123456"_s, 0, false, 0, u"0"_s, 14, 5);
    // maxLength counts every character of the finished text, including the point: 12345.67 has 8
    // and exceeds 6, while 1234.5 has exactly 6 and stays.
    row("maximum length", u"12345.67"_s, 2, false, 0, u"0.00"_s, 14, 0, 6);
    row("maximum length fits", u"1234.5"_s, 1, false, 0, u"1234.5"_s, 14, 0, 6);
    row("drop sign", u"-5"_s, 0, false, 0, u"5"_s, 14, 0, 0, true);
    row("blank when zero", u"0"_s, 1, false, 0, QString(), 14, 0, 0, false, true);
    // Blanking does not touch a value that rounds to something other than zero: 0.05 at one place
    // is 0.1.
    row("blank keeps other values", u"0.05"_s, 1, false, 0, u"0.1"_s, 14, 0, 0, false, true);
    // The separator counts towards the length: 1,234 has five characters against a limit of 4. The
    // zero that replaces it is then blanked.
    row("too long for the field, blank", u"1234"_s, 0, true, 0, QString(), 14, 0, 4, false, true);
    row("free text", u"¥1,234円"_s, 0, true, 0, u"1,234"_s);
}

void TestValues::formatNumber()
{
    QFETCH(QString, text);
    NumberFormat f;
    QFETCH(int, decimals);
    QFETCH(bool, thousands);
    QFETCH(int, rounding);
    QFETCH(int, maxIntegerDigits);
    QFETCH(int, fieldWidth);
    QFETCH(int, maxLength);
    QFETCH(bool, dropSign);
    QFETCH(bool, blankWhenZero);
    QFETCH(QString, result);
    f.decimals = decimals;
    f.thousands = thousands;
    f.rounding = rounding;
    f.maxIntegerDigits = maxIntegerDigits;
    f.fieldWidth = fieldWidth;
    f.maxLength = maxLength;
    f.dropSign = dropSign;
    f.blankWhenZero = blankWhenZero;
    QCOMPARE(storage::formatNumber(text, f), result);
}

void TestValues::normalizeNumberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("thousands");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<QString>("integerDigits");
    QTest::addColumn<QString>("fractionDigits");
    // Characters that belong to no number are skipped, which leaves 1234 here. The parts are
    // returned beside the text so that a caller can work on the digits.
    QTest::newRow("currency text") << u"¥1,234円"_s << false << 0 << u"1234"_s << QString() << u"1234"_s << QString();
    QTest::newRow("leading point") << u".5"_s << false << 0 << u"0.5"_s << QString() << u"0"_s << u"5"_s;
    QTest::newRow("lone minus") << u"-"_s << false << 0 << QString() << QString() << QString() << QString();
    QTest::newRow("no digit") << u"abc"_s << false << 0 << QString() << QString() << QString() << QString();
    // A minus before a zero is dropped from both the text and the sign, while the zeros of the
    // fraction are kept.
    QTest::newRow("minus zero") << u"-0"_s << false << 0 << u"0"_s << QString() << u"0"_s << QString();
    QTest::newRow("minus zero fraction") << u"-0.00"_s << false << 0 << u"0.00"_s << QString() << u"0"_s << u"00"_s;
    // A minus counts only ahead of the digits; ordinary and full-width spaces may come before it.
    // In 12-3 it comes too late and is skipped like any other stray character.
    QTest::newRow("minus after spaces") << u"　 -1,234.50"_s << false << 0 << u"-1234.50"_s << u"-"_s << u"1234"_s
                                        << u"50"_s;
    QTest::newRow("minus later is ignored")
        << u"12-3"_s << false << 0 << u"123"_s << QString() << u"123"_s << QString();
    QTest::newRow("point without fraction") << u"7."_s << false << 0 << u"7"_s << QString() << u"7"_s << QString();
    // The first point divides the number; later ones are skipped and their digits join the
    // fraction, giving 1.23.
    QTest::newRow("further points ignored") << u"1.2.3"_s << false << 0 << u"1.23"_s << QString() << u"1"_s << u"23"_s;
    QTest::newRow("separator") << u"1234567.8"_s << true << 0 << u"1,234,567.8"_s << QString() << u"1234567"_s
                               << u"8"_s;
    // Grouping removes leading zeros from the text only; integerDigits still holds 0012.
    QTest::newRow("separator drops leading zeros")
        << u"0012"_s << true << 0 << u"12"_s << QString() << u"0012"_s << QString();
    QTest::newRow("leading zeros kept") << u"0012"_s << false << 0 << u"0012"_s << QString() << u"0012"_s << QString();
    // Text over the limit comes back empty, but the digits are still reported. In the other rows
    // maxLength is 0, which sets no limit.
    QTest::newRow("too long") << u"12345"_s << false << 4 << QString() << QString() << u"12345"_s << QString();
    QTest::newRow("full-width") << u"－１２．５"_s << false << 0 << u"-12.5"_s << u"-"_s << u"12"_s << u"5"_s;
}

void TestValues::normalizeNumberText()
{
    QFETCH(QString, text);
    QFETCH(bool, thousands);
    QFETCH(int, maxLength);
    const NormalizedNumber n = storage::normalizeNumberText(text, thousands, maxLength);
    QTEST(n.text, "result");
    QTEST(n.sign, "sign");
    QTEST(n.integerDigits, "integerDigits");
    QTEST(n.fractionDigits, "fractionDigits");
}

// The letter, in either case, selects the type: i for 16 bits, l for 32 bits, s for float, c for a
// double rounded to four places, and d or an unknown letter for double. Input that cannot be read
// or does not fit gives zero of that same type.
void TestValues::toTypedValue_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("integer overflow") << u"i"_s << u"40000"_s << QVariant::fromValue<qint16>(0);
    QTest::newRow("integer upper case letter") << u"I"_s << u"-32768"_s << QVariant::fromValue<qint16>(-32768);
    // Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4, unlike formatNumber, whose mode 0
    // takes a half up.
    QTest::newRow("integer half to even down") << u"i"_s << u"2.5"_s << QVariant::fromValue<qint16>(2);
    QTest::newRow("integer half to even up") << u"i"_s << u"3.5"_s << QVariant::fromValue<qint16>(4);
    QTest::newRow("long") << u"l"_s << u" -1,234 "_s << QVariant::fromValue<qint32>(-1234);
    QTest::newRow("long overflow") << u"l"_s << u"2147483648"_s << QVariant::fromValue<qint32>(0);
    // Reading is strict here: one stray letter makes the whole text zero, where
    // normalizeNumberText would skip it and keep 12.
    QTest::newRow("long not numeric") << u"l"_s << u"12a"_s << QVariant::fromValue<qint32>(0);
    QTest::newRow("double with separator") << u"d"_s << u"1,234.5"_s << QVariant::fromValue<double>(1234.5);
    QTest::newRow("double not numeric") << u"d"_s << u"abc"_s << QVariant::fromValue<double>(0);
    QTest::newRow("double empty") << u"d"_s << QString() << QVariant::fromValue<double>(0);
    QTest::newRow("other letter is double") << u"x"_s << u"+.25"_s << QVariant::fromValue<double>(0.25);
    QTest::newRow("currency four places") << u"c"_s << u"1.23456"_s << QVariant::fromValue<double>(1.2346);
    QTest::newRow("single") << u"s"_s << u"0.5"_s << QVariant::fromValue<float>(0.5f);
    // 1e39 is above the largest float, about 3.4e38, and must give zero instead of infinity.
    QTest::newRow("single overflow") << u"s"_s << u"1e39"_s << QVariant::fromValue<float>(0.0f);
    QTest::newRow("exponent") << u"d"_s << u"1.5e3"_s << QVariant::fromValue<double>(1500);
    QTest::newRow("exponent without digits") << u"d"_s << u"1e"_s << QVariant::fromValue<double>(0);
    QTest::newRow("point alone") << u"d"_s << u"."_s << QVariant::fromValue<double>(0);
    QTest::newRow("point last") << u"d"_s << u"1."_s << QVariant::fromValue<double>(1);
    // A separator needs a digit somewhere before it; after that its position is not checked, so
    // 1,,2 reads as 12.
    QTest::newRow("separator first") << u"d"_s << u",5"_s << QVariant::fromValue<double>(0);
    QTest::newRow("separators anywhere after a digit") << u"d"_s << u"1,,2"_s << QVariant::fromValue<double>(12);
    QTest::newRow("two signs") << u"d"_s << u"+-1"_s << QVariant::fromValue<double>(0);
    QTest::newRow("full-width with full-width spaces")
        << u"d"_s << u"　１２．５　"_s << QVariant::fromValue<double>(12.5);
}

void TestValues::toTypedValue()
{
    QFETCH(QString, letter);
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    const QVariant v = storage::toTypedValue(letter, text);
    // The types are compared first because QVariant can treat numbers of different types as equal,
    // so a double 0 could pass where a 16-bit 0 is expected.
    QCOMPARE(v.metaType(), value.metaType());
    QCOMPARE(v, value);
}

// Units are ten-thousandths held in a 64-bit integer, so four decimal places are kept exactly:
// 1,234.5 becomes 12345000.
void TestValues::numberTextUnits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("plain"); // unitsText of the units
    QTest::newRow("whole") << u"42"_s << qint64(420000) << u"42.0000"_s;
    QTest::newRow("separators and places") << u"1,234.5"_s << qint64(12345000) << u"1234.5000"_s;
    QTest::newRow("negative below one") << u"-0.25"_s << qint64(-2500) << u"-0.2500"_s;
    QTest::newRow("point first") << u".5"_s << qint64(5000) << u"0.5000"_s;
    QTest::newRow("full-width") << u"－１２．５"_s << qint64(-125000) << u"-12.5000"_s;
    // A fifth decimal is rounded with halves going up: 0.00005 is half a unit and becomes 1, while
    // 0.00004 becomes 0.
    QTest::newRow("fifth place rounds up") << u"0.00005"_s << qint64(1) << u"0.0001"_s;
    QTest::newRow("fifth place rounds down") << u"0.00004"_s << qint64(0) << u"0.0000"_s;
    // The largest accepted amount has ten integer digits and four places. Eleven integer digits
    // give 0, not the nearest limit.
    QTest::newRow("top of the cell range") << u"9,999,999,999.9999"_s << qint64(99999999999999) << u"9999999999.9999"_s;
    QTest::newRow("beyond the cell range") << u"12345678901"_s << qint64(0) << u"0.0000"_s;
    QTest::newRow("empty") << QString() << qint64(0) << u"0.0000"_s;
    QTest::newRow("not a number") << u"12a"_s << qint64(0) << u"0.0000"_s;
    QTest::newRow("two points") << u"1.2.3"_s << qint64(0) << u"0.0000"_s;
    QTest::newRow("point last") << u"1."_s << qint64(10000) << u"1.0000"_s;
    QTest::newRow("sign alone") << u"-"_s << qint64(0) << u"0.0000"_s;
    QTest::newRow("point alone") << u"."_s << qint64(0) << u"0.0000"_s;
    QTest::newRow("separator first") << u",5"_s << qint64(0) << u"0.0000"_s;
    // An exponent makes the text unreadable here, although toTypedValue accepts one for a double.
    QTest::newRow("exponent is not read") << u"1e3"_s << qint64(0) << u"0.0000"_s;
    QTest::newRow("spaces around") << u" 　2,000 "_s << qint64(20000000) << u"2000.0000"_s;
}

void TestValues::numberTextUnits()
{
    QFETCH(QString, text);
    QFETCH(qint64, units);
    QCOMPARE(storage::numberTextUnits(text), units);
    // unitsText starts from the units, not from the typed text, so it always shows four places and
    // no separators: .5 comes back as 0.5000.
    QTEST(storage::unitsText(units), "plain");
}

// Only ordinary and full-width spaces are trimmed, and only at the named end; inner spaces and a
// leading tab stay. A tab separates cells in clipboard text.
void TestValues::trimSpaces()
{
    const QString text = u"　 a b 　"_s;
    QCOMPARE(trimSpacesLeft(text), u"a b 　"_s);
    QCOMPARE(trimSpacesRight(text), u"　 a b"_s);
    QCOMPARE(trimSpacesLeft(u"\ta"_s), u"\ta"_s);
    QCOMPARE(trimSpacesRight(u"　"_s), QString());
}

// The cells list always has cellCount entries, with empty ones filling the end, while used tells
// how many the text really reached. Callers need both to tell an empty cell in the text from one
// beyond it.
void TestValues::splitClip_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("cellCount");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("used");
    const int row = int(ClipForm::Row), column = int(ClipForm::Column), grid = int(ClipForm::Grid);
    // In a grid the cells lie row after row, and a finished row is filled up to the column count:
    // c takes index 3 and the two cells after it are empty but count as used.
    QTest::newRow("grid pads short rows")
        << u"a\tb\r\nc\r\n"_s << grid << 6 << 3 << QStringList{u"a"_s, u"b"_s, {}, u"c"_s, {}, {}} << 6;
    // A last row without a line end is not filled up for the count: three cells of the first row
    // plus c make 4.
    QTest::newRow("grid final row without CR")
        << u"a\tb\r\nc"_s << grid << 9 << 3 << QStringList{u"a"_s, u"b"_s, {}, u"c"_s, {}, {}, {}, {}, {}} << 4;
    QTest::newRow("grid stops at the end of the array")
        << u"a\r\nb\r\nc\r\n"_s << grid << 4 << 2 << QStringList{u"a"_s, {}, u"b"_s, {}} << 4;
    QTest::newRow("grid empty rows") << u"\t\r\n\t\r\n"_s << grid << 4 << 2 << QStringList{{}, {}, {}, {}} << 4;
    // The row form reads the first line only. An empty cell between two tabs counts, so a, empty
    // and b make 3, and the second line is ignored.
    QTest::newRow("row") << u"a\t\tb\r\nc\td\r\n"_s << row << 4 << 1 << QStringList{u"a"_s, {}, u"b"_s, {}} << 3;
    QTest::newRow("row stops at LF") << u"a\nb"_s << row << 2 << 1 << QStringList{u"a"_s, {}} << 1;
    QTest::newRow("row too many cells") << u"a\tb\tc"_s << row << 2 << 1 << QStringList{u"a"_s, u"b"_s} << 2;
    QTest::newRow("row empty text") << QString() << row << 2 << 1 << QStringList{{}, {}} << 0;
    // An empty line in the middle is a cell of its own, but the line end after the last cell does
    // not start another.
    QTest::newRow("column") << u"a\r\n\r\nb\r\n"_s << column << 4 << 1 << QStringList{u"a"_s, {}, u"b"_s, {}} << 3;
    QTest::newRow("column final LF opens nothing") << u"a\r\n"_s << column << 2 << 1 << QStringList{u"a"_s, {}} << 1;
    // A tab ends the reading in column form: b is still taken, while c and the line with d are
    // not.
    QTest::newRow("column stops at TAB") << u"a\r\nb\tc\r\nd"_s << column << 4 << 1
                                         << QStringList{u"a"_s, u"b"_s, {}, {}} << 2;
    QTest::newRow("no cells") << u"a"_s << row << 0 << 1 << QStringList{} << 0;
}

void TestValues::splitClip()
{
    QFETCH(QString, clip);
    QFETCH(int, form);
    QFETCH(int, cellCount);
    QFETCH(int, columns);
    const ClipCells c = storage::splitClip(clip, ClipForm(form), cellCount, columns);
    QTEST(c.cells, "cells");
    QTEST(c.used, "used");
}

void TestValues::joinClip_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("clip");
    // Cells of a row or grid are joined by tabs and closed by one CR LF; in a column each cell
    // gets its own CR LF. That is why no cells give a bare line end as a row but empty text as a
    // column.
    QTest::newRow("row") << QStringList{u"a"_s, {}, u"b"_s} << int(ClipForm::Row) << u"a\t\tb\r\n"_s;
    QTest::newRow("column") << QStringList{u"a"_s, {}, u"b"_s} << int(ClipForm::Column) << u"a\r\n\r\nb\r\n"_s;
    QTest::newRow("empty row") << QStringList{{}, {}} << int(ClipForm::Row) << u"\t\r\n"_s;
    QTest::newRow("row of one cell") << QStringList{u"漢字"_s} << int(ClipForm::Row) << u"漢字\r\n"_s;
    QTest::newRow("row of no cells") << QStringList{} << int(ClipForm::Row) << u"\r\n"_s;
    QTest::newRow("column of no cells") << QStringList{} << int(ClipForm::Column) << QString();
    QTest::newRow("grid row") << QStringList{u"a"_s, u"bc"_s} << int(ClipForm::Grid) << u"a\tbc\r\n"_s;
}

void TestValues::joinClip()
{
    QFETCH(QStringList, cells);
    QFETCH(int, form);
    QFETCH(QString, clip);
    QCOMPARE(storage::joinClip(cells, ClipForm(form)), clip);
    // What joinClip packs, splitClip unpacks.
    const ClipCells back = storage::splitClip(clip, ClipForm(form), int(cells.size()));
    // The cell count passed above is the original size, so no filler cells can appear and the
    // lists must match exactly, empty cells included.
    QCOMPARE(back.cells, cells);
    QCOMPARE(back.used, int(cells.size()));
}

namespace {
// A file with one table keyed by qIdu, as the customer table is.
bool makeTable(const QString &path, Database &db)
{
    // The key field holds 12 characters, the length of the ids newRecordId builds, and the index
    // over it is the one the tests pass by name.
    TableDefinition t{
        u"TblCst"_s, {Field::text(u"qIdu"_s, 12), Field::memo(u"qClpAas"_s)}, Index{u"qIduIDX"_s, {u"qIdu"_s}}};
    // The steps depend on each other, so the chain stops at the first failure: the file must exist
    // before it is opened, and be open before the table is created.
    return createDatabaseFile(path, u"tzq58vne"_s) && db.open(path, Access::Exclusive, u"tzq58vne"_s)
           && db.createTable(t);
}

bool addRow(Cursor &c, const QString &id)
{
    // The order matters: addNew starts the record, setValue fills its key, and update stores it.
    return c.addNew() && c.setValue(u"qIdu"_s, id) && c.update();
}
} // namespace

void TestValues::newRecordId()
{
    // Declared before the database so that it is destroyed after it; the folder is removed only
    // once the Database object is gone.
    QTemporaryDir dir;
    Database db;
    QVERIFY(makeTable(dir.filePath(u"g.mdb"_s), db));
    Cursor *c = db.openTable(u"TblCst"_s);
    QVERIFY(c);
    // 2004/05/01 is day 38106 after 1900/01/01; 00:00:10 is second 10.
    const QString first = storage::newRecordId(*c, u"qIduIDX"_s);
    // The id is the day in five digits, the second of the day in five and a two-digit suffix:
    // 38106, 00010, 00.
    QCOMPARE(first, u"381060001000"_s);
    QCOMPARE(storage::newRecordId(*c, u"qIduIDX"_s), first); // nothing added yet
    QVERIFY(addRow(*c, first));
    // Once the first id is stored in the table, the same second gives the next free suffix, 01.
    QCOMPARE(storage::newRecordId(*c, u"qIduIDX"_s), u"381060001001"_s);

    platform::testing::setNow(QDateTime(QDate(2004, 5, 2), QTime(23, 59, 59)));
    // One day later the day part is 38107, and 23:59:59 is second 86399, the last of a day. The
    // suffix starts at 00 again.
    QCOMPARE(storage::newRecordId(*c, u"qIduIDX"_s), u"381078639900"_s);

    // An index name the table does not have gives an empty id, so a caller has to check the result
    // before using it as a key.
    QCOMPARE(storage::newRecordId(*c, u"noSuchIDX"_s), QString());
}

void TestValues::newRecordIdGivesUpWhenTheSecondIsFull()
{
    QTemporaryDir dir;
    Database db;
    QVERIFY(makeTable(dir.filePath(u"g.mdb"_s), db));
    Cursor *c = db.openTable(u"TblCst"_s);
    QVERIFY(c);
    QVERIFY(db.beginTransaction());
    // Takes all suffixes from 00 to 99 for the fixed second; the padding turns 5 into 05, so that
    // the keys match those newRecordId tries.
    for (int i = 0; i < 100; ++i)
        QVERIFY(addRow(*c, u"3810600010"_s + QString::number(i).rightJustified(2, u'0')));
    // The rows are committed before the search for a free id begins.
    QVERIFY(db.commit());
    // The clock stands still in this test, so every suffix of this second stays taken.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(storage::newRecordId(*c, u"qIduIDX"_s), QString());
    // The call has to end by itself with an empty id even though the time never moves on; ten
    // seconds is the upper bound for giving up.
    QVERIFY(timer.elapsed() < 10000);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
