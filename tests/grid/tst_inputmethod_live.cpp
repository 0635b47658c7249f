// The input method follows the cell, with a real input method: fcitx5 and mozc on a real X display, keys
// typed through the X server as a user types them. Run by inputmethod_session.sh, which starts the
// display, a private session bus and fcitx5; the test itself checks that they are there.
#include "grid/grid.h"
#include "platform/inputmethod.h"

#include "livefcitx5.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kName = 1; // a text item with kanji input: 名前２
constexpr int kFax = 2;  // a text item without it: ＦＡＸ番号
constexpr int kNumber = 3;

using livefcitx5::PreeditWatch;

int fcitxState()
{
    return livefcitx5::state();
}
void typeText(const QString &text)
{
    QVERIFY2(livefcitx5::typeText(text), "xdotool did not type");
}
void pressKey(const QString &key)
{
    QVERIFY2(livefcitx5::pressKey(key), "xdotool did not press the key");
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
        m_grid = std::make_unique<grid::Grid>();
        m_grid->setMaxCols(3);
        m_grid->setMaxRows(1);
        m_grid->setTextCell(kName, 1, 40);
        m_grid->setImeOn(kName, 1, true);
        m_grid->setTextCell(kFax, 1, 40);
        m_grid->setImeOn(kFax, 1, false);
        m_grid->setNumberCell(kNumber, 1, 0, false);
        m_grid->resize(600, 120);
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
        livefcitx5::activate();
        typeText(u"0123"_s);
        QTRY_COMPARE(m_grid->editor()->text(), u"0123"_s);
        QVERIFY(m_watch.preedit.isEmpty());
    }
};

QTEST_MAIN(TestInputMethodLive)
#include "tst_inputmethod_live.moc"
