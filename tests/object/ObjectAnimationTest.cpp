// Objects and their animation: the motion model from the blueprint, frames, sizes, reset, the
// script handle and hit tests against the current frame.
#include "ObjectTestSupport.h"
#include "animation/Animation.h"
#include "animation/AnimationFormat.h"
#include "animation/LuaLibAnimation.h"
#include "animation/MotionModel.h"
#include "graphicsengine/GLFunctions.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/ImageWriter.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "object/ObjectScript.h"
#include "physics/Model.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"
#include "util/Random.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <string>
#include <tuple>
#include <vector>

using namespace ObjectTest;

namespace
{
// Frame f<i> of "still" is (i + 2) wide and 5 high; "wave" frames are 7 x 6.
const char* const kBlueprint = R"(
ObjectData = {
    DoesNotMove = true,
    %FLAGS%
    MotionModel = {
        Motions = {
            { Name = "idle", Animations = {
                { Path = "DATA:animations/t/still.anim", Name = "still", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "fidget", Animations = {
                { Path = "DATA:animations/t/still.anim", Name = "a", MinFreq = 0, MaxFreq = 1 },
                { Path = "DATA:animations/t/wave.anim", Name = "b", MinFreq = 0, MaxFreq = 2 } } },
            { Name = "wave", Animations = {
                { Path = "DATA:animations/t/wave.anim", Name = "wave", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "idle",
    },
}
function OnInit()
    model = this:GetMotionModel()
    initMotion = model:GetCurrentMotionName()
end
function Wave() this:SetMotion("wave") end
function Fidget() this:SetMotion("fidget") end
function ModelMotion() return model:GetCurrentMotionName() end
)";

// Writes small pictures, animation files and blueprints into the test's data directory, so each
// test creates real objects from known input. Frame widths are chosen to differ, which lets a test
// tell the current frame from its width alone. Subclasses replace StartRendering and StopRendering
// to draw in a window, or extend SetUp to use other data. The order matters: files first, then the
// sprite services, then objects, and the reverse when cleaning up.
class ObjectAnimationTest : public ObjectFixture
{
protected:
    // The base comes first because the directories below are made under its data path. Rendering
    // starts last, when the files are in place.
    void SetUp() override
    {
        ObjectFixture::SetUp();
        // The blueprint's OnInit already calls a method of the motion model, so the animation
        // library must be installed before an object is created.
        InstallLuaLibAnimation();
        std::filesystem::create_directories(m_dataDir + "animations/t");
        std::filesystem::create_directories(m_dataDir + "images");
        WritePng("images/default.png", 2, 2);
        Anim::AnimFileLayout still;
        // Gives widths 2, 3 and 4 for frames 0, 1 and 2.
        for (int i = 0; i < 3; ++i)
        {
            const std::string name = "animations/t/f" + std::to_string(i) + ".png";
            WritePng(name, i + 2, 5);
            still.standard.push_back({0, 0, name});
        }
        WriteFile("animations/t/still.anim", Anim::WriteAnimFile(still));
        WritePng("animations/t/w.png", 7, 6);
        // The same picture twice makes a motion that lasts two frames while its size stays the
        // same.
        WriteFile("animations/t/wave.anim",
                  Anim::WriteAnimFile(
                      {{{0, 0, "animations/t/w.png"}, {0, 0, "animations/t/w.png"}}, {}, 0}));
        WriteBlueprint("mover", Blueprint(""));
        StartRendering();
    }
    // Objects go before the sprite and texture managers, since their models still refer to frames.
    void TearDown() override
    {
        // Loops over a copy of the list, because removing an object changes the manager's own.
        for (Object* object : std::vector<Object*>(ObjectManager::GetInstance()->GetObjects()))
            ObjectManager::GetInstance()->RemoveObject(object);
        StopRendering();
        ObjectFixture::TearDown();
    }
    // Textures and sprites without a window.
    virtual void StartRendering()
    {
        // Textures are created before sprites, and StopRendering destroys them the other way
        // round.
        TextureManager::Create();
        SpriteManager::Create();
    }
    virtual void StopRendering()
    {
        SpriteManager::Destroy();
        TextureManager::Destroy();
    }
    // Puts extra fields into ObjectData in place of the 7 characters of %FLAGS%. The caller
    // supplies the trailing comma; an empty text leaves the table as it is.
    static std::string Blueprint(const std::string& flags)
    {
        std::string text = kBlueprint;
        text.replace(text.find("%FLAGS%"), 7, flags);
        return text;
    }
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before anything reads it.
        std::ofstream(m_dataDir + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // White; with solidColumns >= 0 only the columns left of it are opaque.
    void WritePng(const std::string& name, int width, int height, int solidColumns = -1)
    {
        gfx::RgbaPicture picture;
        picture.width = width;
        picture.height = height;
        // Four bytes of 255 per pixel make it white and fully opaque.
        picture.pixels.assign(size_t(width) * height * 4, 255);
        // Clears the alpha byte, the fourth of each pixel, from column solidColumns on. For width
        // 40 and 20 solid columns, pixel 65 is column 25 and becomes clear. The default of -1
        // skips the loop.
        for (int i = 0; solidColumns >= 0 && i < width * height; ++i)
            if (i % width >= solidColumns)
                picture.pixels[size_t(i) * 4 + 3] = 0;
        WriteFile(name, gfx::EncodePng(picture));
    }
    // Runs OnInit as well, so the script has stored its model handle by the time a test gets the
    // object. Null is passed on for the caller to check.
    Object* Create(const char* name = "mover")
    {
        Object* object = ObjectManager::GetInstance()->CreateObject(name);
        if (object)
            object->OnInit(false);
        return object;
    }
    // An update of exactly this length moves a running animation on by one frame.
    static Fixed FrameTime() { return Fixed::FromRaw(Anim::Animation::kDefaultFrameDurationRaw); }
    // -1 stands for no frame, so a missing one shows up as a wrong width and not as a crash.
    static int FrameWidth(const Object& object)
    {
        const SpritePtr frame = object.GetCurrentFrame();
        return frame ? frame->GetWidth() : -1;
    }
    // An object without a motion model gives an empty name.
    static std::string MotionName(const Object& object)
    {
        return object.GetMotionModel() ? object.GetMotionModel()->GetCurrentMotionName() : "";
    }
    std::string ScriptString(Object* object, const char* name)
    {
        std::string value;
        object->GetScript().GetString(name, &value);
        return value;
    }
};
} // namespace

TEST_F(ObjectAnimationTest, BlueprintMotionModelGivesFramesAndSize)
{
    Object* object = Create();
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->GetMotionModel(), nullptr);
    EXPECT_EQ(object->GetMotionModel()->GetMotions().size(), 3u);
    EXPECT_EQ(MotionName(*object), "idle");
    ASSERT_NE(object->GetCurrentFrame(), nullptr);
    // 2 is the width of frame 0: creation and OnInit do not step the animation.
    EXPECT_EQ(FrameWidth(*object), 2);

    struct Case
    {
        Fixed sx, sy;
        Fixed width, height;
    };
    // The size is that of the frame times the scale, side by side: 2 x 5 at (3, 2) becomes 6 x 10,
    // and at (1/2, 0) it becomes 1 x 5.
    const Case cases[] = {
        {Fixed(1), Fixed(1), Fixed(2), Fixed(5)},
        {Fixed(3), Fixed(2), Fixed(6), Fixed(10)},
        // An exact zero component leaves that side unscaled.
        {Fixed(0), Fixed(2), Fixed(2), Fixed(10)},
        {Fixed(1) / 2, Fixed(0), Fixed(1), Fixed(5)},
    };
    for (const Case& c : cases)
    {
        object->SetScale(Vector2F(c.sx, c.sy));
        EXPECT_EQ(object->GetWidth(), c.width) << c.sx.ToDouble() << "," << c.sy.ToDouble();
        EXPECT_EQ(object->GetHeight(), c.height) << c.sx.ToDouble() << "," << c.sy.ToDouble();
    }
}

TEST_F(ObjectAnimationTest, UpdatesStepFramesUnlessTheBlueprintDoesNotAnimate)
{
    // The same blueprint with one flag added, so that flag alone accounts for any difference from
    // the mover.
    WriteBlueprint("statue", Blueprint("DoesNotAnimate = true,"));
    Object* mover = Create();
    Object* statue = Create("statue");
    ASSERT_TRUE(mover && statue);
    std::vector<int> moverWidths, statueWidths;
    for (int step = 0; step < 5; ++step)
    {
        mover->Update(FrameTime());
        statue->Update(FrameTime());
        moverWidths.push_back(FrameWidth(*mover));
        statueWidths.push_back(FrameWidth(*statue));
    }
    // Creation shows width 2, so the first update already gives 3; after 4 the animation starts
    // over.
    EXPECT_EQ(moverWidths, (std::vector<int>{3, 4, 2, 3, 4}));
    EXPECT_EQ(statueWidths, (std::vector<int>{2, 2, 2, 2, 2}));
    // The object's size follows the frame now shown, and is not fixed by the first one.
    EXPECT_EQ(mover->GetWidth(), Fixed(4));
}

TEST_F(ObjectAnimationTest, SetMotionPlaysOnceAndFallsBackToTheDefault)
{
    Object* object = Create();
    ASSERT_NE(object, nullptr);
    object->SetMotion("wave");
    EXPECT_EQ(MotionName(*object), "wave");
    EXPECT_EQ(object->GetWidth(), Fixed(7));
    EXPECT_EQ(object->GetHeight(), Fixed(6));
    // The bound of 4 updates is more than the two frames of "wave" need. If the motion never
    // ended, the test would fail below instead of looping forever.
    for (int step = 0; step < 4 && MotionName(*object) == "wave"; ++step)
        object->Update(FrameTime());
    EXPECT_EQ(MotionName(*object), "idle");

    LogCapture log;
    // An unknown name is only logged, and the motion already playing goes on.
    object->SetMotion("nothing");
    EXPECT_TRUE(log.Contains("'nothing' motion does not exist!"));
    EXPECT_EQ(MotionName(*object), "idle");
}

TEST_F(ObjectAnimationTest, ResetReplaysTheSameFramesFromTheStartState)
{
    Object* object = Create();
    ASSERT_NE(object, nullptr);
    // Two steps bring the animation to its third frame, so the saved state differs from that of a
    // new object.
    for (int step = 0; step < 2; ++step)
        object->Update(FrameTime());
    object->SaveStartState();

    using Sample = std::tuple<std::string, std::string, int>;
    // Records motion, animation and frame width after each of 40 steps, with script calls at fixed
    // steps. "fidget" chooses between two animations at random, so two runs agree only if the
    // random sequence is the same too.
    auto run = [&]
    {
        std::vector<Sample> samples;
        for (int step = 0; step < 40; ++step)
        {
            // Through the script, as in play: inside the object's random scope.
            if (step == 3 || step == 25)
                object->CallScriptFunction("Fidget");
            if (step == 17)
                object->CallScriptFunction("Wave");
            object->Update(FrameTime());
            const Anim::Motion* motion = object->GetMotionModel()->GetCurrentMotion();
            // There may be no current motion, and an empty name then keeps the samples comparable.
            samples.emplace_back(MotionName(*object), motion ? motion->GetCurrentAnimName() : "",
                                 FrameWidth(*object));
        }
        return samples;
    };
    const std::vector<Sample> first = run();
    // Must bring back the random state along with the motion and frame; otherwise the second run
    // would make other choices.
    object->Reset();
    // The start state plays the default motion from the kept frame position.
    EXPECT_EQ(MotionName(*object), "idle");
    // 4 is the width of the third frame, reached by the two updates before SaveStartState.
    EXPECT_EQ(FrameWidth(*object), 4);
    // Replaying gives the same 40 samples, which also shows that the first run left nothing
    // behind.
    EXPECT_EQ(run(), first);
}

TEST_F(ObjectAnimationTest, CloneGetsAModelOfItsOwn)
{
    Object* object = Create();
    ASSERT_NE(object, nullptr);
    object->SetMotion("wave");
    Object* clone = ObjectManager::GetInstance()->CloneObject(*object);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->GetMotionModel(), nullptr);
    EXPECT_NE(clone->GetMotionModel(), object->GetMotionModel());
    // The source was playing "wave" when cloned, but the clone starts with the blueprint's default
    // motion.
    EXPECT_EQ(MotionName(*clone), "idle");
    // Removing the source first shows that the clone depends on neither its model nor its frames.
    // One update then takes it from width 2 to 3.
    ObjectManager::GetInstance()->RemoveObject(object);
    clone->Update(FrameTime());
    EXPECT_EQ(FrameWidth(*clone), 3);
}

// Looks a blueprint keeps apart from its motions ("Looks") become motions of the objects made
// to be shown only: a level object of the blueprint draws from its random sequence exactly as
// one without them, and a blueprint without motions keeps no frame (so no shape) in the level.
TEST_F(ObjectAnimationTest, ShownLooksAreMotionsOfShownObjectsOnly)
{
    // Both looks reuse existing animations: "toolbar" shows frames 7 wide and "outline" starts
    // with one 2 wide, so the width tells them apart.
    const std::string looks = "Looks = { toolbar = 'DATA:animations/t/wave.anim', "
                              "outline = 'DATA:animations/t/still.anim' },";
    WriteBlueprint("looker", Blueprint(looks));
    WriteBlueprint("plain", "ObjectData = { DoesNotMove = true, " + looks + " }");
    ObjectManager* manager = ObjectManager::GetInstance();
    // The seed each blueprint leaves after its start, from the same GUID.
    const auto seedAfterStart = [&](const char* name)
    {
        Object* object = manager->CreateObject(name);
        EXPECT_NE(object, nullptr);
        if (!object)
            return 0u;
        // Set before OnInit so that both blueprints start under the same number. The object is
        // removed again before the next call uses that number.
        Object::SetGUID(object, 700);
        object->OnInit(false);
        EXPECT_EQ(object->GetMotionModel()->GetMotion("toolbar"), nullptr) << name;
        const unsigned seed = object->GetSeed();
        manager->RemoveObject(object);
        return seed;
    };
    // An equal seed means that reading the looks used up no random numbers of a level object.
    EXPECT_EQ(seedAfterStart("looker"), seedAfterStart("mover"));

    Object* level = Create("plain");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetCurrentFrame(), nullptr);

    struct Case
    {
        const char* blueprint;
        const char* shownMotion;
        size_t motions;
    };
    // "looker" has 3 motions of its own plus 2 looks, which makes 5, and keeps "idle" as its
    // motion. "plain" has the 2 looks alone and starts with "toolbar".
    const Case cases[] = {{"looker", "idle", 5u}, {"plain", "toolbar", 2u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blueprint);
        Object* shown = Create(c.blueprint);
        ASSERT_NE(shown, nullptr);
        // Reads the shared seed in deterministic mode, inside a lambda so that the mode ends with
        // the scope. The same read after adding the looks must give the same value.
        const unsigned shared = []
        {
            RandomModeScope deterministic(true);
            return Random::GetSeed(VRIK_RANDOM_TAG("GET RANDOM_SEED"));
        }();
        shown->AddShownLooks();
        // The second call must add nothing; the motion count below would be higher if it did.
        shown->AddShownLooks();
        {
            RandomModeScope deterministic(true);
            EXPECT_EQ(Random::GetSeed(VRIK_RANDOM_TAG("GET RANDOM_SEED")), shared);
        }
        Anim::MotionModel* model = shown->GetMotionModel();
        EXPECT_EQ(model->GetMotions().size(), c.motions);
        EXPECT_EQ(MotionName(*shown), c.shownMotion);
        // Changing the default takes effect on the shown frame at once, without an update: 7 for
        // "toolbar", then 2 for "outline".
        model->SetDefaultMotion("toolbar");
        EXPECT_EQ(FrameWidth(*shown), 7);
        model->SetDefaultMotion("outline");
        EXPECT_EQ(FrameWidth(*shown), 2);
    }
}

// A backdrop look is drawn behind a level object and nothing more: it is not a motion, it does
// not change the object's frame or size (so not its shape), it draws nothing from the object's
// random sequence, and an object made only to be shown has none.
TEST_F(ObjectAnimationTest, BackdropIsDrawnOnlyBehindLevelObjects)
{
    WriteBlueprint("glowing", Blueprint("Looks = { backdrop = 'DATA:animations/t/wave.anim' },"));
    const auto seedAfterStart = [](const char* name)
    {
        ObjectManager* manager = ObjectManager::GetInstance();
        Object* object = manager->CreateObject(name);
        EXPECT_NE(object, nullptr);
        if (!object)
            return 0u;
        Object::SetGUID(object, 701);
        object->OnInit(false);
        // Asked for before the seed is read, so that a random draw made while fetching the
        // backdrop would show in the comparison.
        object->GetBackdropFrame();
        const unsigned seed = object->GetSeed();
        manager->RemoveObject(object);
        return seed;
    };
    EXPECT_EQ(seedAfterStart("glowing"), seedAfterStart("mover"));

    Object* level = Create("glowing");
    ASSERT_NE(level, nullptr);
    const SpritePtr backdrop = level->GetBackdropFrame();
    ASSERT_NE(backdrop, nullptr);
    // The backdrop comes from "wave", 7 wide, while the object keeps its own 2 x 5 frame. Mixing
    // the two up would change the sizes checked next.
    EXPECT_EQ(backdrop->GetWidth(), 7);
    EXPECT_EQ(MotionName(*level), "idle");
    EXPECT_EQ(FrameWidth(*level), 2);
    EXPECT_EQ(level->GetWidth(), Fixed(2));
    EXPECT_EQ(level->GetHeight(), Fixed(5));
    // Still the 3 motions of the blueprint, as the backdrop is kept outside the model.
    EXPECT_EQ(level->GetMotionModel()->GetMotions().size(), 3u);

    Object* shown = Create("glowing");
    ASSERT_NE(shown, nullptr);
    // This call is what makes it an object for showing only, and the backdrop is gone afterwards.
    shown->AddShownLooks();
    EXPECT_EQ(shown->GetBackdropFrame(), nullptr);
    Object* plain = Create();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetBackdropFrame(), nullptr);

    // A clone reads its blueprint again and keeps the backdrop.
    Object* clone = ObjectManager::GetInstance()->CloneObject(*level);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->GetBackdropFrame(), nullptr);
}

TEST_F(ObjectAnimationTest, ScriptsGetAWorkingMotionModelHandle)
{
    Object* object = Create();
    ASSERT_NE(object, nullptr);
    // OnInit recorded this name, so the model was already there and playing its default when the
    // script started.
    EXPECT_EQ(ScriptString(object, "initMotion"), "idle");
    ASSERT_TRUE(object->CallScriptFunction("Wave"));
    EXPECT_EQ(MotionName(*object), "wave");

    LuaTable& script = object->GetScript();
    // Uses the handle that OnInit stored, not a new one. It must see the motion that was set later
    // through the object.
    ASSERT_TRUE(script.RunString("probeMotion = ModelMotion()"));
    EXPECT_EQ(ScriptString(object, "probeMotion"), "wave");
}

TEST_F(ObjectAnimationTest, HandleOfARemovedObjectsModelReportsItIsGone)
{
    Object* object = Create();
    ASSERT_NE(object, nullptr);
    // A handle kept by another state outlives the object.
    LuaTable other;
    // RemoveObject takes the object's own script along, so the handle is kept in a separate state.
    ObjectScript::CreateState(other, LuaLibManager::GetInstance());
    lua_State* L = other.GetState();
    // Leaves the handle on top of the stack, from where the next line moves it into the global
    // kept.
    Anim::PushMotionModel(L, object->GetMotionModel());
    lua_setglobal(L, "kept");
    ObjectManager::GetInstance()->RemoveObject(object);

    // The failing call is wrapped in pcall inside the chunk, so the chunk itself succeeds and its
    // message can be read as a global. IsValid stands outside, as it must not raise an error.
    const char* code = "valid = kept:IsValid()\n"
                       "ok, message = pcall(function() return kept:GetCurrentMotionName() end)\n";
    ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    lua_getglobal(L, "valid");
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_getglobal(L, "ok");
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_getglobal(L, "message");
    ASSERT_TRUE(lua_isstring(L, -1));
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("no longer exists"), std::string::npos);
    // Drops the three globals pushed above.
    lua_pop(L, 3);
}

