// Diagnostic message records for an outside tool: heap records, frame markers, console output,
// requests and back-traces. No transport carries them; the layouts let one be attached later.
#pragma once

#include "util/DiagnosticStream.h"
#include "util/Heap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

enum class NetworkMessageType : uint32_t
{
    Null = 0,
    HeapAlloc = 1,
    HeapStats = 2,
    HeapDump = 3,
    FrameMarker = 4,
    ConsoleOutput = 5,
    LuaExecute = 6,
    Request = 7,
    Backtrace = 8,
};

// A record: its type as four bytes, then its own fields. Records live in the system allocator,
// outside the tracking heaps they describe.
class INetworkMessage
{
public:
    explicit INetworkMessage(NetworkMessageType type) : m_type(type) {}
    virtual ~INetworkMessage() = default;

    NetworkMessageType GetType() const { return m_type; }
    // Appends the whole record, type included.
    void WriteTo(MessageWriter& writer) const;
    // Reads the fields after the type; false on a short or inconsistent buffer, or for the
    // kinds a tool never sends (the heap records).
    [[nodiscard]] virtual bool Read(MessageReader& reader) = 0;

    static void* operator new(size_t size);
    static void operator delete(void* p) noexcept;

protected:
    virtual void Write(MessageWriter& writer) const = 0;

private:
    NetworkMessageType m_type;
};

// An empty record of that type; null for a number outside 0..8.
std::unique_ptr<INetworkMessage> CreateNetworkMessage(unsigned type);
// Reads the type and then the record; null when the type is unknown or the record fails.
std::unique_ptr<INetworkMessage> ReadNetworkMessage(MessageReader& reader);

// The end of a tool's transport, when one is attached (the game attaches none): handed each
// record the engine makes, on the main thread, for the length of the call. Null detaches.
using DiagnosticHook = void (*)(const INetworkMessage& message);
void SetDiagnosticHook(DiagnosticHook hook);
// Hands the record to the attached tool; without one, nothing (a record made for nobody costs
// only its making).
void SendDiagnosticMessage(const INetworkMessage& message);

struct NullMessage : INetworkMessage
{
    NullMessage() : INetworkMessage(NetworkMessageType::Null) {}
    [[nodiscard]] bool Read(MessageReader&) override { return true; }

protected:
    void Write(MessageWriter&) const override {}
};

// One allocation event of a tracking heap. Write-only.
struct HeapAllocMessage : INetworkMessage
{
    HeapAllocMessage() : INetworkMessage(NetworkMessageType::HeapAlloc) {}
    [[nodiscard]] bool Read(MessageReader&) override { return false; }

    uint64_t address = 0;
    uint8_t operation = 0; // 0 allocation, 1 free
    uint32_t size = 0;
    uint32_t alignment = 0;
    uint8_t heapNumber = 0;
    std::string tag;
    std::vector<uint32_t> callStack;

protected:
    void Write(MessageWriter& writer) const override;
};

// Statistics of every heap. Write-only; the tick counts also go out in seconds.
struct HeapStatsMessage : INetworkMessage
{
    HeapStatsMessage() : INetworkMessage(NetworkMessageType::HeapStats) {}
    [[nodiscard]] bool Read(MessageReader&) override { return false; }
    // Fills `heaps` with the statistics of every heap in the heap table, by number.
    void CollectFromHeaps();

    uint64_t timestamp = 0;
    std::vector<HeapStatistics> heaps;

protected:
    void Write(MessageWriter& writer) const override;
};

// The live blocks of every heap, by heap number. Write-only; carries the time of writing.
struct HeapDumpMessage : INetworkMessage
{
    struct Allocation
    {
        std::vector<uint32_t> callStack;
        std::string tag;
        uint32_t size = 0;
        uint32_t address = 0;
    };

    HeapDumpMessage() : INetworkMessage(NetworkMessageType::HeapDump) {}
    [[nodiscard]] bool Read(MessageReader&) override { return false; }

    std::map<uint8_t, std::vector<Allocation>> heaps;

protected:
    void Write(MessageWriter& writer) const override;
};

struct FrameMarkerMessage : INetworkMessage
{
    FrameMarkerMessage() : INetworkMessage(NetworkMessageType::FrameMarker) {}
    [[nodiscard]] bool Read(MessageReader& reader) override { return reader.ReadU32(&frame); }

    uint32_t frame = 0;

protected:
    void Write(MessageWriter& writer) const override { writer.WriteU32(frame); }
};

struct ConsoleOutputMessage : INetworkMessage
{
    ConsoleOutputMessage() : INetworkMessage(NetworkMessageType::ConsoleOutput) {}
    [[nodiscard]] bool Read(MessageReader& reader) override { return reader.ReadString(&text); }

    std::string text;

protected:
    void Write(MessageWriter& writer) const override { writer.WriteString(text); }
};

// Lua source a tool asks to run. Nothing in the engine runs it: no transport delivers it.
struct LuaExecuteMessage : INetworkMessage
{
    LuaExecuteMessage() : INetworkMessage(NetworkMessageType::LuaExecute) {}
    [[nodiscard]] bool Read(MessageReader& reader) override { return reader.ReadString(&source); }

    std::string source;

protected:
    void Write(MessageWriter& writer) const override { writer.WriteString(source); }
};

// A tool's request. Written with its code, so that a written request reads back.
struct RequestMessage : INetworkMessage
{
    RequestMessage() : INetworkMessage(NetworkMessageType::Request) {}
    [[nodiscard]] bool Read(MessageReader& reader) override { return reader.ReadU32(&code); }

    uint32_t code = 0;

protected:
    void Write(MessageWriter& writer) const override { writer.WriteU32(code); }
};

struct BacktraceMessage : INetworkMessage
{
    BacktraceMessage() : INetworkMessage(NetworkMessageType::Backtrace) {}
    [[nodiscard]] bool Read(MessageReader& reader) override
    {
        return reader.ReadU32Vector(&addresses) && reader.ReadStringVector(&symbols);
    }

    std::vector<uint32_t> addresses;
    std::vector<std::string> symbols;

protected:
    void Write(MessageWriter& writer) const override
    {
        writer.WriteU32Vector(addresses);
        writer.WriteStringVector(symbols);
    }
};
