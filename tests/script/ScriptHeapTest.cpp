// Scripting memory comes from tracking heap 1 when the program has made it.
#include "script/LuaTable.h"
#include "util/Heap.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <lua.hpp>

namespace
{
TEST(ScriptHeap, StatesLiveInHeapOneAndGiveEverythingBack)
{
    if (Heap::Get(1))
        GTEST_SKIP() << "heap 1 already exists in this process";
    const size_t size = 16u << 20;
    void* arena = std::malloc(size);
    ASSERT_NE(Heap::Create(1, arena, size), 0u);
    {
        LuaTable table;
        table.CreateState({});
        ASSERT_TRUE(table.RunString("t = {} for i = 1, 20000 do t[i] = ('x'):rep(i % 50) end"));
        const HeapStatistics during = Heap::Get(1)->GetStatistics();
        EXPECT_GT(during.liveBytes, 100000u);
    }
    const HeapStatistics after = Heap::Get(1)->GetStatistics();
    EXPECT_EQ(after.liveAllocations, 0u);
    std::string problem;
    EXPECT_TRUE(Heap::Get(1)->Audit(&problem)) << problem;
    Heap::Remove(1);
    std::free(arena);
}

// A state keeps to where it started: made without the heap, it does not move into one made
// later, and closing it after the heap is gone is safe.
TEST(ScriptHeap, AStateMadeWithoutTheHeapStaysOutOfOneMadeLater)
{
    if (Heap::Get(1))
        GTEST_SKIP() << "heap 1 exists in this process";
    const size_t size = 16u << 20;
    void* arena = std::malloc(size);
    {
        LuaTable table;
        table.CreateState({});
        ASSERT_NE(Heap::Create(1, arena, size), 0u);
        ASSERT_TRUE(table.RunString("t = {} for i = 1, 20000 do t[i] = ('x'):rep(i % 300) end"));
        EXPECT_EQ(Heap::Get(1)->GetStatistics().liveBytes, 0u);
        Heap::Remove(1);
    }
    std::free(arena);
}
} // namespace
