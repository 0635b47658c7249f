#pragma once

#include "print/printjob.h"

#include "platform/dialogkit.h"

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of a printer job ("■ 印刷中 ■"): no close box, a stop button that asks before it
// clears the job's continue flag, and a progress bar driven by the composition.
namespace shell {

QString stopPrintQuestion();

class PrintProgressWindow : public platform::ModalWindow
{
    Q_OBJECT
public:
    explicit PrintProgressWindow(print::PrintJob &job, QWidget *parent = nullptr);

    // Shows the window modally, runs `work` with hooks that let this window paint and its stop button work
    // and that drive its progress bar, then closes it. Returns what `work` returned.
    bool run(const std::function<bool(const print::JobHooks &hooks)> &work);

    QPushButton *stopButton() const { return m_stop; }
    QProgressBar *progressBar() const { return m_bar; }
    QLabel *messageLabel() const { return m_message; }

private:
    void askStop();

    print::PrintJob &m_job;
    QLabel *m_message;
    QPushButton *m_stop;
    QProgressBar *m_bar;
    bool m_running = false;
};

} // namespace shell
