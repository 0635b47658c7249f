/*
 * Runs the condition search through its commands as a user would: customers are written to a
 * session fixture's data, a command opens real windows, and the marks, messages and cells left
 * behind are compared. Windows are driven by steps queued with expectWindow before the call that
 * opens them; a step queues the steps for windows opened from inside it, so the nesting of lambdas
 * follows the nesting of windows. Questions take their answers from a separate queue in
 * platform::testing, which also records the texts shown. The editor cells and the extraction
 * window's keys are tested on objects built directly, without a command.
 */
#include "shell/scriptedwindows.h"
#include "shell/sessionfixture.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "screens/basicscreen.h"
#include "screens/conditionmarks.h"
#include "screens/listscreen.h"
#include "features/printing/printstartdialog.h"
#include "features/search/conditioncommands.h"
#include "features/search/conditionwindow.h"
#include "shell/selectionwindows.h"
#include "storage/cp932.h"
#include "storage/customerstore.h"
#include "storage/values.h"

#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;
using storage::ConditionMark;

namespace {

QString column(const QStringList &cells, int rows)
{
    // resize() pads a short list with empty cells and cuts a long one, so the stored column has
    // exactly the given number of rows whatever the caller passes.
    QStringList all = cells;
    all.resize(rows);
    return storage::joinClip(all, storage::ClipForm::Column);
}

// A customer of group 1 with string items (item number → text), the first check item and a memo.
QString addCustomer(storage::DataFolder &data, const QList<QPair<int, QString>> &strings, bool checked = false,
                    const QString &memo = {})
{
    storage::CustomerRecord r;
    // The id returned at the end is not set here; it comes from the storage calls filling r. An
    // empty string reports that creating or saving failed.
    if (!storage::createCustomerFile(data, 1, r))
        return {};
    QStringList cells(storage::kStringItems);
    // Item numbers count from 1 and the list from 0, so item 1 lands in cells[0]. A number outside
    // 1..kStringItems would index past the list.
    for (const auto &[item, text] : strings)
        cells[item - 1] = text;
    r.qClpAabStr = column(cells, storage::kStringItems);
    // A one-cell list is enough: column() fills the remaining check items with empty text. This
    // first check item is the one a condition addresses with code 61.
    r.qClpAabChk = column({checked ? u"1"_s : u"0"_s}, storage::kCheckItems);
    r.qOboe = memo;
    if (!storage::saveCustomer(data, 1, r))
        return {};
    return r.qIdu;
}

// The single-select window of "slh": chooses the item with this code.
WindowStep chooseItemCode(int code, QString *prompt = nullptr)
{
    // The step runs later, when the window opens, so the code is captured by value. The prompt
    // pointer is kept as it is, and its target must live until the window has closed.
    return [code, prompt](QDialog *d) {
        auto *w = qobject_cast<SingleSelectWindow *>(d);
        QVERIFY(w);
        // Grid arguments are column, then row. Row 0 is the heading and row 73 the memo item, so
        // one string proves the prompt, the heading and that the row number equals the item code.
        if (prompt)
            *prompt = w->prompt() + u'|' + w->grid()->text(1, 0) + u'|' + w->grid()->text(1, 73);
        // Because rows follow the item codes, the code serves directly as the row to activate:
        // code 61 is row 61.
        grid::setActiveCell(*w->grid(), 1, code);
        w->decide();
    };
}

// The editor: types into the kind's cells (text, or lower/upper, or from/to) and decides.
WindowStep editCondition(const QStringList &cells, int *tab = nullptr)
{
    return [cells, tab](QDialog *d) {
        auto *e = qobject_cast<ConditionEditor *>(d);
        QVERIFY(e);
        if (tab)
            *tab = e->tabs()->currentIndex();
        // The editor picks its tab from the item's kind, so the step follows the open tab and
        // needs no knowledge of the item. value() yields empty text for a missing cell, which
        // leaves that side of a range blank.
        switch (e->tabs()->currentIndex()) {
        case 0:
            e->textCell()->setText(1, 1, cells.value(0));
            break;
        case 1:
            e->lowerCell()->setText(1, 1, cells.value(0));
            e->upperCell()->setText(1, 1, cells.value(1));
            break;
        case 2:
            e->fromCell()->setText(1, 1, cells.value(0));
            e->toCell()->setText(1, 1, cells.value(1));
            break;
        // Only "1" selects the checked option; other text, and an empty list, select the unchecked
        // one.
        case 3:
            (cells.value(0) == u"1" ? e->checkedOption() : e->uncheckedOption())->setChecked(true);
            break;
        }
        e->decide();
    };
}

// One row to enter. What the cells mean depends on the item's kind: {1, {text}} is a string to
// contain, {49, {from, to}} a date range, {61, {"1"}} a check that must be set.
struct Condition
{
    int code;
    QStringList cells;
};

// The condition window: the rows through 選択 and 設定, the combine mode, then 決定 (answered Yes).
WindowStep conditionWindow(const QList<Condition> &rows, bool orMode)
{
    // Both arguments are copied into the step, because callers pass temporary lists and the step
    // runs only once the command opens the window.
    return [rows, orMode](QDialog *d) {
        auto *w = qobject_cast<ConditionWindow *>(d);
        QVERIFY(w);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The step for the item choice must be queued before chooseItem() opens that window,
            // and the editor's step before editRow(). Queued afterwards, the window would meet no
            // step and count as unexpected.
            expectWindow(chooseItemCode(rows[i].code));
            w->chooseItem(int(i + 1));
            expectWindow(editCondition(rows[i].cells));
            w->editRow(int(i + 1));
        }
        // Index 0 of the combine list is AND, index 1 is OR.
        w->combineList()->setCurrentIndex(orMode ? 1 : 0);
        // The start question is asked inside click(), so its answer has to be waiting beforehand.
        platform::testing::queueAnswer(Answer::Yes);
        w->button(ConditionWindow::Button::Decide)->click();
    };
}

