// The collision filter: whether two objects may touch at all, from what is known of each.
#pragma once

namespace CollisionFilter
{
// What the collision filter knows of one object. The extensions library fills it from an
// object and its extensions (CollisionFilter::MakeCollisionView); the rules need nothing else.
struct CollisionView
{
    unsigned id = 0;                // the object's GUID
    const void* identity = nullptr; // the object itself
    const char* blueprintName = "";
    bool dead = false;
    bool collisionsOff = false;   // a physics extension with collisions switched off
    bool isDecoration = false;    // a platform whose base image name contains "_decor_"
    bool isPlainPlatform = false; // a platform without a custom base image
    bool hasEmotionPlatform = false;
    bool hasPosition = false; // has a position extension
    bool foreground = true;   // its layers (meaningful when hasPosition)
    bool background = false;
    unsigned attachedTo = 0; // GUID it is attached to (0: none)
    bool isCollectible = false;
    bool isHero = false; // the current hero
};

// Whether two objects may touch at all; the rules in their order. An object without a
// position extension is logged ("The item <name>is missing the PositionExtension - using
// default values") on every query and counts as foreground only.
bool CanCollide(const CollisionView& a, const CollisionView& b, bool simulationRunning);
} // namespace CollisionFilter
