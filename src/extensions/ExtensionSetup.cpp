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
#include "object/ExtensionType.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectHooks.h"

namespace
{
template <class T> std::unique_ptr<ObjectExtensionBase> MakePrototype()
{
    return std::make_unique<T>(nullptr);
}

// A class's prototype factory under its type id; its name comes from the one table of extension
// classes (object/ExtensionType.h).
struct Entry
{
    int type;
    ExtensionFactory factory;
};

template <class T> constexpr Entry Make()
{
    return {T::TypeId, &MakePrototype<T>};
}

const Entry kExtensions[] = {
    Make<PhysicsExtension>(),
    Make<WalkingExtension>(),
    Make<FlippableExtension>(),
    Make<InternalForceExtension>(),
    Make<AltCollisionExtension>(),
    Make<RollingExtension>(),
    Make<FlyingExtension>(),
    Make<PositionExtension>(),
    Make<CollectibleExtension>(),
    Make<EaterExtension>(),
    Make<EdibleExtension>(),
    Make<EmotionExtension>(),
    Make<EmotionPlatformExtension>(),
    Make<ClickableExtension>(),
    Make<CanHaveThingsAttachedExtension>(),
    Make<CanBeAttachedExtension>(),
    Make<HoldingExtension>(),
    Make<PlatformExtension>(),
    Make<LevelEditorExtension>(),
};

const char* ClassName(const Entry& entry)
{
    const ExtensionClassInfo* info = FindExtensionClass(entry.type);
    return info ? info->name : nullptr;
}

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
        if (const char* name = ClassName(entry))
            SetExtensionFactory(name, entry.factory);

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
    { return CollisionFilter::CanCollide(other, self); };
}

void UninstallGameplayExtensions()
{
    for (const Entry& entry : kExtensions)
        if (const char* name = ClassName(entry))
            SetExtensionFactory(name, nullptr);
    GetObjectHooks().hitTestUsesBody = nullptr;
    ObjectScriptHooks& script = GetObjectScriptHooks();
    script.setCollisionsEnabled = nullptr;
    script.isCollisionEnabled = nullptr;
    script.pushCollisionReports = nullptr;
    script.setAltCollision = nullptr;
    script.canCollide = nullptr;
}
