#pragma once

// The two application-wide editing flags that every grid handler consults.
//
// RecordDirty: the customer file loaded into the input screens has edits that are not saved. Set by the
// grid conventions when the user types, ticks, deletes or takes a value from a master or the calendar;
// read and cleared by the unsaved-changes prompt, a successful save and loading a customer file.
//
// EventGuard: normally true. While false, the grids' change handlers do nothing, so that cells the program
// fills or moves to itself never count as edits. Use EventGuardOff rather than setting it by hand, so that
// an early return cannot leave it off.
namespace grid {

extern bool RecordDirty;
extern bool EventGuard;

// Switches EventGuard off for its lifetime and restores the previous value afterwards (nesting is safe).
class EventGuardOff
{
public:
    EventGuardOff() : m_previous(EventGuard) { EventGuard = false; }
    ~EventGuardOff() { EventGuard = m_previous; }
    EventGuardOff(const EventGuardOff &) = delete;
    EventGuardOff &operator=(const EventGuardOff &) = delete;

private:
    bool m_previous;
};

// Sets RecordDirty when the guard allows handlers to run; the one place user edits mark the record.
inline void markRecordDirty()
{
    if (EventGuard)
        RecordDirty = true;
}

} // namespace grid
