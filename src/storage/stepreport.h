/*
 * Gathers a loop's single steps into batches, so that the callback runs at most about a hundred
 * times however long the loop is.
 */
#pragma once

#include "platform/progress.h"

#include <algorithm>

namespace storage {

// Reports a loop's progress about every 1 % of its steps: Start on construction, End on destruction.
class StepReport
{
public:
    StepReport(const platform::ProgressCallback &progress, qint64 steps) : m_progress(progress)
    {
        // Rounded up and at least 1: 250 steps give batches of 3.
        m_every = std::max<qint64>(1, (steps + 99) / 100);
        if (m_progress)
            m_progress(platform::ProgressStep::Start, int(steps));
    }
    ~StepReport()
    {
        if (!m_progress)
            return;
        // The last, incomplete batch: 250 steps leave 1 after 83 batches of 3.
        if (m_pending > 0)
            m_progress(platform::ProgressStep::Advance, int(m_pending));
        m_progress(platform::ProgressStep::End, 0);
    }
    StepReport(const StepReport &) = delete;
    StepReport &operator=(const StepReport &) = delete;

    void advance()
    {
        if (++m_pending >= m_every && m_progress) {
            m_progress(platform::ProgressStep::Advance, int(m_pending));
            m_pending = 0;
        }
    }

private:
    // Only a reference: the caller's callback must outlive this object.
    const platform::ProgressCallback &m_progress;
    qint64 m_every = 1;
    qint64 m_pending = 0;
};

} // namespace storage
