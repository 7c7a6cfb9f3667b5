// The prefetch stages of an object's step data.
#include "simulator/ObjectPrefetch.h"

#include "animation/MotionModel.h"
#include "extensions/PhysicsExtension.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "util/CachePrefetch.h"

namespace objectprefetch
{
// Each stage follows pointers that the one before asked for: stage 0 the object, stage 1 the
// blocks it points to, any later stage what those blocks point to.
void Stage(const Object* object, size_t stage, unsigned parts)
{
    if (!object)
        return;
    switch (stage)
    {
    case 0:
        PrefetchBytes(object, sizeof(Object));
        return;
    case 1:
        // The particles are reached through the body, so asking for kParticles alone must bring
        // the body in here as well.
        if (parts & (kBody | kParticles))
            PrefetchBytes(object->GetModel(), sizeof(Model));
        if (parts & kPhysics)
            PrefetchBytes(object->GetExtension<PhysicsExtension>(), sizeof(PhysicsExtension));
        if (parts & kExtensions)
        {
            const std::vector<int>& order = object->GetUpdateOrder();
            // The last stage loops over this array of extension types, so its entries are fetched
            // one stage ahead of the extensions.
            PrefetchBytes(order.data(), order.size() * sizeof(int));
            PrefetchBytes(object->GetMotionModel(), sizeof(Anim::MotionModel));
        }
        if (parts & kScript)
            object->PrefetchUpdateCall();
        return;
    default:
        if (parts & kParticles)
            if (const Model* body = object->GetModel())
                body->PrefetchParticles();
        // Only the base type is known here, so a fixed 128 bytes are asked for instead of the
        // extension's real size.
        if (parts & kExtensions)
            for (const int type : object->GetUpdateOrder())
                if (const ObjectExtensionBase* extension = object->GetExtension(type))
                    PrefetchBytes(extension, 128);
        if (parts & kScript)
            object->PrefetchUpdateCallEntries();
        return;
    }
}
} // namespace objectprefetch
