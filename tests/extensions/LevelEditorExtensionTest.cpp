// The level-editor extension: parameters and saved keys, the selection pop, the slide and its
// drop on the toolbar, and the hint wobble.
#include "extensions/LevelEditorExtension.h"

#include "ExtensionTestSupport.h"
#include "animation/Animation.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "extensions/CanBeAttachedExtension.h"
#include "extensions/CanHaveThingsAttachedExtension.h"
#include "extensions/PlatformExtension.h"
#include "fxengine/FXBase.h"
#include "fxengine/FXConstants.h"
#include "fxengine/FXManager.h"
#include "fxengine/FXParticle.h"
#include "object/Object.h"
#include "scenes/ExtensionScene.h"
#include "script/LuaTable.h"
#include "support/TestLevel.h"

#include <gtest/gtest.h>
#include <optional>

namespace ExtensionTest
{
namespace
{
// Drives the level-editor extension by hand, without a running game: a test creates an object,
// sets its editor state, calls UpdateInactive with steps of 1/30 s where time matters, and reads
// the result from getters or from the particles of the effects. The answers the extension asks of
// its surroundings (which creator is open, where the toolbar is) come from callbacks in
// LevelEditorServices, a global that tests fill in and TearDown empties. Effects move on
// separately through FXManager::UpdateWhilePaused, so a test that looks at a particle updates the
// extension first and the effects second.
class LevelEditorExtensionTest : public ExtensionFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the level exists only inside its
        // lifetime.
        ExtensionFixture::SetUp();
        m_level.emplace();
        // The hover extent is given in degrees here, while GetRotation answers in radians; the
        // hint test below converts between them.
        WriteBlueprint("placed", R"(ObjectData = { Extensions = { LevelEditorExtension = {
            locked = true, rotate_divisions = 8, hover_rotate_extent = 10, hover_rotate_speed = 4,
            max_slide_speed = 0, min_slide_speed = 10 } } })");
    }
    void TearDown() override
    {
        // The level is dropped before the base fixture goes, the reverse of the order in SetUp.
        m_level.reset();
        // The services outlive a test, and a callback may capture its locals by reference, as the
        // slide test does with its list. Assigning fresh services drops such callbacks before
        // another test could call them with dead references, and puts the creator kind back to its
        // default.
        LevelEditorServices::Get() = LevelEditorServices();
        ExtensionFixture::TearDown();
    }

    // The editor's marks (the selection's glow, the cross, the move ghost) are effects of the
    // level they are shown over, the World's in the game: here the test's, current meanwhile.
    std::optional<TestSupport::LevelScope> m_level;
};

// Checks that the blueprint's values arrive in the getters, then takes the hintable key through
// Save and back through Load.
TEST_F(LevelEditorExtensionTest, ParametersSavedKeysAndLoadWithoutTheTable)
{
    Object* object = Create("placed");
    auto* editor = object->GetExtension<LevelEditorExtension>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsLocked());
    EXPECT_TRUE(editor->CanRotate());
    EXPECT_EQ(editor->GetRotateDivisions(), 8);
    // Set to true so that both later checks mean something: the saved key differs from the
    // default, and the Load without a table has a value to clear.
    editor->SetHintable(true);

    LuaTable table;
    table.CreateState({});
    table.NewTable("Extensions");
    // Save writes into the table that is current, so "Extensions" has to be pushed first; it stays
    // current for the Load below.
    table.PushTable("Extensions");
    editor->Save(table);
    ASSERT_TRUE(table.PushTable("LevelEditor"));
    bool hintable = false;
    EXPECT_TRUE(table.GetBool("hintable", &hintable));
    EXPECT_TRUE(hintable);
    // Steps back out to "Extensions", since SetNil removes a key of the current table and
    // "LevelEditor" is a key of that one.
    table.PopTable();
    table.SetNil("LevelEditor");
    editor->Load(table);
    EXPECT_FALSE(editor->IsHintable()) << "a level without the table leaves hintable false";
}

// Follows the scale through one whole pop: four steps of growing and four of shrinking, eight in
// all, split here into three before the second SetSelected and five after it.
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
    // Three and five steps make the full eight, so the size is back at 1. Had the second
    // SetSelected begun a new pop, that one would be only five steps old, one step into its
    // shrinking half, and the scale would still be above 1.
    EXPECT_NEAR(editor->GetScaleFactor(), 1.0f, 1e-4f);
}

