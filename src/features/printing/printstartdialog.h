#pragma once

#include "print/printjob.h"

#include "platform/dialogkit.h"
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

// The print start dialog ("■ 印刷前 ■"): the output kind (a registered layout), the rows, copies, the
// label start position, the paper switch and, for printer jobs, where the pages go.
namespace shell {

struct PrintStartOptions
{
    bool preview = false;        // a preview job: the blue label, no destination
    bool fromExtraction = false; // the list and information layouts are not offered
    QStringList layoutNames;     // registered names of the slots offered, slot 1 first
    int rememberedKind = 3;      // the last chosen slot
    bool ignorePaper = false;    // the remembered paper switch
    int currentRow = 1;          // the customer list's current row
    int rowCount = 0;            // customers of the group, or rows of the extraction
    QStringList destinations;    // printer jobs: the printers and the PDF file
    int destination = 0;         // the one preselected
};

// The question shown when the information layout is chosen.
QString informationSheetQuestion(const QString &layoutName, int currentRow);

class PrintStartDialog : public platform::ModalWindow
{
    Q_OBJECT
public:
    explicit PrintStartDialog(const PrintStartOptions &options, QWidget *parent = nullptr);

    // Rows of the settings grid.
    enum SettingRow { FirstRow, LastRow, Copies, StartPosition, Paper, SettingRows };

    // After 決定: the chosen slot, the paper switch and the destination.
    int chosenKind() const { return m_chosen; }
    bool ignorePaper() const;
    int destination() const;
    // A setting as its cell shows it once the user leaves the cell: a number beyond the range shown beside
    // it becomes the nearest end of that range, anything that is not a number the range's start.
    QString correctedSetting(int row, const QString &text) const;
    // Fills the job's slot, rows, copies, start position and paper switch from the dialog, the continue flag
    // set, with the corrections of usecases::fillPrintJob (the command line's print makes the same).
    void fillJob(print::PrintJob &job) const;

    QListWidget *kindList() const { return m_kinds; }
    QTableWidget *settingsGrid() const { return m_settings; }
    QComboBox *destinationBox() const { return m_destination; }
    QLabel *outputLabel() const { return m_outputLabel; }
    QPushButton *decideButton() const { return m_decide; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *helpButton() const { return m_help; }

private:
    void decide();
    int cellNumber(int row) const;

    PrintStartOptions m_options;
    QLabel *m_outputLabel;
    QListWidget *m_kinds;
    QTableWidget *m_settings;
    QCheckBox *m_paper;
    QComboBox *m_destination = nullptr;
    QPushButton *m_decide;
    QPushButton *m_cancel;
    QPushButton *m_help;
    int m_chosen = 0;
};

} // namespace shell
