// Game utilities: hashes, level folders, hub tests, zip detection, the collision filter,
// the rotation helper and the engine exception.
#include "progress/GameUtil.h"

#include "math/FixedConstants.h"
#include "object/CollisionFilter.h"
#include "support/TestSupport.h"
#include "util/BrevException.h"
#include "util/Log.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace
{
// The hash starts at 0 and does h * 31 + byte for each byte, in 32 bits: "ab" gives 97 * 31 + 98 =
// 3105.
TEST(GameUtil, HashesOverSignedBytes)
{
    EXPECT_EQ(HashString(""), 0u);
    EXPECT_EQ(HashString("a"), 97u);
    EXPECT_EQ(HashString("ab"), 3105u);
    // Byte 200 must be added as the signed char -56, so the hash wraps to the 32-bit pattern of
    // -56. Adding it unsigned would give 200 and change the hash of every text that holds such a
    // byte.
    const char high[] = {static_cast<char>(200), 0};
    EXPECT_EQ(static_cast<int32_t>(HashString(high)), -56);
    // HashBuffer goes by the length it is given, so the zero in the middle is one more step of the
    // sum and not the end of the text.
    const char withZero[] = {'a', 0, 'b'};
    EXPECT_EQ(HashBuffer(withZero, 3), (97u * 31u + 0u) * 31u + 98u);
}

TEST(GameUtil, LevelDirectories)
{
    // Kinds 7 and -1 stand for values outside 0 to 4: they fall back to the same folder as kind 1.
    const struct
    {
        int kind;
        const char* text;
    } cases[] = {{0, "CLOUD:Custom Levels\\"},   {1, "LEVELS:Game\\"},      {2, "APPDATA:Temp\\"},
                 {3, "APPDATA:Import Levels\\"}, {4, "APPDATA:Workshop\\"}, {7, "LEVELS:Game\\"},
                 {-1, "LEVELS:Game\\"}};
    for (const auto& c : cases)
    {
        Filepath::Path path;
        // The result is written to the caller's path, and that same pointer is returned.
        EXPECT_EQ(GameUtil::GetLevelDirectory(&path, c.kind), &path);
        EXPECT_TRUE(path == Filepath::Path(c.text)) << c.kind;
    }
}

// Stands in for the running game. Its public fields are changed between checks, so one object can
// play several hubs while GameUtil holds a pointer to it.
class FakeGame : public GameUtil::IGameState
{
public:
    std::string GetCurrentHubName() const override { return hub; }
    bool IsCurrentLevelFirst() const override { return first; }
    std::wstring GetLevelDisplayName(int kind, const char* name) const override
    {
        return kind == 0 && std::string(name) == "a.vrk" ? L"Level A" : L"";
    }
    std::string hub = "Forest";
    bool first = true;
};

TEST(GameUtil, HubTestsThroughTheGameState)
{
    // Has to come before SetGameState, and relies on no other test having left a game set.
    EXPECT_FALSE(GameUtil::IsStoryHub()) << "no game: neutral answers";
    FakeGame game;
    GameUtil::SetGameState(&game);
    EXPECT_TRUE(GameUtil::IsStoryHub());
    EXPECT_TRUE(GameUtil::IsFirstLevel());
    EXPECT_FALSE(GameUtil::IsBonusHub());
    game.hub = "Bonus";
    EXPECT_TRUE(GameUtil::IsBonusHub());
    // The two answers overlap: a bonus hub still counts as a story hub.
    EXPECT_TRUE(GameUtil::IsStoryHub());
    game.hub = "Workshop";
    EXPECT_TRUE(GameUtil::IsWorkshopHub());
    EXPECT_FALSE(GameUtil::IsFirstLevel()) << "only story hubs have a first level";
    game.hub = "LevelEditor";
    EXPECT_FALSE(GameUtil::IsStoryHub());
    EXPECT_EQ(GameUtil::GetLevelDisplayName(0, "a.vrk"), L"Level A");
    // The null name must be answered before it reaches the fake, which builds a std::string from
    // it and cannot do so from null.
    EXPECT_EQ(GameUtil::GetLevelDisplayName(0, nullptr), L"");
    // The game is a local object, so the pointer is cleared before it goes out of scope; later
    // tests would otherwise call through a dangling one.
    GameUtil::SetGameState(nullptr);
}

TEST(GameUtil, IsZipFile)
{
    const std::string dir = TestSupport::MakeScratchDir("gameutil");
    std::ofstream(dir + "/zip.zip", std::ios::binary) << "PK\x03\x04rest";
    // Three bytes, one short of the four-byte signature: a matching start is not enough.
    std::ofstream(dir + "/short.zip", std::ios::binary) << "PK\x03";
    std::ofstream(dir + "/text.zip", std::ios::binary) << "hello";
    EXPECT_TRUE(GameUtil::IsZipFile(Filepath::Path(dir + "/zip.zip")));
    EXPECT_FALSE(GameUtil::IsZipFile(Filepath::Path(dir + "/short.zip")));
    EXPECT_FALSE(GameUtil::IsZipFile(Filepath::Path(dir + "/text.zip")));
    EXPECT_FALSE(GameUtil::IsZipFile(Filepath::Path(dir + "/missing.zip")));
    // A pipe of that name is no zip file, and is not waited on for a writer.
    ASSERT_EQ(mkfifo((dir + "/pipe.zip").c_str(), 0600), 0);
    EXPECT_FALSE(GameUtil::IsZipFile(Filepath::Path(dir + "/pipe.zip")));
}

using Capture = TestSupport::LogCapture;

TEST(GameUtil, CollisionFilterRules)
{
    SetDebugOutputEnabled(false);
    // Only the addresses matter, as two distinct identities; the values are never read.
    int objects[2];
    auto make = [&](int i)
    {
        CollisionFilter::CollisionView v;
        v.id = static_cast<unsigned>(i + 1);
        v.identity = &objects[i];
        v.hasPosition = true;
        v.blueprintName = "Box";
        return v;
    };
    CollisionFilter::CollisionView a = make(0), b = make(1);
    EXPECT_TRUE(CollisionFilter::CanCollide(a, b, true));
    EXPECT_FALSE(CollisionFilter::CanCollide(a, a, true)) << "same object";
    // Applies one change to fresh copies of a and b, which collide as they are, so each
    // expectation shows the effect of that change alone and none carries over to the next.
    auto with = [&](auto change, bool running = true)
    {
        CollisionFilter::CollisionView x = a, y = b;
        change(x, y);
        return CollisionFilter::CanCollide(x, y, running);
    };
    EXPECT_FALSE(with([](auto& x, auto&) { x.dead = true; }));
    EXPECT_FALSE(with([](auto&, auto& y) { y.collisionsOff = true; }));
    EXPECT_FALSE(with([](auto& x, auto&) { x.isDecoration = true; }));
    EXPECT_FALSE(with([](auto& x, auto& y) { x.isPlainPlatform = y.isPlainPlatform = true; }));
    // The same pair as above is let through once one of the two has hasEmotionPlatform set.
    EXPECT_TRUE(with(
        [](auto& x, auto& y)
        {
            x.isPlainPlatform = y.isPlainPlatform = true;
            y.hasEmotionPlatform = true;
        }));
    EXPECT_FALSE(with(
        [](auto& x, auto& y)
        {
            x.foreground = false;
            x.background = true;
            y.foreground = true;
        }))
        << "background never meets foreground";
    EXPECT_TRUE(with(
        [](auto& x, auto& y)
        {
            x.foreground = y.foreground = false;
            x.background = y.background = true;
        }));
    // b is attached to a by id: attachedTo becomes 1, the id make(0) gave.
    EXPECT_FALSE(with([](auto& x, auto& y) { y.attachedTo = x.id; }));
    EXPECT_FALSE(with([](auto& x, auto& y) { x.isCollectible = y.isHero = true; }));
    EXPECT_TRUE(with([](auto& x, auto& y) { x.isCollectible = y.isHero = true; }, false))
        << "while no simulation runs a collectible may touch the hero";
    // Capturing starts here so that the count below covers just the next two queries.
    Capture capture;
    // A missing position does not stop the collision, it only logs. The query is repeated to show
    // that the warning is not limited to the first time.
    EXPECT_TRUE(with([](auto& x, auto&) { x.hasPosition = false; }));
    EXPECT_TRUE(with([](auto& x, auto&) { x.hasPosition = false; }));
    // Must be an ASSERT, as the next check reads the first line.
    ASSERT_EQ(capture.lines.size(), 2u) << "a warning for every query";
    EXPECT_EQ(capture.lines[0],
              "Warning: The item Boxis missing the PositionExtension - using default values\n");
    SetDebugOutputEnabled(true);
}

TEST(GameUtil, RotateByAngleBetween)
{
    FixedVector3 v(Fixed(1), Fixed(0), Fixed(0));
    // From the x axis to the y axis: a quarter turn one way, and back the other way.
    RotateByAngleBetween(Vector2F{Fixed(1), Fixed(0)}, Fixed(0), Fixed(1), v);
    // Copied after the first turn, so the second call has to undo it and bring the vector back to
    // (1, 0, 0).
    FixedVector3 back = v;
    RotateByAngleBetween(Vector2F{Fixed(0), Fixed(1)}, Fixed(1), Fixed(0), back);
    EXPECT_NEAR(back[0].ToDouble(), 1.0, 1e-3);
    EXPECT_NEAR(back[1].ToDouble(), 0.0, 1e-3);
    // The size is checked without the sign, so either direction of turn passes; the way back above
    // shows that the two turns are opposite.
    EXPECT_NEAR(std::abs(v[1].ToDouble()), 1.0, 1e-3);
    EXPECT_NEAR(v[0].ToDouble(), 0.0, 1e-3);
    // Equal directions make an angle of zero, so (3, 4, 0) must come back unchanged within the
    // rounding of fixed-point numbers.
    FixedVector3 same(Fixed(3), Fixed(4), Fixed(0));
    RotateByAngleBetween(Vector2F{Fixed(1), Fixed(0)}, Fixed(1), Fixed(0), same);
    EXPECT_NEAR(same[0].ToDouble(), 3.0, 1e-3);
    EXPECT_NEAR(same[1].ToDouble(), 4.0, 1e-3);
}

TEST(GameUtil, VersionAndException)
{
    EXPECT_EQ(GetVersion(), "WIN32");
    EXPECT_FALSE(IsIPhonePlatform());
    // The cast picks the const char* constructor, which turns null into the text "NULL" instead of
    // reading through it.
    Util::BrevException fromNull(static_cast<const char*>(nullptr));
    EXPECT_STREQ(fromNull.what(), "NULL");
    Util::BrevException original("broken file");
    Util::BrevException copy(original);
    EXPECT_EQ(copy.GetMessage(), "broken file");
    // Caught by reference to the base class, so handlers that know only std::exception still get
    // the message through what().
    try
    {
        throw Util::BrevException("set-up failed");
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ(e.what(), "set-up failed");
    }
}
} // namespace