TEST_F(LevelEditorExtensionTest, SlideArrivesAndDropsOnTheToolbar)
{
    Object* object = Create("placed");
    auto* editor = object->GetExtension<LevelEditorExtension>();
    std::vector<Object*> returned;
    LevelEditorServices& services = LevelEditorServices::Get();
    // Stands in for the toolbar: the area from y = 600 on. The slide's target at y = 700 lies
    // inside it and its start at y = 0 outside.
    services.isOverToolbar = [](Object* o) { return o->GetPosition().y >= Fixed(600); };
    services.returnToToolbar = [&](Object* o) { returned.push_back(o); };
    object->ForcePosition(Vector2F(Fixed(0), Fixed(0)));
    // The object's own facing is passed as the target facing, so the slide has only a distance to
    // cover and no turn.
    editor->StartSlide(Vector2F(Fixed(0), Fixed(700)), object->GetRawFacing());
    const Fixed step = Fixed(1) / Fixed(30);
    int updates = 0;
    // The limit of 1000 updates ends the loop if the slide never arrives; the IsSliding check
    // after it then fails instead of the test hanging.
    while (editor->IsSliding() && updates < 1000)
    {
        editor->UpdateInactive(step);
        ++updates;
    }
    EXPECT_FALSE(editor->IsSliding());
    // Compared exactly: the last step has to land on the target itself, neither short of it nor
    // past it.
    EXPECT_EQ(object->GetPosition(), Vector2F(Fixed(0), Fixed(700)));
    editor->CheckDropOnToolbar();
    EXPECT_EQ(returned, std::vector<Object*>{object});
    // The object still lies at y = 700, over the toolbar, so only the spent drop test keeps it
    // from being returned a second time.
    editor->CheckDropOnToolbar();
    EXPECT_EQ(returned.size(), 1u) << "the drop test runs once per slide";
}

// Runs the same hintable object first without a creator and then in the builder, so the creator
// kind alone makes the difference.
TEST_F(LevelEditorExtensionTest, HintWobblesOnlyInTheBuilder)
{
    Object* object = Create("placed");
    auto* editor = object->GetExtension<LevelEditorExtension>();
    editor->SetHintable(true);
    const Fixed step = Fixed(1) / Fixed(30);
    editor->UpdateInactive(step);
    EXPECT_EQ(editor->GetRotation(), 0.0f) << "no creator: no wobble";
    LevelEditorServices::Get().creatorKind = [] { return CreatorKind::kBuilder; };
    // Starts at zero and keeps the maximum, so only the swing to the positive side is measured.
    float highest = 0.0f;
    for (int i = 0; i < 10; ++i)
    {
        editor->UpdateInactive(step);
        highest = std::max(highest, editor->GetRotation());
    }
    // The extent of 10 degrees is 10 * 0.01745 = 0.1745 radians. The tight tolerance asks that one
    // of the ten steps, a third of a second together, shows the full extent and that none goes
    // beyond it.
    EXPECT_NEAR(highest, 10.0f * 0.0174532924f, 1e-6f);
    // The creator is still the builder here, so it is Reset that clears the angle, with no update
    // in between.
    editor->Reset();
    EXPECT_EQ(editor->GetRotation(), 0.0f);
}
// The move ghost wears the object's own picture: the frame its animation shows, or a
// platform's image.
TEST_F(LevelEditorExtensionTest, TheMoveGhostShowsTheObjectsPictureAndFrame)
{
    WritePicture("images/a.png", 8, 8, [](int, int) { return true; });
    WritePicture("images/b.png", 8, 8, [](int x, int) { return x < 4; });
    // Frame 0 is a.png and frame 1 is b.png; the ghost's frame number is what tells them apart, as
    // both belong to one animation path.
    WriteFrameList("images/pair.anim", {{"images/a.png", 4, 4}, {"images/b.png", 4, 4}});
    WriteBlueprint("framed", R"(ObjectData = { Extensions = { LevelEditorExtension = {} },
        MotionModel = { Motions = { { Name = "show", Animations = { { Path = "DATA:images/pair.anim",
        Name = "p", MinFreq = 0, MaxFreq = 0 } } } }, DefaultAnimation = "show" } })");
    WriteBlueprint("ledge", R"(ObjectData = { Extensions = { LevelEditorExtension = {},
        PlatformExtension = { base_image = "DATA:images/a.png" } } })");
    Object* framed = Create("framed");
    Anim::Animation* shown = framed->GetMotionModel()->GetCurrentMotion()->GetCurrentAnim();
    ASSERT_NE(shown, nullptr);
    // Frame 1 is chosen because a ghost that merely started the animation from its beginning would
    // show frame 0 and pass unnoticed.
    ASSERT_TRUE(shown->SetCurrentFrame(1));
    Object* ledge = Create("ledge");
    // The two sources of a picture: "framed" has a motion model and lends its current animation
    // and frame, while "ledge" has none in its blueprint and lends its platform image, which has
    // the single frame 0.
    const struct
    {
        Object* object;
        std::string picture;
        uint32_t frame;
    } cases[] = {
        {framed, shown->GetPath(), 1},
        {ledge, ledge->GetExtension<PlatformExtension>()->GetImageAliasedPath(), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object->GetName());
        auto* editor = c.object->GetExtension<LevelEditorExtension>();
        editor->ShowMoveGhost(true, Vector2F(50, 60), Vector2F(1, 0));
        // Held by reference, not copied, so the last check of the loop sees the extension's own
        // handle after the ghost is hidden.
        const FXHandle& ghost = editor->GetMoveGhost();
        ASSERT_TRUE(ghost.IsValid());
        // The particles are looked at only after an effects update, and the check for an empty
        // list guards the front() that follows.
        FXManager::GetInstance()->UpdateWhilePaused(0.01f);
        ASSERT_FALSE(ghost.Get()->GetParticles().empty());
        const Anim::Animation* picture = ghost.Get()->GetParticles().front()->GetAnimation();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetPath(), c.picture);
        EXPECT_EQ(picture->GetCurrentFrame(), c.frame);
        editor->ShowMoveGhost(false, Vector2F(), Vector2F());
        EXPECT_FALSE(ghost.IsValid());
    }
}

