// The script bridge's argument checks and their wordings (Script::Checks), whole-number range
// checks, functions that push their own results, classes whose pointers cross as weak objects,
// and value classes.
#include "BindTestSupport.h"
#include "script/Bind.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
// Binds a few small types and functions under three styles of argument checking and compares the
// error texts that the same kinds of mistake produce. Register applies one style to Lamp, lamps
// and Pair, and each test then runs a table of chunks through Expect. The chunks of a test share
// one Lua state and the one Lamp in g_lamp, so the global lamp and its level carry over from case
// to case and their order matters. Resetting g_lamp leaves the script with an object whose target
// is gone. The last test binds Vector2F by value instead.
struct Lamp
{
    int level = 0;
    std::string label = "lamp";
    void SetLevel(int n) { level = n; }
    void Rename(const char* text) { label = text; }
    // The handle is tied to life, a member that ends with the Lamp. That is how a script object
    // kept after g_lamp.reset() can tell that its target is gone.
    Util::WeakHandle<Lamp> GetHandle() { return Util::WeakHandle<Lamp>(this, life); }
    Util::LifeToken life;
};

// The sole owner of the Lamp; scripts hold nothing that keeps it alive.
std::unique_ptr<Lamp> g_lamp;

// A pointer result: Lamp takes handles, so the script gets a weak object.
Lamp* GetLamp()
{
    return g_lamp.get();
}

void Dim(Lamp& lamp, Script::Integer steps)
{
    // The upper bound is the present level, so the level cannot drop below zero and the range in
    // the error text moves with it. At level 7, Dim(9) is refused with "0 to 7", while Dim(2)
    // leaves 5.
    lamp.level -= static_cast<int>(steps.In(0, lamp.level));
}

// Pushes two results itself.
Script::Pushed Both(const Lamp& lamp, lua_State* L)
{
    lua_pushinteger(L, lamp.level);
    lua_pushstring(L, lamp.label.c_str());
    return {2};
}

int Doubled(int n)
{
    return 2 * n;
}

struct Pair
{
    int a = 0;
    int b = 0;
};
// Stands in for a constructor: Make binds it, so Pair(1, 2) in a script ends up here.
Pair MakePair(int a, int b)
{
    return Pair{a, b};
}

using BindTestSupport::Case;

class BindChecksTest : public BindTestSupport::ScriptStateTest
{
protected:
    void SetUp() override
    {
        ScriptStateTest::SetUp();
        g_lamp = std::make_unique<Lamp>();
        g_lamp->level = 5;
    }
    void TearDown() override
    {
        // The Lamp goes before the state does, so weak objects still held by the script are
        // collected after their target has died.
        g_lamp.reset();
        ScriptStateTest::TearDown();
    }
    // Must be called once by a test before its chunks run, since SetUp leaves the style open. Weak
    // is what turns the plain pointer from GetLamp into a weak object. Dim and Both are free
    // functions, yet work as methods because their first parameter is a Lamp.
    void Register(Script::Checks checks)
    {
        Script::Class<Lamp>(L, "Lamp", checks)
            .Weak<&Lamp::GetHandle>()
            .Def<&Lamp::SetLevel>("SetLevel")
            .Def<&Lamp::Rename>("Rename")
            .Def<&Dim>("Dim")
            .Def<&Both>("Both");
        // Functions of a named module appear in errors with a dot, as in lamps.Doubled, whereas
        // methods appear with a colon.
        Script::Module(L, "lamps", checks).Def<&GetLamp>("Get").Def<&Doubled>("Doubled");
        Script::Class<Pair>(L, "Pair", checks).Make<&MakePair>().Property<&Pair::a>("a");
    }
};

TEST_F(BindChecksTest, CoercingChecksFollowLuasConversions)
{
    Register(Script::Checks::kCoercing);
    // The first case sets the level to 7 and the refused calls leave it there, which is why Dim(9)
    // reports a range up to 7 and Dim(2) ends at 5. The object counts as an argument in this
    // style, so SetLevel(1, 2) has 3 given and 2 expected.
    const Case cases[] = {
        {"lamp = lamps.Get() lamp:SetLevel('7') assert(lamp:Both() == 7)", ""},
        {"lamp:Rename(12) local n, label = lamp:Both() assert(label == '12')", ""},
        {"assert(lamps.Doubled('4') == 8)", ""},
        {"lamp:SetLevel({})", "bad argument #2 (number expected, got table)"},
        {"lamp:SetLevel(1, 2)", "wrong number of arguments: 3 given, 2 expected"},
        {"lamp.SetLevel(5, 1)", "bad argument #1 (Lamp expected, got number)"},
        {"lamp:Dim(9)", "bad argument #2 (9 is not an integer from 0 to 7)"},
        {"lamp:Dim(2) assert(lamp:Both() == 5)", ""},
    };
    Expect(cases);
}

