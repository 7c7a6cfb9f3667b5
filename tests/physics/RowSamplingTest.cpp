// Row sampling along lines: the processor's path against the portable one, bit for bit.
#include "physics/RowSampling.h"

#include "physics/ProcessorPaths.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

TEST(RowSampling, BothPathsGiveTheSameBits)
{
    std::mt19937_64 rng(99);
    const auto any = [&rng](int64_t lo, int64_t hi)
    { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    std::vector<uint64_t> rows;
    const int64_t w16 = int64_t(64) << 16;
    int checked = 0;
    for (int trial = 0; trial < 20000; ++trial)
    {
        // Heights around the vector path's table sizes, and taller ones it hands back.
        const int height =
            trial % 5 == 0 ? static_cast<int>(any(33, 80)) : static_cast<int>(any(1, 32));
        const int64_t h16 = int64_t(height) << 16;
        rows.assign(static_cast<size_t>(height), 0);
        // Sparser rows catch bits taken from the wrong word; rows of up to 32 cells (every
        // other trial) take the vector path's narrower lanes.
        const uint64_t cells = trial % 2 == 0 ? ~uint64_t(0) : 0xFFFFFFFFu;
        for (uint64_t& r : rows)
            r = rng() & rng() & cells;
        // Unit steps of every direction, with exact axis-aligned ones among them.
        const int64_t c = trial % 9 == 0 ? 0 : any(-65536, 65536);
        const int64_t s = trial % 11 == 0 ? 0 : any(-65536, 65536);
        const int64_t x = any(-w16 / 4, w16 + w16 / 4), y = any(-h16 / 4, h16 + h16 / 4);
        const auto inside = [&](int64_t k)
        {
            const int64_t px = x + k * c, py = y - k * s;
            return px >= 0 && px < w16 && py >= 0 && py < h16;
        };
        // Samples inside the rows form one run; take it and a random part of it.
        int lo = 0;
        while (lo < 64 && !inside(lo))
            ++lo;
        int hi = lo;
        while (hi < 64 && inside(hi))
            ++hi;
        if (lo == hi)
            continue;
        const int a = static_cast<int>(any(lo, hi)), b = static_cast<int>(any(a, hi));
        const rowsampling::Run runs[2] = {{x, y, lo, hi}, {x, y, a, b}};
        uint64_t got[2] = {};
        rowsampling::Gather(rows.data(), height, c, s, runs, 2, got);
        for (int i = 0; i < 2; ++i)
        {
            const uint64_t expected = rowsampling::GatherPortable(rows.data(), c, s, runs[i]);
            ASSERT_EQ(got[i], expected)
                << trial << " height " << height << " cells " << runs[i].lo << ".." << runs[i].hi;
            // Nothing lies above the last cell (a run ending at 64 has no bits above it).
            if (runs[i].hi < 64)
            {
                ASSERT_EQ(expected >> runs[i].hi, 0u) << "bits outside the cells";
            }
        }
        ++checked;
    }
    EXPECT_GT(checked, 5000);
    if (!processorpaths::HasAvx512())
        GTEST_SKIP() << "no vector path on this processor: only the portable path ran";
}

TEST(RowSampling, GridsSampleEachCellOnTheVectorPath)
{
    std::mt19937_64 rng(7);
    const auto any = [&rng](int64_t lo, int64_t hi)
    { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    std::vector<uint64_t> rows, out;
    int sampled = 0;
    for (int trial = 0; trial < 3000; ++trial)
    {
        // Every table size the vector path has: up to 32 and up to 64 rows, of up to 32 and up
        // to 64 cells.
        const int height = static_cast<int>(trial % 2 == 0 ? any(1, 32) : any(33, 64));
        const int width = static_cast<int>(trial % 4 < 2 ? any(1, 32) : any(33, 64));
        rows.assign(static_cast<size_t>(height), 0);
        for (uint64_t& r : rows)
            r = rng() & rng() & (width == 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1);
        // Unit steps of every direction, exact quarter turns among them, starts inside and
        // around the source.
        const int64_t c = trial % 7 == 0 ? 0 : any(-65536, 65536);
        const int64_t s = trial % 7 == 0   ? (trial % 14 == 0 ? 65536 : -65536)
                          : trial % 9 == 0 ? 0
                                           : any(-65536, 65536);
        const int64_t w16 = int64_t(width) << 16, h16 = int64_t(height) << 16;
        const rowsampling::Grid grid{any(-w16, 2 * w16),
                                     any(-h16, 2 * h16),
                                     any(-65536, 65536),
                                     any(-65536, 65536),
                                     c,
                                     s,
                                     static_cast<int>(any(1, 64)),
                                     static_cast<int>(any(1, 100))};
        out.assign(static_cast<size_t>(grid.height), 0);
        if (!rowsampling::SampleGrid(rows.data(), height, grid, out.data()))
        {
            ASSERT_FALSE(processorpaths::UseAvx512()) << "the vector path declined a grid";
            continue;
        }
        for (int r = 0; r < grid.height; ++r)
        {
            uint64_t expected = 0;
            for (int k = 0; k < grid.width; ++k)
            {
                const int64_t x = grid.x + r * grid.rowX + k * c;
                const int64_t y = grid.y + r * grid.rowY - k * s;
                if (x >= 0 && x < w16 && y >= 0 && y < h16)
                    expected |= ((rows[y >> 16] >> (x >> 16)) & 1) << k;
            }
            ASSERT_EQ(out[r], expected)
                << trial << " row " << r << " of " << height << " x " << width;
        }
        ++sampled;
    }
    // The portable path has no grids: the caller samples runs.
    const bool was = processorpaths::ForcePortable(true);
    rows.assign(4, 1);
    out.assign(4, 0);
    EXPECT_FALSE(
        rowsampling::SampleGrid(rows.data(), 4, {0, 0, 0, 65536, 65536, 0, 4, 4}, out.data()));
    processorpaths::ForcePortable(was);
    if (sampled == 0)
        GTEST_SKIP() << "no vector path on this processor";
    EXPECT_GT(sampled, 2000);
}
