// A fresh script state for the bridge tests, with a runner of Lua chunks and of case tables.
#pragma once

#include "script/LuaHost.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>

namespace BindTestSupport
{
// A chunk and a part of the error it must raise ("" when it must run).
struct Case
{
    const char* code;
    const char* error;
};

class ScriptStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L = Script::NewState();
        Script::PrepareScriptState(L);
    }
    void TearDown() override
    {
        EXPECT_EQ(lua_gettop(L), 0);
        Script::CloseState(L);
    }
    // Runs a chunk; returns the error text, empty on success.
    std::string Run(const char* code)
    {
        std::string error;
        if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 0, 0) != 0)
        {
            error = lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        return error;
    }
    template <size_t N> void Expect(const Case (&cases)[N])
    {
        for (const Case& c : cases)
        {
            const std::string error = Run(c.code);
            if (c.error[0] == 0)
                EXPECT_EQ(error, "") << c.code;
            else
                EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
        }
    }
    lua_State* L = nullptr;
};
} // namespace BindTestSupport
