// vCard files as phones and address books write them, read into cards: a feature phone's 2.1 card in
// Shift_JIS with QUOTED-PRINTABLE and X-IRMC-N, an iPhone's 3.0 card with X-PHONETIC-*, a 4.0 card, folds
// that fall inside a character, a card without a name, and malformed cards skipped with their lines. The
// fixtures are written by hand after the formats' descriptions (vCard 2.1, RFC 2426, RFC 6350).
#include "exchange/vcardreader.h"

#include <QStringDecoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// What a card holds, one "field=value" per non-empty field, phones, mails and URLs with their types.
QStringList shown(const exchange::VCardContact &c)
{
    QStringList out;
    const auto add = [&out](const char *field, const QString &value) {
        if (!value.isEmpty())
            out << QString::fromLatin1(field) + u'=' + value;
    };
    add("fn", c.formattedName);
    add("family", c.family);
    add("given", c.given);
    if (!c.phoneticFamily.isEmpty() || !c.phoneticGiven.isEmpty())
        add("phonetic", c.phoneticFamily + u'/' + c.phoneticGiven);
    add("sort", c.sortString);
    add("org", c.organization);
    for (const exchange::VCardPostal &a : c.addresses)
        add("adr", QStringList{a.poBox, a.extended, a.street, a.locality, a.region, a.postalCode, a.country}.join(u'|'));
    for (const exchange::VCardTyped &t : c.phones)
        add("tel", t.types.join(u',') + u':' + t.value);
    for (const exchange::VCardTyped &t : c.mails)
        add("mail", t.types.join(u',') + u':' + t.value);
    for (const exchange::VCardTyped &t : c.urls)
        add("url", t.value);
    add("note", c.note);
    add("bday", c.birthday);
    add("uid", c.uid);
    return out;
}

} // namespace

class TestVCardReader : public QObject
{
    Q_OBJECT

private slots:
    void cardsOfPrograms_data();
    void cardsOfPrograms();
    void malformedCardsAreSkippedWithTheirLines();
    void iso2022jp();
};

