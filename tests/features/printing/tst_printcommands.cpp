/*
 * Runs the print and preview commands in a real session and checks what comes out: the PDF file,
 * the items drawn in the preview, and the settings kept afterwards. Modal windows are handled by
 * steps queued with expectWindow before the command runs, in the order the windows open, because
 * the command returns after they have closed. Questions and save dialogs are answered from queues
 * of their own, which must also be filled first. A fresh fixture is built for each test, and the
 * final checks for leftover steps and unexpected windows or questions are made in cleanup.
 */
#include "shell/scriptedwindows.h"
#include "shell/sessionfixture.h"

#include "platform/filedialogs.h"
#include "screens/listscreen.h"
#include "features/printing/printpreview.h"
#include "features/printing/printprogress.h"
#include "features/printing/printstartdialog.h"
#include "features/search/conditioncommands.h"
#include "features/printing/printcommands.h"
#include "shell/selectionwindows.h"
#include "storage/customerstore.h"
#include "storage/values.h"

#include <QComboBox>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;

namespace {

// A customer of group 1 with its postal code (item 3) and name (item 6).
bool addCustomer(storage::DataFolder &data, const QString &zip, const QString &name)
{
    storage::CustomerRecord r;
    if (!storage::createCustomerFile(data, 1, r))
        return false;
    // The cells are indexed from 0 and the items numbered from 1, so item 3 goes to index 2 and
    // item 6 to index 5; the other items stay empty.
    QStringList cells(storage::kStringItems);
    cells[2] = zip;
    cells[5] = name;
    r.qClpAabStr = storage::joinClip(cells, storage::ClipForm::Column);
    return storage::saveCustomer(data, 1, r).ok();
}

// The start dialog: looks at it, chooses the slot and decides.
WindowStep startDialog(int slot, std::function<void(shell::PrintStartDialog *)> look = {})
{
    // Slots count from 1 and list rows from 0, so slot 3 selects row 2. The look callback runs
    // before the slot is chosen, so it sees the dialog as it opened, and whatever it types must
    // outlast the change of kind.
    return [slot, look](QDialog *d) {
        auto *s = qobject_cast<shell::PrintStartDialog *>(d);
        QVERIFY(s);
        if (look)
            look(s);
        s->kindList()->setCurrentRow(slot - 1);
        s->decideButton()->click();
    };
}

WindowStep previewWindow(std::function<void(shell::PrintPreviewWindow *)> look)
{
    // The callback runs while the window is still open, because the document is read through the
    // window; the close click afterwards lets the command return.
    return [look](QDialog *d) {
        auto *w = qobject_cast<shell::PrintPreviewWindow *>(d);
        QVERIFY(w);
        look(w);
        w->closeButton()->click();
    };
}

QStringList textsOf(const print::RecordingEngine *document)
{
    QStringList texts;
    for (const print::DrawnItem &item : document->texts())
        texts << item.text;
    return texts;
}

// The "-" makes pdftotext write to standard output, which is read as UTF-8. If the tool cannot be
// started the result is an empty string, so a caller looking for a text fails rather than passes.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral(PDFTOTEXT), {path, u"-"_s});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Qt Test calls init and cleanup around each test function, and again for each data row, so no
// test sees the customers or settings of another.
class TestPrintCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionFixture> m_fx;
    QString m_pdf;

    // The customers are written before the session opens so that its list holds them. Customer n
    // is called 顧客n and gets a postal code ending in the last digit of n, which keeps the code at
    // seven digits: 100-0003 for 3, 100-0000 for 10.
    void openWithCustomers(int count)
    {
        for (int n = 1; n <= count; ++n)
            QVERIFY(addCustomer(m_fx->data(), u"100-000"_s + QString::number(n % 10), u"顧客"_s + QString::number(n)));
        QVERIFY(m_fx->open());
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<SessionFixture>();
        QVERIFY(m_fx->loaded());
        m_pdf = m_fx->dataFolder() + u"out.pdf"_s;
        // With this path set, "prn" writes the PDF here instead of going to a printer; a test of
        // the ordinary destinations has to clear it first.
        m_fx->appSession().installation.printToFile = m_pdf;
        scriptWindows();
    }

    void cleanup()
    {
        QCOMPARE(unexpectedWindows(), 0);
        // A step still in the queue means that its window did not open, so the tests need not
        // check this themselves.
        QVERIFY(expectedWindows().isEmpty());
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
        stopScriptingWindows();
        m_fx->appSession().installation.printToFile.clear();
        m_fx.reset();
    }

