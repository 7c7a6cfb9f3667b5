// Diagnostic message records: the factory and the heap records' layouts.
#include "util/DiagnosticMessage.h"

#include "util/Timer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

namespace
{
uint32_t Counter(uint64_t value)
{
    // Clamped before the cast, which would wrap: 5,000,000,000 becomes 4,294,967,295 and not
    // 705,032,704.
    return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

double Seconds(uint64_t ticks)
{
    // Both sides become double before the division, which in integers would drop the fraction of a
    // second.
    return static_cast<double>(ticks) / static_cast<double>(Heap::GetTicksPerSecond());
}

DiagnosticHook g_diagnosticHook = nullptr;
} // namespace

void SetDiagnosticHook(DiagnosticHook hook)
{
    g_diagnosticHook = hook;
}

void SendDiagnosticMessage(const INetworkMessage& message)
{
    if (g_diagnosticHook)
        g_diagnosticHook(message);
}

void* INetworkMessage::operator new(size_t size)
{
    // Covers the record object itself, derived types included; the strings and vectors inside it
    // allocate through their own allocator.
    void* p = std::malloc(size);
    // An operator new that may throw must not return null, as the new expression would go on to
    // construct the record there.
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void INetworkMessage::operator delete(void* p) noexcept
{
    std::free(p);
}

void INetworkMessage::WriteTo(MessageWriter& writer) const
{
    // The type goes first because ReadNetworkMessage needs it to choose the record that reads the
    // rest.
    writer.WriteU32(static_cast<uint32_t>(m_type));
    Write(writer);
}

std::unique_ptr<INetworkMessage> CreateNetworkMessage(unsigned type)
{
    // The enum has a fixed 32-bit base, so the cast is valid for an unknown number too; it matches
    // no case and falls through to the null return.
    switch (static_cast<NetworkMessageType>(type))
    {
    case NetworkMessageType::Null:
        return std::make_unique<NullMessage>();
    case NetworkMessageType::HeapAlloc:
        return std::make_unique<HeapAllocMessage>();
    case NetworkMessageType::HeapStats:
        return std::make_unique<HeapStatsMessage>();
    case NetworkMessageType::HeapDump:
        return std::make_unique<HeapDumpMessage>();
    case NetworkMessageType::FrameMarker:
        return std::make_unique<FrameMarkerMessage>();
    case NetworkMessageType::ConsoleOutput:
        return std::make_unique<ConsoleOutputMessage>();
    case NetworkMessageType::LuaExecute:
        return std::make_unique<LuaExecuteMessage>();
    case NetworkMessageType::Request:
        return std::make_unique<RequestMessage>();
    case NetworkMessageType::Backtrace:
        return std::make_unique<BacktraceMessage>();
    }
    return nullptr;
}

std::unique_ptr<INetworkMessage> ReadNetworkMessage(MessageReader& reader)
{
    uint32_t type;
    if (!reader.ReadU32(&type))
        return nullptr;
    std::unique_ptr<INetworkMessage> message = CreateNetworkMessage(type);
    // A record that fails halfway is destroyed here, but the reader stays where the failure left
    // it. Heap records always end here, since their Read returns false.
    if (message == nullptr || !message->Read(reader))
        return nullptr;
    return message;
}

void HeapAllocMessage::Write(MessageWriter& writer) const
{
    // Fields carry no names or tags, so their order and widths are the format: 8 + 1 + 4 + 4 + 1 =
    // 18 bytes come before the tag.
    writer.WriteU64(address);
    writer.WriteU8(operation);
    writer.WriteU32(size);
    writer.WriteU32(alignment);
    writer.WriteU8(heapNumber);
    writer.WriteString(tag);
    writer.WriteU32Vector(callStack);
}

void HeapStatsMessage::CollectFromHeaps()
{
    // Cleared first so that a record used again holds only the latest statistics.
    heaps.clear();
    // Empty slots of the table are skipped, so an index in `heaps` need not equal the heap number;
    // Write sends the number with each entry.
    for (unsigned n = 0; n < Heap::kMaxHeaps; ++n)
        if (const Heap* heap = Heap::Get(n))
            heaps.push_back(heap->GetStatistics());
}

void HeapStatsMessage::Write(MessageWriter& writer) const
{
    writer.WriteU64(timestamp);
    writer.WriteVarint(static_cast<uint32_t>(heaps.size()));
    for (const HeapStatistics& s : heaps)
    {
        // Each heap takes 73 bytes: one for the number, 32 for the two tick counts in both forms,
        // and 40 for the ten counters.
        writer.WriteU8(s.heapNumber);
        writer.WriteDouble(Seconds(s.allocationTicks));
        writer.WriteDouble(Seconds(s.freeTicks));
        writer.WriteU64(s.allocationTicks);
        writer.WriteU64(s.freeTicks);
        // The heaps count in 64 bits; the record's counters hold 32 and saturate.
        for (uint64_t counter :
             {s.bytesAllocated, s.bytesFreed, s.allocations, s.frees, s.peakLiveBytes,
              s.peakLiveAllocations, s.peakBlocks, s.liveBytes, s.liveAllocations, s.blocks})
            writer.WriteU32(Counter(counter));
    }
}

void HeapDumpMessage::Write(MessageWriter& writer) const
{
    // Taken at each write, so writing the same dump twice can give different bytes.
    writer.WriteDouble(GetTimeSeconds());
    writer.WriteVarint(static_cast<uint32_t>(heaps.size()));
    // The map iterates by ascending heap number, whatever order the heaps were added in.
    for (const auto& [heapNumber, allocations] : heaps)
    {
        writer.WriteU8(heapNumber);
        writer.WriteVarint(static_cast<uint32_t>(allocations.size()));
        for (const Allocation& a : allocations)
        {
            writer.WriteU32Vector(a.callStack);
            writer.WriteU32(a.size);
            writer.WriteU32(a.address);
            writer.WriteString(a.tag);
        }
    }
}
