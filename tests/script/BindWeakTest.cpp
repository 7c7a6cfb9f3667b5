// The script bridge's weak objects: instances pushed from a Util::WeakHandle that check their
// target at every use, and WeakHandle parameters.
#include "BindTestSupport.h"
#include "script/Bind.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
// Gives scripts a C++ object through weak handles, then destroys it and looks at what each kind of
// use does. g_toy is the sole owner; SetUp binds the classes and functions first and then makes a
// Ball behind a Toy pointer. GetToy passes a handle out and GetBorrowedToy a plain pointer, while
// the remaining functions take the object back as a handle, a reference or a pointer. Tests keep
// objects in Lua globals from one chunk to the next, so that g_toy can be reset in between.
class Toy
{
public:
    virtual ~Toy() = default;
    virtual std::string Sound() const { return "..."; }
    int squeaks = 0;
    void Squeak(int n) { squeaks += n; }
    // Typed as Toy even when the object is a Ball, so the bridge has to find the real class by
    // itself when it pushes the handle.
    Util::WeakHandle<Toy> GetHandle() { return Util::WeakHandle<Toy>(this, m_life); }

protected:
    Util::LifeToken m_life;
};

// Bounce and its counter exist only here, so reaching them from a script proves that the object
// was pushed as a Ball.
class Ball : public Toy
{
public:
    std::string Sound() const override { return "boing"; }
    int Bounce() { return ++bounces; }
    int bounces = 0;
};

// The game's toys, held by their owner; scripts only ever see weak objects.
std::unique_ptr<Toy> g_toy;

// Without a toy it returns an empty handle, which scripts receive as nil.
Util::WeakHandle<Toy> GetToy()
{
    return g_toy ? g_toy->GetHandle() : Util::WeakHandle<Toy>();
}
// Carries no lifetime information, so scripts get a borrowed object that cannot serve as a handle
// later.
Toy* GetBorrowedToy()
{
    return g_toy.get();
}
std::string SoundOf(const Toy& toy)
{
    return toy.Sound();
}
std::string SoundOrNone(const Toy* toy)
{
    return toy ? toy->Sound() : "none";
}
// A WeakHandle parameter receives the handle even when its target is gone.
std::string Status(Util::WeakHandle<Toy> toy)
{
    if (toy.Get())
        return "alive";
    // Get is null both for a handle that never had a target and for one whose target died; only
    // the second counts as expired.
    return toy.Expired() ? "gone" : "none";
}
// The script passes a handle made as Toy, so it has to be converted to Ball. Both an empty and an
// expired handle give -1.
int BouncesOf(Util::WeakHandle<Ball> ball)
{
    return ball ? ball.Get()->bounces : -1;
}

class BindWeakTest : public BindTestSupport::ScriptStateTest
{
protected:
    void SetUp() override
    {
        ScriptStateTest::SetUp();
        // Status is bound as a method here and as a global function below, so a handle parameter
        // is tried both as the object and as an ordinary argument.
        Script::Class<Toy>(L, "Toy")
            .Def<&Toy::Sound>("Sound")
            .Def<&Toy::Squeak>("Squeak")
            .Property<&Toy::squeaks>("squeaks")
            .Def<&Status>("Status");
        Script::Class<Ball, Toy>(L, "Ball").Def<&Ball::Bounce>("Bounce");
        Script::Module(L)
            .Def<&GetToy>("GetToy")
            .Def<&GetBorrowedToy>("GetBorrowedToy")
            .Def<&SoundOf>("SoundOf")
            .Def<&SoundOrNone>("SoundOrNone")
            .Def<&Status>("Status")
            .Def<&BouncesOf>("BouncesOf");
        g_toy = std::make_unique<Ball>();
    }
    void TearDown() override
    {
        // Weak objects left in the state are thus finalized by CloseState after their target has
        // gone.
        g_toy.reset();
        ScriptStateTest::TearDown();
    }
};

