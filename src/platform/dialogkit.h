#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QPushButton;

// What every modal window of the program shares: the "■ … ■" title, the frame, the help topic behind the
// ヘルプ(&H) button, the 決定 / 取消 / ヘルプ buttons, the question before closing with changes, and the
// keyboard: Escape and the close box run 取消 (in a grid cell Escape first takes back the cell's edit, as
// the grid does everywhere), Enter in a grid cell commits the cell and never presses the default button,
// and the focus leaves a grid for the window's other controls by Tab on the last cell of the active row
// (Shift+Tab on the first cell goes back to the control before the grid) or by Ctrl+Tab / Ctrl+Shift+Tab
// from any cell; Tab between the cells of a row moves between them, as it always has.
namespace platform {

// A push button with a caption and, when given, an object name; never an automatic default button, so
// that only the window's one default button reacts to Enter.
QPushButton *makeButton(const QString &caption, const QString &objectName = QString(), QWidget *parent = nullptr);

// "<what>が変更されています。\r\rこのまま終了してよろしいですか？"
QString confirmCloseText(const QString &what);

// Asks confirmCloseText(what) under the title with Yes and No; true on Yes (the edits are dropped).
bool confirmClose(const QString &title, const QString &what);

// Commits the edit in progress in the dialog, then asks only when changed() reports an edit.
// Returns true when the dialog may close (nothing changed, or Yes: the edits are dropped).
// On No the focus goes back to the control that had it.
bool confirmCloseWithChanges(QWidget *dialog, const std::function<bool()> &changed, const QString &what,
                             const QString &title);

// The frames a modal window can have.
enum class WindowFrame {
    Standard,   // Qt's dialog frame: title, system menu and close box, no context-help button
    CloseOnly,  // a customised frame with the title and the close box only
    NoCloseBox, // title only: the window ends through its own buttons
    Resizable   // system menu, maximise and close boxes: a window that shows a page
};

class ModalWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ModalWindow(QWidget *parent = nullptr, WindowFrame frame = WindowFrame::Standard);

    // The window's name; the title bar shows it as "■ title ■".
    void setTitle(const QString &title);
    QString title() const { return m_title; }

    // The topic the ヘルプ(&H) button asks for through helpRequested (the window's three-letter code).
    void setHelpTopic(const QString &topic) { m_helpTopic = topic; }
    QString helpTopic() const { return m_helpTopic; }

    // 決定 (the window's default button; what it does is the window's own), 取消 (runs reject()) and
    // ヘルプ(&H) (runs requestHelp()), each a child of the window.
    QPushButton *makeDecideButton(const QString &objectName = QStringLiteral("decide"));
    QPushButton *makeCancelButton(const QString &objectName = QStringLiteral("cancel"));
    QPushButton *makeHelpButton(const QString &objectName = QStringLiteral("help"));

    // Before 取消 (Escape, the close box) closes the window, the edit in progress is committed and,
    // when changed() reports an edit, the window asks confirmCloseText(what) under its title. When the user
    // keeps the window open, kept() runs (e.g. the focus goes to 決定).
    void setCloseQuestion(const QString &what, std::function<bool()> changed, std::function<void()> kept = {});
    // For a window that asks its own question or may not close at all: false keeps the window open.
    // Replaces the close question.
    void setCloseGuard(std::function<bool()> mayClose);

    // The close question or guard: true when 取消 may close the window.
    bool mayClose();

signals:
    // The ヘルプ(&H) button asks for help on the window's topic; whoever opens the program's help connects
    // here (the platform does not know the help).
    void helpRequested(const QString &topic);

public slots:
    void requestHelp();
    // 取消: closes the window without taking its edits, once the close question or guard allows it.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    class GridKeys;

    QString m_title;
    QString m_helpTopic;
    std::function<bool()> m_mayClose;
};

} // namespace platform
