// Platforms and emotion platforms: the picture shown and collided with, decorations, hit
// zones, the pictures a level file may name, saving and loading, and the emotion platform's
// pictures, bounds and switch with the hero's emotion.
#include "ExtensionTestSupport.h"
#include "animation/Animation.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "extensions/CollisionRules.h"
#include "extensions/EmotionManager.h"
#include "extensions/EmotionPlatformExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/PlatformExtension.h"
#include "graphicsengine/Texture.h"
#include "object/Object.h"
#include "physics/MaskQueries.h"
#include "physics/Model.h"
#include "scenes/ExtensionScene.h"
#include "script/LuaTable.h"

#include <cstring>

using namespace ExtensionTest;

namespace
{
// Each picture's width tells which one is in use: start 20, rock and the decor vine 40, rock's hit
// zone 60, plain 80. The width checks in the tests rest on these numbers, so a picture whose size
// changes here needs its expectations changed too.
class PlatformTest : public ExtensionFixture
{
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        // Every pixel is solid, so any point inside a picture is also a solid point of its mask.
        const auto solid = [](int, int) { return true; };
        WritePicture("images/p/start.png", 20, 10, solid);
        WritePicture("images/p/rock.png", 40, 20, solid);
        WritePicture("images/p/rock_hitzone.png", 60, 30, solid);
        WritePicture("images/p/vine_decor_a.png", 40, 20, solid);
        WritePicture("images/p/plain.png", 80, 8, solid);
        // The origin (10, 5) is the centre of the 20 x 10 picture.
        WriteFrameList("images/p/start.anim", {{"images/p/start.png", 10, 5}});
        // The base image and the motion's frame are the same picture, so a new ledge is 20 wide
        // whichever of the two is shown. Only a later SetBaseImage makes a difference that can be
        // seen.
        WriteBlueprint("ledge", R"(
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        PlatformExtension = { base_image = "DATA:images/p/start.png" },
        PositionExtension = {},
        PhysicsExtension = {},
    },
    MotionModel = { Motions = { { Name = "ledge", Animations = {
        { Path = "DATA:images/p/start.anim", Name = "ledge", MinFreq = 0, MaxFreq = 0 } } } } },
}
)");
        // The crate has no platform extension but plays the same start.anim as the ledge. It
        // serves as the other body in the collision test, and later as the witness that a
        // platform's picture has not leaked into the shared animation file.
        WriteBlueprint("crate", R"(
ObjectData = { Extensions = { PositionExtension = {}, PhysicsExtension = {} },
    MotionModel = { Motions = { { Name = "ledge", Animations = {
        { Path = "DATA:images/p/start.anim", Name = "ledge", MinFreq = 0, MaxFreq = 0 } } } } } }
)");
    }
    // The result is dereferenced unchecked, so pass only objects whose blueprint lists
    // PlatformExtension; the crate is not one.
    static PlatformExtension& Platform(Object* object)
    {
        return *object->GetExtension<PlatformExtension>();
    }
    // An object without a frame counts as 0 wide, so a lost picture fails the width comparison
    // instead of crashing the test.
    static int ShownWidth(Object* object)
    {
        const SpritePtr frame = object->GetCurrentFrame();
        return frame ? frame->GetWidth() : 0;
    }
};
} // namespace

