// The collision filter applied to objects: what each object's extensions say about it.
#pragma once

#include "object/CollisionFilter.h"

class Object;

namespace CollisionFilter
{
// The filter's view of an object: its GUID, death, the physics extension's collision switch,
// its platform, layer, attachment and collectible extensions, and whether it is the hero.
CollisionView MakeCollisionView(const Object& object);
// Whether two objects may touch at all (CanCollide of their views while the simulation view
// reports whether a simulation runs). Null objects never collide.
bool CanCollide(const Object* a, const Object* b);
} // namespace CollisionFilter
