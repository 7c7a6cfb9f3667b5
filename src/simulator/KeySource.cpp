// The input manager's keyboard as a level's key source. Kept apart because the key table's
// names and the clickable's key names share spellings.
#include "simulator/KeySource.h"

#include "gui/InputManager.h"

bool InputKeys::IsKeyDown(int key) const
{
    return m_input.IsKeyDown(key);
}

uint32_t InputKeys::GetKeyPressCount(int key) const
{
    return m_input.GetKeyPressCount(key);
}
