// The sweep's open list: places kept by body, holes compacted in bulk, and a vector search.
#include "physics/SweepOpenList.h"

#include "physics/ProcessorPaths.h"

#include <algorithm>
#include <limits>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VRIK_SWEEP_AVX512 1
#include <immintrin.h>
#endif

namespace
{
// A hole's extent meets only the query [min, max]: a query with left > min or right < max
// skips it without looking at the id.
constexpr int64_t HoleLeft = std::numeric_limits<int64_t>::max();
constexpr int64_t HoleRight = std::numeric_limits<int64_t>::min();

// Room past the open bodies for the vector search's last whole store.
constexpr size_t FoundSlack = 16;

// The places k of [first, n) whose extent meets [l, r].
size_t FindPortable(const int64_t* left, const int64_t* right, size_t first, size_t n, int64_t l,
                    int64_t r, uint32_t* out)
{
    size_t found = 0;
    for (size_t k = first; k < n; ++k)
    {
        out[found] = static_cast<uint32_t>(k);
        found += size_t(left[k] <= r) & size_t(right[k] >= l);
    }
    return found;
}

#ifdef VRIK_SWEEP_AVX512
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Sixteen places a round: two compares of eight extents each, the places that pass packed to
// the front of a register and stored whole (out has room for sixteen more).
__attribute__((target("avx512f,popcnt"))) size_t FindAvx512(const int64_t* left,
                                                            const int64_t* right, size_t first,
                                                            size_t n, int64_t l, int64_t r,
                                                            uint32_t* out)
{
    const __m512i lv = _mm512_set1_epi64(l), rv = _mm512_set1_epi64(r);
    const __m512i sixteen = _mm512_set1_epi32(16);
    __m512i places =
        _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(first)),
                         _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    size_t found = 0;
    for (size_t k = first; k < n; k += 16, places = _mm512_add_epi32(places, sixteen))
    {
        const size_t rest = n - k;
        const __mmask8 live0 = static_cast<__mmask8>(rest >= 8 ? 0xFFu : (1u << rest) - 1);
        const __mmask8 live1 = static_cast<__mmask8>(rest >= 16 ? 0xFFu
                                                     : rest > 8 ? (1u << (rest - 8)) - 1
                                                                : 0u);
        const __mmask8 meet0 = _mm512_mask_cmpge_epi64_mask(
            _mm512_mask_cmple_epi64_mask(live0, _mm512_maskz_loadu_epi64(live0, left + k), rv),
            _mm512_maskz_loadu_epi64(live0, right + k), lv);
        const __mmask8 meet1 = _mm512_mask_cmpge_epi64_mask(
            _mm512_mask_cmple_epi64_mask(live1, _mm512_maskz_loadu_epi64(live1, left + k + 8), rv),
            _mm512_maskz_loadu_epi64(live1, right + k + 8), lv);
        const unsigned meet = unsigned(meet0) | (unsigned(meet1) << 8);
        _mm512_storeu_si512(out + found,
                            _mm512_maskz_compress_epi32(static_cast<__mmask16>(meet), places));
        found += static_cast<size_t>(__builtin_popcount(meet));
    }
    return found;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
} // namespace

void SweepOpenList::Clear(int idCount)
{
    m_ids.clear(), m_left.clear(), m_right.clear();
    m_slotOf.assign(static_cast<size_t>(idCount), -1);
    m_live = 0;
    m_first = 0;
}

void SweepOpenList::Open(int id, Fixed left, Fixed right)
{
    m_slotOf[static_cast<size_t>(id)] = static_cast<int>(m_ids.size());
    m_ids.push_back(id);
    m_left.push_back(left.GetRaw());
    m_right.push_back(right.GetRaw());
    ++m_live;
    if (m_found.size() < m_ids.size() + FoundSlack)
        m_found.resize(2 * m_ids.size() + FoundSlack);
}

void SweepOpenList::Close(int id)
{
    if (id < 0 || static_cast<size_t>(id) >= m_slotOf.size() || m_slotOf[id] < 0)
        return;
    const size_t slot = static_cast<size_t>(m_slotOf[id]);
    m_slotOf[id] = -1;
    --m_live;
    m_ids[slot] = -1, m_left[slot] = HoleLeft, m_right[slot] = HoleRight;
    while (!m_ids.empty() && m_ids.back() < 0)
        m_ids.pop_back(), m_left.pop_back(), m_right.pop_back();
    m_first = std::min(m_first, m_ids.size());
    while (m_first < m_ids.size() && m_ids[m_first] < 0)
        ++m_first;
    if (m_ids.size() - m_first - static_cast<size_t>(m_live) > static_cast<size_t>(m_live))
        Compact();
}

void SweepOpenList::Compact()
{
    size_t to = 0;
    for (size_t from = 0; from < m_ids.size(); ++from)
    {
        if (m_ids[from] < 0)
            continue;
        m_ids[to] = m_ids[from], m_left[to] = m_left[from], m_right[to] = m_right[from];
        m_slotOf[static_cast<size_t>(m_ids[to])] = static_cast<int>(to);
        ++to;
    }
    m_ids.resize(to), m_left.resize(to), m_right.resize(to);
    m_first = 0;
}

size_t SweepOpenList::FindOverlapping(Fixed left, Fixed right)
{
    const int64_t l = left.GetRaw(), r = right.GetRaw();
    const size_t n = m_ids.size();
    uint32_t* out = m_found.data();
    if (l == HoleRight && r == HoleLeft)
    {
        // The one query a hole's extent meets: every open body.
        size_t found = 0;
        for (size_t k = 0; k < n; ++k)
            if (m_ids[k] >= 0)
                out[found++] = static_cast<uint32_t>(k);
        return found;
    }
#ifdef VRIK_SWEEP_AVX512
    if (processorpaths::UseAvx512() && processorpaths::UsePopCount())
        return FindAvx512(m_left.data(), m_right.data(), m_first, n, l, r, out);
#endif
    return FindPortable(m_left.data(), m_right.data(), m_first, n, l, r, out);
}
