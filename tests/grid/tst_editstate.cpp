// The edit state of a document: the modified flag, its signal and the guard that keeps the program's own
// changes from counting as edits.
#include "grid/editstate.h"

#include <QtTest>

using namespace grid;

class TestEditState : public QObject
{
    Q_OBJECT

private slots:
    // modifiedChanged follows every real change of the flag once, and nothing else.
    void signalOncePerChange()
    {
        EditState state;
        QSignalSpy changed(&state, &EditState::modifiedChanged);
        state.markModified();
        state.markModified();
        state.setModified(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        state.setModified(false);
        state.setModified(false);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).toBool(), false);
        QVERIFY(!state.isModified());
    }

    // Marks made while guards are alive are ignored; setModified is not (a load or save decides the flag
    // whatever is going on). Nested guards keep marking off until the outermost one ends.
    void guardSuspendsMarking_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("one guard") << 1;
        QTest::newRow("nested three deep") << 3;
    }
    void guardSuspendsMarking()
    {
        QFETCH(int, depth);
        EditState state;
        QSignalSpy changed(&state, &EditState::modifiedChanged);
        {
            std::vector<std::unique_ptr<EditState::Guard>> guards;
            for (int i = 0; i < depth; ++i) {
                guards.push_back(std::make_unique<EditState::Guard>(&state));
                QVERIFY(state.isGuarded());
            }
            while (!guards.empty()) {
                state.markModified();
                QVERIFY(!state.isModified());
                QVERIFY(state.isGuarded());
                guards.pop_back();
            }
            QVERIFY(!state.isGuarded());
        }
        QCOMPARE(changed.count(), 0);
        {
            EditState::Guard guard(&state);
            state.setModified(true);
        }
        QVERIFY(state.isModified());
        state.setModified(false);
        state.markModified();
        QVERIFY(state.isModified());
        QCOMPARE(changed.count(), 3);
    }

    // A guard over no document guards nothing and leaves every other state alone.
    void guardOverNothing()
    {
        EditState state;
        {
            EditState::Guard none(nullptr);
            state.markModified();
        }
        QVERIFY(state.isModified());
        QVERIFY(!state.isGuarded());
    }
};

QTEST_GUILESS_MAIN(TestEditState)
#include "tst_editstate.moc"
