// The bridge's core: the type registry of bound classes, the userdata layout of bound objects,
// and the checks every bound call starts with.
#pragma once

#include "script/ScriptError.h"
#include "util/WeakHandle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <typeindex>
#include <typeinfo>

struct lua_State;

namespace Script
{
// How the bindings of one class or module check their arguments and word what they refuse.
// Chosen at registration; a library keeps the texts its scripts already know.
enum class Checks : unsigned char
{
    // Lua's coercions ("12" for 12, 12 for "12", nil for a null const char*, a number for a
    // fixed_float); exact arity; "bad argument #2 (number expected, got string)".
    kCoercing = 0,
    // Each parameter takes only its own Lua type; exact arity; texts that name the function
    // and count the arguments after the object: "Animation:SetCurrentFrameIndex: argument 1
    // must be an integer, got string", "...: expects 1 argument(s), got 2", "...: the object
    // must be a Animation (call it with ':')".
    kNamed = 1,
    // Each parameter takes only its own Lua type; arguments beyond the parameters are
    // ignored; texts in the form of an overload miss, counting the object as argument 1:
    // "no matching overload: Object:SetFlipped argument 2: boolean expected, got nil".
    kOverload = 2,
};

// One bound C++ class. Single inheritance: `base` with the pointer conversion to it.
struct ClassInfo
{
    explicit ClassInfo(const std::type_info& t) : type(t) {}
    std::type_index type;
    const char* name = nullptr;
    const ClassInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;
    // Optional liveness test of an object of this class (typed as this class); a bound call
    // on an object that fails it is a script error, never a call on freed memory.
    bool (*alive)(const void* object) = nullptr;
    // Set for classes whose objects can die while a script holds them: the object's handle
    // (the object typed as this class). Pointers to such objects cross as weak objects.
    Util::WeakHandle<const void> (*handleOf)(void* object) = nullptr;
};

template <class T> ClassInfo& InfoOf()
{
    static ClassInfo info(typeid(T));
    return info;
}

// Userdata of a bound object: this header, then the holder's storage.
struct Instance
{
    static constexpr uint32_t kMagic = 0x5642494eu;
    enum Holder : uint8_t
    {
        kBorrowed = 0, // a pointer the engine owns
        kValue = 1,    // the object lives in the storage
        kShared = 2,   // the storage holds a shared_ptr keeping the object alive
        kWeak = 3,     // the storage holds a WeakHandle; the object may die first
    };
    uint32_t magic;
    bool isConst;
    Holder holder;
    const ClassInfo* cls;                 // class of `object`
    void* object;                         // the object, typed as `cls`
    void (*destroy)(Instance*) = nullptr; // null when the object is borrowed
    // Lua aligns userdata to 8 bytes only; the storage is aligned up inside its slack.
    void* Storage()
    {
        const uintptr_t p = reinterpret_cast<uintptr_t>(this) + kStorageOffset;
        return reinterpret_cast<void*>((p + kAlign - 1) & ~(uintptr_t)(kAlign - 1));
    }
    static constexpr size_t kStorageOffset = 32;
    static constexpr size_t kAlign = alignof(std::max_align_t);
};
static_assert(sizeof(Instance) <= Instance::kStorageOffset);

// Storage of a weak instance: the handle it was pushed from (its target typed as pushed).
struct WeakStorage
{
    Util::WeakHandle<const void> handle;
};

inline const WeakStorage* WeakStorageOf(const Instance* instance)
{
    return instance->holder == Instance::kWeak
               ? static_cast<const WeakStorage*>(const_cast<Instance*>(instance)->Storage())
               : nullptr;
}

// False only for a weak instance whose target is gone.
inline bool TargetLives(const Instance* instance)
{
    const WeakStorage* weak = WeakStorageOf(instance);
    return !weak || weak->handle.Get() != nullptr;
}

// The instance at a stack index, or null when the value is not a bound object.
Instance* ToInstance(lua_State* L, int index);
// The object converted to `target` (walking the base chain), or null when it is not one.
void* CastInstance(const Instance* instance, const ClassInfo* target);
// Distance from the instance's class to `target` (0 exact), or -1 when unrelated.
int ClassDistance(const ClassInfo* from, const ClassInfo* target);

// Records the class for the dynamic-type lookup of polymorphic pointers.
void RegisterDynamicType(const ClassInfo* info);
const ClassInfo* FindDynamicType(const std::type_info& type);

// Pushes the metatable of a class in this state (nil when it is not registered here).
void PushClassMetatable(lua_State* L, const ClassInfo* info);
// True when the class is registered in this state.
bool IsRegistered(lua_State* L, const ClassInfo* info);
// Creates a new instance userdata with `extra` bytes of storage and the class metatable.
// Throws ArgumentError when the class is not registered in this state.
Instance* NewInstance(lua_State* L, const ClassInfo* info, size_t extra);
// Pushes an object the engine owns, typed as `info`: a weak object when the class or a base
// takes handles (nil when that handle's target is already gone), else a borrowed one; nil
// when the class is not registered in this state (its library is not open there).
void PushObject(lua_State* L, const ClassInfo* info, void* object, bool isConst);
// Pushes a weak object of the handle's target typed as `info` (nil when the target is gone).
void PushWeakObject(lua_State* L, const ClassInfo* info, void* object, bool isConst,
                    const Util::WeakHandle<const void>& handle);

namespace detail
{
// Throws ArgumentError "the <Class> no longer exists" when the instance's target is gone (a
// weak instance) or fails a liveness test of its classes.
void CheckAlive(const Instance* instance);
} // namespace detail

// Text naming the Lua type or bound class of a value, for messages.
const char* DescribeValue(lua_State* L, int index);
} // namespace Script
