#include "progressbar.h"

#include <algorithm>

namespace platform {

ProgressBar::ProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
    setRange(0, 1);
    setValue(0);
}

void ProgressBar::setQuietly(int minimum, int maximum, int value)
{
    // While updates are off, QProgressBar's own repaint and update do nothing; setting the attribute
    // itself (not setUpdatesEnabled) schedules no paint when they come back on.
    const bool wasOff = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setRange(minimum, maximum);
    setValue(value);
    setAttribute(Qt::WA_UpdatesDisabled, wasOff);
}

void ProgressBar::paintNow()
{
    repaint();
    m_painted.start();
}

void ProgressBar::report(ProgressStep step, int value)
{
    switch (step) {
    case ProgressStep::Start:
        // A range of 0..0 would turn the bar into a busy indicator that never clears.
        setQuietly(0, std::max(value, 1), 0);
        paintNow();
        break;
    case ProgressStep::Advance:
        setQuietly(minimum(), maximum(), std::min(this->value() + value, maximum()));
        if (!m_painted.isValid() || m_painted.elapsed() >= kPaintIntervalMs)
            paintNow();
        break;
    case ProgressStep::End:
        setQuietly(minimum(), maximum(), maximum());
        paintNow();
        break;
    }
}

void ProgressBar::clear()
{
    setQuietly(minimum(), maximum(), 0);
    paintNow();
}

} // namespace platform
