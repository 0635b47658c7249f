#pragma once

#include "storage/config.h"
#include "storage/customer.h"
#include "storage/customerfiles.h"

#include "platform/dialogkit.h"
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QStatusBar;

namespace grid {
class Grid;
struct GridKeyEvent;
} // namespace grid

// The two selection windows: the single-select window ("単一選択"), which shows a one- or two-column list
// that its caller prepares and returns one row, and the multi-select window ("顧客ファイル複数選択"),
// which shows the customer list of the current group and returns several customer files. Both are modal
// and are driven through a request record that the caller fills before and reads after.
namespace shell {

class MainWindow;

struct SingleSelectRequest
{
    bool chosen = false; // out: the user decided (cleared by the caller before opening)
    int row = 0;         // in: the row to preselect (0 or less: row 1); out: the chosen row, 1-based
    QString text;        // out: the first column's text of the chosen row
    int columns = 1;     // in: 1 or 2
    int rows = 0;        // in: the number of rows
    QString body;        // in: the rows, each ended by CR LF, the columns of a row separated by TAB
    QString headings;    // in: the column headings separated by TAB
    QString prompt;      // in: the guidance in the status bar (most callers begin it with one blank)
};

struct MultiSelectRequest
{
    bool chosen = false;                  // out: decided with at least one row selected
    QString mode;                         // in: "fcx", "fmx" or "fdx"
    storage::CustomerSelection selection; // out: the selected rows, ascending, with their identifiers
};

// Opens the single-select window over owner and returns when it closes. A main window as the owner has
// its wait message cleared once the window has loaded.
void selectOne(SingleSelectRequest &request, QWidget *owner);

// "slc", and wherever a class is chosen: the single-select window over the class names with the shown class
// preselected. Returns the chosen class, or 0 when none was chosen.
int chooseClass(const std::array<storage::ClassInfo, storage::kClasses> &classes, int shownClass, QWidget *owner);

// Opens the multi-select window over the main window, mirroring the list grid (headings, widths, frozen
// bold columns, cell kinds) with the entries, and returns when it closes. The main window's progress bar
// runs while the rows are prepared and its wait message is cleared once the window has loaded.
void selectMany(MultiSelectRequest &request, MainWindow *window, const grid::Grid &listGrid,
                const QList<storage::CustomerListEntry> &entries);

class SingleSelectWindow : public platform::ModalWindow
{
    Q_OBJECT
public:
    SingleSelectWindow(const SingleSelectRequest &request, QWidget *parent = nullptr);

    grid::Grid *grid() const { return m_grid; }
    QString prompt() const;
    // Decides for the active row (決定 and a double click); a window without rows cannot be decided.
    void decide();
    bool chosen() const { return m_chosen; }
    int chosenRow() const { return m_row; }
    QString chosenText() const { return m_text; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    grid::Grid *m_grid;
    QPushButton *m_decide;
    QPushButton *m_cancel;
    QStatusBar *m_status;
    bool m_chosen = false;
    int m_row = 0;
    QString m_text;
};

class MultiSelectWindow : public platform::ModalWindow
{
    Q_OBJECT
public:
    // progress (may be empty) follows the preparation of the rows.
    MultiSelectWindow(const QString &mode, const grid::Grid &listGrid, const QList<storage::CustomerListEntry> &entries,
                      const std::function<void(platform::ProgressStep, int)> &progress, QWidget *parent = nullptr);

    grid::Grid *grid() const { return m_grid; }
    QString prompt() const;
    // The selected rows, ascending, with the identifiers of their entries.
    storage::CustomerSelection selection() const;
    // 決定: with nothing selected the warning, the focus back to the grid and the window stays open.
    void decide();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int fillRows(int firstRow, int count);
    bool onKey(const grid::GridKeyEvent &key);

    grid::Grid *m_grid;
    int m_anchorRow = 0;     // where a Shift range starts: the row last moved to without Shift
    bool m_extending = false; // a Shift move is under way
    QPushButton *m_decide;
    QPushButton *m_cancel;
    QPushButton *m_help;
    QStatusBar *m_status;
    QList<storage::CustomerListEntry> m_entries;
};

// The prompt of the multi-select window's status bar for a mode.
QString multiSelectPrompt(const QString &mode);

// Dresses a read-only virtual grid with the list grid's columns as they are: kinds and formats, headings,
// hidden columns, widths, the frozen columns in bold, the striped rows; hideMarks hides the mark column too.
// The caller switches redraw on once its rows are in place.
void mirrorListColumns(grid::Grid &target, const grid::Grid &listGrid, bool hideMarks);

// Runs one of these windows (or the group information window) modally and returns its result.
int runModalWindow(QDialog &window);

namespace testing {
// Called with each window that runModalWindow runs, once it is running modally, so that a test can work
// it as a user does (click rows, press 決定 or 取消). An empty hook shows the windows for real.
void setModalWindowHook(std::function<void(QDialog *window)> hook);
} // namespace testing

} // namespace shell