// The picture replaces the default motion's frame, centred, and is what the body collides
// with; a "_hitzone" companion becomes the object's hit zone, and a picture without one
// clears an earlier hit zone.
TEST_F(PlatformTest, PictureFrameShapeAndHitZone)
{
    Object* ledge = Create("ledge");
    ASSERT_NE(ledge, nullptr);
    EXPECT_EQ(Platform(ledge).GetBaseImage(), "DATA:images/p/start.png");
    EXPECT_EQ(ShownWidth(ledge), 20);
    // SetUp writes no start_hitzone.png, so the first picture brings no hit zone.
    EXPECT_EQ(Platform(ledge).GetHitZone(), nullptr);

    ASSERT_TRUE(Platform(ledge).SetBaseImage("DATA:images/p/rock.png"));
    EXPECT_EQ(ShownWidth(ledge), 40);
    // The picture is 40 wide, so a centred origin lies at 40 / 2 = 20.
    EXPECT_EQ(ledge->GetCurrentFrame()->GetOffset().x, 20.0f) << "origin at the centre";
    const BitMask* mask = ledge->GetModel()->GetCollision().GetMask();
    ASSERT_NE(mask, nullptr);
    // The mask is only required to cover the 40 x 20 picture; it may be larger.
    EXPECT_EQ(mask->GetWidth() >= 40 && mask->GetHeight() >= 20, true);
    ASSERT_NE(Platform(ledge).GetHitZone(), nullptr);
    EXPECT_EQ(ledge->GetCustomImage(), Platform(ledge).GetHitZone().get());
    // The shown frame is still 40 wide here: the object's width of 60 comes from rock_hitzone.png
    // alone.
    EXPECT_EQ(ledge->GetWidth(), Fixed(60)) << "the hit zone sets the object's size";

    // plain.png has no companion, so the 60 of the earlier hit zone must give way to the picture's
    // own 80.
    ASSERT_TRUE(Platform(ledge).SetBaseImage("DATA:images/p/plain.png"));
    EXPECT_EQ(Platform(ledge).GetHitZone(), nullptr);
    EXPECT_EQ(ledge->GetCustomImage(), nullptr);
    EXPECT_EQ(ledge->GetWidth(), Fixed(80));
}

// A "_decor_" picture makes a decoration that collides with nothing; a picture without it
// makes the platform collide again.
TEST_F(PlatformTest, DecorCollidesWithNothing)
{
    scenes::ExtensionScene scene;
    Object* ledge = scene.Add("ledge", Vector2F(100, 100));
    Object* crate = scene.Add("crate", Vector2F(100, 100));
    // This first check shows that the pair can collide at all, so the refusals below are due to
    // the decor picture and not to how the two objects are set up.
    EXPECT_TRUE(CollisionFilter::CanCollide(ledge, crate));
    ASSERT_TRUE(Platform(ledge).SetBaseImage("DATA:images/p/vine_decor_a.png"));
    EXPECT_TRUE(Platform(ledge).IsDecor());
    EXPECT_FALSE(CollisionFilter::CanCollide(ledge, crate));
    // The filter is asked in both orders, because the decoration may be either the first or the
    // second object of a pair.
    EXPECT_FALSE(CollisionFilter::CanCollide(crate, ledge));
    // rock.png has the same size and solidity as the vine, so it is the name that turns collisions
    // back on.
    ASSERT_TRUE(Platform(ledge).SetBaseImage("DATA:images/p/rock.png"));
    EXPECT_FALSE(Platform(ledge).IsDecor());
    EXPECT_TRUE(CollisionFilter::CanCollide(ledge, crate));
}

