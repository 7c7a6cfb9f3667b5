// The collision sweep's order: the extent ends sorted as packed keys.
#include "physics/BodySweep.h"

#include <algorithm>

namespace
{
// From this many keys on, a radix sort costs less than an insertion sort of last step's order:
// the bodies of one row swap places among themselves at every step.
constexpr size_t RadixSortMin = 128;

// Least significant byte first, one stable pass per byte that is not the same in every key;
// the passes move the n keys between `keys` and `spare`. Returns where the sorted keys are.
uint64_t* RadixSort(uint64_t* keys, uint64_t* spare, size_t n)
{
    uint32_t counts[8][256] = {};
    for (size_t k = 0; k < n; ++k)
        for (int b = 0; b < 8; ++b)
            ++counts[b][(keys[k] >> (8 * b)) & 0xFF];
    for (int b = 0; b < 8; ++b)
    {
        uint32_t* count = counts[b];
        if (count[(keys[0] >> (8 * b)) & 0xFF] == n)
            continue;
        uint32_t sum = 0;
        for (int d = 0; d < 256; ++d)
        {
            const uint32_t c = count[d];
            count[d] = sum;
            sum += c;
        }
        for (size_t k = 0; k < n; ++k)
            spare[count[(keys[k] >> (8 * b)) & 0xFF]++] = keys[k];
        std::swap(keys, spare);
    }
    return keys;
}
} // namespace

void BodySweep::SortEndpoints()
{
    // The same bodies as last step keep their ids, and last step's order of their endpoints is
    // close to this step's.
    const bool nearlySorted = m_bodies == m_bodiesBefore && m_endpoints.size() == m_values.size();
    if (!nearlySorted)
    {
        m_endpoints.clear();
        for (size_t id = 0; id < m_bodies.size(); ++id)
        {
            m_endpoints.push_back({static_cast<int>(id), true, Fixed()});
            m_endpoints.push_back({static_cast<int>(id), false, Fixed()});
        }
    }
    for (Endpoint& e : m_endpoints)
        e.value = m_values[2 * static_cast<size_t>(e.id) + (e.isStart ? 0 : 1)];
    if (m_endpoints.empty())
        return;
    // A key is the value's distance from the lowest value, a bit that puts ends after starts,
    // and the id; values spread too far for that sort as they are.
    int idBits = 1;
    while (idBits < 31 && (int64_t(1) << idBits) < Count())
        ++idBits;
    Fixed::Raw lowest = m_endpoints[0].value.GetRaw(), highest = lowest;
    for (const Endpoint& e : m_endpoints)
        lowest = std::min(lowest, e.value.GetRaw()), highest = std::max(highest, e.value.GetRaw());
    const uint64_t span = static_cast<uint64_t>(highest) - static_cast<uint64_t>(lowest);
    if (span >> (63 - idBits) != 0)
    {
        std::sort(m_endpoints.begin(), m_endpoints.end(),
                  [](const Endpoint& a, const Endpoint& b)
                  {
                      if (a.value != b.value)
                          return a.value < b.value;
                      if (a.isStart != b.isStart)
                          return a.isStart;
                      return a.id < b.id;
                  });
        return;
    }
    const int shift = idBits + 1;
    const size_t n = m_endpoints.size();
    m_keys.resize(2 * n);
    for (size_t k = 0; k < n; ++k)
    {
        const Endpoint& e = m_endpoints[k];
        m_keys[k] = (static_cast<uint64_t>(e.value.GetRaw()) - static_cast<uint64_t>(lowest))
                        << shift |
                    uint64_t(!e.isStart) << idBits | static_cast<uint64_t>(e.id);
    }
    uint64_t* sorted = m_keys.data();
    if (n >= RadixSortMin)
        sorted = RadixSort(m_keys.data(), m_keys.data() + n, n);
    else if (!nearlySorted)
        std::sort(sorted, sorted + n);
    else
        for (size_t k = 1; k < n; ++k)
        {
            const uint64_t key = sorted[k];
            size_t j = k;
            for (; j > 0 && key < sorted[j - 1]; --j)
                sorted[j] = sorted[j - 1];
            sorted[j] = key;
        }
    const uint64_t idMask = (uint64_t(1) << idBits) - 1;
    for (size_t k = 0; k < n; ++k)
    {
        const uint64_t key = sorted[k];
        m_endpoints[k] = {static_cast<int>(key & idMask), ((key >> idBits) & 1) == 0,
                          Fixed::FromRaw(static_cast<Fixed::Raw>(static_cast<uint64_t>(lowest) +
                                                                 (key >> shift)))};
    }
}