    // "prn" with PrintToFile: the dialog names the file and offers nothing else; the labels of the chosen
    // rows reach the file with their honorific; the kind is remembered.
    void printLabelsToTheFile()
    {
        openWithCustomers(3);
        expectWindow(startDialog(3, [this](shell::PrintStartDialog *s) {
            QCOMPARE(s->destinationBox()->currentText(), u"PDFファイル（"_s + m_pdf + u"）"_s);
            QVERIFY(!s->destinationBox()->isEnabled());
            // The first row becomes 2 and the last is left alone, so of three customers the job
            // covers 2 and 3, and customer 1 must be missing from the file.
            s->settingsGrid()->item(shell::PrintStartDialog::FirstRow, 0)->setText(u"2"_s);
        }));
        QVERIFY(m_fx->run(u"prn"_s));
        QVERIFY(QFileInfo::exists(m_pdf));
        QCOMPARE(m_fx->data().installation.printOutputKind, 3);
        QCOMPARE(m_fx->window()->statusText(), QString());
        // Without the tool the file and the remembered kind have been checked already; just the
        // look at the text is skipped.
        if (QStringLiteral(PDFTOTEXT).isEmpty())
            QSKIP("pdftotext is not installed");
        const QString text = pdfText(m_pdf);
        QVERIFY2(text.contains(u"顧客2御中"_s) && text.contains(u"顧客3御中"_s), qPrintable(text));
        QVERIFY(!text.contains(u"顧客1御中"_s));
    }

    // 印刷中止 in the progress window: Yes leaves nothing printed, No lets the job finish.
    void stopInTheProgressWindow_data()
    {
        // The answer travels as an int, so the enum needs no metatype declaration for the data
        // table.
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(Answer::Yes);
        QTest::newRow("No") << int(Answer::No);
    }

