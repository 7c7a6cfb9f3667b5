// Diagnostic records: the encoding, each record's layout, and reading short or lying buffers.
#include "util/DiagnosticMessage.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
// Checks the byte format of the diagnostic records from both the writing and the reading side.
// Written turns a message into its bytes, and Bytes makes them unsigned so that values from 0x80
// up compare as expected. The stream tests give MessageReader hand-made buffers; the message tests
// write whole records and either read them back through ReadNetworkMessage or pick them apart
// field by field. A record starts with its type in four bytes, low byte first. The last test works
// on the process-wide heap table and has to remove the heap it adds.
std::vector<unsigned char> Bytes(const std::vector<char>& v)
{
    return std::vector<unsigned char>(v.begin(), v.end());
}

// The result includes the leading type, so it can go straight to ReadNetworkMessage.
std::vector<char> Written(const INetworkMessage& message)
{
    std::vector<char> out;
    MessageWriter writer(out);
    message.WriteTo(writer);
    return out;
}
} // namespace

TEST(DiagnosticStreamTest, VarintEncoding)
{
    struct Case
    {
        uint32_t value;
        std::vector<unsigned char> bytes;
    };
    // Seven bits go in each byte, lowest first, and the top bit says that more follow. 300 is 2 *
    // 128 + 44, so it becomes 0x2C with the top bit set, 0xAC, and then 0x02. The largest value
    // needs five bytes.
    for (const Case& c :
         {Case{0, {0x00}}, Case{127, {0x7F}}, Case{128, {0x80, 0x01}}, Case{300, {0xAC, 0x02}},
          Case{4294967295u, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}}})
    {
        std::vector<char> out;
        MessageWriter(out).WriteVarint(c.value);
        EXPECT_EQ(Bytes(out), c.bytes) << c.value;
        MessageReader reader(out.data(), out.size());
        // Starts at 1 so that the case of 0 shows the value was really written.
        unsigned value = 1;
        ASSERT_TRUE(reader.ReadVarint(&value));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(reader.GetRemaining(), 0u);
    }
}

TEST(DiagnosticStreamTest, OverlongVarintReadsAsZeroAfterFiveBytes)
{
    // All of the first five bytes ask for another. The reader gives up after the fifth, still
    // reports success and leaves the 0x01 unread.
    const unsigned char bytes[] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
    MessageReader reader(bytes, sizeof bytes);
    unsigned value = 7;
    ASSERT_TRUE(reader.ReadVarint(&value));
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(reader.GetPosition(), 5u);
}

TEST(DiagnosticStreamTest, VarintCutShortFails)
{
    // Both bytes promise another one, and the buffer ends first.
    const unsigned char bytes[] = {0x80, 0x80};
    MessageReader reader(bytes, sizeof bytes);
    unsigned value;
    EXPECT_FALSE(reader.ReadVarint(&value));
    // A null buffer fails too, although its length says 10.
    MessageReader empty(nullptr, 10);
    EXPECT_FALSE(empty.ReadVarint(&value));
}

TEST(DiagnosticStreamTest, ShortReadCopiesNothing)
{
    const unsigned char bytes[] = {1, 2, 3};
    MessageReader reader(bytes, sizeof bytes);
    // The nines show whether a failed read wrote anything. The position must stay at 0 as well, so
    // that the shorter read below gets all three bytes.
    unsigned char target[4] = {9, 9, 9, 9};
    EXPECT_FALSE(reader.ReadBytes(target, 4));
    EXPECT_EQ(target[0], 9);
    EXPECT_EQ(reader.GetPosition(), 0u);
    EXPECT_TRUE(reader.ReadBytes(target, 3));
    EXPECT_EQ(target[2], 3);
}

TEST(DiagnosticStreamTest, LyingCountsFailBeforeAllocating)
{
    // Counts near 2^32 with only a few bytes behind them.
    const unsigned char bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a', 'b', 'c', 'd'};
    std::vector<uint32_t> values;
    std::vector<std::string> texts;
    std::string text;
    // A new reader for each call, so each one meets the count 4294967295 at the start with four
    // bytes behind it.
    EXPECT_FALSE(MessageReader(bytes, sizeof bytes).ReadU32Vector(&values));
    EXPECT_FALSE(MessageReader(bytes, sizeof bytes).ReadStringVector(&texts));
    EXPECT_FALSE(MessageReader(bytes, sizeof bytes).ReadString(&text));
    // A count that fits exactly is fine.
    const unsigned char one[] = {0x01, 4, 3, 2, 1};
    // The count is 1, and the bytes 4, 3, 2, 1 form 0x01020304, low byte first.
    MessageReader reader(one, sizeof one);
    ASSERT_TRUE(reader.ReadU32Vector(&values));
    EXPECT_EQ(values, std::vector<uint32_t>{0x01020304});
}

