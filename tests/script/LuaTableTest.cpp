// The table cursor: getters, setters, cursor moves, iteration, wide strings and calls.
#include "script/LuaTable.h"

#include "script/LuaHost.h"
#include "script/LuaInternals.h"
#include "support/TestSupport.h"
#include "util/Log.h"

#include <cstring>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>
#include <vector>

namespace
{
using Capture = TestSupport::LogCapture;

// The keys cover the edges the tests need: numeric strings, fractions of both signs, a number
// beyond every integer type, a "$" reference, a list one element too short and a colour value
// above 255. Several tests share this table, so changing a value here can change what they expect.
const char kData[] = R"(
T = {
    i = 7, s3 = "3", t = true, f29 = 2.9, fm29 = -2.9, half = 0.5, mhalf = -1.5,
    one = 1, twelve = 12, dollar = "$5", name = "abc", minus = -1, big = 1e300,
    list = { 10, 20, 30 }, pair = { 3, 4 }, short = { 1 },
    colour = { 255, 128, 1, 300 },
    nested = { inner = { value = 42 } },
}
)";

// Each test starts with the cursor inside T and must leave it there. The stack height noted in
// SetUp is compared in TearDown, so a PushTable without its PopTable, or a getter that leaves a
// value behind, fails the test.
class LuaTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        // The size is reduced by one to leave out the terminating zero, which is not part of the
        // Lua text.
        ASSERT_TRUE(table.LoadDataBuffer(kData, sizeof kData - 1, "test"));
        ASSERT_TRUE(table.PushTable("T"));
        // Noted after the push, so the height includes T itself.
        top = lua_gettop(table.GetState());
    }
    void TearDown() override
    {
        EXPECT_EQ(lua_gettop(table.GetState()), top) << "stack not balanced";
        table.PopTable();
        EXPECT_EQ(lua_gettop(table.GetState()), 0);
        // The resolver is shared by all tables, so one set by a test must not stay for the next
        // test.
        Script::SetStringResolver(nullptr);
        SetDebugOutputEnabled(true);
    }
    LuaTable table;
    int top = 0;
};

// One row for GetInt: whether the read succeeds and what the output holds afterwards. The value
// -99 means the output was left alone.
struct IntCase
{
    const char* key;
    bool found;
    int value;
};

TEST_F(LuaTableTest, GetIntCases)
{
    // Fractions are cut towards zero, so -2.9 gives -2 and not -3. The value 1e300 is held at the
    // largest int, 2147483647, and still counts as found.
    const IntCase cases[] = {
        {"i", true, 7},       {"s3", true, 3},           {"t", false, -99},
        {"f29", true, 2},     {"fm29", true, -2},        {"missing", false, -99},
        {"list", false, -99}, {"big", true, 2147483647}, {"name", false, -99},
    };
    for (const IntCase& c : cases)
    {
        int out = -99;
        EXPECT_EQ(table.GetInt(c.key, &out), c.found) << c.key;
        EXPECT_EQ(out, c.value) << c.key;
    }
}

TEST_F(LuaTableTest, DigitKeysAddressListElements)
{
    ASSERT_TRUE(table.PushTable("list"));
    int out = 0;
    // In Lua the string "2" and the number 2 are different keys, and the list has only number
    // keys. The getter must turn a key of digits into a number to find 20.
    EXPECT_TRUE(table.GetInt("2", &out));
    EXPECT_EQ(out, 20);
    out = 0;
    // The leading digits decide the key, so "2abc" also reads element 2.
    EXPECT_TRUE(table.GetInt("2abc", &out));
    EXPECT_EQ(out, 20);
    EXPECT_FALSE(table.GetInt("4", &out));
    table.PopTable();
}

