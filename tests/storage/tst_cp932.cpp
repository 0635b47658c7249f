/*
 * Checks the conversion between QString and CP932 bytes, and the length and cutting rules built on
 * it. Lengths are counted in bytes of the code page: one for ASCII and half-width kana, two for
 * kanji and full-width forms. The data functions supply the cases, and the tests also hold the
 * functions against each other, so that byteLength agrees with what encode produces and with what
 * truncateToBytes lets through.
 */
#include "storage/cp932.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace storage;

class TestCp932 : public QObject
{
    Q_OBJECT

private slots:
    void encodeDecode_data();
    void encodeDecode();
    void byteLength_data();
    void byteLength();
    void truncateToBytes_data();
    void truncateToBytes();
};

void TestCp932::encodeDecode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << u"Ab1"_s << QByteArray("Ab1");
    QTest::newRow("half-width kana") << u"ｱｲｳ"_s << QByteArray::fromHex("b1b2b3");
    QTest::newRow("kanji and hiragana") << u"漢あ"_s << QByteArray::fromHex("8abf82a0");
    // The Windows table: NEC circled digits, the wave dash and minus of CP932.
    QTest::newRow("cp932 forms") << u"①～－"_s << QByteArray::fromHex("87408160817c");
}

// These texts must survive the way there and back, so the data may hold only characters the code
// page has.
void TestCp932::encodeDecode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(cp932::encode(text), bytes);
    QCOMPARE(cp932::decode(bytes), text);
    QVERIFY(cp932::canEncode(text));
}

void TestCp932::byteLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("bytes");
    QTest::newRow("empty") << QString() << qsizetype(0);
    QTest::newRow("ascii") << u"abc"_s << qsizetype(3);
    // The half-width voicing mark is a character of its own, so two kana with their marks take
    // four bytes.
    QTest::newRow("half-width kana") << u"ｶﾞｷﾞ"_s << qsizetype(4);
    QTest::newRow("full-width") << u"あいう"_s << qsizetype(6);
    QTest::newRow("mixed") << u"a漢ｶ"_s << qsizetype(4);
    // Characters without a place in the code page become "?", one byte.
    QTest::newRow("yen sign") << u"¥"_s << qsizetype(1);
    // The surrogate pair becomes one "?" and not two: a, ? and b make three bytes.
    QTest::newRow("outside the BMP") << u"a\U0002000Bb"_s << qsizetype(3);
}

void TestCp932::byteLength()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, bytes);
    QCOMPARE(cp932::byteLength(text), bytes);
    QCOMPARE(cp932::encode(text).size(), bytes);
}

void TestCp932::truncateToBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("maxBytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << u"abc"_s << qsizetype(5) << u"abc"_s;
    // あ and い fill four bytes and う would need a fifth and sixth, so the cut falls back to four.
    QTest::newRow("never half a kanji") << u"あいう"_s << qsizetype(5) << u"あい"_s;
    QTest::newRow("ascii then kanji") << u"aあ"_s << qsizetype(2) << u"a"_s;
    // One byte and two bytes meet the limit of three exactly, and nothing is cut.
    QTest::newRow("half-width then kanji") << u"ｱあ"_s << qsizetype(3) << u"ｱあ"_s;
    QTest::newRow("zero") << u"あ"_s << qsizetype(0) << QString();
    // The pair costs one byte as "?", and あ would bring the total to three. Both halves of the
    // pair stay, though they are two QChars.
    QTest::newRow("surrogate pair kept whole") << u"\U0002000Bあ"_s << qsizetype(2) << u"\U0002000B"_s;
}

void TestCp932::truncateToBytes()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, maxBytes);
    QFETCH(QString, expected);
    const QString cut = cp932::truncateToBytes(text, maxBytes);
    QCOMPARE(cut, expected);
    // Holds for every case, also where the result is shorter than the limit allows.
    QVERIFY(cp932::byteLength(cut) <= maxBytes);
}

QTEST_GUILESS_MAIN(TestCp932)
#include "tst_cp932.moc"
