// The kinds of the Creator's items.
#include "creator/edit/ItemKind.h"

#include "extensions/CollectibleExtension.h"
#include "object/Object.h"

namespace
{
// The blueprint of the plain ledge.
constexpr const char* kLedgeBlueprint = "platform";
} // namespace

ItemKind ItemKindOf(const Object& object)
{
    if (object.GetName() == kLedgeBlueprint)
        return ItemKind::kLedge;
    if (object.GetExtension<CollectibleExtension>())
        return ItemKind::kCollectible;
    return ItemKind::kPiece;
}

bool IsLedge(const Object* object)
{
    return object && ItemKindOf(*object) == ItemKind::kLedge;
}