TEST_F(LuaTableTest, FixedUnsignedByteFloat)
{
    int64_t raw = 0;
    EXPECT_TRUE(table.GetFixedRaw("half", &raw));
    // A raw value is the number times 2^32: 0.5 gives 2147483648 and -1.5 gives -6442450944. A
    // product that does not fit, as with 1e300, is held at the end of the 64-bit range.
    EXPECT_EQ(raw, 2147483648LL);
    EXPECT_TRUE(table.GetFixedRaw("mhalf", &raw));
    EXPECT_EQ(raw, -6442450944LL);
    EXPECT_TRUE(table.GetFixedRaw("big", &raw));
    EXPECT_EQ(raw, INT64_MAX);
    uint32_t u = 0;
    EXPECT_TRUE(table.GetUnsigned("minus", &u));
    EXPECT_EQ(u, 0u);
    unsigned char b = 0;
    ASSERT_TRUE(table.PushTable("colour"));
    // The fourth element is 300, which is held at 255; keeping only the low byte would give 44.
    EXPECT_TRUE(table.GetByte("4", &b));
    EXPECT_EQ(b, 255);
    table.PopTable();
    float f = 0;
    EXPECT_TRUE(table.GetFloat("f29", &f));
    EXPECT_FLOAT_EQ(f, 2.9f);
}

// Out-of-range numbers saturate at the ends of the output's range; a negative number never wraps
// round to a huge count or a bright colour.
TEST(LuaTableUnsigned, UnsignedAndByteSaturateInsteadOfWrapping)
{
    struct Case
    {
        const char* text;
        uint32_t asUnsigned;
        unsigned char asByte;
    };
    // The rows sit on both sides of each limit. 255.5 is cut to 255, 256 fits the unsigned output
    // but not the byte, and 4294967296 is one more than 32 bits can hold.
    const Case cases[] = {
        {"-1", 0u, 0},
        {"-2.9", 0u, 0},
        {"-1e300", 0u, 0},
        {"0", 0u, 0},
        {"12.9", 12u, 12},
        {"255.5", 255u, 255},
        {"256", 256u, 255},
        {"4294967295", 4294967295u, 255},
        {"4294967296", 4294967295u, 255},
        {"1e300", 4294967295u, 255},
    };
    SetDebugOutputEnabled(false);
    for (const Case& c : cases)
    {
        const std::string data = std::string("V = ") + c.text + "\n";
        LuaTable table;
        ASSERT_TRUE(table.LoadDataBuffer(data.c_str(), data.size(), "case")) << c.text;
        // No row expects 7, so an output that was never written shows up as a failure.
        uint32_t u = 7;
        unsigned char b = 7;
        EXPECT_TRUE(table.GetUnsigned("V", &u)) << c.text;
        EXPECT_TRUE(table.GetByte("V", &b)) << c.text;
        EXPECT_EQ(u, c.asUnsigned) << c.text;
        EXPECT_EQ(int(b), int(c.asByte)) << c.text;
    }
    SetDebugOutputEnabled(true);
}

TEST_F(LuaTableTest, FixedValues)
{
    Fixed value;
    EXPECT_TRUE(table.GetFixed("mhalf", &value));
    EXPECT_EQ(value.GetRaw(), -6442450944LL);
    EXPECT_FALSE(table.GetFixed("t", &value));
    // The refused read of a boolean leaves the value from the read before it.
    EXPECT_EQ(value.GetRaw(), -6442450944LL);
    // 2^30 out of 2^32 is 0.25, which a float holds exactly, so the check below can ask for
    // equality.
    const Fixed quarter = Fixed::FromRaw(1LL << 30);
    EXPECT_TRUE(table.SetFixed("q", &quarter));
    float f = 0;
    EXPECT_TRUE(table.GetFloat("q", &f));
    EXPECT_EQ(f, 0.25f);
}

TEST_F(LuaTableTest, BoolOnlyAcceptsBooleans)
{
    bool out = false;
    EXPECT_TRUE(table.GetBool("t", &out));
    EXPECT_TRUE(out);
    out = false;
    // Neither the number 1 nor the string "3" is taken as true, and the output keeps its false.
    EXPECT_FALSE(table.GetBool("one", &out));
    EXPECT_FALSE(table.GetBool("s3", &out));
    EXPECT_FALSE(out);
}

