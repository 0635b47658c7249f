#pragma once

#include "startwork.h"
#include "shell/state.h"

#include "platform/dialogkit.h"

class QLabel;
class QPushButton;
class QStatusBar;
class QToolButton;

// The initial menu: the first window, where work starts and the maintenance functions run while no
// database file is open.
namespace shell {

class CommandDispatcher;

class InitialMenu : public platform::ModalWindow
{
    Q_OBJECT
public:
    // app: the run's folders, installation configuration and current group; commands: the application's
    // dispatcher; both outlive the menu. The group choice ("sl1"), the web site ("wef") and the version
    // window ("ver") run through the dispatcher.
    InitialMenu(AppSession &app, CommandDispatcher &commands, QWidget *parent = nullptr);

    // Probes the CommonDatabase and sets the enabling. Returns false when the user chose to end the
    // program in the forced network-folder reset.
    bool probeCommonDatabase();

    // The look while work starts: the status text, the greyed button panel, the disabled window.
    void showStarting(StartMode mode);

    QString statusText() const;
    void setStatusText(const QString &text);

    // How the menu ended: Start or ConvertThenStart when work went on, Exit when the program ends.
    StartMode outcome() const { return m_outcome; }
    QString conversionFolder() const { return m_conversionFolder; }

    // The conversion entry's questions; returns the folder to convert from, or empty when the user
    // stopped.
    QString askConversionFolder();

signals:
    void startRequested(shell::StartMode mode, const QString &folder);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *addMenuButton(const QString &name, const QString &caption, const QString &tooltip, int icon);
    void requestStart(StartMode mode, const QString &folder = QString());
    void onNetwork();
    void onConversion();
    void onGroupChosen(int group);

    AppSession &m_app;
    class TitlePanel;
    class ButtonPanel;
    CommandDispatcher &m_commands;
    ButtonPanel *m_buttonPanel = nullptr;
    QPushButton *m_groupButton = nullptr;
    QLabel *m_groupLabel = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QHash<QString, QToolButton *> m_buttons;
    StartMode m_outcome = StartMode::Exit;
    QString m_conversionFolder;
    bool m_versionChecked = false;
    bool m_ending = false;
};

} // namespace shell
