// Flush placement of dragged terrain pieces.
#include "creator/edit/TerrainSnap.h"

#include "extensions/PlatformExtension.h"
#include "math/FixedMath.h"
#include "object/Object.h"
#include "physics/Model.h"

namespace terrainsnap
{
Fixed FindShift(const Box& moving, const std::vector<Box>& others, Fixed reach)
{
    bool found = false;
    Fixed best;
    const auto consider = [&](Fixed shift)
    {
        if (fixed_math::abs(shift) > reach)
            return;
        if (!found || fixed_math::abs(shift) < fixed_math::abs(best))
        {
            best = shift;
            found = true;
        }
    };
    for (const Box& other : others)
    {
        // How far apart they stand across: negative while they overlap.
        const Fixed gap = fixed_math::max(moving.left - other.right, other.left - moving.right);
        if (gap > reach)
            continue;
        // Resting on it (its bottom on their top), or level with it (the two tops level: a plank
        // laid beside or over the end of another, a ramp's top at a ledge).
        consider(other.top - moving.bottom);
        consider(other.top - moving.top);
    }
    return found ? best : Fixed();
}

bool BoxOf(const Object& object, Box& box)
{
    const Model* model = object.GetModel();
    Vector2F min, max;
    if (!model || !model->GetBounds(min, max))
        return false;
    const Vector2F& at = object.GetPosition();
    box = {at.x + min.x, at.y + min.y, at.x + max.x, at.y + max.y};
    return true;
}

bool IsTerrain(const Object& object)
{
    const auto* platform = object.GetExtension<PlatformExtension>();
    return platform && !platform->IsDecor();
}

Vector2F ShiftFor(const Object& moving, const std::vector<Object*>& level)
{
    Box box;
    if (!IsTerrain(moving) || !BoxOf(moving, box))
        return Vector2F();
    std::vector<Box> others;
    for (const Object* object : level)
    {
        Box other;
        if (object && object != &moving && object->GetVisibility() && IsTerrain(*object) &&
            BoxOf(*object, other))
            others.push_back(other);
    }
    return Vector2F(Fixed(), FindShift(box, others));
}
} // namespace terrainsnap