TEST_F(LuaTableTest, StringsNumbersAndReferences)
{
    std::string out = "keep";
    // A number is accepted as text, and 12 comes out without decimals.
    EXPECT_TRUE(table.GetString("twelve", &out));
    EXPECT_EQ(out, "12");
    EXPECT_FALSE(table.GetString("t", &out));
    EXPECT_EQ(out, "12");
    EXPECT_TRUE(table.GetString("dollar", &out));
    EXPECT_EQ(out, "$5") << "no pool: unchanged";
    // The resolver is given the whole reference with its "$", so it cuts the first character
    // itself: "$5" becomes "entry 5". GetRawString below does not go through it.
    Script::SetStringResolver([](const std::string& text) { return "entry " + text.substr(1); });
    EXPECT_TRUE(table.GetString("dollar", &out));
    EXPECT_EQ(out, "entry 5");
    EXPECT_TRUE(table.GetRawString("dollar", &out));
    EXPECT_EQ(out, "$5");
    // Three bytes hold two characters and the terminator, so "abc" is cut to "ab" and the call
    // still succeeds.
    char buffer[3];
    EXPECT_TRUE(table.GetStringBuffer("name", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "ab");
}

TEST_F(LuaTableTest, MultiValueGetters)
{
    float x = 0, y = 0;
    EXPECT_TRUE(table.GetFloat2("pair", &x, &y));
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 4.0f);
    // Set to -1 so that the check can tell the stored first element from the second, which must
    // stay untouched.
    x = y = -1;
    EXPECT_FALSE(table.GetFloat2("short", &x, &y));
    EXPECT_EQ(x, 1.0f) << "elements before the missing one are stored";
    EXPECT_EQ(y, -1.0f);
    EXPECT_FALSE(table.GetFloat2("i", &x, &y));
    unsigned char r = 0, g = 0, b = 0, a = 0;
    EXPECT_TRUE(table.GetColour("colour", &r, &g, &b, &a));
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 128);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(a, 255);
}

TEST_F(LuaTableTest, PushAndPopNesting)
{
    EXPECT_FALSE(table.PushTable("missing"));
    EXPECT_FALSE(table.PushTable("i")) << "a number is not a table";
    ASSERT_TRUE(table.PushTable("nested"));
    ASSERT_TRUE(table.PushTable("inner"));
    int value = 0;
    EXPECT_TRUE(table.GetInt("value", &value));
    EXPECT_EQ(value, 42);
    table.PopTable();
    EXPECT_TRUE(table.PushTable("inner")) << "back in nested";
    table.PopTable();
    table.PopTable();
    // Both tables entered here have been left again, so the cursor is back in T and not at the
    // global level.
    EXPECT_FALSE(table.IsAtGlobalLevel());
}

TEST_F(LuaTableTest, IterationVisitsEveryPairAndRestoresTheStack)
{
    ASSERT_TRUE(table.PushTable("list"));
    const int base = lua_gettop(table.GetState());
    int sum = 0, count = 0;
    // BeginIteration already stands on the first pair, so the body runs before NextIteration is
    // asked for another; a plain while loop on NextIteration would skip one. EndIteration is
    // called whatever BeginIteration returned.
    if (table.BeginIteration())
    {
        do
        {
            char key[32];
            // The keys here are numbers. Converting one to text in place would confuse Lua's own
            // table walk, so the three visits counted below rely on the key staying a number.
            EXPECT_TRUE(table.GetKeyText(key, sizeof key));
            char value[32];
            EXPECT_TRUE(table.GetValueBuffer(value, sizeof value));
            sum += std::atoi(value);
            ++count;
            int wrong = 0;
            // Failed reads in the middle of a walk must leave the stack as it was, because the
            // walk continues from the key kept there.
            EXPECT_FALSE(table.GetInt("x", &wrong)) << "a number element has no fields";
            EXPECT_FALSE(table.PushTable("x"));
        } while (table.NextIteration());
    }
    table.EndIteration();
    EXPECT_EQ(count, 3);
    EXPECT_EQ(sum, 60);
    EXPECT_EQ(lua_gettop(table.GetState()), base);
    // A walk left early is closed by EndIteration too.
    ASSERT_TRUE(table.BeginIteration());
    // No NextIteration has run, so the walk is still open on the first pair and EndIteration has
    // to take it off the stack.
    table.EndIteration();
    EXPECT_EQ(lua_gettop(table.GetState()), base);
    table.PopTable();
}

