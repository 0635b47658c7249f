/*
 * Checks storage::text::fold in two ways: against pairs written out by hand, and against a
 * reference put together from Qt's own normalization and case folding. The table rows compare fold
 * with both the written result and the reference, so a wrong reference would show up there as
 * well. The random test then leans on that reference for texts that have no written answer.
 */
#include "storage/textcompare.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using storage::text::fold;

namespace {

// What folding means, written out: compatibility normalization, katakana to hiragana, case folding.
QString reference(const QString &text)
{
    // Normalization has to come first: it turns half-width ﾔ (U+FF94) into ヤ (U+30E4), which only
    // then falls in the range below and moves by 0x60 to や (U+3084).
    QString t = text.normalized(QString::NormalizationForm_KC);
    // The long vowel mark ー (U+30FC) lies above the range and stays as it is, which is why ﾊﾟｰﾏ
    // folds to ぱーま.
    for (QChar &c : t)
        if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6)
            c = QChar(char16_t(c.unicode() - 0x60));
    return t.toCaseFolded();
}

} // namespace

class TestTextCompare : public QObject
{
    Q_OBJECT

private slots:
    void fold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("half-width katakana with a voicing mark") << u"ﾔﾏﾀﾞ ﾊﾟｰﾏ"_s << u"やまだ ぱーま"_s;
        QTest::newRow("full-width katakana") << u"ヤマダ"_s << u"やまだ"_s;
        QTest::newRow("full-width Latin and digits") << u"ＡＢＣ１２３ａ"_s << u"abc123a"_s;
        QTest::newRow("ideographic space") << u"山田　太郎"_s << u"山田 太郎"_s;
        QTest::newRow("voicing counts") << u"カガ"_s << u"かが"_s;
        QTest::newRow("separate voicing mark composes") << u"か\u3099"_s << u"が"_s;
        QTest::newRow("ligature kana") << u"ゟ"_s << u"より"_s;
        QTest::newRow("parenthesised ideograph") << u"㈱山田"_s << u"(株)山田"_s;
        QTest::newRow("Latin letters beyond ASCII") << u"Ä"_s << u"ä"_s;
        QTest::newRow("tabs and line ends stay") << u"a\tＢ\r\n"_s << u"a\tb\r\n"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void fold()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(storage::text::fold(text), folded);
        QCOMPARE(storage::text::fold(text), reference(text));
    }

    // Texts drawn from the characters folded one by one, with the characters around them that are not:
    // folding gives what normalization gives, whatever their neighbours.
    void foldAgreesWithNormalization()
    {
        const QList<QPair<char16_t, char16_t>> ranges{{0x20, 0x7E},     {0x3000, 0x30FF}, {0x4E00, 0x4E40},
                                                      {0xFF01, 0xFF9F}, {0x00C0, 0x00FF}, {0x3250, 0x32FF}};
        // The fixed seed makes a failing text come up again on the next run.
        QRandomGenerator random(17);
        for (int n = 0; n < 5000; ++n) {
            QString text;
            const int length = random.bounded(1, 12);
            for (int i = 0; i < length; ++i) {
                // Four texts in five draw on the first four ranges; every fifth may also take
                // accented Latin letters and enclosed signs.
                const auto &[first, last] = ranges[random.bounded(qsizetype(n % 5 == 0 ? ranges.size() : 4))];
                text += QChar(char16_t(random.bounded(int(first), int(last) + 1)));
            }
            if (storage::text::fold(text) != reference(text))
                QFAIL(qPrintable(u"folding "_s + text + u" gives "_s + storage::text::fold(text) + u", not "_s
                                 + reference(text)));
        }
    }
};

QTEST_GUILESS_MAIN(TestTextCompare)
#include "tst_textcompare.moc"
