// Runs twice (see CMakeLists.txt): under LANG=ja_JP.UTF-8, where fontconfig lists the IPA faces by their
// Japanese names and Qt's font database knows the Latin names only once something has asked for them (where
// the application's font was lost), and under LANG=C.UTF-8, where Qt would write English dates.
#include "app/app.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QDate>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

class TestJapaneseLook : public QObject
{
    Q_OBJECT

private slots:
    // First, before anything else has asked the font database.
    void windowsUseTheProportionalGothic()
    {
        shell::applyJapaneseLook();
        const QFont font = QApplication::font();
        QVERIFY2(platform::proportionalGothicNames().contains(QFontInfo(font).family()),
                 qPrintable(QFontInfo(font).family()));
        QCOMPARE(font.pointSize(), 9);
        // Proportional: a narrow letter takes less room than a wide one (the fixed-pitch fallback gives
        // both the same).
        const QFontMetrics metrics(font);
        QVERIFY(metrics.horizontalAdvance(u"iiii"_s) < metrics.horizontalAdvance(u"WWWW"_s));
    }

    void qtWritesInJapanese_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected");
        const QDate date(2026, 12, 31);
        shell::applyJapaneseLook();
        QTest::newRow("short date") << QLocale().toString(date, QLocale::ShortFormat) << u"2026/12/31"_s;
        QTest::newRow("long date") << QLocale().toString(date, QLocale::LongFormat) << u"2026年12月31日木曜日"_s;
        QTest::newRow("month name") << QLocale().monthName(12) << u"12月"_s;
        QTest::newRow("day name") << QLocale().dayName(4, QLocale::ShortFormat) << u"木"_s;
    }

    void qtWritesInJapanese()
    {
        QFETCH(QString, written);
        QFETCH(QString, expected);
        QCOMPARE(QLocale().language(), QLocale::Japanese);
        QCOMPARE(written, expected);
    }

    void installedFamily_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("face"); // the names of the face it must find; empty: none
        const QStringList proportional{u"IPAPGothic"_s, u"IPA Pゴシック"_s};
        const QStringList fixed{u"IPAGothic"_s, u"IPAゴシック"_s};
        QTest::newRow("Latin name first") << proportional << proportional;
        QTest::newRow("Japanese name first") << QStringList{u"IPA Pゴシック"_s, u"IPAPGothic"_s} << proportional;
        QTest::newRow("other case") << QStringList{u"ipapgothic"_s, u"ipa pゴシック"_s} << proportional;
        QTest::newRow("fixed-pitch face") << fixed << fixed;
        QTest::newRow("not installed") << QStringList{u"NoSuchFace"_s} << QStringList();
    }

    void installedFamily()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, face);
        const QString family = platform::installedFamily(names);
        QVERIFY2(face.isEmpty() ? family.isEmpty() : face.contains(family), qPrintable(family));
        // Spelt as the database lists it, so that asking for it by that name finds it.
        QVERIFY(family.isEmpty() || QFontDatabase::families().contains(family));
        if (qEnvironmentVariable("LANG").startsWith(u"ja"_s) && !face.isEmpty())
            QCOMPARE(family, face.last());
    }
};

QTEST_MAIN(TestJapaneseLook)
#include "tst_japaneselook.moc"
