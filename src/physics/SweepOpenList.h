// The collision sweep's open list: the bodies the sweep line crosses, in the order they were
// opened, each with its horizontal extent.
#pragma once

#include "math/Fixed.h"

#include <cstdint>
#include <vector>

class SweepOpenList
{
public:
    // Empties the list for bodies numbered 0 to idCount - 1.
    void Clear(int idCount);
    // Appends body `id` (not open now) with the extent [left, right].
    void Open(int id, Fixed left, Fixed right);
    // Takes body `id` out; the others keep their order. A body that is not open is ignored.
    void Close(int id);

    // Finds the places of the open bodies whose extent meets [left, right] (both ends
    // included), in the order the bodies were opened, and returns their number; Found(i) is the
    // i-th. Places and the found list stay valid until the next Open, Close or search. The
    // AVX-512 path (processorpaths::UseAvx512) and the portable one find the same places.
    size_t FindOverlapping(Fixed left, Fixed right);
    uint32_t Found(size_t i) const { return m_found[i]; }
    int IdAt(uint32_t slot) const { return m_ids[slot]; }
    void SetExtent(uint32_t slot, Fixed left, Fixed right)
    {
        m_left[slot] = left.GetRaw(), m_right[slot] = right.GetRaw();
    }
    int OpenCount() const { return m_live; }

private:
    void Compact();

    // Parallel arrays by place; a closed body leaves a hole (id -1, an empty extent) until
    // holes outnumber the open bodies. The places before m_first are all holes.
    std::vector<int> m_ids;
    std::vector<int64_t> m_left, m_right;
    // Each body's place, or -1 while it is not open.
    std::vector<int> m_slotOf;
    std::vector<uint32_t> m_found;
    int m_live = 0;
    size_t m_first = 0;
};