TEST_F(ObjectAnimationTest, HitTestsUseTheCurrentFrameWithoutAPhysicsExtension)
{
    Object* object = Create();
    ASSERT_NE(object, nullptr);
    object->SetMotion("wave"); // 7 x 6 with its origin at the corner: [0, 7) x [0, 6)
    // Offsets in the cases are relative to where the object stands, so its start position does not
    // matter.
    const Vector2F at = object->GetPosition();
    struct Case
    {
        // dx and dy are the offset from the object's position; a radius of 0 tests a single point.
        Fixed dx, dy, radius;
        Vector2F scale;
        bool flipped;
        bool hit;
    };
    const Vector2F one(Fixed(1), Fixed(1));
    // The far edges are exclusive: 6 hits and 7 misses. A circle of radius 3 at x = -2 reaches to
    // 1 and touches, while at -4 it ends at -1. Flipping mirrors the frame about the position, so
    // -3 hits and 3 misses. A height scale of 2 ends the shape at 12. A scale of (0, 0) still hits
    // like the unscaled frame, unlike a single zero side.
    const Case cases[] = {
        {Fixed(0), Fixed(0), Fixed(0), one, false, true},
        {Fixed(6), Fixed(5), Fixed(0), one, false, true},
        {Fixed(7), Fixed(0), Fixed(0), one, false, false},
        {Fixed(-1), Fixed(0), Fixed(0), one, false, false},
        {Fixed(-2), Fixed(2), Fixed(3), one, false, true},
        {Fixed(-4), Fixed(2), Fixed(3), one, false, false},
        {Fixed(-3), Fixed(0), Fixed(0), one, true, true},
        {Fixed(3), Fixed(0), Fixed(0), one, true, false},
        {Fixed(0), Fixed(11), Fixed(0), Vector2F(Fixed(1), Fixed(2)), false, true},
        {Fixed(0), Fixed(12), Fixed(0), Vector2F(Fixed(1), Fixed(2)), false, false},
        {Fixed(6), Fixed(5), Fixed(0), Vector2F(Fixed(0), Fixed(0)), false, true},
        // One zero side makes the object untouchable.
        {Fixed(0), Fixed(0), Fixed(0), Vector2F(Fixed(0), Fixed(1)), false, false},
    };
    for (const Case& c : cases)
    {
        object->SetScale(c.scale);
        object->SetFlipped(c.flipped);
        EXPECT_EQ(object->ContainsPoint(at + Vector2F(c.dx, c.dy), c.radius), c.hit)
            << c.dx.ToDouble() << "," << c.dy.ToDouble() << " r " << c.radius.ToDouble();
    }
}