// Forgets the messages shown so far and answers the next questions with these.
void freshMessages(std::initializer_list<Answer> answers = {})
{
    // Several tests compare the whole list of shown texts or its size; without the reset, messages
    // from the setup search would still be in it.
    platform::testing::reset();
    platform::testing::scriptAnswers(answers);
}

QList<ConditionMark> marksOf(const screens::ListScreen *list)
{
    // The marks come out in list order, so index 0 belongs to entry(1) and row 1.
    QList<ConditionMark> marks;
    for (const auto &e : list->entries())
        marks << e.mark;
    return marks;
}

} // namespace

// Each test function, and each data row of one, gets its own session from init(). Tests that need
// customers add them before open(), so that the list it builds already holds them.
class TestConditionCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionFixture> m_fx;
    // Fetched from the session at each use, because init() replaces the fixture and pointers into
    // the former one would dangle.
    screens::ListScreen *list() { return m_fx->session().list(); }

private slots:
    void init()
    {
        m_fx = std::make_unique<SessionFixture>();
        QVERIFY(m_fx->loaded());
        scriptWindows();
    }

    void cleanup()
    {
        // Checked here for all tests: a window that opened without a queued step is a failure even
        // when the test's own comparisons passed.
        QCOMPARE(unexpectedWindows(), 0);
        // A step left in the queue means its window did not open. Without this check the
        // comparisons inside that step would be skipped unnoticed.
        QVERIFY(expectedWindows().isEmpty());
        stopScriptingWindows();
        m_fx.reset();
    }

    // With OR a customer that matches only the second of three rows is "○"; with AND it is "×". The list
    // shows the marks with their colours, and the window reopens as it was confirmed.
    void orAndAndThroughTheWindow()
    {
        const QString onlySecond = addCustomer(m_fx->data(), {{1, u"佐藤"_s}}, false, u"電話済み"_s);
        const QString none = addCustomer(m_fx->data(), {{1, u"田中"_s}});
        const QString all = addCustomer(m_fx->data(), {{1, u"鈴木"_s}}, true, u"電話"_s);
        QVERIFY(m_fx->open());
        // The rows ask for 鈴木 in item 1, 電話 in the memo and the first check set. The three
        // customers meet them as no/yes/no, no/no/no and yes/yes/yes: OR marks them ○ × ○, AND
        // marks them × × ○.
        const QList<Condition> rows{{1, {u"鈴木"_s}}, {73, {u"電話"_s}}, {61, {u"1"_s}}};
        expectWindow(conditionWindow(rows, true));
        QVERIFY(m_fx->run(u"sch"_s));
        QVERIFY(m_fx->session().conditionSearch().isSet());
        QCOMPARE(marksOf(list()),
                 (QList<ConditionMark>{ConditionMark::Match, ConditionMark::NoMatch, ConditionMark::Match}));
        QCOMPARE(list()->entry(1).id, onlySecond);
        QCOMPARE(list()->grid()->text(1, 1), u"○"_s);
        QCOMPARE(list()->grid()->text(1, 2), u"×"_s);
        // A shown text is the title, a colon and the message. The count in it, ３, is the number of
        // rows set and is written full-width.
        QCOMPARE(shownTexts().value(0), u"■ 条件検索 ■: 条件検索（設定数：３）を開始します。\r\rよろしいですか？"_s);

        // Reopened: the rows as confirmed; switching to AND and confirming again.
        expectWindow([](QDialog *d) {
            auto *w = qobject_cast<ConditionWindow *>(d);
            QVERIFY(w);
            QCOMPARE(w->grid()->text(ConditionWindow::DescriptionCol, 2), u"「電話」を含む文字列"_s);
            QCOMPARE(w->grid()->text(ConditionWindow::NameCol, 2), u"覚書"_s);
            // A row that has an item shows its choose cell as a label; an empty row shows a
            // button. Row 2 is set here and row 4 is the first free one.
            QCOMPARE(w->grid()->cellKind(ConditionWindow::ChooseCol, 2), grid::CellKind::Label);
            QCOMPARE(w->grid()->cellKind(ConditionWindow::ChooseCol, 4), grid::CellKind::Button);
            QCOMPARE(w->grid()->activeRow(), 4); // the first row without an item
            QCOMPARE(w->combineList()->currentIndex(), 1);
            // Only the combine mode changes; the three rows stay as reopened, so the different
            // marks below come from AND alone.
            w->combineList()->setCurrentIndex(0);
            platform::testing::queueAnswer(Answer::Yes);
            w->decide();
        });
        QVERIFY(m_fx->run(u"sch"_s));
        QCOMPARE(marksOf(list()),
                 (QList<ConditionMark>{ConditionMark::NoMatch, ConditionMark::NoMatch, ConditionMark::Match}));
        QCOMPARE(list()->entry(3).id, all);
        QCOMPARE(list()->entry(2).id, none);

        // m21 / m22 walk over the marks.
        grid::setActiveCell(*list()->grid(), 2, 1);
        // The cursor starts on row 2, marked ×, and has to land on row 3, the one ○ row.
        QVERIFY(m_fx->run(u"m22"_s));
        QCOMPARE(list()->cursorRow(), 3);
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // A save that stops the current customer matching turns its mark "×" at once, on the list and on
    // the basic input screen's side rows.
    void saveReevaluatesTheCurrentCustomer()
    {
        addCustomer(m_fx->data(), {{1, u"鈴木"_s}});
        // The text condition tests for containment, so 鈴木次郎 matches 鈴木 too and both customers
        // start as ○.
        addCustomer(m_fx->data(), {{1, u"鈴木次郎"_s}});
        QVERIFY(m_fx->open());
        expectWindow(conditionWindow({{1, {u"鈴木"_s}}}, false));
        QVERIFY(m_fx->run(u"sch"_s));
        QCOMPARE(marksOf(list()), (QList<ConditionMark>{ConditionMark::Match, ConditionMark::Match}));
        // Makes the first customer current, so that the basic input screen opened next edits that
        // record.
        grid::setActiveCell(*list()->grid(), 2, 1);
        QVERIFY(m_fx->run(u"aab"_s));
        screens::BasicScreen *basic = m_fx->session().basic();
        basic->stringGrid()->setText(1, 1, u"山田"_s);
        // The cell is written from code and not typed, so the edit state is marked by hand before
        // the save.
        m_fx->session().editState().markModified();
        QVERIFY(m_fx->run(u"sve"_s));
        QCOMPARE(list()->mark(1), ConditionMark::NoMatch);
        // The second customer was not saved and still contains 鈴木, so its mark must survive the
        // re-evaluation of the first.
        QCOMPARE(list()->mark(2), ConditionMark::Match);
        // The customer just saved is row 1 of the list but appears in row 5 of the side grid.
        QCOMPARE(basic->sideGrid()->cellStyle(1, 5).background, screens::conditionMarkColor(ConditionMark::NoMatch));
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // Another process holds the file: giving up on the evaluation keeps the previous set and its marks.
    void givingUpKeepsSetAndMarksTogether()
    {
        addCustomer(m_fx->data(), {{1, u"鈴木"_s}});
        addCustomer(m_fx->data(), {{1, u"田中"_s}});
        QVERIFY(m_fx->open());
        expectWindow(conditionWindow({{1, {u"鈴木"_s}}}, false));
        QVERIFY(m_fx->run(u"sch"_s));
        // Copies are taken before the failing attempt, so the later comparison is with the values
        // as they were and not with the live set.
        const search::ConditionSet first = m_fx->session().conditionSearch().conditions();
        const QList<ConditionMark> marks = marksOf(list());

        QProcess holder;
        // The lock is taken by a separate program, whose path comes from the build as LOCK_HOLDER.
        // It receives the database of group 1, its password and the exclusive mode.
        holder.start(QStringLiteral(LOCK_HOLDER),
                     {m_fx->data().databasePath(1), m_fx->data().password, u"exclusive"_s});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(30000));
        // The search may start only after this line has arrived; earlier, the evaluation could
        // open the file before the holder has it.
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));
        freshMessages();
        expectWindow([](QDialog *d) {
            auto *w = qobject_cast<ConditionWindow *>(d);
            QVERIFY(w);
            expectWindow(editCondition({u"田中"_s}));
            w->editRow(1);
            platform::testing::queueAnswer(Answer::Yes); // start
            platform::testing::queueAnswer(Answer::Yes); // retry
            platform::testing::queueAnswer(Answer::No);  // give up
            w->decide();
        });
        QVERIFY(m_fx->run(u"sch"_s));
        // Closing the holder's standard input is its signal to finish. Waiting for its exit
        // ensures the process is gone before cleanup() removes the fixture.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        // The three messages are the start question, the file error answered with retry and the
        // second file error answered with giving up. Index 1 is therefore the first file error.
        QCOMPARE(platform::testing::shownMessages().size(), 3);
        QCOMPARE(platform::testing::shownMessages().value(1).text, platform::fileErrorText(u"処理"_s));
        // The window was confirmed with 田中, yet the set still holds 鈴木: a new set replaces the old
        // one together with its marks or not at all.
        QCOMPARE(m_fx->session().conditionSearch().conditions(), first);
        QCOMPARE(marksOf(list()), marks);
    }

    // Every caller asks with its own lead; No stops it and keeps set and marks, Yes unmarks everything.
    void releaseFromEachCaller_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lead");
        QTest::newRow("sort") << u"srt"_s << u"並べ替え処理には、条件検索を解除する必要があります。"_s;
        QTest::newRow("refresh") << u"upd"_s << u"最新更新処理には、条件検索を解除する必要があります。"_s;
        QTest::newRow("group change") << u"sl2"_s << u"グループ変更には、条件検索を解除する必要があります。"_s;
    }

    void releaseFromEachCaller()
    {
        QFETCH(QString, code);
        QFETCH(QString, lead);
        addCustomer(m_fx->data(), {{1, u"鈴木"_s}});
        addCustomer(m_fx->data(), {{1, u"田中"_s}});
        QVERIFY(m_fx->open());
        expectWindow(conditionWindow({{1, {u"田中"_s}}}, false));
        QVERIFY(m_fx->run(u"sch"_s));
        const QList<ConditionMark> marks = marksOf(list());
        // Exactly one ○ makes the comparisons below meaningful: marks that were lost or reset
        // could not pass as unchanged.
        QCOMPARE(marks.count(ConditionMark::Match), 1);
        freshMessages({Answer::No});
        QVERIFY(m_fx->run(code));
        // Comparing the full list also proves that after No the command asked nothing further.
        QCOMPARE(shownTexts(),
                 QStringList{u"■ 条件検索解除 ■: "_s + lead + u"\r\r条件検索を解除してよろしいですか？"_s});
        QVERIFY(m_fx->session().conditionSearch().isSet());
        QCOMPARE(marksOf(list()), marks);

        // Yes releases; the command itself is then declined (its own question, window or dialog).
        platform::testing::scriptAnswers({Answer::Yes, Answer::No});
        // Of the three commands, sl2 opens a scripted window once the search is released. For upd
        // the queued No goes to its own question instead.
        if (code == u"sl2")
            expectWindow([](QDialog *d) { d->reject(); });
        QTimer closer; // the sort dialog is no window of ours: closed once it runs
        int tries = 0;
        // A tick every 5 ms with a limit of 400 tries gives the dialog about two seconds to appear
        // before the timer stops looking.
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                d->reject();
                closer.stop();
            } else if (++tries > 400) {
                closer.stop();
            }
        });
        // run() does not return while the modal dialog is open, so the timer must already be
        // going; it fires from the dialog's own event loop.
        if (code == u"srt")
            closer.start();
        QVERIFY(m_fx->run(code));
        QVERIFY(!m_fx->session().conditionSearch().isSet());
        QCOMPARE(marksOf(list()), (QList<ConditionMark>{ConditionMark::Unmarked, ConditionMark::Unmarked}));
    }

    // The window's own buttons: 全クリア then 決定 warns; クリア asks with the row's number; 設定 without an
    // item warns; 解除 releases; 取消 with changes asks.
    void windowButtons()
    {
        addCustomer(m_fx->data(), {{1, u"鈴木"_s}});
        QVERIFY(m_fx->open());
        // The dates are entered the wrong way round on purpose. With OR the name alone makes the
        // customer match, so the date row does not affect the mark.
        expectWindow(conditionWindow({{1, {u"鈴木"_s}}, {49, {u"2024/12/31"_s, u"2024/1/1"_s}}}, true));
        QVERIFY(m_fx->run(u"sch"_s));
        QCOMPARE(list()->mark(1), ConditionMark::Match);
        freshMessages();
        expectWindow([](QDialog *d) {
            auto *w = qobject_cast<ConditionWindow *>(d);
            QVERIFY(w);
            // The editor put the dates in order and padded them: 2024/12/31 and 2024/1/1 became
            // 2024/01/01 to 2024/12/31. The value column stores the lower one without slashes,
            // 20240101.
            QCOMPARE(w->grid()->text(ConditionWindow::DescriptionCol, 2), u"「2024/01/01」～「2024/12/31」"_s);
            QCOMPARE(w->grid()->text(ConditionWindow::Value1Col, 2), u"20240101"_s);
            platform::testing::queueAnswer(Answer::No);
            w->clearRow(2);
            QCOMPARE(w->grid()->text(ConditionWindow::CodeCol, 2), u"49"_s);
            // Row 3 has no item, so no editor opens. The window warns and moves the active cell to
            // the choose column, where the missing item is picked.
            w->editRow(3);
            QCOMPARE(w->grid()->activeCol(), int(ConditionWindow::ChooseCol));
            platform::testing::queueAnswer(Answer::Yes);
            w->clearAll();
            QCOMPARE(w->grid()->text(ConditionWindow::NameCol, 1), QString());
            QCOMPARE(w->grid()->cellKind(ConditionWindow::ChooseCol, 1), grid::CellKind::Button);
            w->decide(); // nothing set: warns and stays
            QVERIFY(w->isVisible());
            platform::testing::queueAnswer(Answer::No);
            w->button(ConditionWindow::Button::Cancel)->click(); // changed: asks, No stays
            QVERIFY(w->isVisible());
            platform::testing::queueAnswer(Answer::Yes);
            w->releaseSearch();
        });
        QVERIFY(m_fx->run(u"sch"_s));
        // Six messages in the order of the calls above. The second and fourth are warnings without
        // a choice, so no answers were queued for them. Releasing after changes asks its own
        // question but not the one about unsaved changes.
        QCOMPARE(shownTexts(),
                 (QStringList{
                     u"■ 条件検索 ■: 条件２ をクリアします。\r\rよろしいですか？"_s,
                     u"■ 条件検索 ■: 条件検索の項目が選択されていません。"_s,
                     u"■ 条件検索 ■: 条件すべて をクリアします。\r\rよろしいですか？"_s,
                     u"■ 条件検索 ■: 条件検索するデータが設定されていません。"_s,
                     u"■ 条件検索 ■: 条件検索データが変更されています。\r\rこのまま終了してよろしいですか？"_s,
                     u"■ 条件検索 ■: 条件検索を解除します。\r\rよろしいですか？"_s,
                 }));
        QVERIFY(!m_fx->session().conditionSearch().isSet());
        QCOMPARE(list()->mark(1), ConditionMark::Unmarked);
    }

    // The item choice lists the 81 names; the editor offers only the tab of the item's kind.
    void itemChoiceAndEditorTabs_data()
    {
        QTest::addColumn<int>("code");
        // The tab numbers are those editCondition() switches on: 0 text, 1 number range, 2 date
        // range, 3 check. Memo, update date and history rows share the tabs of the ordinary kinds.
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("master");
        QTest::newRow("string") << 3 << 0 << true;
        QTest::newRow("memo") << 73 << 0 << false;
        QTest::newRow("number") << 40 << 1 << false;
        QTest::newRow("history rows") << 75 << 1 << false;
        QTest::newRow("date") << 52 << 2 << false;
        QTest::newRow("update date") << 74 << 2 << false;
        QTest::newRow("check") << 64 << 3 << false;
    }

    void itemChoiceAndEditorTabs()
    {
        QFETCH(int, code);
        QFETCH(int, tab);
        QFETCH(bool, master);
        QVERIFY(m_fx->open());
        QString prompt;
        // The starting values are deliberately wrong: no tab, the opposite of the expected button
        // state, and not a single tab. If the editor step does not run, the comparisons at the end
        // fail.
        int shownTab = -1;
        bool masterShown = !master;
        bool onlyOneTab = false;
        // Capturing by reference is fine here, because run() returns only after both windows have
        // closed and the locals are still alive.
        expectWindow([&](QDialog *d) {
            auto *w = qobject_cast<ConditionWindow *>(d);
            QVERIFY(w);
            expectWindow(chooseItemCode(code, &prompt));
            w->chooseItem(1);
            // Choosing an item moves the active cell on to the edit column, ready for the next
            // step of entering the condition.
            QCOMPARE(w->grid()->activeCol(), int(ConditionWindow::EditCol));
            expectWindow([&](QDialog *e) {
                auto *editor = qobject_cast<ConditionEditor *>(e);
                QVERIFY(editor);
                shownTab = editor->tabs()->currentIndex();
                // isHidden() reports whether the button itself was hidden, whereas isVisible()
                // would also depend on its parents being shown.
                masterShown = !editor->button(ConditionEditor::Button::Master)->isHidden();
                int enabled = 0;
                for (int i = 0; i < editor->tabs()->count(); ++i)
                    enabled += editor->tabs()->isTabEnabled(i) ? 1 : 0;
                onlyOneTab = enabled == 1;
                editor->reject();
            });
            w->editRow(1);
            // The chosen item already counts as a change, although the editor was cancelled, so
            // closing the window asks first.
            platform::testing::queueAnswer(Answer::Yes);
            w->reject();
        });
        QVERIFY(m_fx->run(u"sch"_s));
        QCOMPARE(prompt, u" 項目を選択してください。|項目選択|"_s + u"覚書"_s);
        QCOMPARE(shownTab, tab);
        QCOMPARE(masterShown, master);
        QVERIFY(onlyOneTab);
    }

    // Date cells take 1900/01/01–2099/12/31 only; numbers keep the item's format.
    void editorCells()
    {
        storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
        // The values go in as stored, eight digits without slashes. 1899/12/31 lies one day before
        // the permitted range and gives an empty cell, while 20240501 is shown as 2024/05/01.
        ConditionEditor date({49, u"日付"_s, {}, u"18991231"_s, u"20240501"_s}, items, m_fx->data(), nullptr);
        QCOMPARE(date.fromCell()->text(1, 1), QString());
        QCOMPARE(date.toCell()->text(1, 1), u"2024/05/01"_s);
        date.fromCell()->setText(1, 1, u"2100/01/01"_s);
        QCOMPARE(date.fromCell()->text(1, 1), QString());
        date.fromCell()->setText(1, 1, u"2099/12/31"_s);
        QCOMPARE(date.fromCell()->text(1, 1), u"2099/12/31"_s);
        // The from date is now 2099/12/31 and the to date 2024/05/01; deciding swaps them, as the
        // description shows.
        date.decide();
        QCOMPARE(date.values().description, u"「2024/05/01」～「2099/12/31」"_s);

        ConditionEditor text({1, u"名前"_s, {}, {}, {}}, items, m_fx->data(), nullptr);
        // These are 25 kana of two bytes each in CP932, 50 bytes in total. The cell keeps 40
        // bytes, which is 20 characters.
        text.textCell()->setText(1, 1, u"あいうえおかきくけこさしすせそたちつてとなにぬねの"_s);
        QCOMPARE(storage::cp932::byteLength(text.textCell()->text(1, 1)), 40);
        // Clearing ends the editor with its own outcome and default values, so a caller can tell
        // it from a condition that was decided.
        text.clearCondition();
        QCOMPARE(text.outcome(), ConditionEditor::Outcome::Cleared);
        QCOMPARE(text.values(), search::ConditionValues());

        // "マスタ呼出" reads the master of kind 100 + item code; an empty one says so.
        ConditionEditor withMaster({1, u"顧客コード"_s, {}, {}, {}}, items, m_fx->data(), m_fx->window());
        freshMessages();
        withMaster.button(ConditionEditor::Button::Master)->click();
        QCOMPARE(shownTexts(), QStringList{u"■ マスタ呼出 ■: マスタ呼出する「顧客コード」のデータがありません。"_s});
    }

    // Extraction: exactly the "○" customers in list order, the question with the count; none: a warning.
    void extraction()
    {
        const QString a = addCustomer(m_fx->data(), {{1, u"鈴木一"_s}});
        addCustomer(m_fx->data(), {{1, u"田中"_s}});
        const QString c = addCustomer(m_fx->data(), {{1, u"鈴木三"_s}});
        QVERIFY(m_fx->open());
        freshMessages();
        // No condition is set yet, so no customer is marked ○. The command must stop at the
        // warning; an extraction window would be caught in cleanup().
        QVERIFY(m_fx->run(u"scf"_s));
        QCOMPARE(shownTexts(), QStringList{u"■ 条件抽出 ■: 条件検索合致データがありません。"_s});

        expectWindow(conditionWindow({{1, {u"鈴木"_s}}}, false));
        QVERIFY(m_fx->run(u"sch"_s));
        platform::testing::scriptAnswers({Answer::Yes});
        QStringList ids;
        QString firstCell;
        int activeCol = 0, activeRow = 0;
        bool markHidden = false;
        QString printRows;
        expectWindow([&](QDialog *d) {
            auto *w = qobject_cast<ExtractionWindow *>(d);
            QVERIFY(w);
            for (const auto &e : w->entries())
                ids << e.id;
            w->grid()->gridModel()->ensureFilled(1, 2); // as painting asks for the rows in view
            // Column 2 holds string item 1. Column 1 is the mark column, hidden here because an
            // extraction contains nothing but matches.
            firstCell = w->grid()->text(2, 1);
            activeCol = w->grid()->activeCol();
            activeRow = w->grid()->activeRow();
            markHidden = w->grid()->isColHidden(1);
            // Print opens the print start dialog over the extraction's rows (cancelled here).
            expectWindow([&printRows](QDialog *start) {
                auto *s = qobject_cast<shell::PrintStartDialog *>(start);
                QVERIFY(s);
                printRows = s->settingsGrid()->item(shell::PrintStartDialog::LastRow, 1)->text();
                start->reject();
            });
            // Each button's step is queued directly before its click, so the print dialog and the
            // group choice cannot take each other's step.
            w->button(ExtractionWindow::Button::Print)->click();
            // The copy is live: it asks for the target group (declined here).
            expectWindow([](QDialog *choice) {
                QVERIFY(qobject_cast<SingleSelectWindow *>(choice));
                choice->reject();
            });
            w->button(ExtractionWindow::Button::Copy)->click();
            w->button(ExtractionWindow::Button::Close)->click();
        });
        QVERIFY(m_fx->run(u"scf"_s));
        // 田中 was created between the two matches, so the result shows both that it is left out and
        // that the list order is kept.
        QCOMPARE(ids, (QStringList{a, c}));
        QCOMPARE(firstCell, u"鈴木一"_s);
        QCOMPARE(activeCol, 2);
        QCOMPARE(activeRow, 2);
        QVERIFY(markHidden);
        // Messages were not reset after the first part: index 0 is its warning, index 1 the start
        // question of the search and index 2 the extraction question.
        QCOMPARE(shownTexts().value(2),
                 u"■ 条件抽出 ■: 条件検索に合致した2データを抽出し、一覧表示します。\r\rよろしいですか？"_s);
        QCOMPARE(printRows, u"（1～2）"_s);
    }

    // The extraction window's keys, whatever the frozen columns: Home and End (with Ctrl also to the first
    // or last row), Ctrl+Left to the first scrollable column with the view scrolled back, Ctrl+Right to
    // column 76, Ctrl+Up and Ctrl+Down to the first and last row.
    void extractionKeys_data()
    {
        QTest::addColumn<int>("frozenItems");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<int>("col"); // 0: the first scrollable column
        QTest::addColumn<int>("row");
        // The test starts from column 40, row 2 of three rows. A key that leaves a coordinate
        // alone therefore expects 40 or 2, while the first and last rows are 1 and 3.
        for (int frozen = 0; frozen <= 2; ++frozen) {
            QTest::addRow("%d frozen, Home", frozen) << frozen << int(Qt::Key_Home) << false << 0 << 2;
            QTest::addRow("%d frozen, End", frozen) << frozen << int(Qt::Key_End) << false << 76 << 2;
            QTest::addRow("%d frozen, Ctrl+Home", frozen) << frozen << int(Qt::Key_Home) << true << 0 << 1;
            QTest::addRow("%d frozen, Ctrl+End", frozen) << frozen << int(Qt::Key_End) << true << 76 << 3;
            QTest::addRow("%d frozen, Ctrl+Left", frozen) << frozen << int(Qt::Key_Left) << true << 0 << 2;
            QTest::addRow("%d frozen, Ctrl+Right", frozen) << frozen << int(Qt::Key_Right) << true << 76 << 2;
            QTest::addRow("%d frozen, Ctrl+Up", frozen) << frozen << int(Qt::Key_Up) << true << 40 << 1;
            QTest::addRow("%d frozen, Ctrl+Down", frozen) << frozen << int(Qt::Key_Down) << true << 40 << 3;
        }
    }
    void extractionKeys()
    {
        QFETCH(int, frozenItems);
        QFETCH(int, key);
        QFETCH(bool, ctrl);
        QFETCH(int, col);
        QFETCH(int, row);
        // Three customers give the starting row a neighbour on either side, so moves to the first
        // and to the last row can be told apart.
        for (int n = 1; n <= 3; ++n)
            addCustomer(m_fx->data(), {{1, u"顧客%1"_s.arg(n)}});
        QVERIFY(m_fx->open());
        grid::Grid *listGrid = m_fx->session().list()->grid();
        // The extra 1 is the mark column. With one frozen item, columns 1 and 2 are frozen and the
        // search for the first scrollable column starts at 3.
        listGrid->setFrozenCols(1 + frozenItems);
        QList<storage::CustomerListEntry> entries;
        for (int n = 1; n <= 3; ++n)
            entries.append(m_fx->session().list()->entry(n));
        ExtractionWindow w(*listGrid, entries);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        grid::Grid *g = w.grid();
        int firstScrollable = 2 + frozenItems;
        // Hidden columns cannot take the cursor, so the expected target is the next visible one.
        while (g->isColHidden(firstScrollable))
            ++firstScrollable;
        grid::setActiveCell(*g, 40, 2);
        // Column 40 must really have scrolled the view; otherwise the check for scroll position 0
        // at the end would pass without the key doing anything.
        QVERIFY(g->horizontalScrollBar()->value() > 0);
        QTest::keyClick(g, Qt::Key(key), ctrl ? Qt::ControlModifier : Qt::NoModifier);
        // A col of 0 in the data stands for the first scrollable column, which depends on the
        // frozen and hidden columns and is worked out above.
        QCOMPARE(g->activeCol(), col == 0 ? firstScrollable : col);
        QCOMPARE(g->activeRow(), row);
        if (col == 0)
            QCOMPARE(g->horizontalScrollBar()->value(), 0);
    }
};

// The macro supplies main() with an application object, which the widgets need. The moc output is
// included below it because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestConditionCommands)
#include "tst_conditioncommands.moc"
