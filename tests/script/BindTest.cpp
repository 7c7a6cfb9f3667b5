// The script bridge through Lua: a bound class family with every registration feature.
#include "script/Bind.h"

#include "BindTestSupport.h"
#include "script/LuaHost.h"
#include "script/ScriptCall.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A number-like type standing in for the fixed-point number: raw = x * 2^32 truncated.
struct Raw32
{
    int64_t raw = 0;
};
} // namespace

// A specialization has to be declared in a namespace that encloses the template, and before the
// first binding that uses Raw32. That is why the unnamed namespace is closed above and opened
// again below.
template <> struct Script::NumberTraits<Raw32>
{
    static constexpr bool kIsNumber = true;
    // The cast drops the fraction toward zero: -1.5 gives -6442450944. The product has to fit in
    // 64 bits, so x must stay within about 2^31 either way.
    static Raw32 FromDouble(double x) { return Raw32{static_cast<int64_t>(x * 4294967296.0)}; }
    static double ToDouble(const Raw32& v) { return static_cast<double>(v.raw) / 4294967296.0; }
};

namespace
{
struct Vec
{
    Vec() = default;
    Vec(double x_, double y_) : x(x_), y(y_) {}
    double x = 0;
    double y = 0;
    // The squared length, without a root: (3, 4) gives 25.
    double Length2() const { return x * x + y * y; }
    void Scale(double k)
    {
        x *= k;
        y *= k;
    }
};

Vec Add(const Vec& a, const Vec& b)
{
    return Vec(a.x + b.x, a.y + b.y);
}
// Lua passes operands in the order they are written, so a * 2 and 2 * a need separate functions.
// Both are registered as "__mul", and the argument types decide between this one and MulNV.
Vec MulVN(const Vec& a, double k)
{
    return Vec(a.x * k, a.y * k);
}
Vec MulNV(double k, const Vec& a)
{
    return Vec(a.x * k, a.y * k);
}
// An exact comparison, which suits the tests because their components are small numbers that a
// double holds exactly.
bool Eq(const Vec& a, const Vec& b)
{
    return a.x == b.x && a.y == b.y;
}
// Orders by squared length, not by component: (1, 2) with 5 comes before (3, 4) with 25. Two
// different vectors of equal length are not less than each other, yet Le holds both ways for them.
bool Lt(const Vec& a, const Vec& b)
{
    return a.Length2() < b.Length2();
}
bool Le(const Vec& a, const Vec& b)
{
    return a.Length2() <= b.Length2();
}
Vec Neg(const Vec& a)
{
    return Vec(-a.x, -a.y);
}
// The casts cut off any fraction, so (1.0, 2.0) reads "(1,2)".
std::string Show(const Vec& a)
{
    return "(" + std::to_string(static_cast<int>(a.x)) + "," +
           std::to_string(static_cast<int>(a.y)) + ")";
}

class Animal
{
public:
    explicit Animal(std::string name) : m_name(std::move(name)) { ++s_alive; }
    virtual ~Animal() { --s_alive; }
    virtual std::string Speak() const { return "..."; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int legs = 4;
    // Read by the Liveness check registered in SetUp. Setting it makes scripts treat the object as
    // dead while the C++ object still exists, so a test can look at it afterwards.
    bool gone = false;
    // Raised by the constructor and lowered by the destructor, so a test can tell whether the
    // script side has released or wrongly deleted an object.
    static int s_alive;

private:
    std::string m_name;
};
int Animal::s_alive = 0;

class Dog : public Animal
{
public:
    explicit Dog(std::string name) : Animal(std::move(name)) {}
    std::string Speak() const override { return "woof"; }
    void Fetch(int n) { fetched += n; }
    // Hands out a reference to a member, while GetTricks returns a temporary vector. Range has to
    // serve both, and the temporary must last as long as the script's loop over it.
    const std::vector<int>& GetToys() const { return toys; }
    std::vector<std::string> GetTricks() const { return {"sit", "roll"}; }
    int fetched = 0;
    std::vector<int> toys{3, 5, 7};
};

// Borrowed: it points at a Dog on a test's stack, and each test that sets it clears it again
// before that Dog goes out of scope.
Animal* g_pet = nullptr;
Animal* GetPet()
{
    return g_pet;
}
std::shared_ptr<Dog> MakeSharedDog(const char* name)
{
    // Building a std::string from a null pointer is undefined, so a null name is replaced by a
    // word.
    return std::make_shared<Dog>(name ? name : "nil");
}
// Takes the base type, so a shared Dog from a script has to be converted to a shared Animal on the
// way in.
std::string NameOfShared(std::shared_ptr<Animal> animal)
{
    return animal ? animal->GetName() : "none";
}
std::string Describe(const Animal* animal)
{
    return animal ? animal->GetName() + " says " + animal->Speak() : "nobody";
}
// Throws a C++ exception on purpose, for the bridge to turn into a script error.
int Throws(int)
{
    throw std::runtime_error("engine refused");
}
int Twice(int n)
{
    return 2 * n;
}
std::string Twice(const std::string& s)
{
    return s + s;
}
// The narrowing happens at the parameter. The result is widened back, which makes the lost digits
// visible to the script.
double FloatParam(float f)
{
    return f;
}
double RawOf(Raw32 v)
{
    return static_cast<double>(v.raw);
}
double FixedRaw(Fixed v)
{
    return static_cast<double>(v.GetRaw());
}
Fixed Half()
{
    // With 32 fraction bits, 2^31 over 2^32 is 0.5.
    return Fixed::FromRaw(1LL << 31);
}
// Does no limiting of its own. What the test sees is the bridge's conversion from the script's
// number to int, before this is called.
int Clamp(int v)
{
    return v;
}

class BindTest : public BindTestSupport::ScriptStateTest
{
protected:
    void SetUp() override
    {
        ScriptStateTest::SetUp();
        using namespace Script;
        // The two constructors are told apart by their arguments: Vec() gives zeros and Vec(1, 2)
        // sets both components.
        Class<Vec>(L, "Vec")
            .Constructor<>()
            .Constructor<double, double>()
            .Property<&Vec::x>("x")
            .Property<&Vec::y>("y")
            .Def<&Vec::Length2>("Length2")
            .Def<&Vec::Scale>("Scale")
            .Operator<&Add>("__add")
            .Operator<&MulVN>("__mul")
            .Operator<&MulNV>("__mul")
            .Operator<&Eq>("__eq")
            .Operator<&Lt>("__lt")
            .Operator<&Le>("__le")
            .Operator<&Neg>("__unm")
            .Operator<&Show>("__tostring");
        // The name goes through a getter and a setter, legs can only be read, and the liveness
        // check also guards classes that name Animal as their base.
        Class<Animal>(L, "Animal")
            .Def<&Animal::Speak>("Speak")
            .Property<&Animal::GetName, &Animal::SetName>("name")
            .ReadOnly<&Animal::legs>("legs")
            .Liveness([](const Animal& a) { return !a.gone; });
        // Naming Animal as the base gives a Dog the members Speak, name and legs.
        // SharedConstructor puts objects made by scripts in a shared_ptr, which is what lets
        // NameOfShared accept them.
        Class<Dog, Animal>(L, "Dog")
            .SharedConstructor<std::string>()
            .Def<&Dog::Fetch>("Fetch")
            .Property<&Dog::fetched>("fetched")
            .Range<&Dog::GetToys>("Toys")
            .Range<&Dog::GetTricks>("Tricks")
            .Enum({{"SIT", 1}, {"ROLL", 2}});
        // Twice is registered two times under one name. The casts pick the C++ overload, since the
        // plain name would be ambiguous as a template argument.
        Module(L)
            .Def<&GetPet>("GetPet")
            .Def<&MakeSharedDog>("MakeSharedDog")
            .Def<&NameOfShared>("NameOfShared")
            .Def<&Describe>("Describe")
            .Def<&Throws>("Throws")
            .Def<static_cast<int (*)(int)>(&Twice)>("Twice")
            .Def<static_cast<std::string (*)(const std::string&)>(&Twice)>("Twice")
            .Def<&FloatParam>("FloatParam")
            .Def<&RawOf>("RawOf")
            .Def<&Clamp>("Clamp")
            .Def<&FixedRaw>("FixedRaw")
            .Def<&Half>("Half");
        Module(L, "GameUtil").Enum({{"LD_User", 0}, {"LD_Game", 1}});
        // Registration has to leave the Lua stack as it found it; TearDown checks for an empty
        // stack again after the test.
        EXPECT_EQ(lua_gettop(L), 0);
    }
};

TEST_F(BindTest, ValueClassWithPropertiesMethodsAndOperators)
{
    // Near the end, a.x is set to 10 while y is still 2, so Scale(0.5) gives (5, 1).
    EXPECT_EQ(Run(R"lua(
        local a = Vec(1, 2)
        local b = Vec(3, 4)
        local c = a + b
        assert(c.x == 4 and c.y == 6)
        local d = a * 2
        local e = 2 * a
        assert(d == e, "mixed operand orders")
        assert(d.x == 2 and d.y == 4)
        assert(a < b and a <= b and not (b < a))
        local n = -a
        assert(n.x == -1 and n.y == -2)
        assert(tostring(a) == "(1,2)")
        a.x = 10
        assert(a.x == 10)
        a:Scale(0.5)
        assert(a.x == 5 and a.y == 1)
        assert(Vec():Length2() == 0)
        assert(b:Length2() == 25)
    )lua"),
              "");
}

TEST_F(BindTest, InheritanceSharedHoldersAndRanges)
{
    // The toys 3, 5 and 7 add up to 15. Speak is bound on Animal only, so "woof" shows that the
    // virtual call reaches Dog.
    EXPECT_EQ(Run(R"lua(
        local d = Dog("rex")
        assert(d:Speak() == "woof", "virtual call through the base binding")
        assert(d.name == "rex", "inherited property")
        d.name = "max"
        assert(d.name == "max")
        assert(d.legs == 4)
        d:Fetch(3)
        assert(d.fetched == 3)
        local sum = 0
        for toy in d:Toys() do sum = sum + toy end
        assert(sum == 15)
        local tricks = {}
        for t in d:Tricks() do tricks[#tricks + 1] = t end
        assert(#tricks == 2 and tricks[1] == "sit")
        assert(Dog.SIT == 1 and GameUtil.LD_Game == 1)
        assert(NameOfShared(MakeSharedDog("fido")) == "fido")
        assert(NameOfShared(d) == "max", "a shared Dog passes as shared Animal")
        assert(NameOfShared(nil) == "none")
        assert(Describe(d) == "max says woof")
        assert(Describe(nil) == "nobody")
    )lua"),
              "");
    // The dogs were held by locals and temporaries of a chunk that has ended, so a full collection
    // can finalize them all and drop their shared holders.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Animal::s_alive, 0) << "shared holders release their objects";
}

TEST_F(BindTest, RawPointersAreBorrowedAndDynamicallyTyped)
{
    // The object lives on the stack, so a script that deleted it would corrupt the program; the
    // count after the collection guards against that.
    Dog dog("pet");
    g_pet = &dog;
    EXPECT_EQ(Run("local p = GetPet(); assert(p:Speak() == 'woof'); p:Fetch(2); "
                  "assert(GetPet() == p, 'two pushes of one object are equal')"),
              "");
    EXPECT_EQ(dog.fetched, 2) << "the Dog method is reachable: pushed as its dynamic type";
    g_pet = nullptr;
    EXPECT_EQ(Run("assert(GetPet() == nil)"), "");
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Animal::s_alive, 1) << "borrowed objects are never deleted by scripts";
}

TEST_F(BindTest, GoneObjectsGiveAScriptError)
{
    Dog dog("pet");
    g_pet = &dog;
    // Stored in a Lua global so that the next chunk can use it after the flag is set.
    EXPECT_EQ(Run("pet = GetPet()"), "");
    dog.gone = true;
    // The check was registered on Animal but Fetch on Dog, so this also covers its inheritance.
    // That fetched stays 0 shows the call was stopped before the method ran.
    EXPECT_NE(Run("pet:Fetch(1)").find("no longer exists"), std::string::npos);
    EXPECT_EQ(dog.fetched, 0);
    g_pet = nullptr;
}

TEST_F(BindTest, ConversionsOfNumbers)
{
    EXPECT_EQ(Run("assert(FloatParam(0.1) ~= 0.1, 'rounded to float')"), "");
    // Called through the C API so that the result can be compared as a double in C++. The pop
    // afterwards keeps the stack empty for TearDown.
    lua_getglobal(L, "FloatParam");
    lua_pushnumber(L, 0.1);
    lua_call(L, 1, 1);
    EXPECT_EQ(lua_tonumber(L, -1), static_cast<double>(0.1f));
    lua_pop(L, 1);
    // A number-like parameter is made from the double directly.
    lua_getglobal(L, "RawOf");
    lua_pushnumber(L, -1.5);
    lua_call(L, 1, 1);
    EXPECT_EQ(lua_tonumber(L, -1), -6442450944.0);
    lua_pop(L, 1);
    // Fixed has the same scale as Raw32 above, so -1.5 yields the same raw number.
    EXPECT_EQ(Run("assert(FixedRaw(-1.5) == -6442450944 and Half() == 0.5)"), "");
    // A number too large for int is pinned to its maximum, and a fraction is cut toward zero, so
    // -2.9 becomes -2 and not -3.
    EXPECT_EQ(Run("assert(Clamp(1e300) == 2147483647 and Clamp(-2.9) == -2)"), "");
    EXPECT_EQ(Run("assert(Clamp('12') == 12)"), "");
}

TEST_F(BindTest, OverloadsAndErrors)
{
    EXPECT_EQ(Run("assert(Twice(4) == 8 and Twice('ab') == 'abab')"), "");
    EXPECT_NE(Run("Twice({})").find("no overload matches"), std::string::npos);
    // With a colon call the object is argument 1, so the 'x' is reported as number 2. The dot call
    // below passes 5 in the object's own place and is reported as number 1.
    const std::string wrongType = Run("Vec(1, 2):Scale('x')");
    EXPECT_NE(wrongType.find("bad argument #2"), std::string::npos) << wrongType;
    EXPECT_NE(Run("Vec.Length2(5)").find("bad argument #1"), std::string::npos);
    // Vec is a bound class too, but is not related to Animal, so being a bound object is not
    // enough to pass.
    EXPECT_NE(Run("Describe(Vec())").find("Animal expected"), std::string::npos);
    EXPECT_NE(Run("Vec(1,2).z = 1").find("no writable property 'z'"), std::string::npos);
    EXPECT_NE(Run("Dog('x').legs = 1").find("no writable property"), std::string::npos);
    EXPECT_NE(Run("Animal('x')").find("attempt to call"), std::string::npos)
        << "no constructor bound";
    EXPECT_NE(Run("Twice()").find("no overload"), std::string::npos);
    // The exception text has to survive the crossing into Lua, together with the chunk name that
    // Lua puts in front.
    const std::string thrown = Run("Throws(1)");
    EXPECT_NE(thrown.find("engine refused"), std::string::npos);
    EXPECT_NE(thrown.find("[string"), std::string::npos) << "with the script's position";
}

TEST_F(BindTest, ScriptErrorCarriesTheMessage)
{
    // Both functions are globals, so they remain after the chunk has returned and can be called
    // from C++ below.
    ASSERT_EQ(Run("function Ok(n) return n + 1 end function Fail() error('script failed') end"),
              "");
    EXPECT_EQ(Script::CallGlobal<int>(L, "Ok", 4), 5);
    // Written out as try and catch, because the message and the state inside the exception are
    // checked as well as the throw.
    try
    {
        Script::CallGlobal(L, "Fail");
        FAIL() << "no ScriptError";
    }
    catch (const Script::ScriptError& e)
    {
        EXPECT_NE(std::string(e.what()).find("script failed"), std::string::npos);
        EXPECT_EQ(e.state(), L);
    }
    // Calling a global that does not exist has to throw in the same way as a function that fails.
    EXPECT_THROW(Script::CallGlobal(L, "Missing"), Script::ScriptError);
    EXPECT_THROW(Script::CallGlobal<int>(L, "Fail"), Script::ScriptError);
}

TEST_F(BindTest, ManyCallsKeepTheStackAndMemoryBounded)
{
    // Each round leaves three vectors behind, the two operands and their sum, and raises one
    // exception that pcall swallows. Anything kept per round would show after 10000 of them.
    EXPECT_EQ(Run("for i = 1, 10000 do local v = Vec(i, i) + Vec(1, 1); pcall(Throws, 1) end"), "");
    lua_gc(L, LUA_GCCOLLECT, 0);
    // Measured after a full collection, so garbage still waiting to be freed does not count
    // against the limit of 1048576.
    EXPECT_LT(Script::GetStateMemory(L)->used, 1u << 20);
}
} // namespace

#include "script/LuaRef.h"

namespace
{
// Outlives the Lua state of the test, so the test has to reset it before that state is closed.
Script::LuaRef g_callback;
void SetCallback(Script::LuaRef callback)
{
    g_callback = std::move(callback);
}

TEST(BindLuaRef, ScriptCallbacksAreKeptAndCalled)
{
    lua_State* L = Script::NewState();
    Script::PrepareScriptState(L);
    Script::Module(L).Def<&SetCallback>("SetCallback");
    ASSERT_EQ(luaL_dostring(L, "hits = 0 SetCallback(function(n) hits = hits + n "
                               "if n > 5 then error('too many') end end)"),
              0);
    // The function has no name in the script, so without the reference this collection would free
    // it.
    lua_gc(L, LUA_GCCOLLECT, 0);
    ASSERT_TRUE(g_callback.IsFunction()) << "kept alive by the reference";
    // Together with the next call this brings hits to 2 + 3 = 5; neither argument is above 5, so
    // neither raises the error.
    g_callback.Call(2);
    g_callback.Call(3);
    lua_getglobal(L, "hits");
    EXPECT_EQ(lua_tonumber(L, -1), 5);
    lua_pop(L, 1);
    try
    {
        // Above the limit of 5, so the callback raises its error, which has to arrive as an
        // exception.
        g_callback.Call(9);
        FAIL();
    }
    catch (const Script::ScriptError& e)
    {
        EXPECT_NE(std::string(e.what()).find("too many"), std::string::npos);
    }
    // The stack must be empty after the failed call too, not just after the successful ones.
    EXPECT_EQ(lua_gettop(L), 0);
    // Has to come before CloseState, because the reference belongs to a state that is about to
    // vanish.
    g_callback.Reset();
    Script::CloseState(L);
}
} // namespace

namespace
{
struct Unique
{
    Unique() = default;
    // With copying ruled out, the bridge cannot put a copy in the script and has to refer to the
    // original.
    Unique(const Unique&) = delete;
    int value = 7;
    int Get() const { return value; }
};
Unique g_unique;
const Unique& GetUnique()
{
    return g_unique;
}

TEST(BindBorrowed, NonCopyableConstReferencesAreBorrowed)
{
    lua_State* L = Script::NewState();
    Script::PrepareScriptState(L);
    Script::Class<Unique>(L, "Unique").Def<&Unique::Get>("Get");
    Script::Module(L).Def<&GetUnique>("GetUnique");
    // Changed from its initial 7, so that the script's 9 can come only from this very object and
    // not from a newly made one.
    g_unique.value = 9;
    EXPECT_EQ(luaL_dostring(L, "assert(GetUnique():Get() == 9)"), 0) << lua_tostring(L, -1);
    // Closing the state collects the script's object, which must not delete g_unique, a static.
    Script::CloseState(L);
}
} // namespace
