#pragma once

#include "print/printjob.h"

#include <QStringList>

#include <memory>

// Printing from the main window and the extraction window: "prn" and "sfp" print, "prv" and "sfv" preview
// (both through the print start dialog), "prz" prints the job shown in the preview, "prx" previews the
// unsaved layout of a layout dialog.
namespace shell {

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
PrintDestinations printDestinations();
QString pdfDestinationName(); // "PDFファイル"

class PrintCommands
{
public:
    explicit PrintCommands(WorkSession &session);
    ~PrintCommands();

    // Registers "prn", "prv", "sfp", "sfv", "prz" and "prx" with the window's dispatcher.
    void registerCommands();

    // "prn", "prv", "sfp", "sfv": the save question, the print start dialog, then the preview window or the
    // progress window.
    void start(const QString &code);
    // "prx": the preview of a layout dialog's job (slot, rows, copies, start position and its own unsaved
    // header and element texts already filled in). The preview cannot print; the print settings stay as
    // they are.
    void previewLayout(const print::PrintJob &job);
    // The job "prx" previews next.
    void setLayoutJob(const print::PrintJob &job) { m_layoutJob = job; }
    // "prz": prints the job the preview window shows; the preview stays usable afterwards.
    void printPreviewed();

private:
    struct Preview;
    print::PrintData dataFor(print::JobSource source) const;
    bool prepareInformationSheet(print::PrintJob &job, print::PrintData &data);
    void preview(print::PrintJob &job, const print::PrintData &data);
    // Runs the job in the progress window on the destination; false when nothing was printed.
    bool print(print::PrintJob &job, const print::PrintData &data, const PrintDestinations &destinations,
               int destination);

    WorkSession &m_session;
    print::PrintJob m_layoutJob;  // prepared by a layout dialog for "prx"
    Preview *m_preview = nullptr; // the preview window while it is open
};

// The entry of the layout dialogs: runs "prx" on their prepared job (the preview of their unsaved layout).
void showLayoutPreview(WorkSession &session, const print::PrintJob &job);

} // namespace shell
