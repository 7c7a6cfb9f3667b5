// The script library "Object" seen from Lua: constructors, operators, conversions, tostring,
// fixed_math, Colour, Object methods and what a script gets for a removed object.
#include "ObjectTestSupport.h"
#include "object/LuaLibObjectBridge.h"
#include "object/LuaLibObjectDetail.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "object/ObjectScript.h"
#include "physics/PixelCollision.h"
#include "script/Bind.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"

using namespace ObjectTest;

namespace
{
// Runs small Lua expressions against the Object library and compares their tostring text with what
// is expected. Value types are tried in a bare state made by ObjectScript::CreateState, while
// object methods run in the state of an object created from a blueprint written by the test. Other
// tests bind C++ functions into such a state to see how values and object handles cross between
// the languages, and read raw bits from the Lua stack where printed text would be too coarse.
// Objects are removed by the tests that create them.
class LuaLibObjectTest : public ObjectFixture
{
protected:
    // Evaluates the expression in a state with the default libraries; its tostring, or
    // "error" when evaluating it raised a script error.
    std::string Eval(LuaTable& table, const std::string& expression)
    {
        // The expression is placed after a return inside a function, so a case that needs
        // statements wraps them in a function it calls itself. tostring gives a string even for
        // nil and false, and strings are true in Lua, so 'error' is chosen only when pcall failed.
        // The error text stays in the global message.
        const std::string chunk = "local ok, value = pcall(function() return " + expression +
                                  " end)\nresult = ok and tostring(value) or 'error'\n"
                                  "message = ok and '' or tostring(value)\n";
        // The member keeps its text between calls, so it is emptied first; a value from the
        // previous expression can't pass for this one.
        result.clear();
        // pcall already catches what the expression raises, so a failure here points at the chunk
        // itself, such as a syntax error.
        if (!table.RunString(chunk.c_str()))
            return "chunk failed";
        table.GetString("result", &result);
        return result;
    }
    std::string result;
};
} // namespace

