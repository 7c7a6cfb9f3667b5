// Attachments as the Creator drives them through its own hooks: the game's holder and
// attachable blueprints, their shapes and pictures, dragged, dropped, returned and undone. An
// action on its own edits for a stand-in session; a drag and its drop, the Creator's answers
// and the Builder's puzzle set-up drive a Builder or a level editor.
#include "StandInSession.h"
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/LevelEditor.h"
#include "creator/edit/CreatorActions.h"
#include "creator/edit/CreatorLinks.h"
#include "extensions/CanBeAttachedExtension.h"
#include "extensions/CanHaveThingsAttachedExtension.h"
#include "extensions/ExtensionSetup.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/PlatformExtension.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "gui/InputEvent.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "progress/GameUtil.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "simulator/Simulator.h"
#include "support/CreatorServicesScope.h"
#include "support/ScreenTestSupport.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

namespace
{
// The hub a level of these tests stands in, with no player library.
using AttachGame = ScreenTest::HubGameState;

// Each test runs on its own scratch copy of the game data, which SetUp fills and registers as
// DATA, with real sprite and texture managers on top. The helpers split a drag in two: Drag leaves
// the move action current so that a test can look at hints, snapping and the target in mid-drag,
// and Drop ends it.
class CreatorAttachTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The test's name keeps the data of one test apart from that of another. Paths below are
        // joined as m_dir + "images", so m_dir has to end with a separator.
        m_dir = TestSupport::MakeScratchDir("attach-" + name);
        const std::string source = std::string(VRIK_SOURCE_DIR) + "/data/";
        // Without overwrite_existing the copy would throw on files already in the scratch
        // directory.
        const auto options = std::filesystem::copy_options::recursive |
                             std::filesystem::copy_options::overwrite_existing;
        // The recursive copy creates only the last directory of its target, so images must exist
        // before images/attach can be copied into it.
        std::filesystem::create_directories(m_dir + "images");
        std::filesystem::create_directories(m_dir + "objects");
        std::filesystem::copy(source + "loose/data/extensions", m_dir + "extensions", options);
        std::filesystem::copy(source + "data_common/images/attach", m_dir + "images/attach",
                              options);
        // The game's holders and attachables with their shapes, types and pictures. The shipped
        // ones carry no editor part; the copies get one so that the lock and hint flags that
        // an attachment passes on can be seen.
        for (const char* blueprint : {"holder_point", "holder_arc", "attach_point", "attach_arc"})
        {
            std::ifstream in(source + "data_common/objects/" + blueprint + ".lua");
            std::stringstream text;
            text << in.rdbuf();
            std::string lua = text.str();
            // A blueprint that could not be opened gives an empty text, so this check catches a
            // missing file as well as a changed layout. A failure here leaves SetUp and the test
            // body does not run.
            const size_t at = lua.find("Extensions = {");
            ASSERT_NE(at, std::string::npos) << blueprint;
            // "Extensions = {" is 14 characters long, so at + 14 is the place just behind the
            // opening brace, and the new entry becomes the first one in the table.
            lua.insert(at + 14, " LevelEditorExtension = {},");
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before anything loads the blueprint.
            std::ofstream(m_dir + "objects/" + blueprint + ".lua") << lua;
        }
        Filepath::RegisterAlias("DATA", m_dir);
        TextureManager::Create();
        SpriteManager::Create();
        // The services come last, after the alias and both managers exist; TearDown goes the
        // opposite way and ends them first.
        m_services.emplace(&m_game);
    }
    void TearDown() override
    {
        m_services.reset();
        SpriteManager::Destroy();
        TextureManager::Destroy();
        SetDebugOutputEnabled(true);
    }
    static Object* Make(const char* blueprint, int x, int y)
    {
        return TestSupport::PutInLevel(blueprint, x, y);
    }
    static void MoveCursor(Creator& creator, int x, int y)
    {
        InputEvent event;
        event.type = IET_Motion;
        event.x = x;
        event.y = y;
        creator.OnInputEvent(event);
    }
    // Picks the object up at its place, drags it to (x, y) and drops it there.
    static void Drag(Creator& creator, Object* object, int x, int y)
    {
        // The cursor goes to the object's own place before the action begins. The snapping test
        // counts on this: a part that is not attached must then stand exactly at the cursor. The
        // casts drop fractions, which is harmless for the whole-numbered places used here.
        const Vector2 from = object->GetPosition().ToFloats();
        MoveCursor(creator, static_cast<int>(from.x), static_cast<int>(from.y));
        creator.Edits().BeginAction(MakeMoveAction(&creator.Edits(), {object}));
        MoveCursor(creator, x, y);
        creator.Edits().GetCurrentAction()->Update();
    }
    static void Drop(Creator& creator)
    {
        creator.Edits().FinishCurrentAction();
        // Ends movement still under way, so that a test can compare final positions right after
        // the drop without running the simulation.
        creator.Edits().StopAllSlides();
    }
    static Vector2F At(int x, int y) { return Vector2F(Fixed(x), Fixed(y)); }
    static bool Near(const Vector2F& a, const Vector2F& b)
    {
        // For snapped places only, such as a point worked out on a ring; start and cursor
        // positions are compared exactly.
        return (a - b).Length() < Fixed::FromRaw(1LL << 28); // 1/16 of a unit
    }
    static int HolderOf(Object* object)
    {
        // The guid is read only when GetAttachedTo reports a holder, and 0 stands for "not
        // attached". The object must have the attachable extension, as the pointer is used
        // unchecked.
        uint32_t guid = 0;
        return object->GetExtension<CanBeAttachedExtension>()->GetAttachedTo(guid)
                   ? static_cast<int>(guid)
                   : 0;
    }
    static CanHaveThingsAttachedExtension& Shape(Object* holder)
    {
        return *holder->GetExtension<CanHaveThingsAttachedExtension>();
    }
    static LevelEditorExtension& Flags(Object* object)
    {
        // Works for the four copied blueprints only because SetUp gave them this extension.
        return *object->GetExtension<LevelEditorExtension>();
    }

    TestSupport::AliasTableScope m_aliases;
    TestSupport::RandomStateScope m_random;
    AttachGame m_game;
    // Optional so that it can start late in SetUp and end early in TearDown. It is declared after
    // m_game, whose address it is given, so even without the reset it would be destroyed before
    // the game.
    std::optional<TestSupport::CreatorServicesScope> m_services;
    std::string m_dir;
};

