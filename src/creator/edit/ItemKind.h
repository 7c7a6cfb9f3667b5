// What an item of the toolbar, or the level object made from one, is to the Creator. Every test
// of a blueprint's name or of a collectible's part that the Creator makes goes through here.
#pragma once

class Object;

enum class ItemKind
{
    kPiece,       // any other object
    kLedge,       // the plain ledge ("platform"): taken from the toolbar it wears the level
                  // theme's ledge, it shows no tooltip, only it takes another picture, and the
                  // level keeps its ledges at the front of its list
    kCollectible, // a treat: the editor's toolbar gives out three at a time
};

// The object's kind, from its blueprint and its parts.
ItemKind ItemKindOf(const Object& object);
// Null is no ledge.
bool IsLedge(const Object* object);