void TestVCardReader::cardsOfPrograms_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("expected");

    // A feature phone's card: Shift_JIS in QUOTED-PRINTABLE, a soft line break between the two bytes of 山,
    // the reading in X-IRMC-N in half-width katakana, 2.1's bare types, a note with a line break.
    QTest::newRow("2.1 Shift_JIS quoted-printable, X-IRMC-N")
        << QByteArray("BEGIN:VCARD\r\n"
                      "VERSION:2.1\r\n"
                      "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8E=\r\n"
                      "=52=93=63;=91=BE=98=59;;;\r\n"
                      "FN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8E=52=93=63=20=91=BE=98=59\r\n"
                      "X-IRMC-N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=D4=CF=C0=DE;=C0=DB=B3;;;\r\n"
                      "TEL;CELL:090-1111-2222\r\n"
                      "TEL;HOME;VOICE:06-1234-5678\r\n"
                      "EMAIL;INTERNET;PREF:taro@example.ne.jp\r\n"
                      "ADR;HOME;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:;=94=7E=93=63=83=72=83=8B=35=8A=4B;=91=E5=8D=E3=95=7B=91=E5=8D=E3=8E=73=96=6B=8B=E6=\r\n"
                      "=94=7E=93=63=31=2D=32=2D=33;;;530-0001;\r\n"
                      "NOTE;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=82=A8=93=BE=88=D3=97=6C=0D=0A=96=88=8C=8E=97=88=93=58\r\n"
                      "BDAY:19800115\r\n"
                      "END:VCARD\r\n")
        << u"2.1"_s
        << QStringList{u"fn=山田 太郎"_s,        u"family=山田"_s,
                       u"given=太郎"_s,          u"phonetic=ﾔﾏﾀﾞ/ﾀﾛｳ"_s,
                       u"adr=|梅田ビル5階|大阪府大阪市北区梅田1-2-3|||530-0001|"_s,
                       u"tel=CELL:090-1111-2222"_s, u"tel=HOME,VOICE:06-1234-5678"_s,
                       u"mail=INTERNET,PREF:taro@example.ne.jp"_s, u"note=お得意様\r\n毎月来店"_s,
                       u"bday=19800115"_s};

    // 8-bit Shift_JIS: ソ and 表 end in the byte of "\" (0x5C), which is no escape; a fold (CR LF and a
    // space) between the two bytes of ソ; SOUND;X-IRMC-N for the reading; an escaped ";" in ORG.
    QTest::newRow("2.1 8-bit Shift_JIS, SOUND;X-IRMC-N, fold inside a character")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS:" + hex("8db293a1") + ";" + hex("8e9f9859")
                      + ";;;\r\nSOUND;X-IRMC-N;CHARSET=SHIFT_JIS:" + hex("bbc4b3") + ";" + hex("bcdedbb3")
                      + ";;;\r\nORG;CHARSET=SHIFT_JIS:" + hex("83") + "\r\n " + hex("5c836a815b94cc9484")
                      + ";" + hex("955c8c768e5a") + "\\;" + hex("91e693f1")
                      + "\r\nTEL;WORK;FAX:03-5555-0001\r\nEND:VCARD\r\n")
        << u"2.1"_s
        << QStringList{u"family=佐藤"_s, u"given=次郎"_s, u"phonetic=ｻﾄｳ/ｼﾞﾛｳ"_s, u"org=ソニー販売 表計算;第二"_s,
                       u"tel=WORK,FAX:03-5555-0001"_s};

    // An iPhone's card: grouped properties with X-ABLabel, lower-case type values repeated, the reading
    // in X-PHONETIC-*, escapes in the note and the name, a fold inside the UTF-8 of 陽 (E9 99 BD).
    QTest::newRow("3.0 iPhone, X-PHONETIC-*, fold inside UTF-8")
        << QByteArray("BEGIN:VCARD\r\n"
                      "VERSION:3.0\r\n"
                      "PRODID:-//Apple Inc.//iPhone OS 17.0//EN\r\n"
                      "N:竹内;"
                      + hex("e999") + "\r\n " + hex("bd") + "菜;;;\r\n"
                      "FN:竹内 陽菜\r\n"
                      "X-PHONETIC-LAST-NAME:たけうち\r\n"
                      "X-PHONETIC-FIRST-NAME:ひな\r\n"
                      "ORG:株式会社クラマス;営業部\r\n"
                      "item1.TEL;type=CELL;type=VOICE;type=pref:090-1234-5678\r\n"
                      "item1.X-ABLabel:_$!<Mobile>!$_\r\n"
                      "TEL;type=WORK;type=VOICE:03-1234-5678\r\n"
                      "item2.EMAIL;type=INTERNET;type=HOME:hina@example.jp\r\n"
                      "item3.ADR;type=HOME;type=pref:;;丸の内1-1;千代田区;東京都;100-0005;日本\r\n"
                      "item4.URL;type=pref:https://example.jp/\r\n"
                      "NOTE:紹介: 山田様\\n次回\\, 春\\; 予定 \\\\ 済\r\n"
                      "BDAY;value=date:1995-04-01\r\n"
                      "END:VCARD\r\n")
        << u"3.0"_s
        << QStringList{u"fn=竹内 陽菜"_s,
                       u"family=竹内"_s,
                       u"given=陽菜"_s,
                       u"phonetic=たけうち/ひな"_s,
                       u"org=株式会社クラマス 営業部"_s,
                       u"adr=||丸の内1-1|千代田区|東京都|100-0005|日本"_s,
                       u"tel=CELL,VOICE,PREF:090-1234-5678"_s,
                       u"tel=WORK,VOICE:03-1234-5678"_s,
                       u"mail=INTERNET,HOME:hina@example.jp"_s,
                       u"url=https://example.jp/"_s,
                       u"note=紹介: 山田様\n次回, 春; 予定 \\ 済"_s,
                       u"bday=1995-04-01"_s};

    // KAddressBook and Android also give SORT-STRING; a folded line of ASCII keeps what follows the space.
    QTest::newRow("3.0 SORT-STRING, Android")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:鈴木;一郎;;;\nFN:鈴木一郎\nSORT-STRING:すずき いちろう\n"
                      "TEL;TYPE=HOME:045-\n 111-2222\nUID:urn:uuid:5c1e\nEND:VCARD\n")
        << u"3.0"_s
        << QStringList{u"fn=鈴木一郎"_s, u"family=鈴木"_s, u"given=一郎"_s, u"sort=すずき いちろう"_s,
                       u"tel=HOME:045-111-2222"_s, u"uid=urn:uuid:5c1e"_s};

    // vCard 4.0 (Evolution): the reading in N's SORT-AS, quoted parameter values (one with a ":"), a
    // telephone as a tel: URI, PREF as a number.
    QTest::newRow("4.0 SORT-AS, quoted parameters, tel: URI")
        << QByteArray("BEGIN:VCARD\r\n"
                      "VERSION:4.0\r\n"
                      "FN:山田 花子\r\n"
                      "N;SORT-AS=\"やまだ,はなこ\":山田;花子;;;\r\n"
                      "TEL;VALUE=uri;TYPE=\"cell,voice\":tel:+81-90-1111-2222\r\n"
                      "EMAIL;PREF=1:hanako@example.org\r\n"
                      "ADR;TYPE=work;LABEL=\"〒060-0001 札幌市: 北1条\":;;北一条西2丁目;札幌市中央区;北海道;060-0001;\r\n"
                      "BDAY:19900415\r\n"
                      "END:VCARD\r\n")
        << u"4.0"_s
        << QStringList{u"fn=山田 花子"_s,
                       u"family=山田"_s,
                       u"given=花子"_s,
                       u"phonetic=やまだ/はなこ"_s,
                       u"adr=||北一条西2丁目|札幌市中央区|北海道|060-0001|"_s,
                       u"tel=CELL,VOICE:+81-90-1111-2222"_s,
                       u"mail=PREF:hanako@example.org"_s,
                       u"bday=19900415"_s};

    // A card without a name: a number and an address only.
    QTest::newRow("no name")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:0120-000-111\r\nEMAIL:info@example.com\r\nEND:VCARD\r\n")
        << u"3.0"_s << QStringList{u"tel=:0120-000-111"_s, u"mail=:info@example.com"_s};
}

