// Prefetches for the step's passes over every object.
//
// At a few thousand objects each pass of a step finds every object's data cold: the scripts'
// states run through the caches between two passes and push it out, and the objects, bodies,
// particles and extensions are separate blocks scattered over the heap. A pass asks for the
// data of the objects some places ahead of the one it works on, in stages that follow the
// pointers: the object six places ahead, then (four places ahead, its lines in by now) its body,
// extensions and the blocks its script's Update call reads first (noted in the object), then
// (two places ahead) the body's particles, the extensions' first lines and the entries the
// script call looks up.
// Each stage reads only lines asked for two places earlier, so the loads overlap the work on
// the objects between. Nothing the step computes depends on them.
#pragma once

#include <cstddef>
#include <vector>

class Object;

namespace objectprefetch
{
// What a pass reads of each object beside the object itself; combined with |.
enum Parts : unsigned
{
    kBody = 1u,       // the body
    kParticles = 2u,  // the body and its particles
    kPhysics = 4u,    // the physics extension
    kExtensions = 8u, // every extension in the update order, and the motion model
    kScript = 16u,    // what the script's Update call reads
};

constexpr size_t kStages = 3;

// Below this many objects a step's data mostly stays in the caches from pass to pass (at 500
// objects the prefetches bought nothing, at 100 they cost a few percent of the step), so the
// passes over shorter lists do without.
constexpr size_t kMinObjects = 800;

constexpr bool WorthIt(size_t objects)
{
    return objects >= kMinObjects;
}

// How many places ahead of the current object a stage works.
constexpr size_t Distance(size_t stage)
{
    return 2 * (kStages - stage);
}

// Stage 0 (six places ahead), 1 or 2 (two places ahead) of the prefetches for one object
// (nothing for null).
void Stage(const Object* object, size_t stage, unsigned parts);

// For a pass over `list` about to work on list[index]: each stage for the entry it is meant
// for, those past the end left out; nothing for a short list.
inline void Ahead(const std::vector<Object*>& list, size_t index, unsigned parts)
{
    if (!WorthIt(list.size()))
        return;
    for (size_t stage = 0; stage < kStages; ++stage)
        if (const size_t at = index + Distance(stage); at < list.size())
            Stage(list[at], stage, parts);
}
} // namespace objectprefetch