TEST(DiagnosticMessageTest, LongTextLayout)
{
    ConsoleOutputMessage message;
    message.text = std::string(200, 'x');
    std::vector<char> out = Written(message);
    // Four bytes of type, two of length because 200 does not fit in seven bits, then the text.
    ASSERT_EQ(out.size(), 4u + 2u + 200u);
    EXPECT_EQ(Bytes(out).at(0), 5);
    // 200 is 128 + 72, so the low seven bits are 0x48, which becomes 0xC8 with the top bit set,
    // and 1 follows.
    EXPECT_EQ(Bytes(out).at(4), 0xC8);
    EXPECT_EQ(Bytes(out).at(5), 0x01);
    EXPECT_EQ(out.back(), 'x');
}

TEST(DiagnosticMessageTest, ConsoleTextCutShortFails)
{
    ConsoleOutputMessage message;
    message.text = "hello world";
    std::vector<char> out = Written(message);
    // The record has 4 + 1 + 11 = 16 bytes, so the cuts from 0 to 15 fall in the type, before the
    // length and within the text.
    for (size_t cut = 0; cut < out.size(); ++cut)
    {
        MessageReader reader(out.data(), cut);
        EXPECT_EQ(ReadNetworkMessage(reader), nullptr) << cut;
    }
    MessageReader reader(out.data(), out.size());
    auto back = ReadNetworkMessage(reader);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<ConsoleOutputMessage&>(*back).text, "hello world");
}

TEST(DiagnosticMessageTest, FactoryKnowsNineKinds)
{
    // These numbers are the types written at the head of each record, so renumbering a kind
    // changes the format.
    for (unsigned type = 0; type <= 8; ++type)
    {
        auto message = CreateNetworkMessage(type);
        ASSERT_NE(message, nullptr) << type;
        EXPECT_EQ(static_cast<unsigned>(message->GetType()), type);
    }
    EXPECT_EQ(CreateNetworkMessage(9), nullptr);
    EXPECT_EQ(CreateNetworkMessage(0xFFFFFFFF), nullptr);
}

TEST(DiagnosticMessageTest, ReadableKindsRoundTrip)
{
    FrameMarkerMessage frame;
    frame.frame = 0xDEADBEEF;
    LuaExecuteMessage lua;
    lua.source = "print('hi')";
    RequestMessage request;
    request.code = 3;
    BacktraceMessage backtrace;
    backtrace.addresses = {1, 0x7FFFFFFF, 0xFFFFFFFF};
    // Covers an empty symbol and one whose length takes two bytes.
    backtrace.symbols = {"main", "", std::string(300, 's')};
    NullMessage null;
    const INetworkMessage* messages[] = {&frame, &lua, &request, &backtrace, &null};
    for (const INetworkMessage* message : messages)
    {
        std::vector<char> out = Written(*message);
        MessageReader reader(out.data(), out.size());
        auto back = ReadNetworkMessage(reader);
        ASSERT_NE(back, nullptr) << static_cast<unsigned>(message->GetType());
        EXPECT_EQ(reader.GetRemaining(), 0u);
        // Comparing the rewritten bytes checks every written field without casting back to each
        // kind.
        EXPECT_EQ(Written(*back), out);
    }
    std::vector<char> frameBytes = Written(frame);
    EXPECT_EQ(Bytes(frameBytes), (std::vector<unsigned char>{4, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE}));
}

TEST(DiagnosticMessageTest, HeapKindsAreWriteOnly)
{
    HeapAllocMessage alloc;
    alloc.address = 0x1122334455667788;
    alloc.tag = "operator new";
    alloc.callStack = {7};
    std::vector<char> out = Written(alloc);
    // The tag is a length byte and 12 characters, and the call stack a count byte and one
    // four-byte value; the total is 40.
    EXPECT_EQ(out.size(), 4u + 8 + 1 + 4 + 4 + 1 + 1 + 12 + 1 + 4);
    EXPECT_EQ(Bytes(out)[4], 0x88);
    MessageReader reader(out.data(), out.size());
    EXPECT_EQ(ReadNetworkMessage(reader), nullptr);
    for (unsigned type : {1u, 2u, 3u})
    {
        // Skips the four type bytes, since CreateNetworkMessage has already fixed the kind and
        // Read starts at the body.
        MessageReader any(out.data() + 4, out.size() - 4);
        EXPECT_FALSE(CreateNetworkMessage(type)->Read(any));
    }
}

