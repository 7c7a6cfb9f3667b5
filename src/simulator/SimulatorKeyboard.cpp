// The Simulator's one look at the live keyboard: the hot keys it files in the input recorder.
// Kept apart because the key table's names and the clickable's key names share spellings.
#include "gui/InputManager.h"
#include "simulator/Simulator.h"

bool Simulator::HasKeyboard()
{
    return InputManager::GetInstance() != nullptr;
}

bool Simulator::IsLiveKeyDown(int key)
{
    const InputManager* keyboard = InputManager::GetInstance();
    return keyboard && keyboard->IsKeyDown(key);
}