TEST_F(CreatorAttachTest, TheCreatorAnswersFromTheObjectsParts)
{
    {
        Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
        const CreatorLinks& links = editor.GetLinks();
        Object* part = Make("attach_point", 100, 100);
        Object* post = Make("holder_point", 300, 300);
        EXPECT_TRUE(links.IsAttachable(*part));
        EXPECT_FALSE(links.IsHolder(*part));
        EXPECT_TRUE(links.IsHolder(*post));
        EXPECT_TRUE(links.MustBeAttached(*part));
        EXPECT_EQ(links.AttachmentType(*part), "holder_point") << "names the holders' blueprint";
        EXPECT_FALSE(links.IsOnButton(Vector2(500.0f, 300.0f))) << "no buttons on this screen";
    }
}

TEST_F(CreatorAttachTest, DraggedOntoAHolderTheObjectSnapsToItsAttachPoint)
{
    struct Case
    {
        const char* part;
        const char* holder;
        Vector2F cursor;  // where the part is dragged (the holder stands at (300, 300))
        bool attached;    // snapped and recorded; otherwise refused and back at the start
        Vector2F snapped; // where an attached part ends
        const char* why;
    };
    // Worked distances from the holder at (300, 300): (320, 310) is about 22 units away and snaps,
    // (360, 300) is 60 away and does not. The ring's top is at (300, 260), 40 above the centre
    // because y grows downwards, so a cursor at (300, 250) is 10 off it. The snapped column is not
    // read for refused rows.
    const Case cases[] = {
        {"attach_point", "holder_point", At(320, 310), true, At(300, 300), "within 40 units"},
        {"attach_point", "holder_point", At(360, 300), false, At(0, 0), "too far from the tip"},
        {"attach_arc", "holder_arc", At(300, 250), true, At(300, 260), "onto the ring's top"},
        {"attach_arc", "holder_arc", At(300, 350), false, At(0, 0), "below the ring"},
        {"attach_point", "holder_arc", At(300, 250), false, At(0, 0), "another holder type"},
    };
    for (const Case& c : cases)
    {
        // A new Creator for each row starts with an empty history, which the counts of 1 and 0
        // below rely on.
        Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
        Object* holder = Make(c.holder, 300, 300);
        Object* part = Make(c.part, 100, 100);
        Drag(editor, part, c.cursor.x.ToInt(), c.cursor.y.ToInt());
        if (c.attached)
        {
            EXPECT_TRUE(Near(part->GetPosition(), c.snapped)) << c.why;
            EXPECT_EQ(HolderOf(part), holder->GetID()) << c.why;
        }
        else
        {
            EXPECT_EQ(part->GetPosition(), c.cursor) << c.why << ": follows the cursor";
            EXPECT_EQ(HolderOf(part), 0) << c.why;
        }
        Drop(editor);
        // A refused drop leaves nothing to undo, so Undo is called only for attached rows. Both
        // ways must end in the same state, which the checks after the branch share.
        EXPECT_EQ(editor.GetHistory().Size(), c.attached ? 1u : 0u) << c.why;
        EXPECT_EQ(Shape(holder).IsAttached(part), c.attached) << c.why;
        if (c.attached)
        {
            EXPECT_TRUE(Near(part->GetPosition(), c.snapped)) << c.why;
            editor.Edits().Undo();
        }
        EXPECT_EQ(part->GetPosition(), At(100, 100)) << c.why;
        EXPECT_EQ(HolderOf(part), 0) << c.why;
        EXPECT_FALSE(Shape(holder).HasAttached()) << c.why;
        // Empties the level for the next row; holder and part must not be used after this.
        editor.Files().ResetLevel();
    }
}

