/*
 * Turns the print and preview commands into print jobs and runs them. A command from the main or
 * extraction window gathers its rows, lets the start dialog fill in the job, then either records
 * the pages for a preview window or sends them to a printer or PDF engine behind a progress
 * window. While a preview is open, m_preview points to its job, rows and window, so that a print
 * started there reuses that same job. Both ways end in print::runPrintJob and differ in the engine
 * and hooks they pass.
 */
#include "printcommands.h"

#include "infosheetsource.h"

#include "shell/help.h"
#include "shell/limits.h"
#include "shell/mainwindow.h"
#include "shell/selectionwindows.h"
#include "shell/state.h"
#include "shell/waitmessage.h"
#include "shell/worksession.h"

#include "platform/errors.h"
#include "platform/filedialogs.h"
#include "platform/settingsstore.h"
#include "print/pdfengine.h"
#include "print/printerengine.h"
#include "print/recordingengine.h"
#include "screens/listscreen.h"
#include "printpreview.h"
#include "printprogress.h"
#include "printstartdialog.h"
#include "storage/datastore.h"
#include "usecases/customerprint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

namespace userkeys = platform::userkeys;

// An empty path stays empty, because callers take that as "no fixed file"; resolving it would give
// the folder itself. A relative "out.pdf" with the folder "C:/app" becomes "C:/app/out.pdf".
QString resolvedPrintFile(const QString &programFolder, const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QDir(programFolder).absoluteFilePath(path);
}

} // namespace

QString pdfDestinationName()
{
    return u"PDFファイル"_s;
}

PrintDestinations printDestinations(const AppSession &app)
{
    PrintDestinations d;
    d.fixedFile = resolvedPrintFile(app.data.programFolder, app.installation.printToFile);
    // With a fixed file the list has this one entry, while printers stays empty and preselected
    // stays 0. Code that uses the index must therefore test fixedFile first.
    if (!d.fixedFile.isEmpty()) {
        d.names << pdfDestinationName() + u"（"_s + d.fixedFile + u"）"_s;
        return d;
    }
    d.printers = QPrinterInfo::availablePrinterNames();
    d.names = d.printers;
    d.names << pdfDestinationName();
    // The remembered destination while it exists, else the system's default printer, else the PDF file.
    const QString remembered = platform::readSetting(userkeys::kPrinter);
    const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
    // The PDF entry follows the printers, so its index equals their count: with two printers, 0
    // and 1 are printers and 2 is the PDF file. A remembered printer that is no longer installed
    // falls through to the later cases.
    if (remembered == userkeys::kPdfPrinter)
        d.preselected = int(d.printers.size());
    else if (d.printers.contains(remembered))
        d.preselected = int(d.printers.indexOf(remembered));
    else if (d.printers.contains(defaultPrinter))
        d.preselected = int(d.printers.indexOf(defaultPrinter));
    else
        d.preselected = int(d.printers.size());
    return d;
}

// The preview window that is open, with the job and rows it shows.
struct PrintCommands::Preview
{
    // These members refer to objects on the stack of the functions that opened the preview, so
    // they are valid only until its modal loop ends. The job is not const because printing from
    // the preview changes its output, origin and flag.
    print::PrintJob &job;
    const print::PrintData &data;
    shell::PrintPreviewWindow *window;
};

PrintCommands::PrintCommands(WorkSession &session) : m_session(session) {}

PrintCommands::~PrintCommands() = default;

void PrintCommands::registerCommands(CommandDispatcher &commands)
{
    // Each handler captures its own copy of the code, since the loop variable is gone by the time
    // a command arrives.
    for (const QString &code : {u"prn"_s, u"prv"_s})
        commands.setHandler(code, [this, code](const CommandContext &) { start(code); });
    for (const QString &code : {u"sfp"_s, u"sfv"_s})
        commands.setHandler(code, [this, code](const CommandContext &c) { start(code, c.entries); });
    commands.setHandler(u"prz"_s, [this](const CommandContext &) { printPreviewed(); });
    commands.setHandler(u"prx"_s, [this](const CommandContext &c) {
        if (c.layoutJob)
            previewLayout(c.layoutJob->job);
    });
}

print::PrintData PrintCommands::dataFor(const QList<storage::CustomerListEntry> *extraction) const
{
    const QList<storage::CustomerListEntry> &entries = extraction ? *extraction : m_session.list()->entries();
    return usecases::printDataOf(m_session.dataFolder().config, m_session.appSession().currentGroup, entries,
                                 usecases::storedPrintSender());
}