TEST_F(BindChecksTest, NamedChecksTakeOnlyTheirOwnTypesAndNameTheMethod)
{
    Register(Script::Checks::kNamed);
    // Here the object is not counted, so the first value after it is argument 1. SetLevel(3) fixes
    // the range for both Dim cases; 0.5 lies inside 0 to 3 but is refused for not being whole.
    const Case cases[] = {
        {"lamp = lamps.Get() lamp:SetLevel(3)", ""},
        {"lamp:SetLevel('7')", "Lamp:SetLevel: argument 1 must be an integer, got string"},
        {"lamp:Rename(12)", "Lamp:Rename: argument 1 must be a string, got number"},
        {"lamp:Rename(nil)", "Lamp:Rename: argument 1 must be a string, got nil"},
        {"lamp:SetLevel(1, 2)", "Lamp:SetLevel: expects 1 argument(s), got 2"},
        {"lamp:Dim()", "Lamp:Dim: expects 1 argument(s), got 0"},
        {"Lamp.SetLevel()", "Lamp:SetLevel: the object must be a Lamp (call it with ':')"},
        {"Lamp.Dim({}, 1)", "Lamp:Dim: the object must be a Lamp (call it with ':')"},
        {"lamp:Dim(4)", "Lamp:Dim: argument 1 (4) must be an integer from 0 to 3"},
        {"lamp:Dim(0.5)", "Lamp:Dim: argument 1 (0.5) must be an integer from 0 to 3"},
        {"lamps.Doubled('4')", "lamps.Doubled: argument 1 must be an integer, got string"},
        {"Pair(1)", "Pair: expects 2 argument(s), got 1"},
        {"assert(Pair(1, 2).a == 1)", ""},
    };
    Expect(cases);
    // The script's global lamp survives this, now without a target.
    g_lamp.reset();
    // Dim(0) would be within range, so its error can come only from the missing object. Get now
    // returns a null pointer, which scripts see as nil.
    const Case gone[] = {
        {"lamp:SetLevel(1)", "Lamp:SetLevel: the Lamp no longer exists"},
        {"lamp:Dim(0)", "Lamp:Dim: the Lamp no longer exists"},
        {"assert(lamps.Get() == nil)", ""},
    };
    Expect(gone);
}

TEST_F(BindChecksTest, OverloadChecksIgnoreExtraArgumentsAndCountTheObject)
{
    Register(Script::Checks::kOverload);
    // A surplus argument is ignored here, while a missing one is reported as "no value". Positions
    // count from the object, so the only argument of SetLevel is number 2, and so is the 'x' given
    // to Pair.
    const Case cases[] = {
        {"lamp = lamps.Get() lamp:SetLevel(3, 'ignored')", ""},
        {"lamp:SetLevel('7')",
         "no matching overload: Lamp:SetLevel argument 2: number expected, got string"},
        {"lamp:SetLevel()",
         "no matching overload: Lamp:SetLevel argument 2: number expected, got no value"},
        {"lamp.SetLevel(5, 1)",
         "no matching overload: Lamp:SetLevel argument 1: Lamp expected, got number"},
        {"lamp:Dim(4)",
         "no matching overload: Lamp:Dim argument 2: integer from 0 to 3 expected, got 4"},
        {"Pair('x', 1)", "no matching overload: Pair argument 2: number expected, got string"},
    };
    Expect(cases);
    g_lamp.reset();
    EXPECT_NE(Run("lamp:SetLevel(1)").find("Lamp:SetLevel: the Lamp no longer exists"),
              std::string::npos);
}

TEST_F(BindChecksTest, PushedResultsAndTheCallingState)
{
    Register(Script::Checks::kCoercing);
    // Both pushes its values itself and returns {2} to say how many there are; the state it needs
    // is passed in by the bridge.
    EXPECT_EQ(Run("local level, label = lamps.Get():Both() "
                  "assert(level == 5 and label == 'lamp', tostring(label))"),
              "");
    EXPECT_NE(Run("lamps.Get():Both(1)").find("wrong number of arguments"), std::string::npos)
        << "the state parameter takes no script argument";
}

} // namespace

namespace
{
// Value classes keep just the value in their userdata, reached in place by reference.
Vector2F MakeVector(double x, double y)
{
    return Vector2F(Fixed(x), Fixed(y));
}
Vector2F Sum(const Vector2F& a, const Vector2F& b)
{
    return a + b;
}
Vector2F& Flip(Vector2F& v)
{
    // The right side reads both components into a new vector before anything is assigned. Swapping
    // them one by one without a temporary would lose the first value.
    v = Vector2F(v.y, v.x);
    return v;
}

TEST_F(BindChecksTest, ValueClassesHoldTheirValueAndReturnThemselves)
{
    // Registered here and not in Register, because no other test needs it. Scripts know the type
    // as Vector2.
    Script::Class<Vector2F>(L, "Vector2", Script::Checks::kOverload)
        .Make<&MakeVector>()
        .Property<&Vector2F::x>("x")
        .Operator<&Sum>("__add")
        .Def<&Flip>("Flip");
    // Flipping (1, 2) must leave x at 2 in v itself, which shows that the method worked on the
    // value inside the userdata and not on a copy.
    const Case cases[] = {
        {"local v = Vector2(1, 2) assert(v:Flip() == v, 'the same value')", ""},
        {"local v = Vector2(1, 2) v:Flip() assert(v.x == 2)", ""},
        {"assert((Vector2(1, 2) + Vector2(3, 4)).x == 4)", ""},
        {"local v = Vector2(1, 2) + 3",
         "no matching overload: Vector2.__add argument 2: Vector2 expected, got number"},
        {"Vector2.Flip(5)",
         "no matching overload: Vector2:Flip argument 1: Vector2 expected, got number"},
    };
    Expect(cases);
}
} // namespace