TEST_F(CreatorAttachTest, AFullHolderRefusesAndShowsNoAttachHint)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    Object* full = Make("holder_point", 300, 300);
    Object* free = Make("holder_point", 600, 300);
    Object* ring = Make("holder_arc", 450, 500);
    Object* held = Make("attach_point", 300, 300);
    // Attached through the links and not by an action, so the history stays empty and the later
    // undo cannot touch this pair.
    editor.GetLinks().AttachTo(*held, full);
    ASSERT_EQ(HolderOf(held), full->GetID());
    Object* part = Make("attach_point", 100, 100);

    // A short move that stays far from every holder: the hints must show as soon as the drag is
    // on, not only near a holder.
    Drag(editor, part, 120, 100);
    EXPECT_FALSE(Shape(full).IsHighlightOn()) << "a full holder offers no place";
    EXPECT_TRUE(Shape(free).IsHighlightOn());
    EXPECT_FALSE(Shape(ring).IsHighlightOn()) << "another holder type";
    // Past the full holder: no snap, the held part stays where it is.
    MoveCursor(editor, 310, 300);
    // The cursor is 10 units from the full holder, well within snapping range, so only its being
    // full can explain the refusal.
    editor.Edits().GetCurrentAction()->Update();
    EXPECT_EQ(HolderOf(part), 0);
    EXPECT_EQ(static_cast<MoveAction*>(editor.Edits().GetCurrentAction())->GetAttachTarget(),
              nullptr)
        << "a refusing holder is no target";
    EXPECT_EQ(Shape(full).GetAttachedIDs(), std::vector<int32_t>{held->GetID()});
    // Onto the free one.
    MoveCursor(editor, 610, 310);
    // The same action goes on after the refusal, so the whole drag over three places gives a
    // single history entry.
    editor.Edits().GetCurrentAction()->Update();
    EXPECT_EQ(part->GetPosition(), At(600, 300));
    EXPECT_EQ(HolderOf(part), free->GetID());
    Drop(editor);
    EXPECT_EQ(editor.GetHistory().Size(), 1u);
    EXPECT_FALSE(Shape(free).IsHighlightOn()) << "hints end with the drop";
    // Dragging the held part onto the taken holder's neighbour is refused by the holder.
    EXPECT_FALSE(editor.GetLinks().Accepts(*free, *held));
    // A full holder still accepts the part it already holds, while it turns down another of the
    // same type.
    EXPECT_TRUE(editor.GetLinks().Accepts(*free, *part)) << "it already holds this one";
    editor.Edits().Undo();
    EXPECT_EQ(part->GetPosition(), At(100, 100));
    EXPECT_FALSE(Shape(free).HasAttached());
    EXPECT_EQ(HolderOf(held), full->GetID());
}