TEST_F(LuaLibObjectTest, ValueTypesBehaveAsDefined)
{
    struct Case
    {
        // Evaluated as one Lua expression and also printed when the case fails.
        const char* expression;
        // Compared as text, so numbers appear with six significant digits: 1234567 reads as
        // 1.23457e+06. Where that hides a difference, the case compares inside Lua and expects
        // "true".
        const char* expected;
    };
    // The constructor converts a Lua number from double, while a plain number used as an operand
    // goes through float first. For 0.1 the two give raw values 0x19999999 and 0x199999A0, which
    // differ by 7 units of 1/4294967296; the case with 7 / 4294967296 pins exactly that. Division
    // by zero gives 0, and out-of-range input stops near plus or minus 2147483648. Normalize both
    // changes its vector and returns it, so two cases check each side.
    const Case cases[] = {
        // Vector2 constructors and properties.
        {"Vector2().x", "0"},
        {"Vector2().y", "0"},
        {"Vector2(1.5, -2).x", "1.5"},
        {"Vector2(1.5, -2).y == fixed_float(-2)", "true"},
        {"Vector2(fixed_float(2), 3).y", "3"},
        {"Vector2(2, fixed_float(3)).x", "2"},
        {"(function() local v = Vector2(1, 2); v.x = fixed_float(5); return v.x end)()", "5"},
        {"(function() local v = Vector2(1, 2); v.y = 7; return v.y end)()", "7"},
        {"(Vector2(1, 2) + Vector2(3, 4)).y", "6"},
        {"(Vector2(1, 2) - Vector2(3, 5)).y", "-3"},
        {"(Vector2(1, 2) * 2).y", "4"},
        {"(Vector2(1, 2) * fixed_float(3)).x", "3"},
        {"Vector2(3, 4):Length()", "5"},
        {"Vector2(3, 4):LengthSqr()", "25"},
        {"Vector2(3, 4):Dot(Vector2(1, 1))", "7"},
        {"Vector2(1, 0):PerpDot().y", "1"},
        {"Vector2(0, -2):PerpDot().x", "2"},
        {"(function() local v = Vector2(0, 5); local w = v:Normalize(); return w.y end)()", "1"},
        {"(function() local v = Vector2(0, 5); v:Normalize(); return v.y end)()", "1"},
        // fixed_float: double constructor versus float operands.
        {"fixed_float()", "0"},
        {"fixed_float(0.5)", "0.5"},
        {"fixed_float(1) / fixed_float(3)", "0.333333"},
        {"fixed_float(1) / fixed_float(0)", "0"},
        {"fixed_float(1) / 0", "0"},
        {"(fixed_float(0) + 0.1) - fixed_float(0.1) == fixed_float(7 / 4294967296)", "true"},
        {"fixed_float(0.1) == fixed_float(0.1)", "true"},
        {"fixed_float(0.5) < fixed_float(1)", "true"},
        {"fixed_float(1) <= fixed_float(1)", "true"},
        {"fixed_float(2) < fixed_float(1)", "false"},
        {"fixed_float(1) * 2", "2"},
        {"fixed_float(6) / 4", "1.5"},
        {"fixed_float(1) - 3", "-2"},
        {"fixed_float(2) * fixed_float(-3)", "-6"},
        {"-fixed_float(2)", "-2"},
        {"fixed_float(123456)", "123456"},
        {"fixed_float(1234567)", "1.23457e+06"},
        // NaN, infinities and huge numbers are saturated, never undefined.
        {"fixed_float(0 / 0)", "0"},
        {"fixed_float(1e300)", "2.14748e+09"},
        {"fixed_float(-1 / 0)", "-2.14748e+09"},
        {"fixed_float(1) * (1 / 0)", "2.14748e+09"},
        {"Vector2(0 / 0, 1e300).x", "0"},
        // No arithmetic with the number on the left; wrong types are script errors.
        {"2 * fixed_float(1)", "error"},
        {"fixed_float('x')", "error"},
        {"fixed_float({})", "error"},
        {"Vector2('a', 1)", "error"},
        {"Vector2(1, 2) + 3", "error"},
        {"Vector2(1, 2):Dot(5)", "error"},
        {"fixed_float(1) < 2", "error"},
        {"fixed_float(1) + nil", "error"},
        {"Vector2.Length(fixed_float(1))", "error"},
        // fixed_math takes fixed_float only (random_int_range takes integers).
        {"fixed_math.sqrt(fixed_float(4))", "2"},
        {"fixed_math.sqrt(4)", "error"},
        {"fixed_math.max(fixed_float(1), fixed_float(2))", "2"},
        {"fixed_math.min(fixed_float(1), fixed_float(2))", "1"},
        {"fixed_math.floor(fixed_float(1.5))", "1"},
        {"fixed_math.ceil(fixed_float(1.5))", "2"},
        {"fixed_math.abs(fixed_float(-3))", "3"},
        {"fixed_math.mod(fixed_float(7), fixed_float(3))", "1"},
        {"fixed_math.maxint()", "2.14748e+09"},
        {"fixed_math.maxflt() > fixed_math.maxint()", "true"},
        {"fixed_math.random_int_range(5, 5)", "5"},
        {"fixed_math.random_int_range('a', 5)", "error"},
        {"fixed_math.random() <= fixed_float(1)", "true"},
        {"fixed_math.atan2(fixed_float(0), fixed_float(0))", "0"},
        {"fixed_math.cos(fixed_float(0)) > fixed_float(0.99)", "true"},
        // Colour.
        {"Colour(10, 20, 30).a", "255"},
        {"Colour(1, 2, 3, 4).a", "4"},
        {"(function() local c = Colour(1, 2, 3); c.g = 99; return c.g end)()", "99"},
        {"Colour(300, -5, 0).r", "255"},
        {"Colour(300, -5, 0).g", "0"},
        {"Colour('x', 1, 2)", "error"},
    };
    LuaTable table;
    // One state serves all the cases, so they keep their variables local; only Eval's result and
    // message are left behind as globals.
    ObjectScript::CreateState(table, LuaLibManager::GetInstance());
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Eval(table, c.expression)) << c.expression;
}

