#include "storage/cp932.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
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
    void againstPython_data();
    void againstPython();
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
    QTest::newRow("half-width kana") << u"ｶﾞｷﾞ"_s << qsizetype(4);
    QTest::newRow("full-width") << u"あいう"_s << qsizetype(6);
    QTest::newRow("mixed") << u"a漢ｶ"_s << qsizetype(4);
    // Characters without a place in the code page become "?", one byte.
    QTest::newRow("yen sign") << u"¥"_s << qsizetype(1);
    QTest::newRow("outside the BMP") << u"a\U0002000Bb"_s << qsizetype(3);
    // Look-alikes take the two bytes of their Windows forms.
    QTest::newRow("look-alikes") << u"〜−‖¢£¬"_s << qsizetype(12);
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
    QTest::newRow("never half a kanji") << u"あいう"_s << qsizetype(5) << u"あい"_s;
    QTest::newRow("ascii then kanji") << u"aあ"_s << qsizetype(2) << u"a"_s;
    QTest::newRow("half-width then kanji") << u"ｱあ"_s << qsizetype(3) << u"ｱあ"_s;
    QTest::newRow("zero") << u"あ"_s << qsizetype(0) << QString();
    QTest::newRow("look-alikes take two bytes") << u"〜¢〜"_s << qsizetype(5) << u"〜¢"_s;
    // A character without a place is one byte, its "?", as byteLength counts it.
    QTest::newRow("unmappable characters take one byte")
        << u"\U00020BB7\U00020BB7あ"_s << qsizetype(4) << u"\U00020BB7\U00020BB7あ"_s;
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

// What Python's cp932 codec (the encoding Windows writes) makes of the same texts: the bytes, with "?"
// for what it cannot hold, the number of such characters, and its reading of the bytes written here.
void TestCp932::againstPython_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sameBytes");
    QTest::newRow("look-alikes") << u"〜−‖¢£¬"_s << true;
    QTest::newRow("their Windows forms") << u"～－∥￠￡￢"_s << true;
    QTest::newRow("emoji and a kanji outside the BMP") << u"a😀b\U00020BB7c"_s << true;
    QTest::newRow("yen sign and em dash") << u"¥—"_s << true;
    QTest::newRow("Japanese text") << u"東京都千代田区丸の内１－１　ｶﾅ abc"_s << true;
    QTest::newRow("NEC specials") << u"①㈱№∑√∵≒"_s << true;
    QTest::newRow("mixed") << u"〜😀−\U00020BB7‖x¢"_s << true;
    // IBM extension kanji: Windows writes the IBM codes (0xFA..), Python the NEC-selected ones (0xED..);
    // both read either back as the same characters.
    QTest::newRow("IBM extension kanji") << u"髙﨑"_s << false;
}

void TestCp932::againstPython()
{
    QFETCH(QString, text);
    QFETCH(bool, sameBytes);
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    qsizetype unmappable = -1;
    const QByteArray ours = cp932::encode(text, &unmappable);
    QProcess p;
    p.start(python, {u"-c"_s,
                     u"import json, sys\n"
                     u"text, ours = sys.argv[1], bytes.fromhex(sys.argv[2])\n"
                     u"def fits(c):\n"
                     u"    try:\n"
                     u"        c.encode('cp932')\n"
                     u"        return True\n"
                     u"    except UnicodeEncodeError:\n"
                     u"        return False\n"
                     u"print(json.dumps({'bytes': text.encode('cp932', 'replace').hex(),\n"
                     u"                  'missing': sum(1 for c in text if not fits(c)),\n"
                     u"                  'read': ours.decode('cp932')}))\n"_s,
                     text, QString::fromLatin1(ours.toHex())});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QJsonObject py = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QByteArray theirs = QByteArray::fromHex(py.value(u"bytes"_s).toString().toLatin1());
    if (sameBytes)
        QCOMPARE(ours.toHex(), theirs.toHex());
    QCOMPARE(unmappable, qsizetype(py.value(u"missing"_s).toInt()));
    // Python reads what was written as what it writes itself.
    QCOMPARE(py.value(u"read"_s).toString(), cp932::decode(theirs));
    QCOMPARE(cp932::decode(ours), cp932::decode(theirs));
    QCOMPARE(cp932::byteLength(text), ours.size());
    QCOMPARE(cp932::canEncode(text), unmappable == 0);
}

QTEST_GUILESS_MAIN(TestCp932)
#include "tst_cp932.moc"
