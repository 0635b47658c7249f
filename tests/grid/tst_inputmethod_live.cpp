// The input method follows the cell, with a real input method: fcitx5 and mozc on a real X display, keys
// typed through the X server as a user types them. Run by inputmethod_session.sh, which starts the
// display, a private session bus and fcitx5; the test itself checks that they are there.
#include "grid/grid.h"
#include "platform/inputmethod.h"

#include "liveinputmethod.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kName = liveinput::kKanjiCell;
constexpr int kFax = liveinput::kDirectTextCell;
constexpr int kNumber = liveinput::kNumberCell;

using liveinput::PreeditWatch;

int fcitxState()
{
    return liveinput::fcitx5State();
}
void typeText(const QString &text)
{
    QVERIFY2(liveinput::typeText(text), "xdotool did not type");
}
void pressKey(const QString &key)
{
    QVERIFY2(liveinput::pressKey(key), "xdotool did not press the key");
}

} // namespace

class TestInputMethodLive : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<grid::Grid> m_grid;
    PreeditWatch m_watch;

    void enter(int col)
    {
        m_grid->setActiveCell(col, 1);
        QTRY_VERIFY(m_grid->editor()->hasFocus());
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus");
        QCOMPARE(platform::inputMethodFramework(), platform::InputMethodFramework::Fcitx5);
        m_grid = liveinput::makeItemCells();
        m_grid->show();
        m_grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
        m_grid->setFocus();
        m_grid->editor()->installEventFilter(&m_watch);
    }

    // The first switch of the session comes while fcitx5 is still making the window's input context and
    // loading mozc: entering the kanji-input cell once turns mozc on all the same.
    void firstSwitchHolds()
    {
        QElapsedTimer clock;
        clock.start();
        enter(kFax);
        enter(kName);
        QTRY_COMPARE_WITH_TIMEOUT(fcitxState(), 2, 20000);
        qInfo("mozc came on after %lld ms", clock.elapsed());
    }

    // Entering the kanji-input cell turns mozc on: romaji arrive as kana, Space converts, Enter commits.
    void kanjiCellConverts()
    {
        enter(kFax); // start from a cell that keeps the input method off
        enter(kName);
        QTRY_COMPARE(fcitxState(), 2);
        typeText(u"nihongo"_s);
        QTRY_COMPARE(m_watch.preedit, u"にほんご"_s);
        QCOMPARE(m_grid->editor()->text(), QString());
        pressKey(u"space"_s);
        QTRY_COMPARE(m_watch.preedit, u"日本語"_s);
        pressKey(u"Return"_s);
        QTRY_COMPARE(m_grid->editor()->text(), u"日本語"_s);
        QTRY_VERIFY(m_watch.preedit.isEmpty());
    }

    // A cell without kanji input, entered while mozc is on, turns it off: digits arrive half-width.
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
        QTRY_COMPARE(fcitxState(), 2);
        enter(col);
        QTRY_COMPARE(fcitxState(), 1);
        typeText(u"0312345678"_s);
        QTRY_COMPARE(m_grid->editor()->text(), u"0312345678"_s);
        QVERIFY(m_watch.preedit.isEmpty());
        enter(kName);
        QCOMPARE(m_grid->text(col, 1), u"0312345678"_s);
    }

    // Even with the input method turned on by the user inside the cell, nothing full-width is stored there.
    void userTurnsItOnInDirectCell()
    {
        enter(kFax);
        QTRY_COMPARE(fcitxState(), 1);
        liveinput::fcitx5Activate();
        typeText(u"0123"_s);
        QTRY_COMPARE(m_grid->editor()->text(), u"0123"_s);
        QVERIFY(m_watch.preedit.isEmpty());
    }
};

QTEST_MAIN(TestInputMethodLive)
#include "tst_inputmethod_live.moc"