// Pictures reach platforms from level files: only the game's data aliases are taken.
TEST_F(PlatformTest, OnlyDataPicturesAreTaken)
{
    // The accepted rows show that the alias may be in either case, that backslashes pass as
    // separators and that a space is allowed. The refused ones cover other aliases, absolute
    // paths, an alias with nothing after it, a line break, and ".." anywhere in the path:
    // "images/../../x.png" first returns to the data root and then climbs above it.
    const std::pair<const char*, bool> cases[] = {
        {"DATA:images/p/rock.png", true},
        {"data:Images/p/rock.png", true},
        {"DATA:images\\p\\rock.png", true},
        {"LEVELS:game/level1 images/sky.png", true},
        {"APPDATA:settings.ini", false},
        {"CLOUD:profiles/profile.prf", false},
        {"LOG:game.log", false},
        {"ROOT:alias.lua", false},
        {"DATA:../settings.ini", false},
        {"DATA:images/../../x.png", false},
        {"DATA:/etc/passwd", false},
        {"/etc/passwd", false},
        {"C:\\windows\\x.png", false},
        {"DATA:", false},
        {"", false},
        {"DATA:images/p/rock.png\nx", false},
    };
    for (const auto& [path, allowed] : cases)
        EXPECT_EQ(PlatformExtension::IsAllowedImagePath(path), allowed) << path;

    Object* ledge = Create("ledge");
    LogCapture log;
    // A refusal must leave no half-made change: the call returns false, logs, and the platform
    // still names its earlier picture.
    EXPECT_FALSE(Platform(ledge).SetBaseImage("APPDATA:settings.ini"));
    EXPECT_TRUE(log.Contains("Platform picture refused"));
    EXPECT_EQ(Platform(ledge).GetBaseImage(), "DATA:images/p/start.png");
    // A null path is refused with false like a bad one.
    EXPECT_FALSE(Platform(ledge).SetBaseImage(nullptr));
}

// Save writes both pictures; Load takes them back (a refused picture logged and left out);
// a restart shows the current picture again, changed during play or not.
TEST_F(PlatformTest, SaveLoadAndRestart)
{
    Object* ledge = Create("ledge");
    ASSERT_TRUE(Platform(ledge).SetBaseImage("DATA:images/p/rock.png"));
    // The custom name is kept beside the base image and does not replace it: after the load both
    // are expected back, and the picture shown is still rock.png.
    Platform(ledge).SetCustomBaseImage("my_rock");
    LuaTable table;
    table.CreateState({});
    Platform(ledge).Save(table);
    // The copy starts on the 20-wide start.png, so its width of 40 after Load proves that the
    // picture was applied and not just its name stored.
    Object* copy = Create("ledge");
    Platform(copy).Load(table);
    EXPECT_EQ(Platform(copy).GetBaseImage(), "DATA:images/p/rock.png");
    EXPECT_EQ(Platform(copy).GetCustomBaseImage(), "my_rock");
    EXPECT_EQ(ShownWidth(copy), 40);

    // The table has the layout Load reads, but its base_image uses an alias that platforms may not
    // name. The copy must stay on the rock.png it took from the first load.
    const std::string hostile =
        "PlatformExtension = { base_image = \"APPDATA:settings.ini\", custom_base_image = \"x\" }";
    LuaTable bad;
    ASSERT_TRUE(bad.LoadDataBuffer(hostile.data(), hostile.size(), "hostile"));
    LogCapture log;
    Platform(copy).Load(bad);
    EXPECT_TRUE(log.Contains("Platform picture refused"));
    EXPECT_EQ(Platform(copy).GetBaseImage(), "DATA:images/p/rock.png");

    // The start state is saved while rock.png (40 wide) is shown and the picture then changes to
    // plain.png (80 wide). A Reset that restored the picture would give 40.
    ledge->SaveStartState();
    ASSERT_TRUE(Platform(ledge).SetBaseImage("DATA:images/p/plain.png"));
    ledge->Reset();
    EXPECT_EQ(ShownWidth(ledge), 80) << "the picture is not part of the start state";
    EXPECT_EQ(Platform(ledge).GetImageAliasedPath(), "DATA:images/p/plain.png");
}