TEST_F(LuaLibObjectTest, ObjectMethodsReachTheObject)
{
    WriteBlueprint("probe", "ObjectData = {}\n");
    Object* object = ObjectManager::GetInstance()->CreateObject("probe");
    ASSERT_NE(nullptr, object);
    // The cases run in the object's own state, where the global this refers to it.
    LuaTable& script = object->GetScript();
    struct Case
    {
        const char* expression;
        const char* expected;
    };
    // These run in order on one object, and changes stay: GetFlipped must read false before the
    // case that flips it, and KillMe comes last because IsDead is first expected to be false.
    // this.GetID(5) uses a dot, so 5 arrives in place of the object and the call must fail on its
    // type.
    const Case cases[] = {
        {"this:GetID()", "1"},
        {"this:GetBlueprintName()", "probe"},
        {"this:GetBlueprintHash() == 106940336", "true"},
        {"this:IsWalker()", "false"},
        {"this:GetWalkingExtension()", "nil"},
        {"this:IsCollectible()", "false"},
        {"this:GetFlipped()", "false"},
        {"(function() this:SetFlipped(true); return this:GetFlipped() end)()", "true"},
        {"(function() this:ForcePosition(Vector2(3, 4)); return this:GetPosition().y end)()", "4"},
        {"this:GetFacing().x", "-1"},
        {"this:GetVisibility()", "true"},
        {"(function() this:SetVisibility(false); return this:IsVisible() end)()", "false"},
        {"this:GetWidth()", "0"},
        {"this:IsCollisionEnabled()", "false"},
        {"this:CallFunction('NoSuchFunction')", "false"},
        {"this:SetPosition(5)", "error"},
        {"this.GetID(5)", "error"},
        {"this:GetCollisionReports()", "error"},
        {"this:IsDead()", "false"},
        {"(function() this:KillMe(); return this:IsDead() end)()", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Eval(script, c.expression)) << c.expression;
    ObjectManager::GetInstance()->RemoveObject(object);
}

TEST_F(LuaLibObjectTest, RemovedObjectGivesScriptErrorNotCrash)
{
    // other is a global looked up when Poke or Check runs, so it may be set after the object has
    // been created.
    WriteBlueprint("holder", "ObjectData = {}\nfunction Poke() poked = other:GetID() end\n"
                             "function Check() alive = other:IsValid() end\n");
    WriteBlueprint("target", "ObjectData = {}\n");
    Object* holder = ObjectManager::GetInstance()->CreateObject("holder");
    Object* target = ObjectManager::GetInstance()->CreateObject("target");
    ASSERT_TRUE(holder && target);
    // The reference lives in the holder's state, so it can outlast the target it names.
    ObjectScript::SetGlobalObject(holder->GetScript(), "other", target);
    EXPECT_TRUE(holder->CallScriptFunction("Poke"));
    int poked = 0;
    holder->GetScript().GetInt("poked", &poked);
    // The target was created second and so has GUID 2, the lowest one free at that time.
    EXPECT_EQ(2, poked);

    ObjectManager::GetInstance()->RemoveObject(target);
    LogCapture log;
    // The call reports failure to C++ and the script error goes to the log; the holder itself goes
    // on working.
    EXPECT_FALSE(holder->CallScriptFunction("Poke"));
    EXPECT_TRUE(log.Contains("no longer exists"));
    // IsValid is the one question a script may ask of a removed object without raising an error.
    EXPECT_TRUE(holder->CallScriptFunction("Check"));
    // Starts as true so that a read which finds nothing can't make the check below pass.
    bool alive = true;
    holder->GetScript().GetBool("alive", &alive);
    EXPECT_FALSE(alive);
    // A new object that takes the same GUID is not the one the script held.
    Object* newcomer = ObjectManager::GetInstance()->CreateObject("target");
    ASSERT_NE(nullptr, newcomer);
    // The removed target gave GUID 2 back and the newcomer received it. A reference that looked
    // its object up by number would now reach the wrong one.
    EXPECT_EQ(2, newcomer->GetID());
    EXPECT_FALSE(holder->CallScriptFunction("Poke"));
    ObjectManager::GetInstance()->RemoveObject(newcomer);
    ObjectManager::GetInstance()->RemoveObject(holder);
}

namespace
{
// Sends an object from Lua to C++ and back, to show that what returns is still the same object to
// the script.
Object* PassThrough(Object* object)
{
    return object;
}

// Lua nil arrives as a null pointer, which -1 makes visible to the script.
int IdOf(Object* object)
{
    return object ? object->GetID() : -1;
}

// Lets a script remove an object while one of that object's own functions is still running.
void RemoveFromGame(Object* object)
{
    ObjectManager::GetInstance()->RemoveObject(object);
}
} // namespace

TEST_F(LuaLibObjectTest, BridgeBoundFunctionsTakeAndReturnObjects)
{
    WriteBlueprint("bridged", "ObjectData = {}\n");
    Object* object = ObjectManager::GetInstance()->CreateObject("bridged");
    ASSERT_NE(nullptr, object);
    LuaTable& script = object->GetScript();
    // Bindings belong to one Lua state, so these two functions exist only in the script of this
    // object.
    Script::Module(script.GetState()).Def<&PassThrough>("PassThrough").Def<&IdOf>("IdOf");
    EXPECT_EQ("1", Eval(script, "IdOf(this)"));
    EXPECT_EQ("-1", Eval(script, "IdOf(nil)"));
    // The returned reference must compare equal to this, even though it came through a C++
    // pointer.
    EXPECT_EQ("true", Eval(script, "PassThrough(this) == this"));
    EXPECT_EQ("1", Eval(script, "PassThrough(this):GetID()"));
    // Only nil may stand for no object. A number or a value of another class is a script error and
    // is not turned into null.
    EXPECT_EQ("error", Eval(script, "IdOf(5)"));
    EXPECT_EQ("error", Eval(script, "IdOf(Vector2())"));
    ObjectManager::GetInstance()->RemoveObject(object);
}

TEST_F(LuaLibObjectTest, ObjectRemovedByItsOwnScriptLivesUntilTheCallReturns)
{
    // Update goes on using this after asking for the removal, which works only if the object and
    // its Lua state outlive the running call.
    WriteBlueprint("suicidal", "ObjectData = {}\nfunction Update()\n RemoveFromGame(this)\n"
                               " still = this:IsValid()\n id = this:GetID()\nend\n");
    Object* object = ObjectManager::GetInstance()->CreateObject("suicidal");
    ASSERT_NE(nullptr, object);
    // The state exists only once the object does. Update finds the function by its global name
    // when it runs, so binding it now is early enough.
    Script::Module(object->GetScript().GetState()).Def<&RemoveFromGame>("RemoveFromGame");
    // Watches the lifetime: Get gives the object until it is really deleted and null afterwards.
    const ObjectHandle handle = object->GetHandle();
    object->SetUpdate(true);
    object->Update(Fixed(1));
    // Gone from the manager at once, deleted only after its Update returned.
    EXPECT_EQ(nullptr, ObjectManager::GetInstance()->FindObjectByGUID(1));
    // ASSERT is needed because the lines below read from the object through the raw pointer.
    ASSERT_EQ(object, handle.Get());
    bool still = false;
    int id = 0;
    object->GetScript().GetBool("still", &still);
    object->GetScript().GetInt("id", &id);
    EXPECT_TRUE(still);
    EXPECT_EQ(1, id);
    // Deletion is a separate step after removal; from here on the raw pointer must not be used.
    ObjectManager::GetInstance()->DeletePending();
    EXPECT_EQ(nullptr, handle.Get());
}

TEST_F(LuaLibObjectTest, ConversionsKeepTheirRawBits)
{
    LuaTable table;
    ObjectScript::CreateState(table, LuaLibManager::GetInstance());
    // a converts 0.1 from double and b takes it as a float operand; w combines both ways in one
    // multiplication.
    ASSERT_TRUE(table.RunString("a = fixed_float(0.1)\nb = fixed_float(0) + 0.1\n"
                                "v = Vector2(1.5, -2)\nw = Vector2(0.1, 0) * 0.1\n"));
    lua_State* L = table.GetState();
    // Pushes the global, reads it from the top of the stack and pops it, so the stack is level
    // again for the next read.
    auto fixedRaw = [L](const char* name)
    {
        lua_getglobal(L, name);
        const int64_t raw = LuaLibObjectDetail::CheckFixed(L, -1, "test").GetRaw();
        lua_pop(L, 1);
        return raw;
    };
    auto vector = [L](const char* name)
    {
        lua_getglobal(L, name);
        const Vector2F v = LuaLibObjectDetail::CheckVector(L, -1, "test");
        lua_pop(L, 1);
        return v;
    };
    // 0.1 times 2^32 is 429496729.6, and the fraction is cut off to give 0x19999999. The nearest
    // float is slightly above 0.1 and gives 0x199999A0.
    EXPECT_EQ(0x19999999, fixedRaw("a"));
    EXPECT_EQ(0x199999A0, fixedRaw("b"));
    // The upper 32 bits hold the whole part: 1.5 is 1 with half of 2^32 below it, and -2 is stored
    // in two's complement.
    EXPECT_EQ(int64_t(0x0000000180000000), vector("v").x.GetRaw());
    EXPECT_EQ(int64_t(0xFFFFFFFE00000000ull), vector("v").y.GetRaw());
    // The vector keeps the double-converted 0.1; the factor goes through float.
    EXPECT_EQ(Fixed::Multiply(Fixed(0.1), Fixed(0.1f)), vector("w").x);
}

TEST_F(LuaLibObjectTest, ResolveEjectionStopsAtTheTerrain)
{
    PixelCollision terrain;
    terrain.SetSize(100, 100);
    // Fills columns 50 to 99 in all the rows, which makes a wall whose left edge is at x = 50.
    for (int row = 0; row < 100; ++row)
        for (int col = 50; col < 100; ++col)
            terrain.GetMask()->Put(col, row, true);
    int unlocks = 0;
    // A reference to the shared hooks, so what is assigned here stays in force until it is put
    // back at the end.
    ObjectScriptHooks& hooks = GetObjectScriptHooks();
    hooks.terrain = [&terrain]() -> const PixelCollision* { return &terrain; };
    // Counts the calls as well as checking the name, since each ejection in the cases is expected
    // to unlock it once.
    hooks.unlockAchievement = [&unlocks](const char* name)
    {
        EXPECT_STREQ("InhalePigBarf", name);
        ++unlocks;
    };
    WriteBlueprint("whale", "ObjectData = {}\n");
    WriteBlueprint("yakky", "ObjectData = {}\n");
    Object* whale = ObjectManager::GetInstance()->CreateObject("whale");
    Object* yakky = ObjectManager::GetInstance()->CreateObject("yakky");
    ASSERT_TRUE(whale && yakky);
    // The call takes the whale as an argument, so the yakky's script needs a global that refers to
    // it.
    ObjectScript::SetGlobalObject(yakky->GetScript(), "whale", whale);
    LuaTable& script = yakky->GetScript();
    struct Case
    {
        const char* start;
        const char* end;
        Vector2F expected;
    };
    // In the last case the path enters the wall at column 50, and the object ends on that first
    // solid column, not on 49 before it.
    const Case cases[] = {
        {"Vector2(10, 10)", "Vector2(30, 10)", Vector2F(30, 10)}, // nothing in the way
        {"Vector2(60, 10)", "Vector2(90, 10)", Vector2F(60, 10)}, // starts inside: stays
        {"Vector2(10, 10)", "Vector2(90, 10)", Vector2F(50, 10)}, // stops at the wall
    };
    for (const Case& c : cases)
    {
        // The method is called as a statement, with return true after it, so "true" means only
        // that it raised no error. The outcome is read from the position.
        const std::string call = std::string("(function() this:ResolveEjection(whale, ") + c.start +
                                 ", " + c.end + ", Vector2()) return true end)()";
        EXPECT_EQ("true", Eval(script, call)) << call;
        EXPECT_EQ(c.expected, yakky->GetPosition()) << call;
    }
    EXPECT_EQ(3, unlocks);
    // Both lambdas refer to locals of this test, so the hooks are cleared before those go out of
    // scope.
    hooks = ObjectScriptHooks();
    ObjectManager::GetInstance()->RemoveObject(whale);
    ObjectManager::GetInstance()->RemoveObject(yakky);
}

namespace
{
// Takes a Fixed by value, so the cases can show which Lua types the bridge converts to one.
Fixed HalfOf(Fixed x)
{
    return x / 2;
}
Vector2F Swap(const Vector2F& v)
{
    return Vector2F(v.y, v.x);
}
// Changes its own copy; the script sees the new red only in the returned Colour.
Colour Redder(Colour c)
{
    c.r = 255;
    return c;
}
} // namespace

// Functions bound through the bridge take and return the engine's values as the library's
// classes, so scripts mix them freely with bound functions of other libraries.
TEST_F(LuaLibObjectTest, BridgeFunctionsCrossValueTypes)
{
    LuaTable table;
    ObjectScript::CreateState(table, LuaLibManager::GetInstance());
    Script::Module(table.GetState())
        .Def<&HalfOf>("HalfOf")
        .Def<&Swap>("Swap")
        .Def<&Redder>("Redder");
    // A plain number is accepted where a bound function takes Fixed, and it is converted from
    // double. HalfOf(0.1) must equal fixed_float(0.1) / 2, raw 0x0CCCCCCC, where a trip through
    // float would give 0x0CCCCCD0. Strings, and values of the wrong class, are errors.
    const struct
    {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"HalfOf(fixed_float(3)) == fixed_float(1.5)", "true"},
        {"HalfOf(3) == fixed_float(1.5)", "true"},
        {"HalfOf(0.1) == fixed_float(0.1) / 2", "true"},
        {"Swap(Vector2(1, 2)).x == fixed_float(2)", "true"},
        {"Redder(Colour(1, 2, 3, 4)).r", "255"},
        {"HalfOf('x')", "error"},
        {"Swap(3)", "error"},
        {"Redder(Vector2(1, 2))", "error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Eval(table, c.expression)) << c.expression;
}
