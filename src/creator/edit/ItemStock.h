// What an edit action asks of the place the level's items come from and go back to (the
// Creator's toolbar): an object taken out of the level is counted back, and the undo of that
// return gives its item out again.
#pragma once

#include "math/Vector2F.h"

class Object;
class Simulator;

// Main thread only. The stock outlives the actions made with it.
class ItemStock
{
public:
    virtual ~ItemStock() = default;

    // The object of that blueprint comes back at `position` (level units; null: the stock's
    // own choice); with `withEffect` the stock shows and plays the return.
    virtual void ReturnItem(const char* blueprint, const Vector2F* position, bool withEffect) = 0;
    // The first item of that blueprint gives one out (undo of a return).
    virtual void TakeItem(const char* blueprint) = 0;
};

// The object goes back into the stock: the stock counts it back at `position` (the object's
// own place when null), the object's effects stop, with `withEffect` the effect
// "World/toolbar_return" shrinks its picture away at its place (both in the level's effects),
// and the object leaves the level: deleted at once with `removeNow`, else queued and flushed out
// of every list (it lives on for an undo). A null stock skips the count; a null level leaves the
// object where it is, its effects untouched.
void ReturnToToolbar(Simulator* level, Object* object, ItemStock* stock, const Vector2F* position,
                     bool removeNow, bool withEffect);
