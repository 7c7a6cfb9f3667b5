// Library slots, the default library list and the opening of libraries in a state.
#include "script/LuaLibManager.h"

#include "script/LuaTable.h"
#include "util/Log.h"

// Keeps script libraries in numbered slots and registers chosen ones into a Lua state. The order
// in which empty slots are filled becomes the default list, which callers can pass to
// OpenLibraries.
void LuaLibManager::SetLibrary(std::unique_ptr<LuaLibBase> library, unsigned slot)
{
    if (slot >= kSlotCount)
    {
        Warning("Script library slot %u does not exist", slot);
        return;
    }
    // Both flags are taken before the move, which overwrites the slot and leaves `library` null.
    // Replacing a filled slot keeps its place in the list.
    const bool wasEmpty = !m_slots[slot];
    const bool filled = library != nullptr;
    m_slots[slot] = std::move(library);
    if (wasEmpty && filled)
        m_defaultList.push_back(slot);
}

LuaLibBase* LuaLibManager::GetLibrary(unsigned slot) const
{
    return slot < kSlotCount ? m_slots[slot].get() : nullptr;
}

void LuaLibManager::OpenLibraries(LuaTable& table, const std::vector<unsigned>& slots) const
{
    if (!table.GetState())
        return;
    for (unsigned slot : slots)
    {
        LuaLibBase* library = GetLibrary(slot);
        if (!library)
        {
            Warning("Script library slot %u is empty", slot);
            continue;
        }
        library->Register(table);
    }
}

const std::vector<unsigned>& LuaLibManager::GetDefaultLibraries()
{
    // Static, so the returned reference stays valid when no manager exists.
    static const std::vector<unsigned> none;
    const LuaLibManager* libraries = GetInstance();
    return libraries ? libraries->m_defaultList : none;
}
