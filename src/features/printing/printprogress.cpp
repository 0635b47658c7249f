/*
 * Runs a print job behind a small modal window with a progress bar and a stop button. run shows
 * the window, gives it time to appear, then calls the work in the same thread with hooks that
 * process events and move the bar. The stop button works through those events and clears the
 * continueFlag of the caller's job, which is held by reference. m_running marks the span in which
 * stopping is possible and closing is not.
 */
#include "printprogress.h"

#include "platform/message.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace shell {

namespace {
const QString kTitle = u"印刷中"_s;
} // namespace

QString stopPrintQuestion()
{
    return u"印刷を中止してもよろしいですか？"_s;
}

PrintProgressWindow::PrintProgressWindow(print::PrintJob &job, QWidget *parent)
    : ModalWindow(parent, platform::WindowFrame::NoCloseBox), m_job(job),
      m_message(new QLabel(u"印刷中です・・・"_s, this)), m_stop(new QPushButton(u"印刷中止(&S)"_s, this)),
      m_bar(new QProgressBar(this))
{
    setObjectName(u"printProgress"_s);
    setTitle(kTitle);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    // A title without a close box (the frame), the window keeps its size; Escape does not end a running job.
    setCloseGuard([this] { return !m_running; });
    m_message->setAlignment(Qt::AlignCenter);
    QFont f = m_message->font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    m_message->setFont(f);
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_stop, 0, Qt::AlignCenter);
    layout->addWidget(m_bar);
    connect(m_stop, &QPushButton::clicked, this, &PrintProgressWindow::askStop);
    setFixedSize(320, 130);
}

void PrintProgressWindow::askStop()
{
    if (!m_running)
        return;
    // This runs inside the job's own yield or pause, so the job stands still until the question is
    // answered.
    if (platform::ask(platform::MessageKind::Question, kTitle, stopPrintQuestion(), platform::Buttons::YesNo)
        == platform::Answer::Yes)
        m_job.continueFlag = false;
    else
        m_stop->setFocus();
}

bool PrintProgressWindow::run(const std::function<bool(const print::JobHooks &hooks)> &work)
{
    m_running = true; // from the first moment the stop button can be pressed
    setWindowModality(Qt::ApplicationModal);
    show();
    // Painted before the work starts, so that the user sees what is going on.
    QElapsedTimer waited;
    waited.start();
    // The limit of 500 ms keeps a window that is never exposed from holding up the print.
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();

    print::JobHooks hooks;
    // The window is modal: what the user can reach while the job yields is its stop button.
    hooks.yield = [] { QCoreApplication::processEvents(); };
    hooks.yieldIntervalMs = 10;
    hooks.notify = platform::askMessage;
    hooks.progress = [this](platform::ProgressStep step, int value) {
        switch (step) {
        case platform::ProgressStep::Start:
            // A maximum of 0 would turn the bar into a busy indicator, so an empty job gets 1.
            m_bar->setRange(0, qMax(value, 1));
            m_bar->setValue(0);
            break;
        case platform::ProgressStep::Advance:
            // QProgressBar ignores values beyond its range, so the sum is capped: 98 plus 5 of 100
            // shows 100.
            m_bar->setValue(qMin(m_bar->value() + value, m_bar->maximum()));
            break;
        case platform::ProgressStep::End:
            m_bar->setValue(m_bar->maximum());
            break;
        }
        m_bar->repaint();
    };
    hooks.pause = [this](int milliseconds) {
        QElapsedTimer t;
        t.start();
        // Waits only for the time left, with the stop button still working: 120 ms into a pause of
        // 300, at most 180 remain.
        while (t.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, milliseconds - int(t.elapsed()));
        m_bar->setValue(0);
    };

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = work(hooks);
    QApplication::restoreOverrideCursor();
    // Must be cleared before the dialog is ended, because the close guard refuses while it is set.
    m_running = false;
    done ? accept() : QDialog::reject();
    hide();
    return done;
}

} // namespace shell
