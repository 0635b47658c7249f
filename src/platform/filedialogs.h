#pragma once

#include <QString>

#include <functional>

// Folder and file choosers as a seam: the widget layer installs the real dialogs, tests queue the paths
// the "user" picks. An empty text means the user cancelled.
namespace platform {

enum class FileDialogKind { Folder, Open, Save };

struct FileDialogRequest
{
    FileDialogKind kind = FileDialogKind::Folder;
    QString prompt;    // the folder browser's prompt or the file dialog's caption
    QString filter;    // "テキストファイル (*.txt)" style filters; empty for folders
    QString startPath; // where the dialog opens
};

QString chooseFolder(const QString &prompt, const QString &startPath = QString());
QString chooseOpenFile(const QString &caption, const QString &filter, const QString &startPath = QString());
QString chooseSaveFile(const QString &caption, const QString &filter, const QString &startPath = QString());

using FileDialogPresenter = std::function<QString(const FileDialogRequest &)>;
void setFileDialogPresenter(FileDialogPresenter presenter);

namespace testing {
// Makes the choosers return queued paths (empty once the queue is exhausted) and record their requests.
void queuePath(const QString &path);
QList<FileDialogRequest> fileDialogRequests();
void resetFileDialogs();
} // namespace testing

} // namespace platform
