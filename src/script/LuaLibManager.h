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

    // Module finalize of "Lua Lib Manager" (Create is its init): frees every library and
    // empties the default list.
    static bool Destroy();

    // Takes ownership of the library, stores it in the slot (replacing and freeing one there)
    // and appends the slot to the default list the first time the slot is filled.
    void SetLibrary(std::unique_ptr<LuaLibBase> library, unsigned slot);
    LuaLibBase* GetLibrary(unsigned slot) const;
    // Opens the bridge in the table's state, then registers each listed library in list
    // order. An empty or unknown slot is skipped with a warning.
    void OpenLibraries(LuaTable& table, const std::vector<unsigned>& slots);

    // The order in which libraries were placed; what every loader passes as its library list.
    static const std::vector<unsigned>& GetDefaultLibraries();

private:
    friend class Singleton<LuaLibManager>;
    LuaLibManager() = default;
    std::unique_ptr<LuaLibBase> m_slots[kSlotCount];
};

// Creates the Performance library and places it in its slot.
void CreateLuaLibPerformance();