TEST_F(LuaTableTest, SettersAndNewTables)
{
    // NewTable only creates the table; the cursor moves into it with the PushTable that follows.
    EXPECT_TRUE(table.NewTable("made"));
    ASSERT_TRUE(table.PushTable("made"));
    const int i = -5;
    // Larger than the largest int, 2147483647, so a path through a signed int would not bring it
    // back.
    const uint32_t u = 4000000000u;
    const float f = 0.25f;
    const unsigned char b = 200;
    EXPECT_TRUE(table.SetInt("i", &i));
    EXPECT_TRUE(table.SetUnsigned("u", &u));
    EXPECT_TRUE(table.SetFloat("f", &f));
    EXPECT_TRUE(table.SetByte("b", &b));
    EXPECT_TRUE(table.SetString("s", "text"));
    EXPECT_TRUE(table.SetBool("flag", true));
    // This raw value is -1.5, which a Lua number holds exactly, so it returns without any
    // rounding.
    EXPECT_TRUE(table.SetFixedRaw("fx", -6442450944LL));
    int iOut = 0;
    uint32_t uOut = 0;
    int64_t raw = 0;
    std::string s;
    EXPECT_TRUE(table.GetInt("i", &iOut));
    EXPECT_EQ(iOut, -5);
    EXPECT_TRUE(table.GetUnsigned("u", &uOut));
    EXPECT_EQ(uOut, 4000000000u);
    EXPECT_TRUE(table.GetFixedRaw("fx", &raw));
    EXPECT_EQ(raw, -6442450944LL);
    EXPECT_TRUE(table.GetString("s", &s));
    EXPECT_EQ(s, "text");
    // Setting nil removes the key, so the next read reports it as missing.
    EXPECT_TRUE(table.SetNil("s"));
    EXPECT_FALSE(table.GetString("s", &s));
    table.PopTable();
}

TEST(LuaTableWide, RoundTripsAwkwardCharacters)
{
    // These texts would put awkward bytes into the encoded form if written as they are. 0x5C5C has
    // a backslash in both of its bytes and 0x0D0D a carriage return in both, so each half needs
    // escaping on its own.
    const std::wstring texts[] = {
        L"line\nbreak\\back\u0081",
        std::wstring(1, wchar_t(0x1A)) + L"x",
        std::wstring(1, wchar_t(0x5C5C)) + std::wstring(1, wchar_t(0x0D0D)),
        L"",
        L"\u00e9\u4e2d",
    };
    for (const std::wstring& text : texts)
    {
        const std::string bytes = LuaTable::EncodeWide(text.c_str());
        // A zero byte would end a C string, and text-mode file access on Windows changes carriage
        // returns and can take 0x1A for the end of the file. None of the three may appear in the
        // encoded text.
        for (char c : bytes)
        {
            EXPECT_NE(c, '\0');
            EXPECT_NE(c, '\r');
            EXPECT_NE(c, '\x1a');
        }
        EXPECT_EQ(LuaTable::DecodeWide(bytes), text);
    }
    // Malformed input never reads past its end.
    EXPECT_EQ(LuaTable::DecodeWide(std::string("\\")), L"");
    EXPECT_EQ(LuaTable::DecodeWide(std::string("abc")), L"");
}

TEST(LuaTableWide, ThroughTheState)
{
    LuaTable table;
    table.CreateState({});
    const wchar_t* text = L"a\\b\nc\u0081";
    EXPECT_TRUE(table.SetWideString("w", text));
    std::wstring out;
    EXPECT_TRUE(table.GetWideString("w", &out));
    EXPECT_EQ(out, text);
    // A name that begins with "$" is the player's text, not a string-pool reference.
    Script::SetStringResolver([](const std::string&) { return std::string("resolved"); });
    EXPECT_TRUE(table.SetWideString("d", L"$361 coins"));
    EXPECT_TRUE(table.GetWideString("d", &out));
    // This test has no fixture to clear the resolver, so it does so itself, before the checks.
    Script::SetStringResolver(nullptr);
    EXPECT_EQ(out, L"$361 coins");
    EXPECT_EQ(lua_gettop(table.GetState()), 0);
}

