#pragma once

#include "progress.h"

#include <QElapsedTimer>
#include <QProgressBar>

// The progress bar of a loop that runs without returning to the event loop. It takes the loop's reports
// (ProgressStep) and paints itself at once, since nothing else would paint it meanwhile, but at most once
// per kPaintIntervalMs of work besides the start and the end: each paint costs the loop time, and
// QProgressBar would paint on every value change that moves the bar by a chunk. value() is always the
// value reported.
namespace platform {

class ProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    static constexpr int kPaintIntervalMs = 40;

    explicit ProgressBar(QWidget *parent = nullptr);

    void report(ProgressStep step, int value);
    // Empties the bar once the loop is done.
    void clear();

private:
    // Changes range and value without the paint QProgressBar makes of a change.
    void setQuietly(int minimum, int maximum, int value);
    void paintNow();

    QElapsedTimer m_painted;
};

} // namespace platform
