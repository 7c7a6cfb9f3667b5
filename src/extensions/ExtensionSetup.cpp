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
#include "object/Object.h"
#include "object/ObjectExtension.h"
#include "object/ObjectHooks.h"

#include <iterator>
#include <type_traits>

namespace
{
// The prototype is built with a null owner, which is why the extension methods test GetOwner()
// before they use it.
template <class T> std::unique_ptr<ObjectExtensionBase> MakePrototype()
{
    return std::make_unique<T>(nullptr);
}

// The prototype factory of the class of a kind; the class must be the kind's own.
template <class T, ExtensionType Type> constexpr ExtensionFactory Make()
{
    // Checked at compile time: a class listed under the wrong kind stops the build instead of
    // being registered under a foreign type id.
    static_assert(std::is_base_of_v<ObjectExtension<Type>, T> && T::TypeId == Type,
                  "an extension kind's class derives from the ObjectExtension of its type id");
    return &MakePrototype<T>;
}

// The factory of every kind, index for index with ExtensionClasses (object/ExtensionType.h):
// both come from the one list of kinds.
constexpr ExtensionFactory kFactories[] = {
#define VRIK_EXTENSION_FACTORY(kind, type, idle) Make<kind##Extension, ET_##kind>(),
    VRIK_EXTENSION_KINDS(VRIK_EXTENSION_FACTORY)
#undef VRIK_EXTENSION_FACTORY
};
// InstallGameplayExtensions walks both arrays with one index, so a difference in length would read
// past the shorter one or leave a kind without its factory.
static_assert(std::size(kFactories) == std::size(ExtensionClasses));

// The body answers the hit test when physics is present with collisions on and no alternative
// collision image is set. With such an image, with collisions off or without physics the answer is
// false.
bool HitTestUsesBody(const Object& object)
{
    const auto* physics = object.GetExtension<PhysicsExtension>();
    if (!physics || !physics->IsCollisionEnabled())
        return false;
    const auto* alt = object.GetExtension<AltCollisionExtension>();
    return !alt || !alt->HasCollisionImage();
}

// What this library's classes answer the objects and the Object library.
ObjectHooks GameplayHooks()
{
    ObjectHooks hooks;
    hooks.hitTestUsesBody = &HitTestUsesBody;
    hooks.setCollisionsEnabled = [](Object* object, bool on)
    {
        // An object without physics has no collision switch, so the call does nothing for it, and
        // isCollisionEnabled below reports false.
        if (auto* physics = object->GetExtension<PhysicsExtension>())
            physics->SetCollisionsEnabled(on);
    };
    hooks.isCollisionEnabled = [](Object* object)
    {
        const auto* physics = object->GetExtension<PhysicsExtension>();
        return physics && physics->IsCollisionEnabled();
    };
    hooks.pushCollisionReports = &PushCollisionReports;
    hooks.setAltCollision = [](Object* object, const std::string& name)
    {
        if (auto* alt = object->GetExtension<AltCollisionExtension>())
        {
            // An empty name means going back to the normal collision, while a non-empty one
            // selects the alternative.
            if (name.empty())
                alt->ClearAltCollision();
            else
                alt->SetAltCollision(name.c_str());
        }
        // The shape is rebuilt after the alternative was set or cleared, so that the rebuild sees
        // the new choice. This step also runs for an object that has physics but no
        // AltCollisionExtension.
        if (auto* physics = object->GetExtension<PhysicsExtension>())
            physics->UpdateCollisionShape();
    };
    // The other object comes first and the asking one second, and the lambda passes them on to the
    // filter in that same order.
    hooks.canCollide = [](Object* other, Object* self)
    { return CollisionFilter::CanCollide(other, self); };
    return hooks;
}
} // namespace

void InstallGameplayExtensions()
{
    // Factories are stored by class name, and kFactories[i] belongs to ExtensionClasses[i]. The
    // hooks follow once every factory is in place.
    for (int i = 0; i < ExtensionClassCount; ++i)
        SetExtensionFactory(ExtensionClasses[i].name, kFactories[i]);
    SetExtensionHooks(GameplayHooks());
}

void RegisterGameplayExtensions(ExtensionRegistry& registry)
{
    // The factories and hooks go straight into this call instead of being set through
    // SetExtensionFactory and SetExtensionHooks as in InstallGameplayExtensions.
    RegisterExtensionClasses(registry, kFactories, GameplayHooks());
}

void UninstallGameplayExtensions()
{
    // Mirrors InstallGameplayExtensions: each class name gets a null factory, then
    // default-constructed hooks replace the gameplay ones.
    for (const ExtensionClassInfo& info : ExtensionClasses)
        SetExtensionFactory(info.name, nullptr);
    SetExtensionHooks(ObjectHooks());
}