TEST(LuaTableCalls, FunctionsAndErrors)
{
    SetDebugOutputEnabled(false);
    Capture capture;
    LuaTable table;
    table.CreateState({});
    ASSERT_TRUE(table.RunString("n = 5 count = 0 function Inc(x) count = count + (x or 1) end "
                                "function Bad() local t = nil; return t.x end"));
    EXPECT_TRUE(table.CallFunction("Inc"));
    EXPECT_TRUE(table.CallFunction("Inc", 2u));
    EXPECT_TRUE(table.CallFunction("Inc", 0.5f));
    int count = 0;
    EXPECT_TRUE(table.GetInt("count", &count));
    // The calls add the default 1, then 2, then 0.5, which makes 3.5; GetInt cuts that to 3.
    EXPECT_EQ(count, 3);
    // The global n is a number, so there is nothing to call. This variant reports that by its
    // result alone and logs nothing.
    EXPECT_FALSE(table.CallFunctionIfExists("n"));
    EXPECT_TRUE(capture.lines.empty());
    EXPECT_FALSE(table.CallFunction("Bad"));
    EXPECT_TRUE(capture.Contains("Error calling function Bad: "));
    // The location of the failing function, a blank, then the message.
    EXPECT_TRUE(capture.Contains("...\"]:1 [string")) << capture.lines.back();
    EXPECT_FALSE(table.CallFunction("Missing", "x")) << "one-argument calls check first";
    EXPECT_EQ(lua_gettop(table.GetState()), 0);
    SetDebugOutputEnabled(true);
}

