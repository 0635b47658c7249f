#pragma once

#include <QObject>

// Whether the document that a set of grids shows (the customer file loaded into the input screens) has
// edits that are not saved, and the guard that keeps the program's own changes from counting as edits.
//
// The work session owns the one edit state of the customer file and hands it to the screens, which give it
// to their grids (Grid::setEditState). User edits set it through markModified(): typing, ticking, Delete in
// a number or date cell, a value taken from a master or the calendar. The unsaved-changes prompt reads it;
// the prompt, a successful save and loading a customer file clear it with setModified(false).
namespace grid {

class EditState : public QObject
{
    Q_OBJECT
public:
    explicit EditState(QObject *parent = nullptr);

    bool isModified() const { return m_modified; }
    // Sets or clears the flag whatever the guard; modifiedChanged follows only a real change.
    void setModified(bool modified);
    // A user edit: sets the flag, unless the program is changing cells itself (a Guard is alive).
    void markModified();
    // Whether a Guard is alive: the edit handlers of the grids do nothing meanwhile.
    bool isGuarded() const { return m_guards > 0; }

    // Suspends edit marking for its lifetime, around every change the program makes itself (filling cells,
    // moving the active cell). Guards nest: marking resumes when the outermost one ends. A guard over no
    // state (nullptr) does nothing, for grids whose edits change no document.
    class Guard
    {
    public:
        explicit Guard(EditState *state);
        ~Guard();
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;

    private:
        EditState *m_state;
    };

signals:
    void modifiedChanged(bool modified);

private:
    bool m_modified = false;
    int m_guards = 0;
};

} // namespace grid
