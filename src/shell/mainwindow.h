#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QToolBar;
class QToolButton;

// The main window: menus, toolbars, the screen strip with the navigation buttons, the five customer
// screens (one visible at a time), the progress bar and the status bar.
namespace shell {

// Screen codes, which are also their command codes.
inline const QStringList &screenCodes()
{
    static const QStringList codes = {QStringLiteral("aas"), QStringLiteral("aab"), QStringLiteral("aah"),
                                      QStringLiteral("aai"), QStringLiteral("aae")};
    return codes;
}

enum class StatusMode { Normal = 1, Busy = 2, Working = 3 };

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Puts a customer screen in place of the empty page of its code.
    void setScreen(const QString &code, QWidget *screen);
    QWidget *screen(const QString &code) const;
    QString visibleScreen() const { return m_visible; }
    // Shows the screen and applies its enabling; no questions asked (see showScreen for that).
    void raiseScreen(const QString &code);

    // Enables menu items and buttons for the screen that is visible.
    void setEnablingForScreen(const QString &code);

    // Moves the focus off the visible screen so that a cell edit is committed, runs the command and gives
    // the focus back. Errors inside the command are swallowed.
    void runCommandFromMainWindow(const QString &code);

    // Moves the focus off the visible screen so that a cell edit in progress is committed; returns the
    // control that had the focus, for restoreFocus.
    QPointer<QWidget> commitEdits();
    void restoreFocus(QWidget *control);

    void setStatusText(StatusMode mode, const QString &text);
    void showWaitMessage(bool on, const QString &text = QString());
    QString statusText() const;
    // "stt" n, "ing" k, "max", "end".
    void progress(const QString &action, int amount = 0);
    QProgressBar *progressBar() const { return m_progress; }

    void setPositionText(const QString &text);
    void setSortText(const QString &text);

    // The item with this code (menu or button); for tests and for the screens that offer the same command.
    QList<QAction *> actionsFor(const QString &code) const;

    // The close path run before the window closes: returns whether closing may go on.
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }

signals:
    // A screen became the visible one.
    void screenShown(const QString &code);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Rule;
    QAction *addCommand(QMenu *menu, const QString &caption, const QString &code, const QKeySequence &shortcut = {});
    QAction *addToolCommand(QToolBar *bar, const QString &caption, const QString &code, const QString &tooltip);
    void registerRule(QAction *action, Rule rule, const QString &screen = QString());
    void buildMenus();
    void buildToolbars();
    QWidget *buildScreenStrip();
    void applyEdit(const QString &which);
    void updateStrip();

    QStackedWidget *m_stack = nullptr;
    QHash<QString, QWidget *> m_screens;
    QString m_visible;
    QWidget *m_strip = nullptr;
    QLabel *m_position = nullptr;
    QLabel *m_sort = nullptr;
    QProgressBar *m_progress = nullptr;
    QHash<QString, QLabel *> m_stripLabels;
    QHash<QString, QToolButton *> m_stripButtons;
    struct RuleEntry
    {
        QPointer<QAction> action;
        Rule rule;
        QString screen;
    };
    QList<RuleEntry> m_rules;
    QMultiHash<QString, QAction *> m_byCode;
    QMenu *m_editMenu = nullptr;
    QMenu *m_functionMenu = nullptr;
    QMenu *m_historyMenu = nullptr;
    std::function<bool()> m_closeGuard;
};

} // namespace shell