    void stopInTheProgressWindow()
    {
        QFETCH(int, answer);
        openWithCustomers(6);
        platform::testing::scriptAnswers({Answer(answer)});
        bool stopped = false;
        // The progress window exists just while the job runs, and run() does not return until
        // then, so a timer has to find it and press its button from inside the event loop.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *progress = m_fx->window()->findChild<shell::PrintProgressWindow *>();
            if (!stopped && progress && progress->isVisible()) {
                // Set before the click, so that a timeout delivered while the click is being
                // handled cannot press the button a second time.
                stopped = true;
                progress->stopButton()->click();
                poll.stop();
            }
        });
        // The timer starts from the start dialog, immediately before its decide button is clicked,
        // so polling covers the whole job. The interval of 0 fires whenever the event loop is
        // idle, which gives the best chance of catching a short job.
        expectWindow(startDialog(3, [&](shell::PrintStartDialog *) { poll.start(0); }));
        QVERIFY(m_fx->run(u"prn"_s));
        QVERIFY(stopped);
        QCOMPARE(QFileInfo::exists(m_pdf), answer == int(Answer::No));
        // The question itself is the one message counted, so neither outcome may add a further
        // notice.
        QCOMPARE(platform::testing::shownMessages().size(), 1);
        QCOMPARE(platform::testing::shownMessages()[0].text, u"印刷を中止してもよろしいですか？"_s);
    }

    // "prv": the preview of the list; its print button prints the same job and leaves the preview open;
    // the zoom is remembered.
    void previewThenPrint()
    {
        openWithCustomers(5);
        expectWindow(startDialog(1, [](shell::PrintStartDialog *s) {
            s->settingsGrid()->item(shell::PrintStartDialog::FirstRow, 0)->setText(u"1"_s);
        }));
        expectWindow(previewWindow([this](shell::PrintPreviewWindow *w) {
            QCOMPARE(w->pageCount(), 3);
            QVERIFY(w->printButton()->isEnabled());
            QVERIFY(textsOf(w->document()).contains(u"顧客5"_s));
            w->printButton()->click();
            // The file must be there as soon as click() returns, so the job has finished within
            // the click. No second start dialog is queued, since the preview prints the job it
            // already has.
            QVERIFY(QFileInfo::exists(m_pdf));
            QVERIFY(w->isVisible());
            QCOMPARE(w->pageCount(), 3);
            w->setZoomIndex(4);
        }));
        QVERIFY(m_fx->run(u"prv"_s));
        QCOMPARE(m_fx->data().installation.previewZoom, 4);
        if (!QStringLiteral(PDFTOTEXT).isEmpty())
            QVERIFY(pdfText(m_pdf).contains(u"顧客5"_s));
    }

    // From the extraction window: its rows only, the list and information layouts not offered, a
    // remembered information layout preselecting the first label format.
    // ＜情報＞ previews the customer of the current list row on its basic and extended pages.
    void informationSheetPreview()
    {
        openWithCustomers(3);
        // The cursor decides whose sheet is drawn: row 2 is 顧客2, so 顧客3 may not appear on either
        // page.
        m_fx->session().moveCursor(2);
        platform::testing::scriptAnswers({Answer::Ok});
        expectWindow(startDialog(2));
        expectWindow(previewWindow([](shell::PrintPreviewWindow *w) {
            QCOMPARE(w->pageCount(), 2);
            const QStringList texts = textsOf(w->document());
            QVERIFY(texts.contains(u"【 情 報 （基本／画像） 】"_s));
            QVERIFY(texts.contains(u"【 情 報 （拡張） 】"_s));
            // Compared by its ending, since the name may be drawn with other text in front of it
            // in the same item.
            QVERIFY(std::any_of(texts.begin(), texts.end(), [](const QString &t) { return t.endsWith(u"顧客2"_s); }));
            QVERIFY(std::none_of(texts.begin(), texts.end(), [](const QString &t) { return t.endsWith(u"顧客3"_s); }));
        }));
        QVERIFY(m_fx->run(u"prv"_s));
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    void previewFromTheExtraction()
    {
        openWithCustomers(4);
        using storage::ConditionMark;
        // One mark for each list row, so customers 2 and 4 are the extracted ones.
        m_fx->session().showMarks(
            {ConditionMark::NoMatch, ConditionMark::Match, ConditionMark::NoMatch, ConditionMark::Match});
        // Kind 2 is the information layout, which is hidden in this dialog; the selection must
        // therefore move to row 2, which is slot 3.
        m_fx->data().installation.printOutputKind = 2;
        platform::testing::scriptAnswers({Answer::Yes});
        // The steps are queued in opening order: extraction window, start dialog, preview. The
        // first one also rejects its window, as otherwise the "scf" command would not end.
        expectWindow([](QDialog *d) {
            auto *w = qobject_cast<ExtractionWindow *>(d);
            QVERIFY(w);
            w->button(ExtractionWindow::Button::Preview)->click();
            d->reject();
        });
        expectWindow([](QDialog *d) {
            auto *s = qobject_cast<shell::PrintStartDialog *>(d);
            QVERIFY(s);
            QVERIFY(s->kindList()->item(0)->isHidden());
            QVERIFY(s->kindList()->item(1)->isHidden());
            QCOMPARE(s->kindList()->currentRow(), 2);
            // The range counts the extracted rows and not the list's, so two matches among four
            // customers give 1 to 2.
            QCOMPARE(s->settingsGrid()->item(shell::PrintStartDialog::LastRow, 1)->text(), u"（1～2）"_s);
            s->decideButton()->click();
        });
        expectWindow(previewWindow([](shell::PrintPreviewWindow *w) {
            const QStringList texts = textsOf(w->document());
            QVERIFY(texts.contains(u"顧客2御中"_s));
            QVERIFY(texts.contains(u"顧客4御中"_s));
            QVERIFY(!texts.contains(u"顧客1御中"_s));
            QVERIFY(!texts.contains(u"顧客3御中"_s));
        }));
        QVERIFY(m_fx->run(u"scf"_s));
    }

    // "prx": a layout dialog's unsaved layout, previewed without printing and without touching the print
    // settings.
    void layoutDialogPreview()
    {
        openWithCustomers(2);
        const storage::PrintSettings before = m_fx->data().print;
        std::vector<storage::PrintElement> elements = storage::defaultElements(3);
        // In a label layout element 1 comes before the text items, so text item 6 is element 7, at
        // index 6.
        elements[6].left = 40; // text item 6
        print::PrintJob job;
        job.slot = 3;
        job.firstRow = 1;
        job.lastRow = 2;
        job.headerText = storage::defaultHeaderText(3);
        job.elementText = storage::formatElements(elements);
        expectWindow(previewWindow([](shell::PrintPreviewWindow *w) {
            QVERIFY(!w->printButton()->isEnabled());
            bool found = false;
            for (const print::DrawnItem &t : w->document()->texts())
                found |= t.text == u"顧客1御中"_s && qAbs(t.from.x() - 45) < 0.001;
            QVERIFY(found);
            w->printButton()->click(); // disabled: nothing happens
        }));
        // Called directly with a finished job, so no start dialog is queued; the changed element
        // text exists in the job alone, not in the settings.
        showLayoutPreview(m_fx->session(), job);
        QVERIFY(!QFileInfo::exists(m_pdf));
        QVERIFY(m_fx->data().print == before);
    }

    // The destinations without PrintToFile: the printers, then the PDF file, which a save dialog names.
    void pdfDestinationAsksForTheFile()
    {
        m_fx->appSession().installation.printToFile.clear();
        openWithCustomers(1);
        const PrintDestinations d = printDestinations(m_fx->appSession());
        QCOMPARE(d.names.last(), u"PDFファイル"_s);
        QCOMPARE(d.names.size(), d.printers.size() + 1);
        const QString chosen = m_fx->dataFolder() + u"chosen"_s;
        platform::testing::resetFileDialogs();
        // Queued without an extension, so finding chosen.pdf afterwards shows that the ending is
        // added to the name.
        platform::testing::queuePath(chosen);
        expectWindow(startDialog(3, [](shell::PrintStartDialog *s) {
            // The PDF file is the last destination, whatever number of printers the machine has.
            s->destinationBox()->setCurrentIndex(s->destinationBox()->count() - 1);
        }));
        QVERIFY(m_fx->run(u"prn"_s));
        QVERIFY(QFileInfo::exists(chosen + u".pdf"_s));
        QCOMPARE(platform::testing::fileDialogRequests().size(), 1);
        QCOMPARE(platform::readSetting(platform::userkeys::kPrinter), u"PDF"_s);
        // The PDF entry follows the printers, so its index equals their count: with two printers
        // they are 0 and 1 and the PDF is 2.
        QCOMPARE(printDestinations(m_fx->appSession()).preselected, int(d.printers.size()));
    }
};

QTEST_MAIN(TestPrintCommands)
#include "tst_printcommands.moc"
