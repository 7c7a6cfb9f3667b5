// Puts the deterministic generator on an object's own seed for the length of a block.
#pragma once

#include "util/Random.h"

#include <cstdint>

class Object;

// On the outermost scope of an object the generator's seed is swapped for the object's seed
// and, on exit, the advanced seed is stored back in the object and the saved seed restored.
// Nested scopes of one object share its sequence. Nesting is recorded per object serial, not
// per pointer, and the object's destructor drops its record, so a scope that outlives its
// object only restores the generator.
class ObjectRandomScope
{
public:
    explicit ObjectRandomScope(Object* object);
    ~ObjectRandomScope();
    ObjectRandomScope(const ObjectRandomScope&) = delete;
    ObjectRandomScope& operator=(const ObjectRandomScope&) = delete;

    // Called by the object's destructor.
    static void Forget(const Object* object);
    // Depth of the scopes open for the object (0 when none).
    static int GetDepth(const Object* object);

private:
    RandomModeScope m_mode;
    uint64_t m_serial;
    uint32_t m_savedSeed;
};
