/*
 * Qt Test cases that drive the print start dialog, the preview window and the progress window
 * through their widgets, then check the texts shown, the print job produced and the page or zoom
 * reached. Questions to the user go through platform::testing: a test scripts the answers,
 * triggers the action and reads back the messages that were shown. That state is shared between
 * tests, so it is reset before each run and checked for unanswered questions after it. Recording
 * engines stand in for real output, both as documents to preview and as the printer of a job.
 */
#include "features/printing/printpreview.h"
#include "features/printing/printprogress.h"
#include "features/printing/printstartdialog.h"

#include "platform/message.h"
#include "print/recordingengine.h"
#include "storage/customer.h"
#include "storage/printsettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace Qt::StringLiterals;
using platform::Answer;
using shell::PrintStartDialog;

namespace {

// Gives 150 rows with row 7 current unless a test passes its own numbers. Fields not set here keep
// the defaults of the struct, so a test sets the remembered kind, preview or extraction itself
// before it builds the dialog.
shell::PrintStartOptions options(int rowCount = 150, int currentRow = 7)
{
    shell::PrintStartOptions o;
    const storage::PrintSettings defaults = storage::defaultPrintSettings();
    // Slots count from 1 and the layouts from 0, so slot 10 reads layouts[9]; the default settings
    // must hold at least ten layouts.
    for (int slot = 1; slot <= 10; ++slot)
        o.layoutNames << defaults.layouts[size_t(slot - 1)].name;
    o.rowCount = rowCount;
    o.currentRow = currentRow;
    o.destinations = {u"office"_s, u"PDFファイル"_s};
    return o;
}

// Writes to the item in column 0, which holds the values (column 1 shows the permitted range). No
// cell editor is opened, unlike in typedValueCorrected().
void setCell(PrintStartDialog &d, int row, const QString &text)
{
    d.settingsGrid()->item(row, 0)->setText(text);
}

// A recording of `pages` pages.
void record(print::RecordingEngine &engine, int pages)
{
    engine.beginDocument();
    for (int p = 1; p <= pages; ++p) {
        // The document already has its first page after beginDocument(), so newPage() is called
        // only from the second page on: 12 pages take 11 calls.
        if (p > 1)
            engine.newPage();
        engine.drawText(QPointF(10, 10), u"頁"_s + QString::number(p), Qt::black);
    }
    engine.endDocument();
}

} // namespace

