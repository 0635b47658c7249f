#include "shell/sessionfixture.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "features/search/finddialog.h"
#include "screens/historyscreen.h"
#include "screens/listscreen.h"
#include "features/search/sortdialog.h"
#include "features/search/findsort.h"
#include "storage/access.h"
#include "storage/customerstore.h"
#include "storage/values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;
using screens::HistoryScreen;

namespace {

QString column(const QStringList &cells, int rows)
{
    QStringList all = cells;
    all.resize(rows);
    return storage::joinClip(all, storage::ClipForm::Column);
}

// Adds a customer to group 1 with string items (item number → text) and history rows: per row the date,
// the first history string and the number.
struct HistoryRow
{
    QString date;
    QString text;
    QString number;
};
QString addCustomer(storage::DataFolder &data, const QList<QPair<int, QString>> &strings,
                    const QList<HistoryRow> &history = {})
{
    storage::CustomerRecord r;
    if (!storage::createCustomerFile(data, 1, r))
        return {};
    QStringList cells(storage::kStringItems);
    for (const auto &[item, text] : strings)
        cells[item - 1] = text;
    r.qClpAabStr = column(cells, storage::kStringItems);
    QStringList dates, texts, numbers;
    for (const HistoryRow &row : history) {
        dates << row.date;
        texts << row.text;
        numbers << row.number;
    }
    if (!history.isEmpty()) {
        r.qClpAahDte = column(dates, int(history.size()));
        r.qClpAahS[0] = column(texts, int(history.size()));
        r.qClpAahNum = column(numbers, int(history.size()));
    }
    if (!storage::saveCustomer(data, 1, r))
        return {};
    return r.qIdu;
}

// Answers the dialog of type D that the next command opens, once it runs its modal loop: looks for it
// every few milliseconds for at most two seconds, and stops looking when the watch goes.
class DialogWatch
{
public:
    template<typename D>
    static std::unique_ptr<DialogWatch> answer(std::function<void(D *)> answer)
    {
        auto watch = std::make_unique<DialogWatch>();
        DialogWatch *w = watch.get();
        w->m_timer.setInterval(5);
        QObject::connect(&w->m_timer, &QTimer::timeout, [w, answer] {
            if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
                w->m_timer.stop();
                w->m_shown = true;
                answer(dialog);
            } else if (++w->m_tries > 400) {
                w->m_timer.stop();
            }
        });
        w->m_timer.start();
        return watch;
    }
    bool shown() const { return m_shown; }

private:
    QTimer m_timer;
    bool m_shown = false;
    int m_tries = 0;
};
using Watch = std::unique_ptr<DialogWatch>;

template<typename D>
Watch whenShown(std::function<void(D *)> answer)
{
    return DialogWatch::answer<D>(std::move(answer));
}

// Any dialog is closed at once: for commands that must not show one.
Watch closeAnyDialog()
{
    return whenShown<QDialog>([](QDialog *d) { d->reject(); });
}

Watch confirmFind(const QString &text, bool fuzzy)
{
    return whenShown<shell::FindDialog>([text, fuzzy](shell::FindDialog *d) {
        d->textBox()->setText(text);
        d->findChild<QCheckBox *>(u"fuzzyCheck"_s)->setChecked(fuzzy);
        d->findChild<QPushButton *>(u"okButton"_s)->click();
    });
}

Watch confirmSort(search::SortKeys keys)
{
    return whenShown<shell::SortDialog>([keys](shell::SortDialog *d) {
        d->keyList(1)->setCurrentIndex(keys.key1 - 1);
        d->orderList(1)->setCurrentIndex(keys.order1 - 1);
        d->keyList(2)->setCurrentIndex(keys.key2 - 1);
        d->orderList(2)->setCurrentIndex(keys.order2 - 1);
        d->findChild<QPushButton *>(u"okButton"_s)->click();
    });
}

QStringList listIds(const screens::ListScreen *list)
{
    QStringList ids;
    for (const storage::CustomerListEntry &e : list->entries())
        ids << e.id;
    return ids;
}

const QString kNotFound = u"検索文字列が見つかりません。"_s;

} // namespace

class TestFindSort : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SessionFixture> m_fx;

    QString lastMessage() const { return platform::testing::shownMessages().value(0).text; }

