// The script bridge's costs: a bound method call (on an object the script holds, and on a weak
// object checked at every call) against a hand-written lua_CFunction doing the same work, and
// the creation of a state with seven script libraries opened (the game
// opens one state per object).
#include "script/Bind.h"
#include "script/LuaHost.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"

#include <benchmark/benchmark.h>
#include <string>

namespace
{
struct Body
{
    Fixed x;
    Fixed y;
    Fixed Add(Fixed dx)
    {
        x += dx;
        return x;
    }
    Util::WeakHandle<Body> GetHandle() { return Util::WeakHandle<Body>(this, life); }
    Util::LifeToken life;
};

// A body the engine owns; scripts reach it through a weak object.
Body g_heldBody;
Util::WeakHandle<Body> HeldBody()
{
    return g_heldBody.GetHandle();
}

// The same work written by hand: check the object, read the number, add, push the result.
int HandAdd(lua_State* L)
{
    Script::Instance* instance = Script::ToInstance(L, 1);
    void* object = instance ? Script::CastInstance(instance, &Script::InfoOf<Body>()) : nullptr;
    if (!object || !lua_isnumber(L, 2) || lua_gettop(L) != 2)
        return luaL_error(L, "bad arguments");
    Body* body = static_cast<Body*>(object);
    body->x += Fixed(lua_tonumber(L, 2));
    lua_pushnumber(L, body->x.ToDouble());
    return 1;
}

void RegisterBody(lua_State* L)
{
    Script::Class<Body>(L, "Body").Constructor<>().Def<&Body::Add>("Add").Property<&Body::y>("y");
    Script::Module(L).Def<&HeldBody>("HeldBody");
    lua_getglobal(L, "Body");
    lua_pushcfunction(L, HandAdd);
    lua_setfield(L, -2, "HandAdd");
    lua_pop(L, 1);
}

void RunLoop(benchmark::State& state, const char* method, const char* make = "Body()")
{
    lua_State* L = Script::NewState();
    Script::PrepareScriptState(L);
    RegisterBody(L);
    // The method is looked up on every call, as scripts write it; Body has properties, so
    // the lookup goes through the property-aware index function.
    const std::string code = std::string("local b = ") + make +
                             " return function() for i = 1, 1000 do b:" + method + "(0.5) end end";
    luaL_loadstring(L, code.c_str());
    lua_call(L, 0, 1);
    for (auto _ : state)
    {
        lua_pushvalue(L, -1);
        lua_call(L, 0, 0);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    Script::CloseState(L);
}

void BM_BoundMethodCall(benchmark::State& state)
{
    RunLoop(state, "Add");
}
BENCHMARK(BM_BoundMethodCall);

void BM_WeakObjectMethodCall(benchmark::State& state)
{
    RunLoop(state, "Add", "HeldBody()");
}
BENCHMARK(BM_WeakObjectMethodCall);

void BM_HandWrittenCall(benchmark::State& state)
{
    RunLoop(state, "HandAdd");
}
BENCHMARK(BM_HandWrittenCall);

// A library of the size of the game's larger ones: two classes (one derived) with methods
// and properties, and a set of free functions and constants.
template <int N> struct Thing
{
    Fixed a, b;
    int count = 0;
    Fixed GetA() const { return a; }
    void SetA(Fixed v) { a = v; }
    void Touch(int n) { count += n; }
    bool IsOn() const { return count > 0; }
    std::string Name() const { return "thing"; }
};
template <int N> struct Special : Thing<N>
{
    void Extra(Fixed) {}
};

template <int N> Fixed FreeFunction(Fixed v, int)
{
    return v;
}

template <int N> class BenchLibrary : public LuaLibBase
{
public:
    void Register(LuaTable& table) override
    {
        lua_State* L = table.GetState();
        const std::string base = "Thing" + std::to_string(N);
        static const std::string s_base = base;
        static const std::string s_special = "Special" + std::to_string(N);
        {
            Script::Class<Thing<N>> c(L, s_base.c_str());
            c.template Constructor<>()
                .template Property<&Thing<N>::a>("a")
                .template Property<&Thing<N>::b>("b")
                .template Property<&Thing<N>::GetA, &Thing<N>::SetA>("A")
                .template Def<&Thing<N>::Touch>("Touch")
                .template Def<&Thing<N>::IsOn>("IsOn")
                .template Def<&Thing<N>::Name>("Name")
                .template Def<&Thing<N>::GetA>("GetA")
                .template Def<&Thing<N>::SetA>("SetA");
        }
        {
            Script::Class<Special<N>, Thing<N>> c(L, s_special.c_str());
            c.template Constructor<>().template Def<&Special<N>::Extra>("Extra");
        }
        Script::Module m(L);
        static const char* const kNames[] = {"F0", "F1", "F2", "F3", "F4", "F5", "F6", "F7",
                                             "F8", "F9", "FA", "FB", "FC", "FD", "FE", "FF"};
        static std::string s_names[16];
        for (int i = 0; i < 16; ++i)
        {
            if (s_names[i].empty())
                s_names[i] = std::string("Lib") + std::to_string(N) + "_" + kNames[i];
            m.template Def<&FreeFunction<N>>(s_names[i].c_str());
        }
        m.Enum({{"K0", 0}, {"K1", 1}, {"K2", 2}, {"K3", 3}});
    }
};

void BM_StateWithSevenLibraries(benchmark::State& state)
{
    LuaLibManager::Create();
    LuaLibManager* manager = LuaLibManager::GetInstance();
    manager->SetLibrary(std::make_unique<BenchLibrary<4>>(), 4);
    manager->SetLibrary(std::make_unique<BenchLibrary<0>>(), 0);
    manager->SetLibrary(std::make_unique<BenchLibrary<6>>(), 6);
    manager->SetLibrary(std::make_unique<BenchLibrary<5>>(), 5);
    manager->SetLibrary(std::make_unique<BenchLibrary<3>>(), 3);
    manager->SetLibrary(std::make_unique<BenchLibrary<1>>(), 1);
    manager->SetLibrary(std::make_unique<BenchLibrary<2>>(), 2);
    for (auto _ : state)
    {
        LuaTable table;
        table.CreateState(LuaLibManager::GetDefaultLibraries());
        benchmark::DoNotOptimize(table.GetState());
    }
    LuaLibManager::Destroy();
}
BENCHMARK(BM_StateWithSevenLibraries)->Unit(benchmark::kMicrosecond);

void BM_StateWithStandardLibrariesOnly(benchmark::State& state)
{
    for (auto _ : state)
    {
        LuaTable table;
        table.CreateState({});
        benchmark::DoNotOptimize(table.GetState());
    }
}
BENCHMARK(BM_StateWithStandardLibrariesOnly)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
