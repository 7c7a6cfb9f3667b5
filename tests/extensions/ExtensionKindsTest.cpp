// The list of extension kinds: each kind's enum value, class name and registered class agree,
// and the names and ids that levels and scripts use stay what they are.
#include "ExtensionTestSupport.h"
#include "extensions/AltCollisionExtension.h"
#include "extensions/CanBeAttachedExtension.h"
#include "extensions/CanHaveThingsAttachedExtension.h"
#include "extensions/ClickableExtension.h"
#include "extensions/CollectibleExtension.h"
#include "extensions/EaterExtension.h"
#include "extensions/EdibleExtension.h"
#include "extensions/EmotionExtension.h"
#include "extensions/EmotionPlatformExtension.h"
#include "extensions/FlippableExtension.h"
#include "extensions/FlyingExtension.h"
#include "extensions/HoldingExtension.h"
#include "extensions/InternalForceExtension.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/PlatformExtension.h"
#include "extensions/PositionExtension.h"
#include "extensions/RollingExtension.h"
#include "extensions/WalkingExtension.h"
#include "object/ExtensionRegistry.h"
#include "object/ExtensionType.h"
#include "object/PlaceholderExtension.h"

#include <string>

using namespace ExtensionTest;

namespace
{
class ExtensionKindsTest : public ExtensionFixture
{
};

template <class T> bool IsA(const ObjectExtensionBase* extension)
{
    return dynamic_cast<const T*>(extension) != nullptr;
}
} // namespace

// Written out by hand: a kind renamed or given another id in the list fails here, since saved
// levels, blueprints, default files and scripts name them so.
TEST_F(ExtensionKindsTest, EnumNamesAndClassesAgree)
{
    struct Case
    {
        ExtensionType type;
        int id;
        const char* name;
        bool (*isItsClass)(const ObjectExtensionBase*);
    };
    const Case cases[] = {
        {ET_Physics, 0, "PhysicsExtension", &IsA<PhysicsExtension>},
        {ET_LevelEditor, 1, "LevelEditorExtension", &IsA<LevelEditorExtension>},
        {ET_Eater, 3, "EaterExtension", &IsA<EaterExtension>},
        {ET_Edible, 4, "EdibleExtension", &IsA<EdibleExtension>},
        {ET_Emotion, 5, "EmotionExtension", &IsA<EmotionExtension>},
        {ET_EmotionPlatform, 6, "EmotionPlatformExtension", &IsA<EmotionPlatformExtension>},
        {ET_Walking, 9, "WalkingExtension", &IsA<WalkingExtension>},
        {ET_Flippable, 10, "FlippableExtension", &IsA<FlippableExtension>},
        {ET_Clickable, 12, "ClickableExtension", &IsA<ClickableExtension>},
        {ET_CanBeAttached, 14, "CanBeAttachedExtension", &IsA<CanBeAttachedExtension>},
        {ET_CanHaveThingsAttached, 15, "CanHaveThingsAttachedExtension",
         &IsA<CanHaveThingsAttachedExtension>},
        {ET_InternalForce, 16, "InternalForceExtension", &IsA<InternalForceExtension>},
        {ET_AltCollision, 17, "AltCollisionExtension", &IsA<AltCollisionExtension>},
        {ET_Rolling, 18, "RollingExtension", &IsA<RollingExtension>},
        {ET_Holding, 19, "HoldingExtension", &IsA<HoldingExtension>},
        {ET_Flying, 20, "FlyingExtension", &IsA<FlyingExtension>},
        {ET_Position, 21, "PositionExtension", &IsA<PositionExtension>},
        {ET_Platform, 24, "PlatformExtension", &IsA<PlatformExtension>},
        {ET_Collectible, 26, "CollectibleExtension", &IsA<CollectibleExtension>},
    };
    const ExtensionRegistry& registry = *ExtensionRegistry::GetInstance();
    for (const Case& c : cases)
    {
        EXPECT_EQ(static_cast<int>(c.type), c.id) << c.name;
        const ExtensionClassInfo* byName = FindExtensionClass(c.name);
        ASSERT_NE(byName, nullptr) << c.name;
        EXPECT_EQ(byName, FindExtensionClass(c.id)) << c.name;
        EXPECT_EQ(byName->type, c.id) << c.name;
        const ObjectExtensionBase* prototype = registry.FindPrototype(c.name);
        ASSERT_NE(prototype, nullptr) << c.name;
        EXPECT_TRUE(c.isItsClass(prototype)) << c.name << " is built as another class";
        EXPECT_EQ(prototype->GetType(), c.id) << c.name;
    }
}

// Every kind of the list, the new ones too: its class is registered under its name (not the
// placeholder of a class without a factory), fills the kind's slot and skips its update exactly
// when the list says so.
TEST_F(ExtensionKindsTest, EveryKindOfTheListHasItsClass)
{
    const ExtensionRegistry& registry = *ExtensionRegistry::GetInstance();
    EXPECT_EQ(registry.GetCount(), static_cast<size_t>(ExtensionClassCount));
    for (const ExtensionClassInfo& info : ExtensionClasses)
    {
        const std::string name = info.name;
        ASSERT_GT(name.size(), std::string("Extension").size()) << name;
        EXPECT_EQ(name.substr(name.size() - 9), "Extension") << name;
        EXPECT_EQ(FindExtensionClass(info.type), &info) << name;
        EXPECT_EQ(FindExtensionClass(name), &info) << name;
        const ObjectExtensionBase* prototype = registry.FindPrototype(name);
        ASSERT_NE(prototype, nullptr) << name;
        EXPECT_FALSE(IsA<PlaceholderExtension>(prototype)) << name;
        EXPECT_EQ(prototype->GetType(), info.type) << name;
        EXPECT_EQ(prototype->DoesNotNeedUpdate(), info.doesNotNeedUpdate) << name;
    }
    EXPECT_EQ(FindExtensionClass("Extension"), nullptr);
    EXPECT_EQ(FindExtensionClass(2), nullptr);
    EXPECT_EQ(FindExtensionClass(ExtensionSlotCount), nullptr);
}
