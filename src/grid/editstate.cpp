/*
 * Keeps one flag for unsaved edits and a count of live guards; a user edit that arrives while the
 * count is above zero leaves the flag alone.
 */
#include "editstate.h"

namespace grid {

EditState::EditState(QObject *parent) : QObject(parent) {}

void EditState::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void EditState::markModified()
{
    if (!isGuarded())
        setModified(true);
}

EditState::Guard::Guard(EditState *state) : m_state(state)
{
    if (m_state)
        ++m_state->m_guards;
}

EditState::Guard::~Guard()
{
    if (m_state)
        --m_state->m_guards;
}

} // namespace grid