namespace
{
class EmotionPlatformTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        const auto solid = [](int, int) { return true; };
        // All four are 40 x 10, so a width tells an emotion picture from the 20-wide start.png but
        // not one emotion from another; for that the tests compare paths. No blueprint names
        // t_extra.png: it is there for the defaults file of one test.
        for (const char* mood : {"happy", "scared", "angry", "extra"})
            WritePicture(std::string("animations/platforms/t_") + mood + ".png", 40, 10, solid);
        // The "inactive" motion shows the same start.png as "ledge", so the tests tell the two
        // apart by the motion's name and not by the picture.
        WriteFrameList("images/p/faded.anim", {{"images/p/start.png", 10, 5}});
        // The order matters, since an emotion id is an index into this list: 0 is happy, 1 scared
        // and 2 angry.
        WriteBlueprint("mood_ledge", MoodLedge("emotions = { \"t_happy.png\", \"t_scared.png\", "
                                               "\"t_angry.png\" }"));
        WriteBlueprint("bare_ledge", MoodLedge(""));
        for (const char* mood : {"happy", "scared", "angry"})
        {
            std::string text = R"(
ObjectData = { DoesNotAnimate = true, Extensions = {
    EmotionExtension = { emotion = "EMOTION" }, PositionExtension = {}, PhysicsExtension = {} } }
)";
            // The search is case-sensitive, so it skips "EmotionExtension" and the key "emotion"
            // and finds the upper-case placeholder, whose 7 letters are replaced by the mood.
            text.replace(text.find("EMOTION"), 7, mood);
            WriteBlueprint(std::string("hero_") + mood, text);
        }
    }
    // The argument is pasted as it stands into the emotion extension's table, so it must be valid
    // Lua fields; an empty string gives a platform without pictures.
    static std::string MoodLedge(const std::string& emotions)
    {
        return R"(
ObjectData = {
    DoesNotMove = true,
    Extensions = {
        PlatformExtension = { base_image = "DATA:images/p/start.png" },
        EmotionPlatformExtension = { )" +
               emotions + R"( },
        PositionExtension = {},
        PhysicsExtension = {},
    },
    MotionModel = { Motions = {
        { Name = "ledge", Animations = {
            { Path = "DATA:images/p/start.anim", Name = "ledge", MinFreq = 0, MaxFreq = 0 } } },
        { Name = "inactive", Animations = {
            { Path = "DATA:images/p/faded.anim", Name = "faded", MinFreq = 0, MaxFreq = 0 } } } },
        DefaultAnimation = "ledge" },
}
)";
    }
    static EmotionPlatformExtension& Mood(Object* object)
    {
        return *object->GetExtension<EmotionPlatformExtension>();
    }
    // A failed ASSERT returns from this helper only, and the calling test runs on.
    static void AddHeroes(scenes::ExtensionScene& scene)
    {
        for (const char* mood : {"hero_happy", "hero_scared", "hero_angry"})
            ASSERT_NE(scene.AddHero(mood, Vector2F(0, 0)), nullptr);
    }
};
} // namespace

// The default file's pictures come first, the blueprint's after: emotion ids index the
// combined list. Setting an emotion shows its picture through the platform extension.
TEST_F(EmotionPlatformTest, PicturesFollowTheEmotion)
{
    // The defaults must be on disk before Create, which reads them while it builds the object.
    WriteExtensionDefaults("EmotionPlatformExtension",
                           "EmotionPlatformExtension = { emotions = { \"t_extra.png\" } }");
    Object* ledge = Create("mood_ledge");
    ASSERT_NE(ledge, nullptr);
    const std::vector<std::string> expected = {"t_extra.png", "t_happy.png", "t_scared.png",
                                               "t_angry.png"};
    EXPECT_EQ(Mood(ledge).GetPictures(), expected);
    // Angry is 2, and the combined list is extra 0, happy 1, scared 2, angry 3. The extra picture
    // in front shifts the rest by one, so t_scared.png is shown while the emotion itself stays
    // Angry.
    ASSERT_TRUE(Mood(ledge).SetCurrentEmotion(EMOTION_Angry));
    EXPECT_EQ(Platform(ledge).GetBaseImage(), "DATA:Animations/Platforms/t_scared.png");
    EXPECT_EQ(Mood(ledge).GetCurrentEmotion(), EMOTION_Angry);
}

