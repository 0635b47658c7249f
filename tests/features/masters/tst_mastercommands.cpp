// The master commands in the real main window: which cell has a master, registering and choosing (with
// learning), an entry longer than its cell, the edit window saving, and the messages where there is no
// master or no entry.
#include "shell/sessionfixture.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "screens/basicscreen.h"
#include "screens/extendedscreen.h"
#include "screens/historyscreen.h"
#include "screens/listscreen.h"
#include "screens/masterwindows.h"
#include "storage/customerstore.h"
#include "storage/masters.h"
#include "storage/values.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace shell;
using screens::HistoryScreen;

namespace {

// Once a modal window of type T is shown, acts on it; looks again for a while so that a window that never
// comes fails the test instead of waiting.
template<typename T>
void whenShown(std::function<void(T *)> act, int attempts = 50)
{
    QTimer::singleShot(10, [act, attempts] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()))
            act(dialog);
        else if (attempts > 0)
            whenShown<T>(act, attempts - 1);
    });
}

QStringList master(storage::DataFolder &data, int kind)
{
    QStringList entries;
    if (!storage::loadMaster(data.database(0), kind, entries))
        qWarning("master %d not read", kind);
    return entries;
}

} // namespace

class TestMasterCommands : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SessionFixture> m_fx;

    grid::Grid *strings() { return m_fx->session().basic()->stringGrid(); }

    // A customer, the basic screen open on the string page with the cursor in `row`.
    void openBasic(int row)
    {
        storage::CustomerRecord r;
        QVERIFY(storage::createCustomerFile(m_fx->data(), 1, r));
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aab"_s));
        grid::setActiveCell(*strings(), 1, row);
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<SessionFixture>();
        QVERIFY(m_fx->loaded());
    }
    void cleanup() { m_fx.reset(); }

    // Only string cells have masters; elsewhere each command says so.
    void noMasterHere_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("msc") << u"msc"_s << u"■ マスタ呼出 ■"_s << u"ここではマスタ呼出機能を使用できません。"_s;
        QTest::newRow("msr") << u"msr"_s << u"■ マスタ登録 ■"_s << u"ここではマスタ登録機能を使用できません。"_s;
        QTest::newRow("mse") << u"mse"_s << u"■ マスタ編集 ■"_s << u"ここではマスタ編集機能を使用できません。"_s;
    }
    void noMasterHere()
    {
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, text);
        openBasic(1);
        m_fx->session().basic()->selectTab(1); // the number page
        QVERIFY(m_fx->run(code));
        // On the history screen the date column has none either.
        QVERIFY(m_fx->run(u"aah"_s));
        grid::setActiveCell(*m_fx->session().history()->historyGrid(), HistoryScreen::DateCol, 1);
        QVERIFY(m_fx->run(code));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 2);
        for (const auto &message : shown) {
            QCOMPARE(message.title, title);
            QCOMPARE(message.text, text);
            QCOMPARE(message.kind, platform::MessageKind::Warning);
        }
    }

    // Registering puts the cell's text first, twice if asked twice; the history string 2 master (202) is
    // not the string item 2 master (102); the extended rows have theirs.
    void registeringByKind()
    {
        openBasic(2);
        QVERIFY(m_fx->run(u"msr"_s));
        QCOMPARE(platform::testing::shownMessages().value(0).text, u"マスタ登録するデータがありません。"_s);
        strings()->setText(1, 2, u"株式会社山田"_s);
        QVERIFY(m_fx->run(u"msr"_s));
        QVERIFY(m_fx->run(u"msr"_s));
        QCOMPARE(master(m_fx->data(), 102), (QStringList{u"株式会社山田"_s, u"株式会社山田"_s}));

        QVERIFY(m_fx->run(u"aah"_s));
        grid::Grid *history = m_fx->session().history()->historyGrid();
        history->setText(HistoryScreen::String2Col, 4, u"カラー"_s);
        grid::setActiveCell(*history, HistoryScreen::String2Col, 4);
        QVERIFY(m_fx->run(u"msr"_s));
        QCOMPARE(master(m_fx->data(), 202), QStringList{u"カラー"_s});
        QCOMPARE(master(m_fx->data(), 102).size(), 2);

        QVERIFY(m_fx->run(u"aae"_s));
        grid::Grid *extended = m_fx->session().extended()->grid();
        extended->setText(screens::ExtendedScreen::StringCol, 3, u"紹介"_s);
        extended->clickCell(screens::ExtendedScreen::MasterRegisterCol, 3);
        QCOMPARE(master(m_fx->data(), 303), QStringList{u"紹介"_s});
        QCOMPARE(platform::testing::shownMessages().size(), 1); // nothing on success
        QVERIFY(!m_fx->session().editState().isModified());
    }

    void registeringAtTheLimit()
    {
        QVERIFY(storage::saveMaster(m_fx->data().database(0), 101, QStringList(storage::kMaxMasterEntries, u"x"_s)));
        openBasic(1);
        strings()->setText(1, 1, u"もう一つ"_s);
        QVERIFY(m_fx->run(u"msr"_s));
        QCOMPARE(platform::testing::shownMessages().value(0).text, u"マスタ登録数が最大数（50,000）に達しています。"_s);
        QCOMPARE(master(m_fx->data(), 101).size(), storage::kMaxMasterEntries);
        QCOMPARE(master(m_fx->data(), 101).first(), u"x"_s);
    }

    // Choosing with learning on writes the entry, marks the customer file and saves the order with the
    // chosen entry first; an entry longer than the cell is cut to it and the customer file still saves.
    void choosing()
    {
        const QString hundred(100, u'あ');
        QVERIFY(storage::saveMaster(m_fx->data().database(0), 101, {u"A"_s, hundred, u"C"_s}));
        openBasic(1);
        WorkSession &session = m_fx->session();
        QVERIFY(!session.editState().isModified());
        whenShown<screens::MasterCallDialog>([](screens::MasterCallDialog *dialog) {
            dialog->grid()->setActiveCell(1, 2);
            dialog->decide();
        });
        QVERIFY(m_fx->run(u"msc"_s));
        QCOMPARE(strings()->text(1, 1), QString(20, u'あ')); // 40 bytes: what the cell holds
        QVERIFY(session.editState().isModified());
        QCOMPARE(master(m_fx->data(), 101), (QStringList{hundred, u"A"_s, u"C"_s}));
        QVERIFY(m_fx->run(u"sve"_s));
        QVERIFY(!session.editState().isModified());
        storage::CustomerRecord saved;
        QCOMPARE(storage::loadCustomer(m_fx->data(), 1, session.list()->entry(1).id, saved),
                 storage::CustomerLoad::Loaded);
        QCOMPARE(saved.qStr[0], QString(20, u'あ'));

        // Learning switched off in the window: kept for the next call, and nothing is saved.
        whenShown<screens::MasterCallDialog>([](screens::MasterCallDialog *dialog) {
            QVERIFY(dialog->learningBox()->isChecked());
            dialog->learningBox()->setChecked(false);
            dialog->grid()->setActiveCell(1, 3);
            dialog->decide();
        });
        QVERIFY(m_fx->run(u"msc"_s));
        QCOMPARE(strings()->text(1, 1), u"C"_s);
        QCOMPARE(master(m_fx->data(), 101), (QStringList{hundred, u"A"_s, u"C"_s}));
        QCOMPARE(m_fx->data().installation.masterLearning, 0);
        // 取消 writes nothing.
        whenShown<screens::MasterCallDialog>([](screens::MasterCallDialog *dialog) {
            QVERIFY(!dialog->learningBox()->isChecked());
            dialog->reject();
        });
        session.editState().setModified(false);
        QVERIFY(m_fx->run(u"msc"_s));
        QCOMPARE(strings()->text(1, 1), u"C"_s);
        QVERIFY(!session.editState().isModified());
        QVERIFY(platform::testing::shownMessages().isEmpty());
    }

    void aMasterWithoutEntries()
    {
        openBasic(5);
        QVERIFY(m_fx->run(u"msc"_s));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, platform::MessageKind::Error);
        QCOMPARE(shown[0].text, u"マスタ呼出する「"_s + strings()->text(0, 5) + u"」のデータがありません。"_s);
        QVERIFY(!strings()->text(0, 5).isEmpty());
    }

    // The edit window saves rows up to the last one with text on 決定.
    void editingSaves()
    {
        QVERIFY(storage::saveMaster(m_fx->data().database(0), 201, {u"カット"_s, u"カット"_s}));
        openBasic(1);
        QVERIFY(m_fx->run(u"aah"_s));
        grid::setActiveCell(*m_fx->session().history()->historyGrid(), HistoryScreen::String1Col, 1);
        whenShown<screens::MasterEditDialog>([](screens::MasterEditDialog *dialog) {
            QCOMPARE(dialog->grid()->maxRows(), 3);
            dialog->grid()->setText(1, 3, u"パーマ"_s);
            dialog->newRow();
            dialog->decide();
        });
        QVERIFY(m_fx->run(u"mse"_s));
        QCOMPARE(master(m_fx->data(), 201), (QStringList{u"カット"_s, u"カット"_s, u"パーマ"_s}));
        QVERIFY(platform::testing::shownMessages().isEmpty());
    }
};

QTEST_MAIN(TestMasterCommands)
#include "tst_mastercommands.moc"
