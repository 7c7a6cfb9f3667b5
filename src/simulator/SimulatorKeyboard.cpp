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

uint32_t Simulator::LiveKeyPresses(int key)
{
    const InputManager* keyboard = InputManager::GetInstance();
    return keyboard ? keyboard->GetKeyPressCount(key) : 0;
}

void Simulator::TakeKeyPresses()
{
    for (int key = 0; key < kKeyCount; ++key)
        m_keyPresses[key] = LiveKeyPresses(key);
}