private slots:
    void init()
    {
        m_fx.reset();
        m_fx = std::make_unique<SessionFixture>();
        QVERIFY(m_fx->loaded());
    }
    void cleanup() { m_fx.reset(); }

    // The dialog as the user meets it: its texts, the last text and fuzzy state, "決定" only with a text.
    void findDialog()
    {
        shell::FindDialog dialog({u"山田"_s, true}, false, nullptr);
        QCOMPARE(dialog.windowTitle(), u"■ 検索 ■"_s);
        QCOMPARE(dialog.textBox()->text(), u"山田"_s);
        QVERIFY(dialog.findChild<QCheckBox *>(u"fuzzyCheck"_s)->isChecked());
        QCOMPARE(dialog.findChild<QCheckBox *>(u"fuzzyCheck"_s)->text(), u"あいまい検索(&Z)"_s);
        QCOMPARE(
            dialog.findChild<QLabel *>(u"findExplanation"_s)->text(),
            u"検索は文字列ブロック（かたまり）を一つの単位として\n実行され、検索開始位置は次の文字列ブロックです。"_s);
        QVERIFY(!dialog.textBox()->testAttribute(Qt::WA_InputMethodEnabled));
        QPushButton *ok = dialog.findChild<QPushButton *>(u"okButton"_s);
        QVERIFY(ok->isEnabled());
        dialog.textBox()->clear();
        QVERIFY(!ok->isEnabled());
        dialog.textBox()->setText(u"ｻﾄｳ"_s);
        QVERIFY(ok->isEnabled());
        QCOMPARE(dialog.settings().text, u"ｻﾄｳ"_s);

        // F2 switches between the whole text selected and the caret at the end.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.textBox()->selectAll();
        QTest::keyClick(dialog.textBox(), Qt::Key_F2);
        QVERIFY(!dialog.textBox()->hasSelectedText());
        QCOMPARE(dialog.textBox()->cursorPosition(), 3);
        QTest::keyClick(dialog.textBox(), Qt::Key_F2);
        QCOMPARE(dialog.textBox()->selectedText(), u"ｻﾄｳ"_s);

        QString topic;
        connect(&dialog, &shell::FindDialog::helpRequested, this, [&](const QString &t) { topic = t; });
        dialog.findChild<QPushButton *>(u"helpButton"_s)->click();
        QCOMPARE(topic, u"fnd"_s);
        QVERIFY(shell::FindDialog({}, true, nullptr).textBox()->testAttribute(Qt::WA_InputMethodEnabled));
    }

    // "fnx" before any "fnd" asks for the text; "取消" does nothing more; "fnd" finds with fuzzy matching
    // and "fnx" goes on from the hit, round the list.
    void findOnTheList()
    {
        addCustomer(m_fx->data(), {{1, u"A001"_s}, {6, u"ヤマダ　タロウ"_s}});
        addCustomer(m_fx->data(), {{1, u"A002"_s}, {6, u"佐藤"_s}});
        addCustomer(m_fx->data(), {{1, u"A003"_s}, {9, u"やまだ"_s}});
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        grid::Grid *list = session.list()->grid();
        session.moveCursor(1);

        auto shown = whenShown<shell::FindDialog>([](shell::FindDialog *d) {
            QVERIFY(d->textBox()->text().isEmpty());
            d->textBox()->setText(u"ﾔﾏﾀﾞ"_s);
            d->findChild<QPushButton *>(u"cancelButton"_s)->click();
        });
        QVERIFY(m_fx->run(u"fnx"_s));
        QVERIFY(shown->shown());
        QVERIFY(!m_fx->workbench().findSort().findSettings().isSet());
        QVERIFY(platform::testing::shownMessages().isEmpty());
        QCOMPARE(list->activeRow(), 1);

        shown = confirmFind(u"ﾔﾏﾀﾞ"_s, true);
        QVERIFY(m_fx->run(u"fnd"_s));
        QVERIFY(shown->shown());
        QCOMPARE(QPoint(list->activeCol(), list->activeRow()), QPoint(10, 3)); // string item 9 is column 10
        QCOMPARE(session.window()->findChild<QLabel *>(u"position"_s)->text(), u"3/3"_s);
        QVERIFY(session.window()->statusText().isEmpty());

        // "fnx" asks nothing now: it goes on after row 3 and wraps to row 1.
        shown = closeAnyDialog();
        QVERIFY(m_fx->run(u"fnx"_s));
        QVERIFY(!shown->shown());
        QCOMPARE(QPoint(list->activeCol(), list->activeRow()), QPoint(7, 1));
        QCOMPARE(session.window()->findChild<QLabel *>(u"position"_s)->text(), u"1/3"_s);

        // Without fuzzy the half-width text is found nowhere: the warning, and the cell stays.
        shown = confirmFind(u"ﾔﾏﾀﾞ"_s, false);
        QVERIFY(m_fx->run(u"fnd"_s));
        QVERIFY(shown->shown());
        QCOMPARE(platform::testing::shownMessages().size(), 1);
        const platform::Message warning = platform::testing::shownMessages().value(0);
        QCOMPARE(warning.title, u"■ 検索 ■"_s);
        QCOMPARE(warning.text, kNotFound);
        QCOMPARE(warning.kind, platform::MessageKind::Warning);
        QCOMPARE(QPoint(list->activeCol(), list->activeRow()), QPoint(7, 1));
        // The dialog keeps the last confirmed text and state.
        QCOMPARE(m_fx->workbench().findSort().findSettings().text, u"ﾔﾏﾀﾞ"_s);
        QVERIFY(!m_fx->workbench().findSort().findSettings().fuzzy);
    }

    // The history screen: columns 4..7 from after the active cell, wrapping round the rows.
    void findOnTheHistoryScreen()
    {
        addCustomer(m_fx->data(), {{1, u"A001"_s}},
                    {{u"2004/01/05"_s, u"カット"_s, u"3000"_s},
                     {u"2004/02/05"_s, u"パーマ"_s, u"8000"_s},
                     {u"2004/03/05"_s, u"カット"_s, u"3000"_s}});
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aah"_s));
        grid::Grid *history = session.history()->historyGrid();
        QCOMPARE(history->activeRow(), 4);
        auto shown = confirmFind(u"カット"_s, false);
        QVERIFY(m_fx->run(u"fnd"_s));
        QVERIFY(shown->shown());
        QCOMPARE(QPoint(history->activeCol(), history->activeRow()), QPoint(4, 1)); // wrapped
        QVERIFY(m_fx->run(u"fnx"_s));
        QCOMPARE(QPoint(history->activeCol(), history->activeRow()), QPoint(4, 3));
        // From the date column of row 3 the search starts with column 4 of that very row.
        grid::setActiveCell(*history, HistoryScreen::DateCol, 3);
        QVERIFY(m_fx->run(u"fnx"_s));
        QCOMPARE(QPoint(history->activeCol(), history->activeRow()), QPoint(4, 3));
        QVERIFY(platform::testing::shownMessages().isEmpty());
        QVERIFY(!session.editState().isModified()); // finding is no edit
        // Text only in the number column is not found.
        shown = confirmFind(u"8000"_s, false);
        QVERIFY(m_fx->run(u"fnd"_s));
        QCOMPARE(lastMessage(), kNotFound);
    }

    // The key list of the list holds 76 names, empty ones included, so that the position is the key code.
    void sortDialogKeyList_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clause"); // the order clause of this key ascending, alone
        QTest::newRow("1 creation order") << 1 << u"新規作成順"_s << u"[qIdu]ASC"_s;
        QTest::newRow("2 first string") << 2 << u"顧客コード"_s << u"[qStr01]ASC"_s;
        QTest::newRow("16 unnamed string") << 16 << QString() << u"[qStr15]ASC"_s;
        QTest::newRow("37 last string") << 37 << QString() << u"[qStr36]ASC"_s;
        QTest::newRow("38 first number") << 38 << u"回数"_s << u"[dNum01]ASC"_s;
        QTest::newRow("49 last number") << 49 << QString() << u"[dNum12]ASC"_s;
        QTest::newRow("50 first date") << 50 << u"登録日"_s << u"[lDte01]ASC"_s;
        QTest::newRow("61 last date") << 61 << QString() << u"[lDte12]ASC"_s;
        QTest::newRow("62 first check") << 62 << u"年賀状"_s << u"[iChk01]ASC"_s;
        QTest::newRow("73 last check") << 73 << QString() << u"[iChk12]ASC"_s;
        QTest::newRow("74 update date") << 74 << u"更新日"_s << u"[lDteUpd]ASC"_s;
        QTest::newRow("75 history rows") << 75 << u"履歴行数"_s << u"[lAahRowS]ASC"_s;
        QTest::newRow("76 history total") << 76 << u"履歴数値合計"_s << u"[dAahSum]ASC"_s;
        QTest::newRow("77 unknown") << 77 << QString() << u"[qIdu]ASC"_s;
    }

    void sortDialogKeyList()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, clause);
        // A class that names 14 string items and leaves the last item of each other kind unnamed.
        storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
        for (int i = 14; i < storage::kStringItems; ++i)
            items.stringHeadings[size_t(i)].clear();
        items.numberHeadings[11].clear();
        items.dateHeadings[11].clear();
        items.checkHeadings[11].clear();
        const QStringList names = shell::listSortKeyNames(items);
        QCOMPARE(names.size(), 76);
        QCOMPARE(names.value(code - 1), name);
        // One key when both are equal.
        QCOMPARE(storage::listOrderClause(code, 1, code, 2), clause);
        shell::SortDialog dialog(names, {code, 2, 1, 1});
        QCOMPARE(dialog.keyList(1)->count(), 76);
        QCOMPARE(dialog.keys().key1, code <= 76 ? code : 1);
    }

    void sortDialog()
    {
        const storage::ItemDefinitions &items = m_fx->data().config.itemsOfClass(1);
        shell::SortDialog dialog(shell::historySortKeyNames(items), {8, 2, 3, 1});
        QCOMPARE(dialog.windowTitle(), u"■ 並べ替え ■"_s);
        const QStringList headings{u"チェック"_s, u"日付"_s,   u"文字１"_s,  u"文字２"_s,
                                   u"文字３"_s,   u"文字４"_s, u"履歴数値"_s};
        for (int which : {1, 2}) {
            QStringList shown;
            for (int i = 0; i < dialog.keyList(which)->count(); ++i)
                shown << dialog.keyList(which)->itemText(i);
            QCOMPARE(shown, headings);
            QCOMPARE(dialog.orderList(which)->itemText(0), u"昇順"_s);
            QCOMPARE(dialog.orderList(which)->itemText(1), u"降順"_s);
        }
        QCOMPARE(dialog.findChild<QGroupBox *>(u"firstKeyFrame"_s)->title(), u"最優先の列"_s);
        QCOMPARE(dialog.findChild<QGroupBox *>(u"secondKeyFrame"_s)->title(), u"次に優先の列"_s);
        // A stored key outside the list shows the first key; the orders as stored.
        QCOMPARE(dialog.keys(), (search::SortKeys{1, 2, 3, 1}));
        QString topic;
        connect(&dialog, &shell::SortDialog::helpRequested, this, [&](const QString &t) { topic = t; });
        dialog.findChild<QPushButton *>(u"helpButton"_s)->click();
        QCOMPARE(topic, u"srt"_s);
    }

    // Sorting the list by 履歴数値合計 descending: the keys are kept for the class, the list is read again
    // in the order the engine gives for the same ORDER BY, and the sort label names the new key.
    void sortTheListByHistoryTotal()
    {
        const QString small = addCustomer(m_fx->data(), {{1, u"A001"_s}}, {{u"2004/01/05"_s, u"a"_s, u"5"_s}});
        const QString none = addCustomer(m_fx->data(), {{1, u"A002"_s}});
        const QString large =
            addCustomer(m_fx->data(), {{1, u"A003"_s}},
                        {{u"2004/01/05"_s, u"a"_s, u"70000"_s}, {u"2004/01/06"_s, u"b"_s, u"30000"_s}});
        const QString middle = addCustomer(m_fx->data(), {{1, u"A004"_s}}, {{u"2004/01/05"_s, u"a"_s, u"900"_s}});
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        QCOMPARE(listIds(session.list()), (QStringList{small, none, large, middle}));

        auto shown = confirmSort({76, 2, 2, 1});
        QVERIFY(m_fx->run(u"srt"_s));
        QVERIFY(shown->shown());
        QCOMPARE(listIds(session.list()), (QStringList{large, middle, small, none}));
        QCOMPARE(search::storedSortKeys(m_fx->data().installation, search::SortTarget::List, 1),
                 (search::SortKeys{76, 2, 2, 1}));
        QCOMPARE(session.window()->findChild<QLabel *>(u"sortLabel"_s)->text(),
                 u" 並べ替え列： 履歴数値合計 〔降順〕"_s);
        QCOMPARE(session.cursorRow(), 4); // a list read again puts the cursor on its last row

        // The engine's own answer to the same statement.
        storage::TableSession engine;
        QVERIFY(engine.openFile(m_fx->data().database(1), storage::AccessMode::SharedReadOnly));
        storage::RowReader *rows =
            engine.database().readQuery(u"SELECT [qIdu] FROM TblCst ORDER BY [dAahSum]DESC,[qStr01]ASC;"_s);
        QVERIFY(rows);
        QStringList expected;
        while (rows->next())
            expected << rows->text(0);
        engine.closeAll(storage::CloseAction::None);
        QCOMPARE(listIds(session.list()), expected);

        // "取消" changes nothing.
        shown = whenShown<shell::SortDialog>([](shell::SortDialog *d) {
            d->keyList(1)->setCurrentIndex(0);
            d->findChild<QPushButton *>(u"cancelButton"_s)->click();
        });
        QVERIFY(m_fx->run(u"srt"_s));
        QVERIFY(shown->shown());
        QCOMPARE(listIds(session.list()), expected);
        QCOMPARE(search::storedSortKeys(m_fx->data().installation, search::SortTarget::List, 1).key1, 76);
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // A sort shows what another installation wrote since the list was read (a new customer file, an item
    // changed), and a sort with nothing written since is the same as a list read again.
    void sortShowsWhatWasWrittenSince()
    {
        const QString b = addCustomer(m_fx->data(), {{1, u"B"_s}});
        const QString d = addCustomer(m_fx->data(), {{1, u"D"_s}});
        const QString a = addCustomer(m_fx->data(), {{1, u"A"_s}});
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        auto shown = confirmSort({2, 1, 1, 1});
        QVERIFY(m_fx->run(u"srt"_s));
        QVERIFY(shown->shown());
        QCOMPARE(listIds(session.list()), (QStringList{a, b, d}));

        // Another installation: a customer file added, the first one's item 1 changed.
        const QString c = addCustomer(m_fx->data(), {{1, u"C"_s}});
        storage::CustomerRecord first;
        QCOMPARE(storage::loadCustomer(m_fx->data(), 1, a, first), storage::CustomerLoad::Loaded);
        QStringList cells(storage::kStringItems);
        cells[0] = u"E"_s;
        first.qClpAabStr = column(cells, storage::kStringItems);
        QVERIFY(storage::saveCustomer(m_fx->data(), 1, first));
        shown = confirmSort({2, 1, 1, 1});
        QVERIFY(m_fx->run(u"srt"_s));
        QVERIFY(shown->shown());
        QCOMPARE(listIds(session.list()), (QStringList{b, c, d, a}));
        QVERIFY(session.list()->entry(4).listLine.startsWith(u"E\t"_s));

        shown = confirmSort({2, 2, 1, 1});
        QVERIFY(m_fx->run(u"srt"_s));
        QVERIFY(shown->shown());
        QCOMPARE(listIds(session.list()), (QStringList{a, d, c, b}));
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // The dialog shows the stored keys of the current group's class; each class keeps its own.
    void eachClassShowsItsOwnKeys()
    {
        addCustomer(m_fx->data(), {{1, u"A001"_s}});
        m_fx->data().config.groups[1].classNumber = 2;
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        auto confirmed = confirmSort({3, 2, 1, 1});
        QVERIFY(m_fx->run(u"srt"_s));
        QVERIFY(confirmed->shown());

        m_fx->appSession().currentGroup = 2;
        search::SortKeys seen;
        auto shown = whenShown<shell::SortDialog>([&seen](shell::SortDialog *d) {
            seen = d->keys();
            d->reject();
        });
        QVERIFY(m_fx->run(u"srt"_s));
        QVERIFY(shown->shown());
        QCOMPARE(seen, (search::SortKeys{1, 1, 2, 1}));
        m_fx->appSession().currentGroup = 1;
        shown = whenShown<shell::SortDialog>([&seen](shell::SortDialog *d) {
            seen = d->keys();
            d->reject();
        });
        QVERIFY(m_fx->run(u"srt"_s));
        QVERIFY(shown->shown());
        QCOMPARE(seen, (search::SortKeys{3, 2, 1, 1}));
        QCOMPARE(session.window()->findChild<QLabel *>(u"sortLabel"_s)->text(), u" 並べ替え列： 登録形態 〔降順〕"_s);
    }

    // The history rows 1..last used row sorted by both keys, all eight columns with their row; the record
    // counts as changed; the keys are kept for the class.
    void sortTheHistoryRows()
    {
        addCustomer(m_fx->data(), {{1, u"A001"_s}},
                    {{u"2004/03/01"_s, u"カット"_s, u"3000"_s},
                     {u"2004/01/01"_s, u"パーマ"_s, u"8000"_s},
                     {u"2004/02/01"_s, u"カット"_s, u"1000"_s}});
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aah"_s));
        grid::Grid *history = session.history()->historyGrid();
        history->setText(HistoryScreen::CheckCol, 2, u"1"_s);
        history->setText(HistoryScreen::String4Col, 2, u"現金"_s);
        QVERIFY(!session.editState().isModified());

        // 文字１ descending, then 履歴数値 ascending.
        auto shown = confirmSort({3, 2, 7, 1});
        QVERIFY(m_fx->run(u"srt"_s));
        QVERIFY(shown->shown());
        const auto row = [history](int r) {
            QStringList cells;
            for (int c : {1, 2, 4, 7, 8})
                cells << history->text(c, r);
            return cells.join(u'|');
        };
        // パーマ before カット in Japanese order descending; the two カット rows by number.
        QCOMPARE(row(1), u"1|2004/01/01|パーマ|現金|8,000"_s);
        QCOMPARE(row(2), u"|2004/02/01|カット||1,000"_s);
        QCOMPARE(row(3), u"|2004/03/01|カット||3,000"_s);
        QCOMPARE(row(4), u"||||"_s);
        QCOMPARE(session.history()->sumText(), u"12,000"_s);
        QVERIFY(session.editState().isModified());
        QCOMPARE(search::storedSortKeys(m_fx->data().installation, search::SortTarget::History, 1),
                 (search::SortKeys{3, 2, 7, 1}));
        // The list keys stay as they were.
        QCOMPARE(search::storedSortKeys(m_fx->data().installation, search::SortTarget::List, 1),
                 (search::SortKeys{1, 1, 2, 1}));
    }

    void sortHistoryWithoutUsedRows()
    {
        addCustomer(m_fx->data(), {{1, u"A001"_s}});
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aah"_s));
        QCOMPARE(session.history()->lastUsedRow(), 0);
        auto shown = confirmSort({2, 2, 3, 1});
        QVERIFY(m_fx->run(u"srt"_s));
        QVERIFY(shown->shown());
        QCOMPARE(session.history()->lastUsedRow(), 0);
        QVERIFY(session.editState().isModified());
    }

    // A set condition search must be released first: when the release says No, no dialog shows and the
    // order stays.
    void sortStopsWhenTheConditionSearchStays()
    {
        addCustomer(m_fx->data(), {{1, u"B"_s}});
        addCustomer(m_fx->data(), {{1, u"A"_s}});
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        const QStringList before = listIds(session.list());
        search::ConditionSet set;
        set.rows[0] = {1, u"x"_s, u"「A」を含む文字列"_s, u"A"_s, QString()};
        set.activeCount = 1;
        session.conditionSearch().setConditions(set);
        session.showMarks({storage::ConditionMark::NoMatch, storage::ConditionMark::Match});
        platform::testing::queueAnswer(platform::Answer::No);
        const Watch shown = closeAnyDialog();
        QVERIFY(m_fx->run(u"srt"_s));
        QVERIFY(!shown->shown());
        QCOMPARE(platform::testing::shownMessages().value(0).title, u"■ 条件検索解除 ■"_s);
        QCOMPARE(platform::testing::shownMessages().value(0).text,
                 u"並べ替え処理には、条件検索を解除する必要があります。\r\r条件検索を解除してよろしいですか？"_s);
        QCOMPARE(listIds(session.list()), before);
        QCOMPARE(session.list()->mark(2), storage::ConditionMark::Match);
        QVERIFY(session.conditionSearch().isSet());
        QCOMPARE(search::storedSortKeys(m_fx->data().installation, search::SortTarget::List, 1).key1, 1);
    }

    // Find and sort are offered on the list and the history screen only.
    void enabledOnListAndHistoryOnly()
    {
        addCustomer(m_fx->data(), {{1, u"A001"_s}});
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aab"_s));
        for (const QString &code : {u"fnd"_s, u"fnx"_s, u"srt"_s})
            QVERIFY2(!m_fx->run(code), qPrintable(code));
    }
};

QTEST_MAIN(TestFindSort)
#include "tst_findsort.moc"