TEST_F(BindWeakTest, LiveTargetIsReachedAsItsMostDerivedClass)
{
    EXPECT_EQ(Run(R"lua(
        toy = GetToy()
        assert(toy:Bounce() == 1, "a Ball method on a handle typed as Toy")
        assert(toy:Sound() == "boing")
        toy:Squeak(2)
        assert(toy.squeaks == 2)
        assert(toy:Status() == "alive" and Status(toy) == "alive")
        assert(BouncesOf(toy) == 1, "a WeakHandle<Ball> parameter takes the Toy handle")
        assert(SoundOf(toy) == "boing" and SoundOrNone(toy) == "boing",
               "reference and pointer parameters take weak objects")
        assert(toy == GetToy(), "two pushes of one target are equal")
        assert(string.find(tostring(toy), "Ball: ", 1, true) == 1)
        assert(Status(nil) == "none" and BouncesOf(nil) == -1)
    )lua"),
              "");
    // Confirms from the C++ side that the calls reached the real object. The cast is valid because
    // SetUp made a Ball.
    EXPECT_EQ(static_cast<Ball*>(g_toy.get())->bounces, 1);
    EXPECT_EQ(g_toy->squeaks, 2);
}

TEST_F(BindWeakTest, GoneTargetIsAScriptErrorAtEveryUse)
{
    // Two separate objects for one target, kept as globals so that they outlive this chunk.
    ASSERT_EQ(Run("toy = GetToy() other = GetToy()"), "");
    g_toy.reset();
    // The errors name Ball even for members bound on Toy. SoundOrNone accepts null, yet a gone
    // object is an error there and is not passed on as null; only handle parameters let it
    // through.
    const BindTestSupport::Case cases[] = {
        {"toy:Bounce()", "the Ball no longer exists"},
        {"toy:Sound()", "the Ball no longer exists"},
        {"local n = toy.squeaks", "the Ball no longer exists"},
        {"toy.squeaks = 3", "the Ball no longer exists"},
        {"SoundOf(toy)", "the Ball no longer exists"},
        {"SoundOrNone(toy)", "the Ball no longer exists"},
        {"assert(Status(toy) == 'gone' and toy:Status() == 'gone')", ""},
        {"assert(BouncesOf(toy) == -1)", ""},
        {"assert(tostring(toy) == 'Ball (gone)')", ""},
        {"assert(toy ~= other, 'a gone target equals nothing')", ""},
        {"assert(GetToy() == nil)", ""},
    };
    Expect(cases);
}

TEST_F(BindWeakTest, WeakHandleParametersTakeOnlyWeakObjects)
{
    // A borrowed object is refused although its class fits, and the text names its real class.
    const std::string borrowed = Run("Status(GetBorrowedToy())");
    EXPECT_NE(borrowed.find("bad argument #1 (Toy held by a handle expected, got Ball)"),
              std::string::npos)
        << borrowed;
    lua_getglobal(L, "BouncesOf");
    lua_pushnumber(L, 5);
    EXPECT_NE(lua_pcall(L, 1, 1, 0), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("bad argument #1 (Ball held by a handle"),
              std::string::npos)
        << lua_tostring(L, -1);
    // The failed call left its message on the stack, and TearDown expects the stack to be empty.
    lua_pop(L, 1);
}

TEST_F(BindWeakTest, ScriptsNeverKeepTheTargetAlive)
{
    Toy* toy = g_toy.get();
    // Both objects stay reachable through the global table, so the collection that follows cannot
    // free them.
    ASSERT_EQ(Run("keep = { GetToy(), GetToy() }"), "");
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(g_toy.get(), toy);
    g_toy.reset();
    ASSERT_EQ(Run("keep = nil"), "");
    lua_gc(L, LUA_GCCOLLECT, 0); // collecting weak objects of a gone target is harmless
}
} // namespace