// The blocks noted for prefetching a call are the state's own, and noting them changes nothing
// a script or a later call sees.
TEST(LuaTableCalls, NotedCallBlocksAreTheStatesAndLeaveItAsItWas)
{
    LuaTable empty;
    // Without a state only the shared block can be noted. Both prefetch calls must then accept the
    // null pointers in the rest.
    LuaTable::CallBlocks blocks = empty.NoteCall("Update");
    EXPECT_NE(blocks.shared, nullptr);
    EXPECT_EQ(blocks.state, nullptr);
    EXPECT_EQ(blocks.function, nullptr);
    LuaTable::PrefetchCall(blocks);
    LuaTable::PrefetchCallEntries(blocks);

    LuaTable table;
    table.CreateState({});
    ASSERT_TRUE(table.RunString("count = 0 function Update() count = count + 1 end"));
    lua_State* L = table.GetState();
    // A function written in C has no Lua prototype or code, which the checks on "Native" below
    // rely on.
    lua_pushcfunction(L, [](lua_State*) { return 0; });
    lua_setglobal(L, "Native");
    blocks = table.NoteCall("Update");
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(blocks.state, L);
    EXPECT_EQ(blocks.registry, lua_topointer(L, LUA_REGISTRYINDEX));
    EXPECT_EQ(blocks.globals, lua_topointer(L, LUA_GLOBALSINDEX));
    EXPECT_NE(blocks.handler, nullptr);
    lua_getglobal(L, "Update");
    // Compares identity: the noted block must be the very function object that the global holds.
    EXPECT_EQ(blocks.function, lua_topointer(L, -1));
    lua_pop(L, 1);
    // The library's own layout, which the deeper blocks are read through, holds for the Lua
    // the game ships with.
    ASSERT_TRUE(luainternals::Known());
    // Lua keeps a single copy of a short string, so pushing the same text again gives the same
    // object and comparing addresses is enough.
    lua_pushstring(L, "Update");
    EXPECT_EQ(blocks.name, luainternals::StringOf(lua_tostring(L, -1)));
    lua_pop(L, 1);
    EXPECT_NE(blocks.nameHash, 0u);
    EXPECT_NE(blocks.prototype, nullptr);
    EXPECT_NE(blocks.code, nullptr);
    EXPECT_NE(blocks.constants, nullptr);
    // This must hold before the first hash is read below, so it is an assertion that ends the
    // test.
    ASSERT_EQ(blocks.globalCount, 1) << "Update reads one global";
    lua_pushstring(L, "count");
    EXPECT_EQ(blocks.globalHashes[0],
              luainternals::HashOf(luainternals::StringOf(lua_tostring(L, -1))));
    lua_pop(L, 1);
    LuaTable::PrefetchCall(blocks);
    LuaTable::PrefetchCallEntries(blocks);
    EXPECT_TRUE(table.CallFunction("Update"));
    int count = 0;
    EXPECT_TRUE(table.GetInt("count", &count));
    // Exactly 1 after one call: neither noting nor prefetching has run the function.
    EXPECT_EQ(count, 1);

    blocks = table.NoteCall("Native");
    EXPECT_NE(blocks.function, nullptr);
    EXPECT_EQ(blocks.prototype, nullptr) << "a C function has none";
    EXPECT_EQ(blocks.code, nullptr);
    blocks = table.NoteCall("Missing");
    EXPECT_EQ(blocks.function, nullptr);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST(LuaTableCalls, BuffersAndStringsReportFailures)
{
    SetDebugOutputEnabled(false);
    Capture capture;
    LuaTable table;
    // The length is the number of characters without the terminator, so it has to change together
    // with the text.
    EXPECT_FALSE(table.LoadBuffer("x = = 1", 7, {}));
    EXPECT_TRUE(capture.Contains("Error loading lua buffer: "));
    EXPECT_TRUE(capture.Contains("LuaError: "));
    EXPECT_FALSE(table.LoadBuffer("error('boom')", 13, {})) << "a run-time failure is a failure";
    EXPECT_TRUE(table.LoadBuffer("ok = 1", 6, {}));
    capture.lines.clear();
    EXPECT_FALSE(table.RunString("error('%s%s%n%s')"));
    EXPECT_TRUE(capture.Contains("%s%s%n%s")) << "the message is never a format";
    EXPECT_EQ(lua_gettop(table.GetState()), 0);
    SetDebugOutputEnabled(true);
}

TEST(LuaTableCalls, GameScriptStatesLackSystemLibraries)
{
    LuaTable table;
    table.CreateState({});
    // The check runs as Lua inside the state and leaves its answer in the global r, which is then
    // read back as a boolean.
    ASSERT_TRUE(table.RunString("r = (os == nil and io == nil and debug == nil and package == nil "
                                "and dofile == nil and type(_TRACEBACK) == 'function')"));
    bool r = false;
    EXPECT_TRUE(table.GetBool("r", &r));
    EXPECT_TRUE(r);
    SetDebugOutputEnabled(false);
    // Precompiled code must not load from a script. The line fails if string.dump raises an error,
    // and also if loadstring returns nil, since assert turns that into an error.
    EXPECT_FALSE(table.RunString("assert(loadstring(string.dump(function() end)))"));
    SetDebugOutputEnabled(true);
}

TEST(LuaTableCopies, ShareTheState)
{
    LuaTable a;
    a.CreateState({});
    {
        // The copy is destroyed before the original is read again, so the end of one copy must not
        // close a state that another still uses.
        LuaTable b = a;
        EXPECT_EQ(b.GetState(), a.GetState());
        EXPECT_TRUE(b.SetBool("x", true));
    }
    bool x = false;
    EXPECT_TRUE(a.GetBool("x", &x));
    EXPECT_TRUE(x);
}
} // namespace

namespace
{
TEST(LuaTableDeep, NestingBeyondTheMinimumStack)
{
    LuaTable table;
    table.CreateState({});
    // Builds T and a chain of 100 tables below it, each storing its own level in v.
    ASSERT_TRUE(
        table.RunString("T = {} local t = T for i = 1, 100 do t.n = { v = i } t = t.n end"));
    ASSERT_TRUE(table.PushTable("T"));
    int depth = 1;
    // Each push keeps one more table on the Lua stack, which has only 20 free slots guaranteed by
    // default, so PushTable has to make room. The push that fails at the end leaves the cursor in
    // the deepest table: T and 100 levels make 101.
    while (table.PushTable("n"))
        ++depth;
    EXPECT_EQ(depth, 101);
    int v = 0;
    EXPECT_TRUE(table.GetInt("v", &v));
    EXPECT_EQ(v, 100);
    // One pop for each successful push, with T included, brings the cursor back to the global
    // level.
    for (int i = 0; i < depth; ++i)
        table.PopTable();
    EXPECT_TRUE(table.IsAtGlobalLevel());
    EXPECT_EQ(lua_gettop(table.GetState()), 0);
}
} // namespace
