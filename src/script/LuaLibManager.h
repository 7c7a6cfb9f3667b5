// The registry of the seven script libraries and the base of each library class.
#pragma once

#include "util/Singleton.h"

#include <memory>
#include <vector>

class LuaTable;

// One script library: binds its functions, classes and constants into a state.
class LuaLibBase
{
public:
    virtual ~LuaLibBase() = default;
    virtual void Register(LuaTable& table) = 0;
};

// Base of each library class T (CRTP, as the libraries are reached only through their slot).
template <class T> class LuaLib : public LuaLibBase
{
};

class LuaLibManager : public Singleton<LuaLibManager>
{
public:
    // Slots of the seven libraries.
    enum Slot : unsigned
    {
        kAnimation = 0,
        kObject = 1,
        kExtensions = 2,
        kPerformance = 3,
        kGame = 4,
        kSound = 5,
        kFX = 6,
        kSlotCount = 7,
    };

    // The game's is made by the module "Lua Lib Manager"; a bench or a test may make its own
    // and hand it to what opens states with it (an object manager's ObjectServices).
    LuaLibManager() = default;
    LuaLibManager(const LuaLibManager&) = delete;
    LuaLibManager& operator=(const LuaLibManager&) = delete;

    // Takes ownership of the library, stores it in the slot (replacing and freeing one there)
    // and appends the slot to the default list the first time the slot is filled.
    void SetLibrary(std::unique_ptr<LuaLibBase> library, unsigned slot);
    LuaLibBase* GetLibrary(unsigned slot) const;
    // Opens the bridge in the table's state, then registers each listed library in list
    // order. An empty or unknown slot is skipped with a warning.
    void OpenLibraries(LuaTable& table, const std::vector<unsigned>& slots) const;

    // The order in which libraries were placed; what every loader passes as its library list.
    const std::vector<unsigned>& GetDefaultList() const { return m_defaultList; }
    // The process manager's list (empty without one).
    static const std::vector<unsigned>& GetDefaultLibraries();

private:
    std::unique_ptr<LuaLibBase> m_slots[kSlotCount];
    std::vector<unsigned> m_defaultList;
};

// Creates the Performance library and places it in its slot.
void CreateLuaLibPerformance();
