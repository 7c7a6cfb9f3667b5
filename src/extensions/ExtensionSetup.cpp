// Registration of this library's extension classes and the hooks they install.
#include "extensions/ExtensionSetup.h"

#include "extensions/AltCollisionExtension.h"
#include "extensions/CanBeAttachedExtension.h"
#include "extensions/CanHaveThingsAttachedExtension.h"
#include "extensions/ClickableExtension.h"
#include "extensions/CollectibleExtension.h"
#include "extensions/CollisionRules.h"
#include "extensions/EaterExtension.h"
#include "extensions/EdibleExtension.h"
#include "extensions/EmotionExtension.h"
#include "extensions/EmotionPlatformExtension.h"
#include "extensions/FlippableExtension.h"
#include "extensions/FlyingExtension.h"
#include "extensions/HoldingExtension.h"
#include "extensions/InternalForceExtension.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/LuaLibExtensions.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/PlatformExtension.h"
#include "extensions/PositionExtension.h"
#include "extensions/RollingExtension.h"
#include "extensions/WalkingExtension.h"
#include "object/ExtensionRegistry.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectHooks.h"

namespace
{
template <class T> std::unique_ptr<ObjectExtensionBase> MakePrototype()
{
    return std::make_unique<T>(nullptr);
}

struct Entry
{
    const char* name;
    ExtensionFactory factory;
};

const Entry kExtensions[] = {
    {"PhysicsExtension", &MakePrototype<PhysicsExtension>},
    {"WalkingExtension", &MakePrototype<WalkingExtension>},
    {"FlippableExtension", &MakePrototype<FlippableExtension>},
    {"InternalForceExtension", &MakePrototype<InternalForceExtension>},
    {"AltCollisionExtension", &MakePrototype<AltCollisionExtension>},
    {"RollingExtension", &MakePrototype<RollingExtension>},
    {"FlyingExtension", &MakePrototype<FlyingExtension>},
    {"PositionExtension", &MakePrototype<PositionExtension>},
    {"CollectibleExtension", &MakePrototype<CollectibleExtension>},
    {"EaterExtension", &MakePrototype<EaterExtension>},
    {"EdibleExtension", &MakePrototype<EdibleExtension>},
    {"EmotionExtension", &MakePrototype<EmotionExtension>},
    {"EmotionPlatformExtension", &MakePrototype<EmotionPlatformExtension>},
    {"ClickableExtension", &MakePrototype<ClickableExtension>},
    {"CanHaveThingsAttachedExtension", &MakePrototype<CanHaveThingsAttachedExtension>},
    {"CanBeAttachedExtension", &MakePrototype<CanBeAttachedExtension>},
    {"HoldingExtension", &MakePrototype<HoldingExtension>},
    {"PlatformExtension", &MakePrototype<PlatformExtension>},
    {"LevelEditorExtension", &MakePrototype<LevelEditorExtension>},
};

bool HitTestUsesBody(const Object& object)
{
    const auto* physics = object.GetExtension<PhysicsExtension>();
    if (!physics || !physics->IsCollisionEnabled())
        return false;
    const auto* alt = object.GetExtension<AltCollisionExtension>();
    return !alt || !alt->HasCollisionImage();
}
} // namespace

void InstallGameplayExtensions()
{
    for (const Entry& entry : kExtensions)
        SetExtensionFactory(entry.name, entry.factory);

    GetObjectHooks().hitTestUsesBody = &HitTestUsesBody;
    ObjectScriptHooks& script = GetObjectScriptHooks();
    script.setCollisionsEnabled = [](Object* object, bool on)
    {
        if (auto* physics = object->GetExtension<PhysicsExtension>())
            physics->SetCollisionsEnabled(on);
    };
    script.isCollisionEnabled = [](Object* object)
    {
        const auto* physics = object->GetExtension<PhysicsExtension>();
        return physics && physics->IsCollisionEnabled();
    };
    script.pushCollisionReports = &PushCollisionReports;
    script.setAltCollision = [](Object* object, const std::string& name)
    {
        if (auto* alt = object->GetExtension<AltCollisionExtension>())
        {
            if (name.empty())
                alt->ClearAltCollision();
            else
                alt->SetAltCollision(name.c_str());
        }
        if (auto* physics = object->GetExtension<PhysicsExtension>())
            physics->UpdateCollisionShape();
    };
    script.canCollide = [](Object* other, Object* self)
    { return GameUtil::CanCollide(other, self); };
}

void UninstallGameplayExtensions()
{
    for (const Entry& entry : kExtensions)
        SetExtensionFactory(entry.name, nullptr);
    GetObjectHooks().hitTestUsesBody = nullptr;
    ObjectScriptHooks& script = GetObjectScriptHooks();
    script.setCollisionsEnabled = nullptr;
    script.isCollisionEnabled = nullptr;
    script.pushCollisionReports = nullptr;
    script.setAltCollision = nullptr;
    script.canCollide = nullptr;
}
