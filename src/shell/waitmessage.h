#pragma once

#include <QPointer>
#include <QString>

// The wait text in the main window's status bar for the length of a piece of work.
namespace shell {

class MainWindow;

// Shows "しばらくお待ちください…" (or the given text) as the busy status text of the main window while it
// lives and clears the status text when it ends, on every way out of the scope. done() ends it earlier,
// where the work that needs the text is over before the scope is (a window built under the text and then
// run without it). A null window (tests of a window alone) shows nothing.
class WaitMessage
{
public:
    explicit WaitMessage(MainWindow *window);
    WaitMessage(MainWindow *window, const QString &text);
    ~WaitMessage();
    WaitMessage(const WaitMessage &) = delete;
    WaitMessage &operator=(const WaitMessage &) = delete;

    // Clears the text now; the end of the scope then does nothing more.
    void done();

private:
    QPointer<MainWindow> m_window;
};

} // namespace shell