// The information sheet prints the current customer: from the list screen it is read into the input
// screens first.
bool PrintCommands::prepareInformationSheet(print::PrintJob &job, print::PrintData &data)
{
    // Only slot 2 needs the sheet. For it the row range shrinks to the cursor's row, whatever was
    // chosen before: with the cursor on row 7, firstRow and lastRow both become 7. When there is
    // no sheet the result is false, and both callers stop before composing a page.
    if (job.slot != 2)
        return true;
    job.firstRow = job.lastRow = m_session.cursorRow();
    data.infoSheet = currentInfoSheet(m_session);
    return data.infoSheet != nullptr;
}

void PrintCommands::start(const QString &code, const QList<storage::CustomerListEntry> *extractionEntries)
{
    MainWindow *window = m_session.window();
    // The prefix selects the rows and the whole code selects the output: "sfv" previews the
    // extraction, "prn" prints the customer list.
    const bool extraction = code.startsWith(u"sf"_s);
    const bool preview = code == u"prv" || code == u"sfv";
    // The extraction's commands print the rows of its open window.
    if (extraction && !extractionEntries)
        return;
    if (!m_session.workspace().confirmUnsaved(false))
        return;
    WaitMessage wait(window);
    print::PrintJob job;
    job.continueFlag = false;
    job.source = extraction ? print::JobSource::Extraction : print::JobSource::CustomerList;
    job.output = preview ? print::JobOutput::Preview : print::JobOutput::Printer;
    job.origin = print::JobOrigin::MainWindow;
    print::PrintData data = dataFor(extraction ? extractionEntries : nullptr);

    storage::DataFolder &state = m_session.dataFolder();
    shell::PrintStartOptions options;
    options.preview = preview;
    options.fromExtraction = extraction;
    // Slots count from 1 and the layouts array from 0, so slot 1 takes its name from layouts[0].
    for (int slot = 1; slot <= kLimits.maxPrintSettings; ++slot)
        options.layoutNames << state.print.layouts[size_t(slot - 1)].name;
    options.rememberedKind = state.installation.printOutputKind;
    options.ignorePaper = state.installation.ignoreIndividualSettings != 0;
    // The cursor belongs to the customer list and says nothing about the extraction's rows, so
    // those start at 1.
    options.currentRow = extraction ? 1 : m_session.cursorRow();
    options.rowCount = int(data.rows.size());
    // Kept until the print call, so that the index the dialog returns is looked up in the same
    // list the dialog showed. A preview leaves it empty.
    PrintDestinations destinations;
    if (!preview) {
        destinations = printDestinations(m_session.appSession());
        options.destinations = destinations.names;
        options.destination = destinations.preselected;
    }
    shell::PrintStartDialog dialog(options, window);
    QObject::connect(&dialog, &shell::PrintStartDialog::helpRequested, &dialog,
                     [](const QString &topic) { showHelp(topic); });
    if (runModalWindow(dialog) != QDialog::Accepted || dialog.chosenKind() < 1)
        return;
    // The choices are stored only after the dialog was accepted. The paper choice is kept as -1 or
    // 0 and read back above as "not 0".
    state.installation.printOutputKind = dialog.chosenKind();
    state.installation.ignoreIndividualSettings = dialog.ignorePaper() ? -1 : 0;
    dialog.fillJob(job);
    // A fixed file leaves the remembered printer as it is. Otherwise an index outside the printers
    // stands for the PDF entry: with two printers, index 2 stores the PDF key and index 1 the
    // second printer's name.
    if (!preview && destinations.fixedFile.isEmpty()) {
        const int d = dialog.destination();
        platform::writeSetting(userkeys::kPrinter, d >= 0 && d < destinations.printers.size()
                                                       ? destinations.printers[d]
                                                       : userkeys::kPdfPrinter.toString());
    }
    // Reads the job's slot and replaces its row range, so it has to follow fillJob.
    if (!prepareInformationSheet(job, data))
        return;
    // Takes the texts from the stored print settings. previewLayout leaves this step out, because
    // its job already carries the dialog's unsaved texts.
    usecases::takeLayoutTexts(job, state.print);
    // The local flag hides the method of the same name, hence the explicit this.
    if (preview)
        this->preview(job, data);
    else
        print(job, data, destinations, dialog.destination());
    wait.done();
    window->clearProgress();
}

void PrintCommands::previewLayout(const print::PrintJob &prepared)
{
    // The changes below go to a copy, so the dialog's own job keeps its flags and row range.
    print::PrintJob job = prepared;
    job.continueFlag = true;
    job.output = print::JobOutput::Preview;
    job.source = print::JobSource::CustomerList;
    // This origin disables the preview's print button and makes printPreviewed return at once.
    job.origin = print::JobOrigin::LayoutDialog;
    print::PrintData data = dataFor(nullptr);
    if (!prepareInformationSheet(job, data))
        return;
    WaitMessage wait(m_session.window());
    preview(job, data);
}