// The glow of a selected object stays on the object when the object moves: none is left
// behind where it was picked up.
TEST_F(LevelEditorExtensionTest, TheHighlightFollowsItsObject)
{
    LevelEditorServices::Get().creatorKind = [] { return CreatorKind::kLevelEditor; };
    Object* object = Create("placed");
    auto* editor = object->GetExtension<LevelEditorExtension>();
    const Fixed step = Fixed(1) / Fixed(30);
    // Gives the position of the glow's first particle, or nothing when there is no effect or no
    // particle yet. Each call also moves the effects on by 0.01 s, so it has to come after the
    // UpdateInactive whose result it reads.
    const auto glowAt = [&]() -> std::optional<Vector2>
    {
        FXManager::GetInstance()->UpdateWhilePaused(0.01f);
        const FXHandle& glow = editor->GetHighlightEffect();
        if (!glow.IsValid() || glow.Get()->GetParticles().empty())
            return std::nullopt;
        return glow.Get()->GetParticles().front()->GetPosition();
    };
    object->ForcePosition(Vector2F(Fixed(200), Fixed(150)));
    editor->SetSelected(true);
    editor->UpdateInactive(step);
    std::optional<Vector2> at = glowAt();
    ASSERT_TRUE(at.has_value());
    EXPECT_NEAR(at->x, 200.0f, 0.5f);
    EXPECT_NEAR(at->y, 150.0f, 0.5f);
    object->ForcePosition(Vector2F(Fixed(420), Fixed(310)));
    // ForcePosition alone is not what is tested: the extension carries the glow along in its
    // update, from (200, 150) to (420, 310).
    editor->UpdateInactive(step);
    at = glowAt();
    ASSERT_TRUE(at.has_value());
    EXPECT_NEAR(at->x, 420.0f, 0.5f);
    EXPECT_NEAR(at->y, 310.0f, 0.5f);
    editor->SetSelected(false);
    // Deselecting shows on the next update, which must end the effect at once.
    editor->UpdateInactive(step);
    EXPECT_FALSE(editor->GetHighlightEffect().IsValid());
}

