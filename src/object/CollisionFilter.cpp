// The collision filter's rules, in the order the game tests them.
#include "object/CollisionFilter.h"

#include "util/Log.h"

namespace CollisionFilter
{
namespace
{
// Without a position the view's own layer flags are ignored.
void GetLayers(const CollisionView& view, bool* foreground, bool* background)
{
    if (!view.hasPosition)
    {
        Warning("The item %sis missing the PositionExtension - using default values",
                view.blueprintName ? view.blueprintName : "");
        *foreground = true;
        *background = false;
        return;
    }
    *foreground = view.foreground;
    *background = view.background;
}
} // namespace

// The first matching rule refuses the pair. The flag tests run before GetLayers, so a pair they
// refuse logs no missing-position warning.
bool CanCollide(const CollisionView& a, const CollisionView& b, bool simulationRunning)
{
    // Two views left with a null identity compare equal and are refused.
    if (a.identity == b.identity || a.dead || b.dead)
        return false;
    if (a.collisionsOff || b.collisionsOff)
        return false;
    if (a.isDecoration || b.isDecoration)
        return false;
    if (a.isPlainPlatform && b.isPlainPlatform && !a.hasEmotionPlatform && !b.hasEmotionPlatform)
        return false;
    bool aFront, aBack, bFront, bBack;
    GetLayers(a, &aFront, &aBack);
    GetLayers(b, &bFront, &bBack);
    // One shared layer is enough: foreground only meets an object on both layers, but not one on
    // background only.
    if (!((aFront && bFront) || (aBack && bBack)))
        return false;
    // The zero test keeps an unattached object from matching a view whose id is 0.
    if ((a.attachedTo != 0 && a.attachedTo == b.id) || (b.attachedTo != 0 && b.attachedTo == a.id))
        return false;
    if (simulationRunning && ((a.isCollectible && b.isHero) || (b.isCollectible && a.isHero)))
        return false;
    return true;
}
} // namespace CollisionFilter