// Qt Test calls the private slots by name. A slot ending in _data fills the table for the slot it
// is named after, which then runs once per row; init() and cleanup() run around each of those
// runs.
class TestPrintWindows : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        platform::testing::reset();
        // Starts with an empty script; a test that expects a question supplies its answers
        // afterwards.
        platform::testing::scriptAnswers();
    }

    // Makes a run fail when a question came up that the test had not scripted, even if its own
    // comparisons passed.
    void cleanup() { QCOMPARE(platform::testing::unexpectedQuestions(), 0); }

    // The defaults: the current row to the last row, one copy, position 1, the remembered kind and switch.
    void defaultsAndOutputLabel()
    {
        shell::PrintStartOptions o = options();
        // The remembered kind counts from 1, so 4 preselects list row 3 and comes back as slot 4
        // in the job.
        o.rememberedKind = 4;
        o.ignorePaper = true;
        PrintStartDialog d(o);
        QCOMPARE(d.windowTitle(), u"■ 印刷前 ■"_s);
        QCOMPARE(d.outputLabel()->text(), u"印 刷"_s);
        QCOMPARE(d.kindList()->count(), 10);
        QCOMPARE(d.kindList()->item(2)->text(), u"タックＡ４縦"_s);
        QCOMPARE(d.kindList()->currentRow(), 3);
        QCOMPARE(d.settingsGrid()->item(PrintStartDialog::FirstRow, 0)->text(), u"7"_s);
        QCOMPARE(d.settingsGrid()->item(PrintStartDialog::LastRow, 0)->text(), u"150"_s);
        QCOMPARE(d.settingsGrid()->item(PrintStartDialog::LastRow, 1)->text(), u"（1～150）"_s);
        QCOMPARE(d.destinationBox()->currentText(), u"office"_s);
        QVERIFY(d.findChild<QCheckBox *>(u"ignorePaper"_s)->isChecked());
        d.decideButton()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        print::PrintJob job;
        // Cleared first, so that the check after fillJob() proves the flag was set there and is
        // not just a default.
        job.continueFlag = false;
        d.fillJob(job);
        QVERIFY(job.continueFlag);
        QCOMPARE(job.slot, 4);
        QCOMPARE(job.firstRow, 7);
        QCOMPARE(job.lastRow, 150);
        QCOMPARE(job.copies, 1);
        QVERIFY(job.ignoreLayoutPaper);

        shell::PrintStartOptions p = options();
        // In preview mode the output label changes and there is no destination box at all, so
        // destinationBox() returns null.
        p.preview = true;
        PrintStartDialog preview(p);
        QCOMPARE(preview.outputLabel()->text(), u"印刷プレビュ"_s);
        QVERIFY(!preview.destinationBox());
    }

    // What the cells hold when 決定 is pressed, and the job it makes.
    void cellsToJob_data()
    {
        QTest::addColumn<QStringList>("cells"); // first, last, copies, start position
        QTest::addColumn<QList<int>>("job");    // first, last, copies, start position
        // 120 to 30 is turned round to 30 to 120, and 0 copies are raised to 1.
        QTest::newRow("rows exchanged, copies 0")
            << QStringList{u"120"_s, u"30"_s, u"0"_s, u"1"_s} << QList<int>{30, 120, 1, 1};
        // Text that is not a number, or is empty, gives 0 for both row limits here, while a start
        // position of 0 is raised to 1.
        QTest::newRow("non-numeric rows, start 0")
            << QStringList{u"abc"_s, u""_s, u"3"_s, u"0"_s} << QList<int>{0, 0, 3, 1};
        // The last row is limited to the 150 rows from options(), the copies to 99 and the start
        // position to 999.
        QTest::newRow("beyond the maxima")
            << QStringList{u"1"_s, u"900"_s, u"150"_s, u"5000"_s} << QList<int>{1, 150, 99, 999};
    }

    void cellsToJob()
    {
        QFETCH(QStringList, cells);
        QFETCH(QList<int>, job);
        PrintStartDialog d(options());
        // The four strings follow the order of the grid rows: first row, last row, copies, start
        // position.
        for (int row = 0; row < 4; ++row)
            setCell(d, row, cells[row]);
        d.decideButton()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        print::PrintJob filled;
        d.fillJob(filled);
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // braced list at its commas into several macro arguments.
        QCOMPARE((QList<int>{filled.firstRow, filled.lastRow, filled.copies, filled.startPosition}), job);
    }

    // A value typed beyond the range shown beside its cell is corrected in the cell as the user leaves it,
    // so the dialog shows what will be printed.
    void typedValueCorrected_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("copies 150") << int(PrintStartDialog::Copies) << u"150"_s << u"99"_s;
        QTest::newRow("copies 0") << int(PrintStartDialog::Copies) << u"0"_s << u"1"_s;
        // Full-width digits are accepted and rewritten as ordinary ones.
        QTest::newRow("copies full-width") << int(PrintStartDialog::Copies) << u"１２"_s << u"12"_s;
        QTest::newRow("copies within") << int(PrintStartDialog::Copies) << u"99"_s << u"99"_s;
        QTest::newRow("start position 5000") << int(PrintStartDialog::StartPosition) << u"5000"_s << u"999"_s;
        QTest::newRow("last row beyond the customers") << int(PrintStartDialog::LastRow) << u"900"_s << u"150"_s;
        QTest::newRow("first row negative") << int(PrintStartDialog::FirstRow) << u"-4"_s << u"1"_s;
        QTest::newRow("first row not a number") << int(PrintStartDialog::FirstRow) << u"abc"_s << u"1"_s;
    }

    void typedValueCorrected()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        PrintStartDialog d(options());
        d.show();
        QTableWidget *grid = d.settingsGrid();
        QTableWidgetItem *cell = grid->item(row, 0);
        grid->setCurrentItem(cell);
        grid->editItem(cell);
        // The line edit exists only while the cell is being edited and is a child of the viewport,
        // so it can be looked up only after editItem().
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // Selecting the old content makes insert() replace it; otherwise the typed text would be
        // joined to the value already there.
        editor->selectAll();
        editor->insert(typed); // as the input method hands it over
        // Tab makes the view commit the text and close the editor, so the cell can be compared
        // straight afterwards.
        QTest::keyClick(editor, Qt::Key_Tab); // leaves the cell
        QCOMPARE(cell->text(), shown);
        d.decideButton()->click();
        print::PrintJob job;
        d.fillJob(job);
        // Listed in the order of the grid rows, so that row picks the job value belonging to the
        // edited cell; the job must agree with what the cell shows.
        const int filled[] = {job.firstRow, job.lastRow, job.copies, job.startPosition};
        QCOMPARE(QString::number(filled[row]), shown);
    }

    // The information layout asks first, naming the current row with separators; Cancel keeps the dialog.
    void informationSheetQuestion()
    {
        PrintStartDialog d(options(20000, 12345));
        d.show();
        // List row 1 is the second layout, which is why chosenKind() is 2 once the dialog is
        // accepted.
        d.kindList()->setCurrentRow(1);
        platform::testing::scriptAnswers({Answer::Cancel});
        d.decideButton()->click();
        QVERIFY(d.isVisible());
        // 0 means that nothing has been chosen yet: Cancel leaves the dialog open without
        // recording the selected row.
        QCOMPARE(d.chosenKind(), 0);
        const QList<platform::Message> shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ 印刷前 ■"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Information);
        QCOMPARE(shown[0].buttons, platform::Buttons::OkCancel);
        QCOMPARE(shown[0].text, u"＜情報＞の印刷の場合、現在の顧客行（12,345）のみを対象といたしますので、"
                                u"印刷開始行／終了行は無視されます。"_s);
        // Answers the question for the second click; the messages compared above were read before
        // it.
        platform::testing::queueAnswer(Answer::Ok);
        d.decideButton()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.chosenKind(), 2);
    }

    // Which row is preselected for a remembered kind; extraction jobs do not offer rows 1 and 2.
    void preselectedKind_data()
    {
        QTest::addColumn<bool>("extraction");
        QTest::addColumn<int>("remembered");
        QTest::addColumn<int>("row");
        QTest::newRow("list, 2") << false << 2 << 2;
        QTest::newRow("list, 10") << false << 10 << 10;
        // There are ten entries, so a remembered 12 falls back to kind 3.
        QTest::newRow("list, 12 is not a row") << false << 12 << 3;
        // Kinds 1 and 2 are hidden for an extraction, so a remembered 2 also falls back to 3.
        QTest::newRow("extraction, 2") << true << 2 << 3;
        QTest::newRow("extraction, 1") << true << 1 << 3;
        QTest::newRow("extraction, 6") << true << 6 << 6;
    }

    void preselectedKind()
    {
        QFETCH(bool, extraction);
        QFETCH(int, remembered);
        QFETCH(int, row);
        shell::PrintStartOptions o = options();
        o.fromExtraction = extraction;
        o.rememberedKind = remembered;
        PrintStartDialog d(o);
        // The column holds kinds counted from 1, the list counts from 0. Entries 1 and 2 are
        // hidden rather than removed, so this offset holds for extractions too.
        QCOMPARE(d.kindList()->currentRow() + 1, row);
        QCOMPARE(d.kindList()->item(0)->isHidden(), extraction);
        QCOMPARE(d.kindList()->item(1)->isHidden(), extraction);
        QVERIFY(!d.kindList()->item(2)->isHidden());
        // An extraction starts at row 1 and not at the current row, which is 7 in options().
        if (extraction)
            QCOMPARE(d.settingsGrid()->item(PrintStartDialog::FirstRow, 0)->text(), u"1"_s);
    }

    // Page buttons keep within the document; one page hides both tool bars.
    void previewPages()
    {
        // The window gets a pointer to the recording, so the recording is declared first and
        // outlives it.
        print::RecordingEngine one;
        record(one, 1);
        shell::PrintPreviewWindow single(&one, true, 0);
        single.show();
        QVERIFY(!single.backToolbar()->isVisible());
        QVERIFY(!single.forwardToolbar()->isVisible());
        QCOMPARE(single.pageLabel()->text(), u"1/1"_s);

        print::RecordingEngine twelve;
        record(twelve, 12);
        // The 5 is the length of the jump made by p12 and p02, and it also appears in their tool
        // tips.
        shell::PrintPreviewWindow w(&twelve, false, 5);
        w.show();
        QVERIFY(w.backToolbar()->isVisible());
        QVERIFY(!w.printButton()->isEnabled());
        QCOMPARE(w.windowTitle(), u"■ 印刷プレビュ ■"_s);
        QCOMPARE(w.action(u"p12"_s)->toolTip(), u"後の頁にジャンプ（５頁）移動"_s);
        QCOMPARE(w.action(u"p02"_s)->toolTip(), u"前の頁にジャンプ（５頁）移動"_s);
        QCOMPARE(w.zoomBox()->currentText(), u" 100%"_s);
        // Each entry gives an action, the page before it and the page after it; the entries form a
        // chain, so one entry's target is the next one's start. For example p12 goes from 2 to 7
        // and then to 12, where p11 has no further effect.
        const struct
        {
            QString code;
            int from;
            int to;
        } steps[] = {{u"p13"_s, 1, 12},  {u"p01"_s, 12, 1},  {u"p11"_s, 1, 2},  {u"p12"_s, 2, 7}, {u"p12"_s, 7, 12},
                     {u"p11"_s, 12, 12}, {u"p03"_s, 12, 11}, {u"p02"_s, 11, 6}, {u"p02"_s, 6, 1}, {u"p03"_s, 1, 1}};
        for (const auto &s : steps) {
            QCOMPARE(w.currentPage(), s.from);
            w.action(s.code)->trigger();
            QCOMPARE(w.currentPage(), s.to);
            QCOMPARE(w.pageLabel()->text(), QString::number(s.to) + u"/12"_s);
        }
        // From page 10, p12 stops at 12; from page 3, p02 at 1.
        w.pageButton(u"p13"_s);
        // Two single steps back from page 12 give 10; a jump of 5 from there would reach 15 and is
        // held at 12.
        w.pageButton(u"p03"_s);
        w.pageButton(u"p03"_s);
        QCOMPARE(w.currentPage(), 10);
        w.pageButton(u"p12"_s);
        QCOMPARE(w.currentPage(), 12);
        w.pageButton(u"p01"_s);
        w.pageButton(u"p11"_s);
        w.pageButton(u"p11"_s);
        QCOMPARE(w.currentPage(), 3);
        w.pageButton(u"p02"_s);
        QCOMPARE(w.currentPage(), 1);
    }

    // 100 % shows the paper at its size on the screen; 頁全体 fits the page into the view.
    void previewZoom()
    {
        print::RecordingEngine doc;
        record(doc, 1);
        shell::PrintPreviewWindow w(&doc, true, 5);
        w.show();
        QCOMPARE(shell::previewZoomNames(),
                 (QStringList{u"頁全体"_s, u"  20%"_s, u"  40%"_s, u"  60%"_s, u"  80%"_s, u" 100%"_s, u" 120%"_s}));
        // 210 mm divided by 25.4 mm per inch and multiplied by the dots per inch: at 96 dpi this
        // is 793.7, rounded to 794 pixels.
        QCOMPARE(w.pageWidget()->width(), qRound(210 * w.logicalDpiX() / 25.4));
        w.setZoomIndex(0);
        const QWidget *view = w.pageWidget()->parentWidget();
        QVERIFY(w.pageWidget()->height() <= view->height());
        QVERIFY(w.pageWidget()->width() <= view->width());
        // The upper limits alone would also accept a tiny page. Because the page keeps its
        // proportions, only one side has to come within 30 pixels of the view.
        QVERIFY(w.pageWidget()->height() >= view->height() - 30 || w.pageWidget()->width() >= view->width() - 30);
    }

    // 印刷中止 asks; No lets the job go on, Yes clears the continue flag.
    void progressStop_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(Answer::No);
        QTest::newRow("Yes") << int(Answer::Yes);
    }

    void progressStop()
    {
        QFETCH(int, answer);
        print::PrintJob job;
        // The window works on this very job object, as the cleared continueFlag is read from it
        // below; the job must therefore outlive the window.
        shell::PrintProgressWindow w(job);
        QCOMPARE(w.windowTitle(), u"■ 印刷中 ■"_s);
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(w.messageLabel()->text(), u"印刷中です・・・"_s);
        platform::testing::scriptAnswers({Answer(answer)});
        // Declared outside the lambda so that the count can be checked after run() has returned.
        int steps = 0;
        const bool done = w.run([&](const print::JobHooks &hooks) {
            hooks.progress(platform::ProgressStep::Start, 20);
            for (steps = 0; steps < 20; ++steps) {
                // The click comes in the fourth pass, before its progress step. The flag is read
                // at the end of the same pass, so Yes returns with steps still at 3, while No lets
                // the loop reach 20.
                if (steps == 3)
                    w.stopButton()->click();
                hooks.progress(platform::ProgressStep::Advance, 1);
                hooks.yield();
                if (!job.continueFlag)
                    return false;
            }
            return true;
        });
        QCOMPARE(done, answer == int(Answer::No));
        QCOMPARE(steps, answer == int(Answer::No) ? 20 : 3);
        const QList<platform::Message> shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ 印刷中 ■"_s);
        QCOMPARE(shown[0].text, u"印刷を中止してもよろしいですか？"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Question);
        // The window has to be hidden after run(), whether the job finished or was stopped.
        QVERIFY(!w.isVisible());
    }

    // はい to 印刷中止 while the full bar shows after the last page: the job hands nothing to the printer.
    void stopDuringTheLastPause()
    {
        print::PrintData data;
        data.items = storage::defaultItemDefinitions(1);
        // Five rows, matching the last row set in the job below.
        for (int n = 0; n < 5; ++n)
            data.rows.push_back(storage::buildListLine(QStringList(storage::kBasicItems), 0, 0, QString()));
        storage::PrintSettings settings = storage::defaultPrintSettings();
        print::PrintJob job;
        job.output = print::JobOutput::Printer;
        job.slot = 1;
        job.lastRow = 5;
        // Slot 1 uses layouts[0]; the job carries its own copy of the header and element texts.
        job.headerText = settings.layouts[0].headerText;
        job.elementText = settings.layouts[0].elementText;
        print::RecordingEngine printer;
        shell::PrintProgressWindow w(job);
        platform::testing::scriptAnswers({Answer::Yes});
        bool paused = false;
        const bool done = w.run([&](const print::JobHooks &hooks) {
            // Only the pause hook is replaced in this copy; the other hooks still reach the
            // window.
            print::JobHooks inPause = hooks;
            inPause.pause = [&](int ms) {
                paused = true;
                // A full bar shows that this pause comes after the last page and not between
                // pages.
                QCOMPARE(w.progressBar()->value(), w.progressBar()->maximum());
                // A zero timer fires only when events are processed, so the click arrives during
                // hooks.pause() below and not before the wait begins.
                QTimer::singleShot(0, w.stopButton(), &QPushButton::click); // the user's click while it waits
                hooks.pause(ms);
            };
            return print::runPrintJob(job, printer, data, settings, inPause);
        });
        // Shows that the job really got as far as the pause; otherwise the following checks could
        // pass for a job that ended earlier.
        QVERIFY(paused);
        QVERIFY(!done);
        QVERIFY(!job.continueFlag);
        // An idle engine without items means that no document was started on the printer, although
        // the pages had already been counted in the progress bar.
        QCOMPARE(printer.state(), print::RecordingEngine::State::Idle);
        QVERIFY(printer.items().empty());
        QCOMPARE(platform::testing::shownMessages().size(), 1);
        QCOMPARE(platform::testing::shownMessages()[0].text, u"印刷を中止してもよろしいですか？"_s);
    }
};

// Supplies main() with the application object the widgets need. The moc output is included after
// it because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestPrintWindows)
#include "tst_printwindows.moc"