namespace
{
constexpr int kWindowW = 1024, kWindowH = 768; // the virtual screen, one pixel per unit

// Drawing on a real window (Xvfb + Mesa): a 40 x 20 picture, white in its left half and clear
// in its right half, with its origin at its top-left corner, drawn on black; and a 30 x 14
// picture, white in its 9 left columns, with its origin at (5, 3).
class ObjectRenderTest : public ObjectAnimationTest
{
protected:
    // Replaces the base version entirely. The files are written even without a display, but the
    // engine is started only with one, and m_engine tells the tests which happened.
    void StartRendering() override
    {
        WritePng("animations/t/board.png", 40, 20, 20);
        WriteBlueprint("board", R"(
ObjectData = {
    DoesNotMove = true,
    MotionModel = {
        Motions = { { Name = "show", Animations = {
            { Path = "DATA:animations/t/board.anim", Name = "board", MinFreq = 0, MaxFreq = 0 } } } },
        DefaultAnimation = "show",
    },
}
)");
        WriteFile("animations/t/board.anim",
                  Anim::WriteAnimFile({{{0, 0, "animations/t/board.png"}}, {}, 0}));
        WritePng("animations/t/sign.png", 30, 14, 9);
        WriteBlueprint("sign", R"(
ObjectData = {
    DoesNotMove = true,
    MotionModel = {
        Motions = { { Name = "show", Animations = {
            { Path = "DATA:animations/t/sign.anim", Name = "sign", MinFreq = 0, MaxFreq = 0 } } } },
        DefaultAnimation = "show",
    },
}
)");
        WriteFile("animations/t/sign.anim",
                  Anim::WriteAnimFile({{{5, 3, "animations/t/sign.png"}}, {}, 0}));
        // Leaves m_engine false, on which the drawing tests skip and StopRendering does nothing.
        if (!std::getenv("DISPLAY"))
            return;
        // Loading gives default settings and saving does nothing, so the window does not depend on
        // settings stored on the machine. The store has to be in place before the engine is
        // created.
        SetDisplaySettingsStore([] { return DisplaySettings(); }, [](const DisplaySettings&) {});
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        CreateGraphicsEngine(kWindowW, kWindowH, false, nullptr, nullptr);
        SpriteManager::Create();
        m_engine = true;
    }
    // Undoes StartRendering in reverse. Without an engine nothing was created, so nothing may be
    // destroyed.
    void StopRendering() override
    {
        if (!m_engine)
            return;
        SpriteManager::Destroy();
        DestroyGraphicsEngine();
        SetDisplaySettingsStore(nullptr, nullptr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Renders the object once and reads the window (bottom row first) before the swap.
    std::vector<uint8_t> Frame(Object& object, float frameFraction)
    {
        IGraphicsEngine& engine = *IGraphicsEngine::GetInstance();
        // The callback refers to the caller's object and to a parameter of this call, so it is
        // cleared again before returning.
        engine.SetRenderCallback([&] { object.Render(1.0f, 0.0f, frameFraction); });
        engine.RenderFrame();
        const std::vector<uint8_t> window = engine.ReadWindowPixels();
        engine.SetRenderCallback(nullptr);
        return window;
    }
    // Rows arrive bottom first, so y = 0 at the top is row 767 of the buffer. There are four bytes
    // per pixel, and the first is enough to tell white from black.
    static bool Lit(const std::vector<uint8_t>& window, int x, int yFromTop)
    {
        return window[(size_t(kWindowH - 1 - yFromTop) * kWindowW + x) * 4] > 128;
    }
    bool m_engine = false;
};
} // namespace

TEST_F(ObjectRenderTest, DrawsTheCurrentFrameAtThePositionMirroredWhenFlipped)
{
    if (!m_engine)
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
    ASSERT_NE(IGraphicsEngine::GetInstance(), nullptr);
    Object* object = Create("board");
    ASSERT_NE(object, nullptr);
    // Moves the object well inside the window, so the mirrored and enlarged pictures also stay
    // visible.
    object->ForcePosition(Vector2F(Fixed(500), Fixed(300)));
    object->UpdateInactive(Fixed(0));

    // The frame's origin is its top-left corner: the white half spans x 500..519, y 300..319,
    // where the frame's hit mask puts it.
    std::vector<uint8_t> frame = Frame(*object, 1.0f);
    // (519, 319) is the last white pixel and must be lit. 530 falls in the clear half, 490 lies
    // left of the picture and 325 below its 20 rows.
    EXPECT_TRUE(Lit(frame, 505, 305));
    EXPECT_TRUE(Lit(frame, 519, 319));
    EXPECT_FALSE(Lit(frame, 530, 310));
    EXPECT_FALSE(Lit(frame, 490, 305));
    EXPECT_FALSE(Lit(frame, 510, 325));
    EXPECT_TRUE(object->ContainsPoint(Vector2F(Fixed(505), Fixed(305)), Fixed(0)));
    EXPECT_FALSE(object->ContainsPoint(Vector2F(Fixed(490), Fixed(305)), Fixed(0)));

    // Mirrored about the position: 480..499.
    object->SetFlipped(true);
    frame = Frame(*object, 1.0f);
    // The white half now lies left of the position and the clear half beyond it, so 510, lit
    // before, is black.
    EXPECT_TRUE(Lit(frame, 490, 310));
    EXPECT_FALSE(Lit(frame, 510, 310));
    object->SetFlipped(false);

    object->SetScale(Vector2F(Fixed(2), Fixed(2)));
    frame = Frame(*object, 1.0f);
    // At scale 2 the white half spans 500..539 and 300..339. 545 falls in the clear half, and 495
    // stays black because the picture grows away from its origin, not around its middle.
    EXPECT_TRUE(Lit(frame, 535, 335));
    EXPECT_FALSE(Lit(frame, 545, 310));
    EXPECT_FALSE(Lit(frame, 495, 310));
    object->SetScale(Vector2F(Fixed(1), Fixed(1)));

    // A jump to 600 drawn halfway through the frame: the white half spans 550..569.
    object->GetModel()->PlaceAt(Vector2F(Fixed(600), Fixed(300)));
    object->UpdateInactive(Fixed(0));
    frame = Frame(*object, 0.5f);
    EXPECT_TRUE(Lit(frame, 560, 310));
    EXPECT_FALSE(Lit(frame, 590, 310));
    // The same state drawn at fraction 1 shows the white half at 600..619. Rendering at a fraction
    // changes only the drawing, not the object's position.
    frame = Frame(*object, 1.0f);
    EXPECT_TRUE(Lit(frame, 610, 310));

    object->SetVisibility(false);
    frame = Frame(*object, 1.0f);
    // 610 was lit in the frame just before, so hiding the object is what turned it black.
    EXPECT_FALSE(Lit(frame, 610, 310));
}

// What the player sees is what the object's hit test answers: around a frame whose origin is
// inside the picture, every pixel is lit exactly when the object contains its centre.
TEST_F(ObjectRenderTest, DrawnPixelsAreThoseTheHitTestFinds)
{
    if (!m_engine)
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
    Object* object = Create("sign");
    ASSERT_NE(object, nullptr);
    object->ForcePosition(Vector2F(Fixed(400), Fixed(300)));
    object->UpdateInactive(Fixed(0));
    struct Case
    {
        int scale;
        bool flipped;
        int lit; // white cells x scale squared
    };
    // The white block has 9 x 14 = 126 pixels, so scale 3 gives 1134 and scale 2 gives 504.
    // Mirroring moves them but does not change their number.
    const Case cases[] = {
        {1, false, 9 * 14}, {1, true, 9 * 14}, {3, false, 9 * 14 * 9}, {2, true, 9 * 14 * 4}};
    for (const Case& c : cases)
    {
        object->SetScale(Vector2F(Fixed(c.scale), Fixed(c.scale)));
        object->SetFlipped(c.flipped);
        const std::vector<uint8_t> frame = Frame(*object, 1.0f);
        int lit = 0, disagree = 0;
        // The 220 x 120 area holds the largest picture with room to spare: at scale 3 it spans
        // 385..474 and 291..332. The black border checks that nothing is drawn or hit outside.
        for (int y = 300 - 60; y < 300 + 60; ++y)
            for (int x = 400 - 110; x < 400 + 110; ++x)
            {
                // Raw 1 << 31 is one half, which moves the test point from the pixel's corner to
                // its centre.
                const Vector2F centre(Fixed(x) + Fixed::FromRaw(int64_t(1) << 31),
                                      Fixed(y) + Fixed::FromRaw(int64_t(1) << 31));
                const bool shown = Lit(frame, x, y);
                // A bool adds 1 or 0, so both counters grow without branches.
                lit += shown;
                disagree += shown != object->ContainsPoint(centre, Fixed(0));
            }
        EXPECT_EQ(disagree, 0) << "scale " << c.scale << (c.flipped ? " flipped" : "");
        // Needed beside the check above, since a blank window and a hit test that never answers
        // yes would agree everywhere.
        EXPECT_EQ(lit, c.lit) << "scale " << c.scale << (c.flipped ? " flipped" : "");
    }
    // The origin point (5, 3) sits on the position: the white block starts 5 left, 3 up.
    object->SetScale(Vector2F(Fixed(1), Fixed(1)));
    object->SetFlipped(false);
    const std::vector<uint8_t> frame = Frame(*object, 1.0f);
    // The white block covers x 395..403 and y 297..310. The probes take its corners and the pixels
    // just outside them, so a shift by one pixel is noticed.
    EXPECT_TRUE(Lit(frame, 395, 297));
    EXPECT_FALSE(Lit(frame, 394, 297));
    EXPECT_FALSE(Lit(frame, 395, 296));
    EXPECT_TRUE(Lit(frame, 403, 310));
    EXPECT_FALSE(Lit(frame, 404, 310));
}

namespace
{
// The shipped walker, served as the game lays out DATA: (common pack plus loose files).
class ShippedWalkerTest : public ObjectAnimationTest
{
protected:
    void SetUp() override
    {
        ObjectAnimationTest::SetUp();
        const std::string dir = TestSupport::MakeScratchDir("shipped-walker");
        const auto options = std::filesystem::copy_options::recursive |
                             std::filesystem::copy_options::overwrite_existing;
        // The common data is copied first and the loose files over it, so a loose file wins when
        // both have the same path. Without overwrite_existing the second copy would fail on such a
        // file.
        std::filesystem::copy(TestSupport::SourcePath("data/data_common"), dir, options);
        std::filesystem::copy(TestSupport::SourcePath("data/loose/data"), dir, options);
        // Comes after the base setup so that DATA: now leads to the copied files, and creating
        // "walker" reads the shipped blueprint.
        Filepath::RegisterAlias("DATA", dir);
    }
};
} // namespace

TEST_F(ShippedWalkerTest, WalkerWalksByDefaultAndLeapsOnRequest)
{
    Object* walker = Create("walker");
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(walker->GetMotionModel(), nullptr);
    EXPECT_EQ(walker->GetMotionModel()->GetMotions().size(), 3u);
    EXPECT_EQ(MotionName(*walker), "walk");
    const SpritePtr frame = walker->GetCurrentFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(frame->GetWidth(), 0);
    // Compared with the frame's own size instead of fixed numbers, so new artwork of another size
    // does not break the test.
    EXPECT_EQ(walker->GetWidth(), Fixed(frame->GetWidth()));
    EXPECT_EQ(walker->GetHeight(), Fixed(frame->GetHeight()));
    walker->SetMotion("jump");
    EXPECT_EQ(MotionName(*walker), "jump");
    // Motion and animation have separate names: the motion "jump" plays an animation called
    // "leap".
    EXPECT_STREQ(walker->GetMotionModel()->GetCurrentMotion()->GetCurrentAnimName(), "leap");
}