TEST(DiagnosticMessageTest, HeapStatsLayout)
{
    HeapStatistics s;
    s.heapNumber = 1;
    // Built from the tick rate, so the seconds come out as 3 and one half whatever that rate is.
    s.allocationTicks = Heap::GetTicksPerSecond() * 3;
    s.freeTicks = Heap::GetTicksPerSecond() / 2;
    s.bytesAllocated = 0x1'0000'0005; // saturates in the record
    s.blocks = 9;
    HeapStatsMessage message;
    message.timestamp = 77;
    message.heaps = {s};
    std::vector<char> out = Written(message);
    // Each heap takes 73 bytes: its number, two doubles, two 64-bit tick counts and ten 32-bit
    // counters. With the 13 bytes before it the record has 86.
    ASSERT_EQ(out.size(), 4u + 8 + 1 + (1 + 8 + 8 + 8 + 8 + 40));
    MessageReader reader(out.data(), out.size());
    uint32_t type, counters[10];
    uint64_t timestamp, ticks[2];
    unsigned count;
    uint8_t heap;
    double seconds[2];
    // The fields carry no names, so the reads must follow the order of writing; the chain stops at
    // the first that fails.
    ASSERT_TRUE(reader.ReadU32(&type) && reader.ReadU64(&timestamp) && reader.ReadVarint(&count) &&
                reader.ReadU8(&heap) && reader.ReadDouble(&seconds[0]) &&
                reader.ReadDouble(&seconds[1]) && reader.ReadU64(&ticks[0]) &&
                reader.ReadU64(&ticks[1]));
    for (uint32_t& c : counters)
        ASSERT_TRUE(reader.ReadU32(&c));
    EXPECT_EQ(type, 2u);
    EXPECT_EQ(timestamp, 77u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(heap, 1);
    EXPECT_NEAR(seconds[0], 3.0, 1e-6);
    EXPECT_NEAR(seconds[1], 0.5, 1e-6);
    EXPECT_EQ(ticks[0], s.allocationTicks);
    // Cutting 0x100000005 to 32 bits would give 5; the record holds the largest 32-bit value
    // instead.
    EXPECT_EQ(counters[0], 0xFFFFFFFFu);
    EXPECT_EQ(counters[9], 9u);
}

TEST(DiagnosticMessageTest, HeapDumpLayout)
{
    HeapDumpMessage message;
    // Heap 3 is added before heap 0, so the order checked below comes from the keys and not from
    // insertion.
    message.heaps[3] = {{{10, 20}, "FileBuffer", 64, 0x1000}};
    message.heaps[0] = {};
    std::vector<char> out = Written(message);
    // type, time, map count, key 0 + empty vector, key 3 + one entry.
    ASSERT_EQ(out.size(), 4u + 8 + 1 + 2 + (1 + 1 + (1 + 8 + 4 + 4 + 1 + 10)));
    // Skips the type (4 bytes) and the time (8).
    MessageReader reader(out.data() + 12, out.size() - 12);
    unsigned count, entries;
    uint8_t key;
    ASSERT_TRUE(reader.ReadVarint(&count) && reader.ReadU8(&key) && reader.ReadVarint(&entries));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(key, 0u); // keys in order
    EXPECT_EQ(entries, 0u);
    std::vector<uint32_t> stack;
    uint32_t size, address;
    std::string tag;
    // In the record the tag comes last, after size and address, unlike in the initialiser above.
    ASSERT_TRUE(reader.ReadU8(&key) && reader.ReadVarint(&entries) &&
                reader.ReadU32Vector(&stack) && reader.ReadU32(&size) && reader.ReadU32(&address) &&
                reader.ReadString(&tag));
    EXPECT_EQ(key, 3u);
    EXPECT_EQ(stack, (std::vector<uint32_t>{10, 20}));
    EXPECT_EQ(size, 64u);
    EXPECT_EQ(address, 0x1000u);
    EXPECT_EQ(tag, "FileBuffer");
}

TEST(DiagnosticMessageTest, HeapStatsCollectTheHeapTable)
{
    // The heap lives in this buffer, so it must be removed before the buffer goes.
    std::vector<unsigned char> arena(4096);
    ASSERT_GT(Heap::Create(2, arena.data(), arena.size()), 0u);
    void* p = Heap::Allocate(100, 4, 2, "test");
    HeapStatsMessage message;
    // Collected while the allocation is live, so that its 100 bytes are counted.
    message.CollectFromHeaps();
    Heap::Free(p);
    // Freed and removed before the assertions: a failing ASSERT returns at once and would leave
    // the table with a heap whose memory is gone.
    Heap::Remove(2);
    // Holds only if no other heap is in the table when the test runs.
    ASSERT_EQ(message.heaps.size(), 1u);
    EXPECT_EQ(message.heaps[0].heapNumber, 2u);
    EXPECT_EQ(message.heaps[0].liveBytes, 100u);
    EXPECT_EQ(message.heaps[0].blocks, 2u);
}
