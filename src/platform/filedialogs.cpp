/*
 * Routes the folder, open and save choosers through choose(), which answers from the test script
 * while that is active and otherwise calls the installed presenter. queuePath switches the script
 * on. resetFileDialogs switches it off again and forgets its contents, but leaves the presenter in
 * place.
 */
#include "filedialogs.h"

#include <QList>
#include <QQueue>

namespace platform {
namespace {

struct Script
{
    bool active = false;
    QQueue<QString> paths;
    QList<FileDialogRequest> requests;
};

Script &script()
{
    static Script s;
    return s;
}

FileDialogPresenter &presenter()
{
    static FileDialogPresenter p;
    return p;
}

QString choose(const FileDialogRequest &request)
{
    Script &s = script();
    if (s.active) {
        s.requests.append(request);
        // The request is recorded before this line, so a call that finds the queue empty still
        // appears in fileDialogRequests.
        return s.paths.isEmpty() ? QString() : s.paths.dequeue();
    }
    return presenter() ? presenter()(request) : QString();
}

} // namespace

QString chooseFolder(const QString &prompt, const QString &startPath)
{
    return choose({FileDialogKind::Folder, prompt, QString(), startPath});
}

QString chooseOpenFile(const QString &caption, const QString &filter, const QString &startPath)
{
    return choose({FileDialogKind::Open, caption, filter, startPath});
}

QString chooseSaveFile(const QString &caption, const QString &filter, const QString &startPath)
{
    return choose({FileDialogKind::Save, caption, filter, startPath});
}

void setFileDialogPresenter(FileDialogPresenter p)
{
    presenter() = std::move(p);
}

namespace testing {
void queuePath(const QString &path)
{
    script().active = true;
    script().paths.enqueue(path);
}

QList<FileDialogRequest> fileDialogRequests()
{
    return script().requests;
}

void resetFileDialogs()
{
    script() = Script{};
}
} // namespace testing

} // namespace platform