// A level file's emotion index is checked: outside 0-2 it is refused and the platform keeps
// its emotion; a platform loaded without its table shows its parameter's emotion; a platform
// without pictures takes its emotion without a crash.
TEST_F(EmotionPlatformTest, LoadChecksTheIndex)
{
    Object* ledge = Create("mood_ledge");
    struct Case
    {
        const char* text;
        int emotion;
        bool warned;
    };
    // The cases share one ledge and depend on their order. The first leaves it at 0, the second
    // sets 2, and the last three must keep that 2. A value that is not a number is treated as
    // absent, so it changes nothing and logs no warning.
    const Case cases[] = {
        {"Other = {}", 0, false},
        {"EmotionPlatform = { current_emotion = 2 }", 2, false},
        {"EmotionPlatform = { current_emotion = 7 }", 2, true},
        {"EmotionPlatform = { current_emotion = -1 }", 2, true},
        {"EmotionPlatform = { current_emotion = 'x' }", 2, false},
    };
    const char* const pictures[] = {"t_happy.png", "t_scared.png", "t_angry.png"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LuaTable table;
        ASSERT_TRUE(table.LoadDataBuffer(c.text, std::strlen(c.text), "level"));
        LogCapture log;
        Mood(ledge).Load(table);
        EXPECT_EQ(Mood(ledge).GetCurrentEmotion(), c.emotion);
        EXPECT_EQ(log.Contains("no emotion"), c.warned);
        // The picture is checked along with the id, so a refused index may alter neither.
        EXPECT_EQ(Platform(ledge).GetBaseImage(),
                  std::string("DATA:Animations/Platforms/") + pictures[c.emotion]);
    }
    Object* bare = Create("bare_ledge");
    LogCapture log;
    // A missing picture is not a failure: the call returns true and the emotion is stored, while
    // the log notes the gap and the base image stays.
    EXPECT_TRUE(Mood(bare).SetCurrentEmotion(EMOTION_Scared));
    EXPECT_EQ(Mood(bare).GetCurrentEmotion(), EMOTION_Scared);
    EXPECT_TRUE(log.Contains("no picture for emotion 1"));
    EXPECT_EQ(Platform(bare).GetBaseImage(), "DATA:images/p/start.png");

    LuaTable saved;
    saved.CreateState({});
    Mood(ledge).Save(saved);
    ASSERT_TRUE(saved.PushTable("EmotionPlatform"));
    // -1 is no valid emotion, so a value that was never read cannot pass for a saved one.
    int emotion = -1;
    EXPECT_TRUE(saved.GetInt("current_emotion", &emotion));
    EXPECT_EQ(emotion, Mood(ledge).GetCurrentEmotion());
}