TEST_F(CreatorAttachTest, AttachedFlagsComeOnlyFromALockedOrHintableHolder)
{
    struct Case
    {
        bool hintable, locked;             // the part's flags
        bool holderHintable, holderLocked; // the holder's
        bool wantHintable, wantLocked;
    };
    // The rows follow two rules. The part stays locked only if it was locked and the holder is
    // locked too. It stays hintable only if it was hintable and the holder is hintable or locked:
    // in the third row the holder is just locked, yet the part keeps both flags. A holder never
    // gives a part a flag it lacked, as the last two rows show.
    const Case cases[] = {
        {true, true, false, false, false, false}, {true, true, true, false, true, false},
        {true, true, false, true, true, true},    {false, true, true, true, false, true},
        {true, false, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
        Object* holder = Make("holder_point", 300, 300);
        Object* part = Make("attach_point", 100, 100);
        Flags(part).SetHintable(c.hintable);
        Flags(part).SetLocked(c.locked);
        Flags(holder).SetHintable(c.holderHintable);
        Flags(holder).SetLocked(c.holderLocked);
        Drag(editor, part, 305, 305);
        Drop(editor);
        // Stops here if the drop did not attach, since the undo below would then have no action to
        // take back.
        ASSERT_EQ(editor.GetHistory().Size(), 1u);
        EXPECT_EQ(Flags(part).IsHintable(), c.wantHintable);
        EXPECT_EQ(Flags(part).IsLocked(), c.wantLocked);
        editor.Edits().Undo();
        EXPECT_EQ(Flags(part).IsHintable(), c.hintable);
        EXPECT_EQ(Flags(part).IsLocked(), c.locked);
        editor.Files().ResetLevel();
    }
}

TEST_F(CreatorAttachTest, ReturnAndUndoGiveTheHolderItsPartBack)
{
    TestSupport::StandInSession builder(CreatorKind::kBuilder);
    Object* holder = Make("holder_point", 300, 300);
    Object* part = Make("attach_point", 100, 100);
    builder.GetLinks().AttachTo(*part, holder);
    ASSERT_TRUE(Shape(holder).IsAttached(part));
    // The constructor itself carries out the return, so its effect is checked straight away; the
    // one object left in the level is the holder.
    ReturnAction ret(&builder, {part}, &builder.GetStock(), nullptr);
    EXPECT_FALSE(Shape(holder).HasAttached());
    EXPECT_EQ(TestSupport::LevelSimulator()->GetCurrentObjects().size(), 1u);
    EXPECT_FALSE(ret.Undo());
    // The same part pointer and ID are used after the undo, so the action has to bring back the
    // very object it took out, not a new copy.
    EXPECT_EQ(Shape(holder).GetAttachedIDs(), std::vector<int32_t>{part->GetID()});
    EXPECT_EQ(HolderOf(part), holder->GetID());
    // The part returns to its place on the holder, not to (100, 100) where it was made.
    EXPECT_EQ(part->GetPosition(), At(300, 300));
}

TEST_F(CreatorAttachTest, APuzzleSetUpLetsGoOfWhatGoesIntoTheToolbar)
{
    Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
    Object* holder = Make("holder_point", 300, 300);
    Object* part = Make("attach_point", 300, 300);
    Object* post = Make("holder_point", 600, 300);
    Object* fixed = Make("attach_point", 600, 300);
    builder.GetLinks().AttachTo(*part, holder);
    builder.GetLinks().AttachTo(*fixed, post);
    // Each pair is split: one locked holder with a loose part, one loose holder with a locked
    // part. The locks are set after attaching because, as the flag test shows, a part dropped on
    // an unlocked holder loses its lock, and post is unlocked.
    Flags(holder).SetLocked(true);
    Flags(fixed).SetLocked(true);
    LuaTable level;
    ASSERT_TRUE(builder.ModeAs<Builder>()->RefreshToolbarItems(level));
    // The part and the post went into the toolbar; what stays holds nothing and is held by
    // nothing.
    EXPECT_EQ(TestSupport::LevelSimulator()->GetCurrentObjects(),
              (std::vector<Object*>{holder, fixed}));
    EXPECT_FALSE(Shape(holder).HasAttached());
    EXPECT_EQ(HolderOf(fixed), 0);
    EXPECT_EQ(builder.GetToolbar().CountAvailable(), 2u);
}
} // namespace