void TestVCardReader::cardsOfPrograms()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, version);
    QFETCH(QStringList, expected);
    const exchange::VCardFile read = exchange::readVCards(file);
    QVERIFY(read.skipped.isEmpty());
    QCOMPARE(read.cards.size(), 1);
    QCOMPARE(read.cards.at(0).version, version);
    QCOMPARE(read.cards.at(0).line, 1);
    QCOMPARE(shown(read.cards.at(0)), expected);
}

void TestVCardReader::malformedCardsAreSkippedWithTheirLines()
{
    // Four cards: the second has a line that is no property (line 7), the third never ends before the
    // fourth begins (line 10); text around the cards is no card.
    const QByteArray file = "From: someone\r\n"                                  // 1
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:一\r\nEND:VCARD\r\n" // 2-5
                            "BEGIN:VCARD\r\n"                                    // 6
                            "壊れた行\r\n"                                        // 7
                            "FN:二\r\nEND:VCARD\r\n"                              // 8-9
                            "BEGIN:VCARD\r\nFN:三\r\n"                            // 10-11
                            "begin:vcard\r\nfn:四\r\nend:vcard\r\n"               // 12-14
                            "\r\n"
                            "BEGIN:VCARD\r\nFN:五\r\n";                           // 16-17, no end
    const exchange::VCardFile read = exchange::readVCards(file);
    QStringList names;
    QList<int> lines;
    for (const exchange::VCardContact &c : read.cards) {
        names << c.formattedName;
        lines << c.line;
    }
    QCOMPARE(names, (QStringList{u"一"_s, u"四"_s}));
    QCOMPARE(lines, (QList<int>{2, 12}));
    QCOMPARE(read.skipped.size(), 3);
    const QList<std::pair<int, exchange::VCardFault>> expected = {
        {7, exchange::VCardFault::NoColon}, {10, exchange::VCardFault::NoEnd}, {16, exchange::VCardFault::NoEnd}};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(read.skipped.at(i).line, expected.at(i).first);
        QCOMPARE(read.skipped.at(i).fault, expected.at(i).second);
    }
}

void TestVCardReader::iso2022jp()
{
    // Mail programs of the JIS era: 山田 in ISO-2022-JP (ESC $ B 3 3 E D ESC ( B).
    if (!QStringDecoder("ISO-2022-JP").isValid())
        QSKIP("this Qt has no ISO-2022-JP codec (ICU)");
    const QByteArray file = "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-2022-JP:" + hex("1b24423b3345441b2842")
                            + ";;;;\r\nEND:VCARD\r\n";
    const exchange::VCardFile read = exchange::readVCards(file);
    QCOMPARE(read.cards.size(), 1);
    QCOMPARE(read.cards.at(0).family, u"山田"_s);
}

QTEST_GUILESS_MAIN(TestVCardReader)
#include "tst_vcardreader.moc"
