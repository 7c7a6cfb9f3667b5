// An object's way back from the level into the item stock.
#include "creator/edit/ItemStock.h"

#include "animation/Animation.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "extensions/PlatformExtension.h"
#include "fxengine/FXManager.h"
#include "object/Object.h"
#include "simulator/Simulator.h"

#include <string>

// Takes an object out of the level in a fixed order: the stock counts it back, its running effects
// stop, an optional shrink effect starts with its picture, and only then does the level remove it.
// Name, position and picture are all read from the object, so removal has to stay last. Without a
// level the work ends after the count.
void ReturnToToolbar(Simulator* level, Object* object, ItemStock* stock, const Vector2F* position,
                     bool removeNow, bool withEffect)
{
    if (!object)
        return;
    const Vector2F at = position ? *position : object->GetPosition();
    if (stock)
        stock->ReturnItem(object->GetName().c_str(), &at, withEffect);
    FXManager* effects = level ? level->GetEffects() : nullptr;
    if (effects)
        effects->StopObjectEffects(object);
    if (withEffect && effects)
    {
        // The effect starts at the object's own place, even when the caller gave the stock another
        // position.
        const Vector2 place(object->GetPosition().x.ToFloat(), object->GetPosition().y.ToFloat());
        FXHandle shrink = effects->TrySpawnEffect("World/toolbar_return", nullptr, &place);
        // The effect shows the object's own picture: a platform's image, else the animation
        // its current motion shows.
        std::string picture;
        if (const auto* platform = object->GetExtension<PlatformExtension>())
            picture = platform->GetImageAliasedPath();
        else if (const Anim::MotionModel* model = object->GetMotionModel())
            if (const Anim::Motion* motion = model->GetCurrentMotion())
                if (const Anim::Animation* animation = motion->GetCurrentAnim())
                    picture = animation->GetPath();
        // An object with neither a platform image nor a current animation leaves the effect's own
        // picture unchanged.
        if (!picture.empty())
            shrink.SetParticleAnim(picture.c_str());
    }
    if (!level)
        return;
    // After this call the object must not be touched again; the queued way below keeps it for an
    // undo.
    if (removeNow)
        level->RemoveObject(object);
    else
    {
        level->QueueRemoveObject(object);
        level->FlushPendingRemovals();
    }
}
