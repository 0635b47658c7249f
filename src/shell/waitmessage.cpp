/*
 * Shows the wait text on construction and ends it through done(), which the destructor calls too.
 */
#include "waitmessage.h"

#include "mainwindow.h"

#include "platform/errors.h"

namespace shell {

WaitMessage::WaitMessage(MainWindow *window) : WaitMessage(window, platform::waitText()) {}

WaitMessage::WaitMessage(MainWindow *window, const QString &text) : m_window(window)
{
    if (m_window)
        m_window->showWaitMessage(true, text);
}

WaitMessage::~WaitMessage()
{
    done();
}

void WaitMessage::done()
{
    // The QPointer is also null once the window is destroyed.
    if (m_window)
        m_window->showWaitMessage(false);
    m_window = nullptr;
}

} // namespace shell