// The glow takes its tint and layer on every update while it runs, the object moving or not:
// dragged green and turned cyan over the interface (red where the cross says the object cannot
// stay), else white under the level.
TEST_F(LevelEditorExtensionTest, TheHighlightIsTintedAndLayeredWhileItsObjectMoves)
{
    LevelEditorServices::Get().creatorKind = [] { return CreatorKind::kLevelEditor; };
    Object* object = Create("placed");
    auto* editor = object->GetExtension<LevelEditorExtension>();
    const Fixed step = Fixed(1) / Fixed(30);
    // The third case sets the cross on top of dragging, so red has to win over the green of the
    // first. The last clears every flag and expects the look of a plain selection.
    const struct
    {
        bool dragging, rotating, cross;
        Colour colour;
        int layer;
    } cases[] = {
        {true, false, false, Colour(100, 255, 100, 255), FXL_GUIForeground},
        {false, true, false, Colour(100, 255, 255, 255), FXL_GUIForeground},
        {true, false, true, Colour(255, 0, 0, 255), FXL_GUIForeground},
        {false, false, false, Colour(255, 255, 255, 255), FXL_Background},
    };
    // The selection lasts through all cases, so the glow keeps running and has to change its look
    // in place.
    editor->SetSelected(true);
    // Never set back between cases: x grows by 37 on each of the 16 updates, from 137 to 692, so
    // the object is moving even while the flags change.
    int x = 100;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.dragging   ? "dragged"
                                 : c.rotating ? "turned"
                                              : "selected") +
                     (c.cross ? ", crossed" : ""));
        editor->SetDragging(c.dragging);
        editor->SetRotating(c.rotating);
        editor->ShowXMark(c.cross);
        for (int frame = 0; frame < 4; ++frame)
        {
            x += 37;
            object->ForcePosition(Vector2F(Fixed(x), Fixed(200 + frame)));
            editor->UpdateInactive(step);
            FXManager::GetInstance()->UpdateWhilePaused(0.01f);
            const FXBase* glow = editor->GetHighlightEffect().Get();
            ASSERT_NE(glow, nullptr);
            // Exactly one particle: a glow that left copies along the path would show more.
            ASSERT_EQ(glow->GetParticles().size(), 1u);
            const FXParticle& particle = *glow->GetParticles().front();
            EXPECT_NEAR(particle.GetPosition().x, float(x), 0.5f);
            EXPECT_NEAR(particle.GetPosition().y, float(200 + frame), 0.5f);
            // The addresses can be compared because the loop variable refers into the array; a
            // copy would never match. In later cases frame 0 is checked too, so a new tint must
            // show on the very update that follows the change of flags.
            if (frame == 0 && &c == &cases[0])
                continue; // spawned on this update: its particle wears the effect file's look
            EXPECT_EQ(particle.GetModulate(), c.colour) << "frame " << frame;
            EXPECT_EQ(particle.GetLayer(), c.layer) << "frame " << frame;
        }
    }
    editor->ShowXMark(false);
}

// A holder lights up for what its attached object goes through (dragged, selected); the
// attached object shows no highlight of its own.
TEST_F(LevelEditorExtensionTest, AHolderShowsItsAttachedObjectsDragAndSelection)
{
    WriteBlueprint("post",
                   R"(ObjectData = { Extensions = { LevelEditorExtension = { locked = true },
        CanHaveThingsAttachedExtension = { attacheable_type = "any", shape = "point",
        attachment_distance = 40.0 }, PositionExtension = {}, PhysicsExtension = {} } })");
    WriteBlueprint("bead",
                   R"(ObjectData = { Extensions = { LevelEditorExtension = { locked = true },
        CanBeAttachedExtension = { attacheable_type = "any" }, PositionExtension = {},
        PhysicsExtension = {} } })");
    LevelEditorServices::Get().creatorKind = [] { return CreatorKind::kLevelEditor; };
    scenes::ExtensionScene scene;
    // The two stand 10 apart, well within the attachment distance of 40, and both blueprints name
    // the type "any".
    Object* post = scene.Add("post", Vector2F(300, 300));
    Object* bead = scene.Add("bead", Vector2F(310, 300));
    ASSERT_TRUE(bead->GetExtension<CanBeAttachedExtension>()->AttachTo(
        post->GetExtension<CanHaveThingsAttachedExtension>()));
    auto* holder = post->GetExtension<LevelEditorExtension>();
    auto* attached = bead->GetExtension<LevelEditorExtension>();
    const Fixed step = Fixed(1) / Fixed(30);
    holder->UpdateInactive(step);
    EXPECT_FALSE(holder->GetHighlightEffect().IsValid()) << "nothing going on";
    for (const char* state : {"dragged", "selected"})
    {
        SCOPED_TRACE(state);
        // Both flags are written on each pass, so the second pass ends the drag as it begins the
        // selection and each state is tested alone.
        attached->SetDragging(std::string(state) == "dragged");
        attached->SetSelected(std::string(state) == "selected");
        // The holder is updated before its attached object, so it must light up from the flags
        // just set, without waiting for the other's update.
        holder->UpdateInactive(step);
        attached->UpdateInactive(step);
        EXPECT_TRUE(holder->GetHighlightEffect().IsValid());
        EXPECT_FALSE(attached->GetHighlightEffect().IsValid());
    }
    attached->SetDragging(false);
    attached->SetSelected(false);
    // Only the holder is updated here, and that is enough for its glow to end.
    holder->UpdateInactive(step);
    EXPECT_FALSE(holder->GetHighlightEffect().IsValid());
}
} // namespace
} // namespace ExtensionTest
