#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;

// The program's help: one HTML page per help topic (the three-letter code of the window the user is in),
// kept in the help folder beside the program and shown in the program's own help window, so that help
// works without a browser or a network.
namespace shell {

struct HelpTopic
{
    QString code;  // "aas", "fst", "fnd", ...
    QString title; // the window's name as the contents list shows it
};

// Every topic the program's windows ask for, in the order of the contents list.
const QList<HelpTopic> &helpTopics();

// "mlx30-help": the folder of the help pages in the ProgramFolder (or in what the program ships).
QString helpFolderName();
// "mlx30" + topic + ".htm".
QString helpPageName(const QString &topic);
// Start-up names the ProgramFolder whose help folder the help uses (empty: none).
void setHelpProgramFolder(const QString &programFolder);
// The help folder in use: the ProgramFolder's, else the one shipped with the program (beside the program
// file in a build tree, share/kuramasu when installed); empty when neither exists.
QString helpFolder();

// Opens the topic's page in the help window (made on first use, without an owner window). A missing help
// folder or page is said in a warning and nothing opens.
void showHelp(const QString &topic);

// The page's title (its <title>), empty when the file cannot be read.
QString helpPageTitle(const QString &path);

class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(const QString &folder, QWidget *parent = nullptr);

    QString folder() const { return m_folder; }
    QString currentTopic() const { return m_topic; }
    void showTopic(const QString &topic);

private:
    void search(const QString &text);
    // Selects the next place of the page that holds the text, folded as the find folds it.
    void findInPage(const QString &text);
    void fillContents(const QString &filter);

    QString m_folder;
    QString m_topic;
    QLineEdit *m_search = nullptr;
    QListWidget *m_contents = nullptr;
    QTextBrowser *m_page = nullptr;
};

namespace testing {
// Makes the help look in folder instead of the ProgramFolder (empty: back to the usual places).
void setHelpFolder(const QString &folder);
// The help window that showHelp last used (nullptr when none is open).
HelpWindow *helpWindow();
} // namespace testing

} // namespace shell
