#pragma once

#include "shell/state.h"

#include "print/printjob.h"
#include "storage/customer.h"

#include <QList>
#include <QStringList>

#include <memory>

// Printing from the main window and the extraction window: "prn" and "sfp" print, "prv" and "sfv" preview
// (both through the print start dialog), "prz" prints the job shown in the preview, "prx" previews the
// unsaved layout of a layout dialog.
class QWidget;

namespace shell {

class CommandDispatcher;
struct CommandContext;
class WorkSession;

// Where printer output goes: the printers of the system, then a PDF file. With PrintToFile in the
// installation file, that file alone.
struct PrintDestinations
{
    QStringList names;    // as the start dialog lists them
    QStringList printers; // names[i] is printers[i] for i < printers.size(); the entry after them is the PDF file
    QString fixedFile;    // PrintToFile, resolved against the ProgramFolder; empty when not set
    int preselected = 0;
};
PrintDestinations printDestinations(const AppSession &app);
QString pdfDestinationName(); // "PDFファイル"

// What a layout dialog hands to "prx": its job (slot, rows, copies, start position and its own unsaved
// header and element texts).
struct LayoutJob
{
    print::PrintJob job;
};

class PrintCommands
{
public:
    explicit PrintCommands(WorkSession &session);
    ~PrintCommands();

    // Registers "prn", "prv", "sfp", "sfv", "prz" and "prx" with the application's dispatcher.
    void registerCommands(CommandDispatcher &commands);

    // "prn", "prv", "sfp", "sfv": the save question, the print start dialog, then the preview window or the
    // progress window. The extraction's codes print the entries their window hands over, and nothing
    // without them.
    void start(const QString &code, const QList<storage::CustomerListEntry> *extraction = nullptr);
    // "prx": the preview of a layout dialog's job (slot, rows, copies, start position and its own unsaved
    // header and element texts already filled in). The preview cannot print; the print settings stay as
    // they are.
    void previewLayout(const print::PrintJob &job);
    // "prz": prints the job the preview window shows; the preview stays usable afterwards.
    void printPreviewed();

private:
    struct Preview;
    // The rows of the customer list, or of the extraction when given.
    print::PrintData dataFor(const QList<storage::CustomerListEntry> *extraction) const;
    bool prepareInformationSheet(print::PrintJob &job, print::PrintData &data);
    void preview(print::PrintJob &job, const print::PrintData &data);
    // Runs the job in the progress window on the destination; false when nothing was printed.
    bool print(print::PrintJob &job, const print::PrintData &data, const PrintDestinations &destinations,
               int destination);

    WorkSession &m_session;
    Preview *m_preview = nullptr; // the preview window while it is open
};

// The entry of the layout dialogs: runs "prx" on their prepared job (the preview of their unsaved layout),
// with the dialog that asked as the origin.
void showLayoutPreview(WorkSession &session, const print::PrintJob &job, QWidget *origin = nullptr);

} // namespace shell