// Composes the whole job into a recording first and then shows it, so turning pages or zooming
// does not run the job again. The recording, job and rows outlive the window because the modal
// loop ends before this method returns.
void PrintCommands::preview(print::PrintJob &job, const print::PrintData &data)
{
    MainWindow *window = m_session.window();
    print::RecordingEngine document;
    if (job.ignoreLayoutPaper) {
        // The preview keeps the paper the printer has, as the print will.
        const print::PrinterEngine printer;
        document.setPaper(printer.pageSize(), printer.orientation());
    }
    if (!print::runPrintJob(job, document, data, m_session.dataFolder().print, shell::previewJobHooks()))
        return;
    storage::InstallationSettings &installation = m_session.dataFolder().installation;
    shell::PrintPreviewWindow previewWindow(&document, job.origin != print::JobOrigin::LayoutDialog,
                                              installation.previewZoom, window);
    QObject::connect(&previewWindow, &shell::PrintPreviewWindow::helpRequested, &previewWindow,
                     [](const QString &topic) { showHelp(topic); });
    // The window only signals. The request goes through the dispatcher and comes back to
    // printPreviewed, which finds the job through m_preview.
    QObject::connect(&previewWindow, &shell::PrintPreviewWindow::printRequested, &previewWindow,
                     [window, &previewWindow] { window->commands().dispatch(u"prz"_s, {&previewWindow}); });
    // Set just around the modal loop: printPreviewed needs the job and print needs the owner
    // window. Left set afterwards, the pointer would dangle.
    Preview open{job, data, &previewWindow};
    m_preview = &open;
    // The caller's WaitMessage object still exists here, so the message is hidden explicitly
    // before the preview opens.
    window->showWaitMessage(false);
    runModalWindow(previewWindow);
    m_preview = nullptr;
    installation.previewZoom = previewWindow.zoomIndex();
}

void PrintCommands::printPreviewed()
{
    // The disabled button already covers the layout dialog's preview; this test also holds when
    // the command is dispatched in another way.
    if (!m_preview || m_preview->job.origin == print::JobOrigin::LayoutDialog)
        return;
    print::PrintJob &job = m_preview->job;
    // No start dialog appears here. The destinations are looked up afresh and the preselected one
    // is used, so a PDF preselection leads to the file chooser.
    const PrintDestinations destinations = printDestinations(m_session.appSession());
    // Set again for each print, because stopping an earlier one from this preview left the flag
    // false.
    job.continueFlag = true;
    job.output = print::JobOutput::Printer;
    job.origin = print::JobOrigin::PreviewWindow;
    print(job, m_preview->data, destinations, destinations.preselected);
    job.output = print::JobOutput::Preview;
    job.continueFlag = true;
    m_session.window()->clearProgress();
}

bool PrintCommands::print(print::PrintJob &job, const print::PrintData &data, const PrintDestinations &destinations,
                          int destination)
{
    QWidget *owner = m_preview ? static_cast<QWidget *>(m_preview->window) : m_session.window();
    std::unique_ptr<print::PrintEngine> engine;
    // The fixed file must be tested first: its printers list is empty, so index 0 would otherwise
    // end in the file chooser.
    if (!destinations.fixedFile.isEmpty()) {
        engine = std::make_unique<print::PdfEngine>(destinations.fixedFile);
    } else if (destination >= 0 && destination < destinations.printers.size()) {
        engine = std::make_unique<print::PrinterEngine>(destinations.printers[destination]);
    } else {
        QString path = platform::chooseSaveFile(pdfDestinationName(), u"PDFファイル (*.pdf)"_s,
                                                m_session.dataFolder().programFolder);
        if (path.isEmpty())
            return false;
        // "report" becomes "report.pdf", while "report.v2" already has a suffix and stays
        // unchanged.
        if (QFileInfo(path).suffix().isEmpty())
            path += u".pdf"_s;
        engine = std::make_unique<print::PdfEngine>(path);
    }
    shell::PrintProgressWindow progress(job, owner);
    return progress.run([&](const print::JobHooks &hooks) {
        return print::runPrintJob(job, *engine, data, m_session.dataFolder().print, hooks);
    });
}

void showLayoutPreview(WorkSession &session, const print::PrintJob &job, QWidget *origin)
{
    // The context holds a pointer to this local copy, which is valid only until the function
    // returns.
    const LayoutJob layout{job};
    CommandContext context;
    context.origin = origin ? origin : session.window();
    context.layoutJob = &layout;
    session.window()->commands().dispatch(u"prx"_s, context);
}

} // namespace shell
