// The keyboard rules of the windows with a real input method composing: fcitx5 and mozc on a real X display,
// keys typed through the X server. Enter that commits a mozc conversion in a cell, and Escape that takes a
// composition back, belong to the input method: the window stays open. Run by inputmethod_session.sh (tests/grid).
#include "modalwindowtable.h"

#include "platform/inputmethod.h"

#include "liveinputmethod.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

namespace {

using liveinput::PreeditWatch;
using liveinput::pressKey;
using liveinput::typeText;

// The first visible text cell of the window that takes Japanese, made active: a cell of a kanji-input item,
// else a cell that leaves the input method as the user has it (the user turns it on there).
grid::Grid *japaneseCell(QDialog *window)
{
    for (const bool kanjiItem : {true, false})
        for (grid::Grid *g : window->findChildren<grid::Grid *>()) {
            if (!g->isVisibleTo(window) || !g->isEditable())
                continue;
            for (int row = 1; row <= g->maxRows(); ++row)
                for (int col = 1; col <= g->maxCols(); ++col) {
                    const grid::CellStyle cell = g->cellStyle(col, row);
                    if (cell.kind != grid::CellKind::Text || cell.locked || g->isColHidden(col) || g->isRowHidden(row)
                        || (kanjiItem ? !cell.imeOn : cell.imeSet))
                        continue;
                    g->setFocus(Qt::OtherFocusReason);
                    grid::setActiveCell(*g, col, row);
                    return g;
                }
        }
    return nullptr;
}

} // namespace

class TestInputMethodWindowsLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        QCOMPARE(platform::inputMethodFramework(), platform::InputMethodFramework::Fcitx5);
        m_windows = std::make_unique<Windows>();
    }

    void cleanupTestCase() { m_windows.reset(); }

    void composingKeysKeepTheWindow_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *name : {"MasterEditDialog", "ItemSettingsWindow", "PrintSettingsDialog", "LayoutDialog"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // In a kanji-input cell: romaji, Space converts, Enter commits the conversion into the cell and the
    // window stays; a second Enter ends the cell's edit and the window stays; Escape on a composition takes
    // it back and the window stays.
    void composingKeysKeepTheWindow()
    {
        QFETCH(QString, window);
        std::unique_ptr<QDialog> w = m_windows->all().at(window)();
        bool closed = false;
        connect(w.get(), &QDialog::finished, this, [&closed] { closed = true; });
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        grid::Grid *g = japaneseCell(w.get());
        QVERIFY2(g, "no cell that takes Japanese");
        const int col = g->activeCol();
        const int row = g->activeRow();
        // The cell's editor lies over the active cell with the focus; entering a kanji-input cell turned
        // mozc on, in another the user turns it on.
        QTRY_VERIFY(g->editor()->hasFocus());
        PreeditWatch watch;
        g->editor()->installEventFilter(&watch);
        if (!g->cellStyle(col, row).imeOn) {
            QTest::qWait(300);
            liveinput::fcitx5Activate();
        }
        QTRY_COMPARE_WITH_TIMEOUT(liveinput::fcitx5State(), 2, 10000);
        QVERIFY(typeText(u"ka"_s));
        QTRY_COMPARE(watch.preedit, u"か"_s);
        QVERIFY(pressKey(u"Escape"_s)); // takes the composition back
        QTRY_VERIFY(watch.preedit.isEmpty());
        QTest::qWait(200);
        QVERIFY2(!closed && w->isVisible(), "Escape on a composition closed the window");
        QVERIFY(typeText(u"nihongo"_s));
        QTRY_COMPARE(watch.preedit, u"にほんご"_s);
        QVERIFY(pressKey(u"space"_s));
        QTRY_COMPARE(watch.preedit, u"日本語"_s);
        QVERIFY(pressKey(u"Return"_s));
        QTRY_COMPARE(g->editor()->text(), u"日本語"_s);
        QTest::qWait(200);
        QVERIFY2(!closed && w->isVisible(), "Enter that committed the conversion closed the window");
        QVERIFY(pressKey(u"Return"_s));
        QTRY_COMPARE(g->text(col, row), u"日本語"_s);
        QTest::qWait(200);
        QVERIFY2(!closed && w->isVisible(), "Enter in the cell closed the window");
    }

private:
    std::unique_ptr<Windows> m_windows;
};

QTEST_MAIN(TestInputMethodWindowsLive)
#include "tst_inputmethod_windows_live.moc"
