// The input method follows the cell with ibus: ibus with mozc on a real X display, Qt's ibus module, keys
// typed through the X server as a user types them. Run by "inputmethod_session.sh ibus", which starts the
// display, a private session bus and ibus with the US keyboard as the user's engine; the test checks that
// they are there.
#include "grid/grid.h"
#include "platform/inputmethod.h"

#include "liveinputmethod.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kName = liveinput::kKanjiCell;
constexpr int kFax = liveinput::kDirectTextCell;
constexpr int kNumber = liveinput::kNumberCell;

const QString kUserEngine = u"xkb:us::eng"_s;

// ibus's own answer: the global engine, as `ibus engine` prints it.
QString ibusEngine()
{
    QProcess ibus;
    ibus.start(u"ibus"_s, {u"engine"_s});
    if (!ibus.waitForFinished(5000))
        return {};
    return QString::fromUtf8(ibus.readAllStandardOutput()).trimmed();
}

} // namespace

class TestInputMethodIBusLive : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<grid::Grid> m_grid;
    liveinput::PreeditWatch m_watch;

    void enter(int col)
    {
        m_grid->setActiveCell(col, 1);
        QTRY_VERIFY(m_grid->editor()->hasFocus());
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        QCOMPARE(platform::inputMethodFramework(), platform::InputMethodFramework::IBus);
        QCOMPARE(ibusEngine(), kUserEngine);
        m_grid = liveinput::makeItemCells();
        m_grid->show();
        m_grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
        m_grid->setFocus();
        m_grid->editor()->installEventFilter(&m_watch);
    }

    // Entering the kanji-input cell makes mozc the engine: romaji arrive as kana, Space converts, Enter
    // commits.
    void kanjiCellConverts()
    {
        enter(kFax);
        enter(kName);
        QTRY_COMPARE_WITH_TIMEOUT(ibusEngine(), u"mozc-jp"_s, 10000);
        QVERIFY(liveinput::typeText(u"nihongo"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_watch.preedit, u"にほんご"_s, 10000);
        QVERIFY(liveinput::pressKey(u"space"_s));
        QTRY_COMPARE(m_watch.preedit, u"日本語"_s);
        QVERIFY(liveinput::pressKey(u"Return"_s));
        QTRY_COMPARE(m_grid->editor()->text(), u"日本語"_s);
    }

    // A cell without kanji input gives the user's engine back: digits arrive half-width.
    void directCellsTurnItOff_data()
    {
        QTest::addColumn<int>("col");
        QTest::newRow("text without kanji input") << kFax;
        QTest::newRow("number") << kNumber;
    }
    void directCellsTurnItOff()
    {
        QFETCH(int, col);
        enter(kName);
        QTRY_COMPARE(ibusEngine(), u"mozc-jp"_s);
        enter(col);
        QTRY_COMPARE(ibusEngine(), kUserEngine);
        QVERIFY(liveinput::typeText(u"0312345678"_s));
        QTRY_COMPARE(m_grid->editor()->text(), u"0312345678"_s);
        QVERIFY(m_watch.preedit.isEmpty());
        enter(kName);
        QCOMPARE(m_grid->text(col, 1), u"0312345678"_s);
    }
};

QTEST_MAIN(TestInputMethodIBusLive)
#include "tst_inputmethod_ibus_live.moc"
