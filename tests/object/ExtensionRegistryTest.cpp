// The extension registry: the nineteen classes, the three configuration layers, unknown names.
#include "object/ExtensionRegistry.h"

#include "ObjectTestSupport.h"
#include "object/ExtensionType.h"
#include "object/PlaceholderExtension.h"

using namespace ObjectTest;

namespace
{
class ExtensionRegistryTest : public ObjectFixture
{
};
} // namespace

TEST_F(ExtensionRegistryTest, RegistersTheNineteenClassesWithTheirIds)
{
    ExtensionRegistry* registry = ExtensionRegistry::GetInstance();
    ASSERT_NE(nullptr, registry);
    EXPECT_EQ(19u, registry->GetCount());
    struct Case
    {
        const char* name;
        int type;
        bool idle;
    };
    const Case cases[] = {
        {"LevelEditorExtension", 1, true},
        {"EaterExtension", 3, false},
        {"EdibleExtension", 4, false},
        {"PhysicsExtension", 0, true},
        {"EmotionExtension", 5, false},
        {"WalkingExtension", 9, false},
        {"FlippableExtension", 10, true},
        {"ClickableExtension", 12, false},
        {"CanHaveThingsAttachedExtension", 15, true},
        {"CanBeAttachedExtension", 14, true},
        {"InternalForceExtension", 16, false},
        {"AltCollisionExtension", 17, true},
        {"RollingExtension", 18, false},
        {"HoldingExtension", 19, false},
        {"FlyingExtension", 20, false},
        {"PositionExtension", 21, true},
        {"PlatformExtension", 24, true},
        {"EmotionPlatformExtension", 6, true},
        {"CollectibleExtension", 26, true},
    };
    // The index ties each case to the same position in ExtensionClasses, so the order of that
    // table is checked as well as its content. Inserting or moving a class means editing both
    // lists.
    for (int i = 0; i < 19; ++i)
    {
        const Case& c = cases[i];
        EXPECT_STREQ(c.name, ExtensionClasses[i].name);
        const ObjectExtensionBase* prototype = registry->FindPrototype(c.name);
        ASSERT_NE(nullptr, prototype) << c.name;
        EXPECT_EQ(c.type, prototype->GetType()) << c.name;
        EXPECT_EQ(c.idle, prototype->DoesNotNeedUpdate()) << c.name;
        // A prototype belongs to no object; an owner is first given when MakeExtension clones it.
        EXPECT_EQ(nullptr, prototype->GetOwner()) << c.name;
    }
}

TEST_F(ExtensionRegistryTest, ThreeLayersOverrideKeyByKey)
{
    // Constructor: a = 1, b = 2. Default file: a = 10. The object's entry (applied by the
    // object through LoadParams on the clone) then overrides b only.
    WriteExtensionDefaults("LayeredExtension", "LayeredExtension = { a = 10 }\n");
    // Registration has to follow the writing of the defaults, because the file is read while the
    // prototype is set up: `a` is already 10 when it is looked up below.
    RegisterRecording("LayeredExtension", 9, false);
    ExtensionRegistry* registry = ExtensionRegistry::GetInstance();
    auto* prototype =
        static_cast<const RecordingExtension*>(registry->FindPrototype("LayeredExtension"));
    ASSERT_NE(nullptr, prototype);
    EXPECT_EQ(10, prototype->a);
    // The default file does not mention `b`, so the constructor's value has to survive the merge.
    EXPECT_EQ(2, prototype->b);

    // No object lives at this address. It is a recognisable value to compare with, so
    // constructing, cloning and destroying the extension must not follow the pointer.
    Object* owner = reinterpret_cast<Object*>(0x10);
    std::unique_ptr<ObjectExtensionBase> clone = registry->MakeExtension("LayeredExtension", owner);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(owner, clone->GetOwner());
    // The clone starts from the merged values of the prototype; one built afresh by the
    // constructor would have 1 here.
    EXPECT_EQ(10, static_cast<RecordingExtension*>(clone.get())->a);
}

TEST_F(ExtensionRegistryTest, MissingOrInvalidDefaultFilesKeepConstructorDefaults)
{
    struct Case
    {
        const char* name;
        const char* file; // null: no default file
        const char* warning;
    };
    // A file that fails to parse gives the same warning as an absent one. A file that loads but
    // lacks a table under the extension's own name, or holds a plain number there, is reported as
    // invalid instead.
    const Case cases[] = {
        {"NoFileExtension", nullptr, "NoFileExtension does not have a default file!"},
        {"WrongTableExtension", "Other = { a = 5 }\n",
         "WrongTableExtension is not a valid extension file"},
        {"NotATableExtension", "NotATableExtension = 5\n",
         "NotATableExtension is not a valid extension file"},
        {"BrokenExtension", "BrokenExtension = {", "BrokenExtension does not have a default file!"},
    };
    for (const Case& c : cases)
    {
        if (c.file)
            WriteExtensionDefaults(c.name, c.file);
        // The capture must exist before the registration that logs the warning. A new one in each
        // round keeps the messages of earlier cases apart.
        LogCapture log;
        RegisterRecording(c.name, 9, false);
        EXPECT_TRUE(log.Contains(c.warning)) << c.name;
        auto* prototype = static_cast<const RecordingExtension*>(
            ExtensionRegistry::GetInstance()->FindPrototype(c.name));
        ASSERT_NE(nullptr, prototype) << c.name;
        // The 5 from the wrongly named table must not leak into the prototype, which keeps the
        // constructor's 1.
        EXPECT_EQ(1, prototype->a) << c.name;
    }
}

TEST_F(ExtensionRegistryTest, UnknownNameGivesNullWithWarning)
{
    LogCapture log;
    // An unknown name is an ordinary failure: the caller gets null and has to check for it, and
    // the log names the extension.
    EXPECT_EQ(nullptr, ExtensionRegistry::GetInstance()->MakeExtension("NoSuchExtension", nullptr));
    EXPECT_TRUE(log.Contains("NoSuchExtension is not a valid extension"));
}

TEST_F(ExtensionRegistryTest, FactoriesReplacePlaceholders)
{
    // Static, so that the lambda below can count without a capture. It is reset on the next line
    // because its value outlives one run of the test when tests are repeated in the same process.
    static int made = 0;
    made = 0;
    ASSERT_TRUE(SetExtensionFactory("WalkingExtension",
                                    []() -> std::unique_ptr<ObjectExtensionBase>
                                    {
                                        ++made;
                                        return std::make_unique<RecordingExtension>(nullptr, 9,
                                                                                    false);
                                    }));
    // Factories are accepted for known class names alone; the return value is how a caller notices
    // a misspelt one.
    EXPECT_FALSE(SetExtensionFactory("NoSuchExtension", nullptr));
    // The factory is used when the module registers its classes, so it has to be set before this
    // call.
    InitializeRegisterExtensionsModule();
    // Removed before the checks, so that a failing assertion cannot leave the factory in place for
    // later tests. The prototype it made stays registered.
    SetExtensionFactory("WalkingExtension", nullptr);
    EXPECT_EQ(1, made);
    const ObjectExtensionBase* walking =
        ExtensionRegistry::GetInstance()->FindPrototype("WalkingExtension");
    ASSERT_NE(nullptr, walking);
    // The cast gives null when the prototype is not a placeholder, which shows that the factory's
    // object took its place.
    EXPECT_EQ(nullptr, dynamic_cast<const PlaceholderExtension*>(walking));
    // Still nineteen: the factory's product replaces the entry for its name and does not add
    // another.
    EXPECT_EQ(19u, ExtensionRegistry::GetInstance()->GetCount());
}