// At the start only the platforms of the hero's emotion collide, are in the terrain and show
// their picture; the others play "inactive" without collisions. A change of hero switches the
// platforms of the two emotions.
TEST_F(EmotionPlatformTest, OnlyPlatformsOfTheHerosEmotionCollide)
{
    // Each of the three hero emotions gets a fresh scene with one platform per emotion, so all
    // nine pairings are checked.
    for (int heroEmotion = 0; heroEmotion < EMOTION_Count; ++heroEmotion)
    {
        SCOPED_TRACE(heroEmotion);
        scenes::ExtensionScene scene;
        AddHeroes(scene);
        ASSERT_TRUE(scene.Emotions().SetEmotion(heroEmotion));
        Object* ledges[EMOTION_Count];
        for (int id = 0; id < EMOTION_Count; ++id)
        {
            // The platforms stand at x = 100, 200 and 300. Their centred pictures are 40 wide and
            // reach 20 to each side, so they never overlap, and a terrain bit at one position can
            // come only from that platform.
            ledges[id] = scene.Add("mood_ledge", Vector2F(100 + 100 * id, 400));
            ASSERT_TRUE(Mood(ledges[id]).SetCurrentEmotion(id));
        }
        scene.Start();
        for (int id = 0; id < EMOTION_Count; ++id)
        {
            const bool match = id == heroEmotion;
            EXPECT_EQ(Mood(ledges[id]).MatchesCurrentEmotion(), match) << id;
            EXPECT_EQ(ledges[id]->GetExtension<PhysicsExtension>()->IsCollisionEnabled(), match)
                << id;
            EXPECT_EQ(std::string(ledges[id]->GetMotionModel()->GetCurrentMotionName()),
                      match ? "ledge" : "inactive")
                << id;
            const Vector2F top(Fixed(100 + 100 * id), Fixed(400));
            // The query takes the terrain's position as well, because the point is in world
            // coordinates and the mask has its own origin.
            EXPECT_EQ(MaskBitAtPoint(*scene.Terrain().GetMask(), scene.Terrain().position, top),
                      match)
                << id;
        }
    }

    scenes::ExtensionScene scene;
    AddHeroes(scene);
    // This platform is given no emotion and so keeps its starting one, 0, which is happy.
    Object* happy = scene.Add("mood_ledge", Vector2F(200, 400));
    Object* angry = scene.Add("mood_ledge", Vector2F(400, 400));
    ASSERT_TRUE(Mood(angry).SetCurrentEmotion(EMOTION_Angry));
    scene.Start();
    // Here the emotion changes after Start. No step runs before the checks, so collisions and
    // terrain must already have switched when the call returns.
    scene.Emotions().ChangeEmotion(EMOTION_Angry);
    EXPECT_FALSE(happy->GetExtension<PhysicsExtension>()->IsCollisionEnabled());
    EXPECT_TRUE(angry->GetExtension<PhysicsExtension>()->IsCollisionEnabled());
    EXPECT_FALSE(
        MaskBitAtPoint(*scene.Terrain().GetMask(), scene.Terrain().position, Vector2F(200, 400)));
    EXPECT_TRUE(
        MaskBitAtPoint(*scene.Terrain().GetMask(), scene.Terrain().position, Vector2F(400, 400)));
}

// A platform's picture stays in its own frame: objects made after it that show the same
// animation file (another platform's toolbar look, a crate) show the file's frames, not the
// platform's picture nor the default one.
TEST_F(EmotionPlatformTest, LaterObjectsShowTheFileNotAPlatformsPicture)
{
    const auto solid = [](int, int) { return true; };
    WritePicture("images/default.png", 8, 8, solid);
    // Unlike mood_ledge, this blueprint names no base image, so until an emotion is set the
    // platform has only the frame of start.anim, the file the crate plays too.
    WriteBlueprint("plain_mood", R"(
ObjectData = {
    DoesNotMove = true,
    Extensions = {
        PlatformExtension = {},
        EmotionPlatformExtension = { emotions = { "t_happy.png", "t_scared.png", "t_angry.png" } },
        PositionExtension = {},
        PhysicsExtension = {},
    },
    MotionModel = { Motions = {
        { Name = "platform", Animations = {
            { Path = "DATA:images/p/start.anim", Name = "ledge", MinFreq = 0, MaxFreq = 0 } } } },
        DefaultAnimation = "platform" },
}
)");
    // The rounds build on each other: from the second on, the new platform and crate are made
    // after earlier platforms have already put their pictures in place of the same file's frame.
    for (int i = 0; i < 3; ++i)
    {
        Object* ledge = Create("plain_mood");
        ASSERT_NE(ledge, nullptr);
        ASSERT_TRUE(Mood(ledge).SetCurrentEmotion(EMOTION_Scared));
        EXPECT_EQ(ShownWidth(ledge), 40) << "platform " << i << " shows its emotion";
        Object* crate = Create("crate");
        ASSERT_NE(crate, nullptr);
        const SpritePtr frame = crate->GetCurrentFrame();
        ASSERT_TRUE(frame && frame->GetTexture());
        // The source path names the file behind the frame, so it rules out both the emotion
        // picture and the default one.
        EXPECT_EQ(frame->GetTexture()->GetSourcePath(), "DATA:images/p/start.png")
            << "object made after platform " << i;
    }
}
