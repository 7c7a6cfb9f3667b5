// The level-editor extension: parameters and saved keys, the selection pop, the slide and its
// drop on the toolbar, and the hint wobble.
#include "extensions/LevelEditorExtension.h"

#include "ExtensionTestSupport.h"
#include "object/Object.h"
#include "script/LuaTable.h"

#include <gtest/gtest.h>

namespace ExtensionTest
{
namespace
{
class LevelEditorExtensionTest : public ExtensionFixture
{
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        WriteBlueprint("placed", R"(ObjectData = { Extensions = { LevelEditorExtension = {
            locked = true, rotate_divisions = 8, hover_rotate_extent = 10, hover_rotate_speed = 4,
            max_slide_speed = 0, min_slide_speed = 10 } } })");
    }
    void TearDown() override
    {
        LevelEditorServices::Get() = LevelEditorServices();
        ExtensionFixture::TearDown();
    }
};

TEST_F(LevelEditorExtensionTest, ParametersSavedKeysAndLoadWithoutTheTable)
{
    Object* object = Create("placed");
    auto* editor = object->GetExtension<LevelEditorExtension>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsLocked());
    EXPECT_TRUE(editor->CanRotate());
    EXPECT_EQ(editor->GetRotateDivisions(), 8);
    editor->SetHintable(true);

    LuaTable table;
    table.CreateState({});
    table.NewTable("Extensions");
    table.PushTable("Extensions");
    editor->Save(table);
    ASSERT_TRUE(table.PushTable("LevelEditor"));
    bool hintable = false;
    EXPECT_TRUE(table.GetBool("hintable", &hintable));
    EXPECT_TRUE(hintable);
    table.PopTable();
    table.SetNil("LevelEditor");
    editor->Load(table);
    EXPECT_FALSE(editor->IsHintable()) << "a level without the table leaves hintable false";
}

TEST_F(LevelEditorExtensionTest, SelectionPopsOnceAndReturnsToSize)
{
    Object* object = Create("placed");
    auto* editor = object->GetExtension<LevelEditorExtension>();
    editor->SetSelected(true);
    const Fixed step = Fixed(1) / Fixed(30);
    editor->UpdateInactive(step);
    editor->UpdateInactive(step);
    editor->UpdateInactive(step);
    EXPECT_NEAR(editor->GetScaleFactor(), 1.2f, 1e-4f) << "grown after 0.1 s";
    editor->SetSelected(true); // already selected: no new pop
    // The halves end on the step that uses up their time (float steps: 4 of 1/30 s each).
    for (int i = 0; i < 5; ++i)
        editor->UpdateInactive(step);
    EXPECT_NEAR(editor->GetScaleFactor(), 1.0f, 1e-4f);
}

TEST_F(LevelEditorExtensionTest, SlideArrivesAndDropsOnTheToolbar)
{
    Object* object = Create("placed");
    auto* editor = object->GetExtension<LevelEditorExtension>();
    std::vector<Object*> returned;
    LevelEditorServices& services = LevelEditorServices::Get();
    services.isOverToolbar = [](Object* o) { return o->GetPosition().y >= Fixed(600); };
    services.returnToToolbar = [&](Object* o) { returned.push_back(o); };
    object->ForcePosition(Vector2F(Fixed(0), Fixed(0)));
    editor->StartSlide(Vector2F(Fixed(0), Fixed(700)), object->GetRawFacing());
    const Fixed step = Fixed(1) / Fixed(30);
    int updates = 0;
    while (editor->IsSliding() && updates < 1000)
    {
        editor->UpdateInactive(step);
        ++updates;
    }
    EXPECT_FALSE(editor->IsSliding());
    EXPECT_EQ(object->GetPosition(), Vector2F(Fixed(0), Fixed(700)));
    editor->CheckDropOnToolbar();
    EXPECT_EQ(returned, std::vector<Object*>{object});
    editor->CheckDropOnToolbar();
    EXPECT_EQ(returned.size(), 1u) << "the drop test runs once per slide";
}

TEST_F(LevelEditorExtensionTest, HintWobblesOnlyInTheBuilder)
{
    Object* object = Create("placed");
    auto* editor = object->GetExtension<LevelEditorExtension>();
    editor->SetHintable(true);
    const Fixed step = Fixed(1) / Fixed(30);
    editor->UpdateInactive(step);
    EXPECT_EQ(editor->GetRotation(), 0.0f) << "no creator: no wobble";
    LevelEditorServices::Get().creatorKind = [] { return 1; };
    float highest = 0.0f;
    for (int i = 0; i < 10; ++i)
    {
        editor->UpdateInactive(step);
        highest = std::max(highest, editor->GetRotation());
    }
    EXPECT_NEAR(highest, 10.0f * 0.0174532924f, 1e-6f);
    editor->Reset();
    EXPECT_EQ(editor->GetRotation(), 0.0f);
}
} // namespace
} // namespace ExtensionTest
