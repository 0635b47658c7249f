#pragma once

#include "platform/dialogkit.h"
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace grid {
class Grid;
} // namespace grid

// The two master windows: choosing an entry of a master into a cell ("■ マスタ呼出 ■") and editing a
// whole master ("■ マスタ編集 ■"). Neither reads or writes the stored master: the caller hands the entries
// in and saves what the window gives back.
namespace screens {

// What a master window needs to know of the field it serves.
struct MasterField
{
    QString itemName;        // the field's heading: the grid's heading and part of the messages
    bool kanjiInput = false; // the field's kanji-input flag: the windows' text input follows it
};

class MasterCallDialog : public platform::ModalWindow
{
    Q_OBJECT
public:
    enum class Button { Decide, Cancel, Help, Sort, Extract };

    // learning: the stored state of the learning check box.
    MasterCallDialog(QStringList entries, const MasterField &field, bool learning, QWidget *parent = nullptr);

    grid::Grid *grid() const { return m_grid; }
    QPushButton *button(Button which) const;
    QCheckBox *learningBox() const { return m_learning; }
    QLineEdit *keyword() const { return m_keyword; }
    QRadioButton *descending() const { return m_descending; }
    const QStringList &rows() const { return m_rows; }

    // "並替(&S)": every row by its text, in the chosen order.
    void sortRows();
    // "抽出(&F)": the rows holding the keyword (width, kana type and case ignored) replace the rows, and
    // learning is off for the rest of the window; none holding it: a message and the rows unchanged.
    void extract();
    // "決定", a double-click or Enter: the active row is chosen.
    void decide();

    bool decided() const { return m_decided; }
    QString chosen() const { return m_chosen; }
    bool learningChecked() const;
    // After a decision with learning on: the rows as they are to be stored (the chosen one first).
    std::optional<QStringList> learnedRows() const { return m_learned; }

private:
    void showRows(int activeRow);

    grid::Grid *m_grid;
    QCheckBox *m_learning;
    QLabel *m_learningNote;
    QLineEdit *m_keyword;
    QRadioButton *m_descending;
    QStatusBar *m_status;
    QPushButton *m_buttons[5];
    QStringList m_rows;
    bool m_decided = false;
    QString m_chosen;
    std::optional<QStringList> m_learned;
};

class MasterEditDialog : public platform::ModalWindow
{
    Q_OBJECT
public:
    enum class Button { Decide, Cancel, Help, Sort, Insert, Delete, New, Up, Down, Tidy, TextIn, TextOut };
    static constexpr int kEntryBytes = 80; // at most 80 characters, what a stored string can hold

    MasterEditDialog(const QStringList &entries, const MasterField &field, QWidget *parent = nullptr);

    grid::Grid *grid() const { return m_grid; }
    QPushButton *button(Button which) const;
    QRadioButton *descending() const { return m_descending; }

    // Saves the rows on "決定"; false keeps the window open with its rows (the save failed).
    void setSaver(std::function<bool(const QStringList &rows)> saver) { m_saver = std::move(saver); }
    // Asked before the window closes without saving (setCloseGuard): false keeps it open.

    bool isChanged() const { return m_changed; }
    // Every row as it stands, the trailing empty row included.
    QStringList allRows() const;
    // Rows 1 to the last one with text (empty rows in between included): what "決定" saves.
    QStringList rowsToSave() const;
    // Entries appended after the last row with text (a text import), never beyond kMaxMasterEntries; the
    // window counts as changed and the cursor goes to the row after them.
    void appendEntries(const QStringList &entries);
    QStatusBar *statusBar() const { return m_status; }

    void insertRow();
    void deleteRow();
    void newRow();
    void moveRow(int step);
    void sortRows();
    void tidy();
    void decide();

signals:
    // "テキスト入力(&I)" ("mxi", with the rows to the last one with text) and "テキスト出力(&O)" ("mxo").
    void textExchangeRequested(const QString &code, int rows);

private:
    void setRows(const QStringList &rows, int activeRow);
    bool belowLimit();
    void markChanged() { m_changed = true; }

    grid::Grid *m_grid;
    QRadioButton *m_descending;
    QStatusBar *m_status;
    QPushButton *m_buttons[12];
    bool m_changed = false;
    std::function<bool(const QStringList &)> m_saver;
};

// The limit message of both windows and of registering.
QString masterLimitText();

} // namespace screens