TEST_F(CreatorAttachTest, PlatformPicturesAndScreenButtonsComeFromTheLevelAndTheScreen)
{
    std::ofstream(m_dir + "objects/slab.lua")
        << "ObjectData = { Extensions = { PlatformExtension = {}, LevelEditorExtension = {} } }\n";
    std::filesystem::create_directories(m_dir + "gui");
    // The hit box is relative to the widget's position, so the button covers x from 450 to 550 and
    // y from 280 to 320. That takes in (500, 300) and leaves out (300, 300).
    std::ofstream(m_dir + "gui/builder_screen.lua")
        << "widgets = { { name = \"Probe\", position = { 500, 300 }, width = 100, height = 40, "
           "hit_top_left = { -50, -20 }, hit_bottom_right = { 50, 20 }, button_ext = {} } }\n";
    {
        TestSupport::StandInSession editor(CreatorKind::kLevelEditor);
        Object* slab = Make("slab", 300, 300);
        auto* platform = slab->GetExtension<PlatformExtension>();
        const std::string before = platform->GetImageSystemPath();
        const std::string picture = "DATA:images/attach/holder_line.png";
        struct Case
        {
            std::string image;
            std::string shown; // the picture while the action stands
        };
        // In the second row the path is refused and the old picture stays. Undo must leave that
        // picture in place as well, although the action changed nothing.
        const Case cases[] = {{picture, picture}, {"/etc/passwd", before}};
        for (const Case& c : cases)
        {
            ChangePlatformAction change(&editor, {slab}, c.image);
            EXPECT_EQ(platform->GetImageSystemPath(), c.shown) << c.image;
            EXPECT_EQ(editor.GetLinks().PlatformImage(*slab), c.shown) << c.image;
            change.Undo();
            EXPECT_EQ(platform->GetImageSystemPath(), before) << c.image;
        }
        EXPECT_FALSE(editor.GetLinks().IsEmotionPlatform(*slab));
        // Takes the slab out before the second half, where another object is placed at the same
        // (300, 300) and must count as not blocked.
        editor.GetSimulator().Clear();
    }
    {
        // In the Builder an item may not lie on a button of its screen.
        Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
        Object* onButton = Make("holder_point", 500, 300);
        Object* beside = Make("holder_point", 300, 300);
        EXPECT_TRUE(builder.GetLinks().IsOnButton(Vector2(500.0f, 300.0f)));
        // Both objects come from the same blueprint and differ only in place, so the button alone
        // decides the two answers.
        EXPECT_TRUE(IsAnyObjectBlocked(&builder.Edits(), {onButton}));
        EXPECT_FALSE(IsAnyObjectBlocked(&builder.Edits(), {beside}));
    }
}
