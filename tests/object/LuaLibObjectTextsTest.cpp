// What scripts read from the Object library besides values: error texts, tostring, extra
// arguments, and the values that come back as the same value.
#include "ObjectTestSupport.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "object/ObjectScript.h"
#include "script/Bind.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"

#include <lua.hpp>

using namespace ObjectTest;

namespace
{
// Checks the texts a script author gets from the Object library, mostly error messages, by running
// Lua chunks and looking for an expected part in the error. Run loads and calls a chunk directly
// on the Lua state and hands the text back. References to removed objects are tested from a second
// state, because it remains usable when the object is gone. The last test binds extension classes
// into both states and checks that getters return references which notice removal.
class LuaLibObjectTextsTest : public ObjectFixture
{
protected:
    // Runs the chunk; the error text, or "" when it ran.
    static std::string Run(LuaTable& table, const char* code)
    {
        lua_State* L = table.GetState();
        std::string error;
        // Loading and running both leave a single message on the stack when they fail, so one
        // branch handles syntax and runtime errors alike.
        if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 0, 0) != 0)
        {
            // Copied before the pop, as Lua may free the string once it is off the stack.
            error = lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        return error;
    }
};

struct Case
{
    const char* code;
    const char* error; // a part of the error text; "" when the chunk must run
};

TEST_F(LuaLibObjectTextsTest, ScriptsReadTheLibrarysTexts)
{
    WriteBlueprint("probe", "ObjectData = {}\n");
    Object* object = ObjectManager::GetInstance()->CreateObject("probe");
    ASSERT_NE(nullptr, object);
    LuaTable& script = object->GetScript();
    // With a colon call the object counts as argument 1, so the missing flag of SetFlipped is
    // reported as argument 2. Vector2(1, 2, 3) lists a table first because the class table itself
    // is what gets called. In 2 * fixed_float(1) the number has no __mul, so Lua takes it from the
    // right operand and the library is the one to refuse.
    const Case cases[] = {
        {"assert(tostring(this) == 'Object 1 (probe)', tostring(this))", ""},
        {"assert(this:GetID(5) == 1, 'extra arguments are ignored')", ""},
        {"local model = this:GetMotionModel()", ""},
        {"local v = Vector2(0, 5) assert(v:Normalize() == v, 'Normalize gives the vector back')",
         ""},
        {"assert(tostring(fixed_float(1) / 3) == '0.333333')", ""},
        {"this:SetFlipped()",
         "no matching overload: Object:SetFlipped argument 2: boolean expected, got no value"},
        {"this:SetPosition(5)",
         "no matching overload: Object:SetPosition argument 2: Vector2 expected, got number"},
        {"this:SetMotion(nil)",
         "no matching overload: Object:SetMotion argument 2: string expected, got nil"},
        {"this.GetID(5)", "no matching overload: Object:GetID argument 1: Object expected"},
        {"this:ResolveEjection(this, Vector2(), Vector2())",
         "no matching overload: Object:ResolveEjection argument 5: Vector2 expected"},
        {"this:GetCollisionReports()", "Error calling Object:GetCollisionReports"},
        {"fixed_math.sqrt(4)",
         "no matching overload: fixed_math.sqrt argument 1: fixed_float expected, got number"},
        {"fixed_math.random_int_range('a', 5)",
         "no matching overload: fixed_math.random_int_range argument 1: number expected"},
        {"local v = Vector2(1, 2) + 3",
         "no matching overload: Vector2.__add argument 2: Vector2 expected, got number"},
        {"Vector2(1, 2, 3)", "no matching overload: Vector2 (table, number, number, number)"},
        {"local x = 2 * fixed_float(1)", "no matching overload: fixed_float.__mul"},
    };
    for (const Case& c : cases)
    {
        const std::string error = Run(script, c.code);
        // An empty text asks for a chunk that ran without error. It needs its own branch, since an
        // empty string would be found in any message.
        if (c.error[0] == 0)
            EXPECT_EQ(error, "") << c.code;
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    }
    ASSERT_EQ(Run(script, "kept = this"), "");
    LuaTable other;
    ObjectScript::CreateState(other, LuaLibManager::GetInstance());
    // Gives the second state a reference of its own, made while the object still exists.
    ObjectScript::SetGlobalObject(other, "kept", object);
    ObjectManager::GetInstance()->RemoveObject(object);
    // tostring and IsValid must answer for a removed object without raising an error, so that
    // scripts can test and print what they hold.
    EXPECT_EQ(Run(other, "assert(tostring(kept) == 'Object (removed)' and not kept:IsValid())"),
              "");
    EXPECT_NE(Run(other, "kept:GetID()").find("Object:GetID: the Object no longer exists"),
              std::string::npos);
    // A wrong type is reported as such, with the class name, even when the object behind the value
    // is gone.
    EXPECT_NE(Run(other, "Vector2():Dot(kept)").find("Vector2 expected, got Object"),
              std::string::npos);
}
} // namespace

namespace
{
// With the extension classes bound (as the extensions library binds them), the getters give
// weak objects of the extension's own class.
TEST_F(LuaLibObjectTextsTest, ExtensionGettersGiveWeakObjectsOfBoundClasses)
{
    RegisterRecording("WalkingExtension", 9, false);
    // The value 4 travels from the blueprint into the extension's field a, and the script reads it
    // back below.
    WriteBlueprint("walker", "ObjectData = { Extensions = { WalkingExtension = { a = 4 } } }\n");
    Object* object = ObjectManager::GetInstance()->CreateObject("walker");
    ASSERT_NE(nullptr, object);
    LuaTable other;
    ObjectScript::CreateState(other, LuaLibManager::GetInstance());
    // Class bindings belong to a Lua state, so both the object's own state and the one that
    // outlives it need them.
    for (LuaTable* table : {&object->GetScript(), &other})
    {
        lua_State* L = table->GetState();
        // The base is bound before the class that names it. Weak makes scripts hold a handle,
        // which is how a later access can tell that the extension is gone.
        Script::Class<ObjectExtensionBase>(L, "ObjectExtension")
            .Weak<&ObjectExtensionBase::GetHandle>()
            .Def<&ObjectExtensionBase::GetType>("GetType");
        Script::Class<RecordingExtension, ObjectExtensionBase>(L, "RecordingExtension")
            .Property<&RecordingExtension::a>("a");
    }
    // Both GetType from the base and a from the derived class must work on the same value. The
    // blueprint has no rolling extension, so that getter gives nil.
    EXPECT_EQ(Run(object->GetScript(), "local w = this:GetWalkingExtension() "
                                       "assert(w:GetType() == 9 and w.a == 4) "
                                       "assert(this:GetRollingExtension() == nil)"),
              "");
    ObjectScript::SetGlobalObject(other, "walker", object);
    ASSERT_EQ(Run(other, "kept = walker:GetWalkingExtension()"), "");
    ObjectManager::GetInstance()->RemoveObject(object);
    // Even an assignment has to check the handle first. The message names the derived class, so
    // the getter did not hand out a plain ObjectExtension.
    EXPECT_NE(Run(other, "kept.a = 1").find("the RecordingExtension no longer exists"),
              std::string::npos);
}
} // namespace
