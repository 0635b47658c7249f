// The master windows: sorting, keyword extraction with the Japanese folding, choosing with and without
// learning, the keys of the call window; the row buttons, 整理 with its counts, the rows saved and the
// question on closing of the edit window.
#include "grid/grid.h"
#include "platform/message.h"
#include "screens/masterwindows.h"
#include "storage/masters.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;
using platform::Answer;
using screens::MasterCallDialog;
using screens::MasterEditDialog;

namespace {

// Shared by all the tests here. Its name becomes the heading of the one grid column, as
// callWindowSorts checks.
const screens::MasterField kField{u"会社名"_s, true};

// The rows as the grid shows them (a virtual grid is asked for them first).
QStringList shownRows(const grid::Grid *grid)
{
    // Without this, rows of a virtual grid that have not been in view could read as empty. Rows
    // count from 1, and row 0 with the heading is left out.
    if (grid->gridModel()->isVirtual())
        grid->gridModel()->ensureFilled(1, grid->maxRows());
    QStringList rows;
    for (int row = 1; row <= grid->maxRows(); ++row)
        rows << grid->text(1, row);
    return rows;
}

} // namespace

// The dialogs are driven through their methods and buttons without being run modally. Most tests
// do not show them; those that send keys or check visibility do.
class TestMasterWindows : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and before each of its data rows. The recorded
    // messages start empty each time, so shownMessages() can be indexed from 0 in a test.
    void init()
    {
        platform::testing::reset();
        platform::testing::scriptAnswers();
    }

    // Half-width katakana has to sort by its sound: ｱｵｷ comes before いとう and わたなべ. By plain
    // character codes it would come last, since the half-width forms lie far above hiragana.
    void callWindowSorts()
    {
        MasterCallDialog dialog({u"わたなべ"_s, u"ｱｵｷ"_s, u"Zebra"_s, u"いとう"_s, u"123"_s}, kField, true);
        QCOMPARE(dialog.windowTitle(), u"■ マスタ呼出 ■"_s);
        QCOMPARE(dialog.grid()->text(1, 0), u"会社名"_s);
        dialog.sortRows();
        QCOMPARE(dialog.rows(), (QStringList{u"123"_s, u"Zebra"_s, u"ｱｵｷ"_s, u"いとう"_s, u"わたなべ"_s}));
        QCOMPARE(shownRows(dialog.grid()), dialog.rows());
        // The direction is read when the rows are sorted, so the button is set first and sortRows
        // called after it.
        dialog.descending()->setChecked(true);
        dialog.sortRows();
        QCOMPARE(dialog.rows().first(), u"わたなべ"_s);
        QCOMPARE(dialog.rows().last(), u"123"_s);
    }

    // The last column says whether learning is still possible. It is lost once the rows have been
    // narrowed down, but stays when the keyword is blank or finds nothing, because the full list
    // is then kept.
    void callWindowExtracts_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("learningLeft");
        const QStringList all{u"さくら商事"_s, u"サクラ電機"_s, u"ABC商会"_s, u"梅田工業"_s};
        // Width and kana type are both ignored, so ｻｸﾗ finds さくら商事 as well as サクラ電機.
        QTest::newRow("half-width katakana finds both kana") << u"ｻｸﾗ"_s << QStringList{all[0], all[1]} << false;
        QTest::newRow("case and width") << u"ａｂｃ"_s << QStringList{all[2]} << false;
        // Spaces at the end do not count, which leaves an empty keyword: all rows stay and no
        // message appears.
        QTest::newRow("trailing spaces only") << u"  "_s << all << true;
        QTest::newRow("no hit") << u"松"_s << all << true;
    }
    void callWindowExtracts()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, rows);
        QFETCH(bool, learningLeft);
        MasterCallDialog dialog({u"さくら商事"_s, u"サクラ電機"_s, u"ABC商会"_s, u"梅田工業"_s}, kField, true);
        dialog.keyword()->setText(keyword);
        QTest::mouseClick(dialog.button(MasterCallDialog::Button::Extract), Qt::LeftButton);
        QCOMPARE(dialog.rows(), rows);
        QCOMPARE(shownRows(dialog.grid()), rows);
        QCOMPARE(dialog.learningBox()->isEnabled(), learningLeft);
        const auto shown = platform::testing::shownMessages();
        // Only the keyword without a hit brings a message. The blank one passes silently.
        QCOMPARE(shown.size(), keyword == u"松"_s ? 1 : 0);
        if (!shown.isEmpty()) {
            QCOMPARE(shown[0].title, u"■ マスタ呼出 ■"_s);
            QCOMPARE(shown[0].text, u"該当データがなく、抽出できませんでした。"_s);
            QCOMPARE(shown[0].kind, platform::MessageKind::Information);
        }
        // Choosing after an extraction never learns.
        dialog.decide();
        QVERIFY(dialog.decided());
        // Deciding without moving the cursor takes the first row shown, which after an extraction
        // is the first hit.
        QCOMPARE(dialog.chosen(), rows.first());
        // After an extraction the window holds just part of the list, for example one row of four
        // for ａｂｃ, and an order learned from that would lack the others. The learning box is
        // ticked from the start, so in the other cases there is a value without a click.
        QCOMPARE(dialog.learnedRows().has_value(), learningLeft);
    }

    void choosing_data()
    {
        QTest::addColumn<bool>("learning");
        QTest::addColumn<QString>("how");
        QTest::newRow("learning, 決定") << true << u"decide"_s;
        QTest::newRow("learning, Enter") << true << u"enter"_s;
        QTest::newRow("learning, double-click") << true << u"double"_s;
        QTest::newRow("no learning") << false << u"decide"_s;
    }
    // The three ways of choosing have to give the same result. The keys first bring the cursor to
    // row 3: Ctrl+End goes to row 4 and Up goes back one.
    void choosing()
    {
        QFETCH(bool, learning);
        QFETCH(QString, how);
        MasterCallDialog dialog({u"A"_s, u"B"_s, u"C"_s, u"D"_s}, kField, learning);
        dialog.show();
        // Key events need a visible window and a grid with the focus, so the dialog is shown here,
        // unlike in the tests above.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        grid::Grid *grid = dialog.grid();
        QCOMPARE(grid->activeRow(), 1);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid->activeRow(), 4);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(grid->activeRow(), 3);
        if (how == u"enter"_s)
            QTest::keyClick(grid, Qt::Key_Return);
        else if (how == u"double"_s)
            emit grid->cellDoubleClicked(1, 3);
        else
            QTest::mouseClick(dialog.button(MasterCallDialog::Button::Decide), Qt::LeftButton);
        QVERIFY(dialog.decided());
        QCOMPARE(dialog.chosen(), u"C"_s);
        QCOMPARE(dialog.learningChecked(), learning);
        // Learning moves the chosen entry to the front and leaves the others in their order: A, B,
        // C, D becomes C, A, B, D.
        if (learning)
            QCOMPARE(dialog.learnedRows().value(), (QStringList{u"C"_s, u"A"_s, u"B"_s, u"D"_s}));
        else
            QVERIFY(!dialog.learnedRows());
        // Ctrl+Home goes back to the first row.
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(grid->activeRow(), 1);
    }

    // Follows one list through the row buttons, so each step depends on the rows and the cursor
    // left by the one before. The window adds an empty row after the entries, and the cursor
    // starts there.
    void editWindowRows()
    {
        MasterEditDialog dialog({u"A"_s, u"B"_s}, kField);
        grid::Grid *grid = dialog.grid();
        QCOMPARE(dialog.windowTitle(), u"■ マスタ編集 ■"_s);
        QCOMPARE(shownRows(grid), (QStringList{u"A"_s, u"B"_s, QString()}));
        QCOMPARE(grid->activeRow(), 3); // the empty row at the end
        QVERIFY(!dialog.isChanged());

        dialog.newRow(); // no change by itself
        QCOMPARE(grid->maxRows(), 4);
        QCOMPARE(grid->activeRow(), 4);
        QVERIFY(!dialog.isChanged());
        // Moving acts on the active row. A goes down past B, and the cursor follows it to row 2,
        // which is where the next insertion takes place.
        grid->setActiveCell(1, 1);
        dialog.moveRow(1);
        QCOMPARE(shownRows(grid).mid(0, 2), (QStringList{u"B"_s, u"A"_s}));
        QCOMPARE(grid->activeRow(), 2);
        QVERIFY(dialog.isChanged());
        // The new empty row takes the cursor's place, row 2, and pushes A down to row 3. The two
        // empty rows at the end come from the start and from newRow.
        dialog.insertRow();
        QCOMPARE(shownRows(grid), (QStringList{u"B"_s, QString(), u"A"_s, QString(), QString()}));
        // Empty rows between entries are saved, those after the last entry are not.
        QCOMPARE(dialog.rowsToSave(), (QStringList{u"B"_s, QString(), u"A"_s}));
        // Six deletions meet five rows. The grid keeps one empty row however often the button is
        // used, and that row is not saved.
        for (int i = 0; i < 6; ++i)
            dialog.deleteRow();
        QCOMPARE(shownRows(grid), QStringList{QString()});
        QCOMPARE(dialog.rowsToSave(), QStringList{});

        // Typing counts as a change and is held to 80 bytes.
        MasterEditDialog typed({}, kField);
        typed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&typed));
        typed.grid()->setFocus();
        // No key closes the cell's editor, so the two checks below also cover text that is still
        // being typed. An x takes one byte, so 80 of the 90 are kept.
        QTest::keyClicks(typed.grid(), QString(90, u'x'));
        QVERIFY(typed.isChanged());
        QCOMPARE(typed.rowsToSave(), QStringList{QString(80, u'x')});
    }

    // Imported entries go after the last entry and before the empty end row. The empty row between
    // A and B is kept, and the cursor stands on the new end row, 6.
    void editWindowAppendsImportedEntries()
    {
        MasterEditDialog dialog({u"A"_s, QString(), u"B"_s}, kField);
        dialog.appendEntries({u"C"_s, u"D"_s});
        QCOMPARE(shownRows(dialog.grid()), (QStringList{u"A"_s, QString(), u"B"_s, u"C"_s, u"D"_s, QString()}));
        QCOMPARE(dialog.grid()->activeRow(), 6);
        QVERIFY(dialog.isChanged());

        // Never beyond the limit: the last entries that do not fit are dropped, no empty row follows.
        QStringList many;
        // One entry short of the limit, so x still fits and y does not.
        for (int i = 0; i < storage::kMaxMasterEntries - 1; ++i)
            many.append(QString::number(i));
        MasterEditDialog full(many, kField);
        full.appendEntries({u"x"_s, u"y"_s});
        const QStringList rows = full.rowsToSave();
        QCOMPARE(rows.size(), storage::kMaxMasterEntries);
        QCOMPARE(rows.last(), u"x"_s);
        QCOMPARE(full.grid()->maxRows(), storage::kMaxMasterEntries);
    }

    void tidyAsksAndReports_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("report");
        // Equal neighbours are merged before empty rows are removed. In the second case the two A
        // are apart when compared, so both stay: 0 equal, 1 empty. The empty row at the end is not
        // counted.
        QTest::newRow("registered twice")
            << QStringList{u"A"_s, u"A"_s, u"B"_s} << Answer::Yes << QStringList{u"A"_s, u"B"_s, QString()}
            << u"マスタの整理を完了しました。\r\r同一データ数 ： 1\r空白データ数 ： 0"_s;
        QTest::newRow("A, empty, A") << QStringList{u"A"_s, QString(), u"A"_s} << Answer::Yes
                                     << QStringList{u"A"_s, u"A"_s, QString()}
                                     << u"マスタの整理を完了しました。\r\r同一データ数 ： 0\r空白データ数 ： 1"_s;
        QTest::newRow("no") << QStringList{u"A"_s, u"A"_s} << Answer::No << QStringList{u"A"_s, u"A"_s, QString()}
                            << QString();
    }
    void tidyAsksAndReports()
    {
        QFETCH(QStringList, entries);
        QFETCH(Answer, answer);
        QFETCH(QStringList, rows);
        QFETCH(QString, report);
        MasterEditDialog dialog(entries, kField);
        // Queued before the click because the question is asked while the click is being handled.
        platform::testing::queueAnswer(answer);
        QTest::mouseClick(dialog.button(MasterEditDialog::Button::Tidy), Qt::LeftButton);
        QCOMPARE(shownRows(dialog.grid()), rows);
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.value(0).text,
                 u"現在の表示順で連続する同じデータを一つに整理、及び空白データ（最後の行以外）を削除"
                 u"します。\r\rよろしいですか？"_s);
        QCOMPARE(shown.value(0).title, u"■ マスタ編集 ■"_s);
        // After the answer No there is no second message. value(1) then gives a default one, whose
        // empty text equals the empty report.
        QCOMPARE(shown.value(1).text, report);
        // Holds for all three data rows, the one answered No included.
        QVERIFY(dialog.isChanged());
    }

    void decidingAndClosing()
    {
        MasterEditDialog dialog({u"A"_s}, kField);
        QList<QStringList> saved;
        bool saveWorks = false;
        // The saver's result decides whether the window closes. It captures the flag by reference,
        // so the test can switch from failure to success between two calls.
        dialog.setSaver([&](const QStringList &rows) {
            saved << rows;
            return saveWorks;
        });
        int asked = 0;
        bool mayClose = false;
        dialog.setCloseGuard([&] {
            ++asked;
            return mayClose;
        });
        dialog.show();
        dialog.decide(); // the save fails: the window stays
        QVERIFY(dialog.isVisible());
        saveWorks = true;
        dialog.decide();
        QVERIFY(!dialog.isVisible());
        // Both attempts handed over the same rows, so the failed save lost nothing. The close
        // guard was not asked, since deciding does not go through it.
        QCOMPARE(saved, (QList<QStringList>{{u"A"_s}, {u"A"_s}}));
        QCOMPARE(asked, 0);

        dialog.show();
        // Cancel asks the guard each time, even though nothing has been changed, and closes only
        // when it returns true.
        QTest::mouseClick(dialog.button(MasterEditDialog::Button::Cancel), Qt::LeftButton);
        QVERIFY(dialog.isVisible()); // the guard said no
        mayClose = true;
        QTest::mouseClick(dialog.button(MasterEditDialog::Button::Cancel), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(asked, 2);

        // テキスト出力 with nothing to write.
        MasterEditDialog empty({}, kField);
        // The window holds just its empty end row, so there are no rows to write. The message is
        // the first one recorded in this test, which shows that the steps above raised none.
        QTest::mouseClick(empty.button(MasterEditDialog::Button::TextOut), Qt::LeftButton);
        QCOMPARE(platform::testing::shownMessages().value(0).text, u"テキスト出力するデータがありません。"_s);
        QVERIFY(!empty.isChanged());
    }
};

// Supplies main() with an application object, without which the dialogs could not be created.
QTEST_MAIN(TestMasterWindows)
#include "tst_masterwindows.moc"
