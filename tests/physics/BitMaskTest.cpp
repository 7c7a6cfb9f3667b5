// The mask's 64-bit row copies against its packed bits: every way of writing keeps them equal,
// and windows read the right cells wherever they start.
#include "physics/BitMask.h"

#include "physics/ProcessorPaths.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
// Cell (col + k) of row `row` by the packed bits, clear outside the mask.
uint64_t ReferenceWindow(const BitMask& m, int row, int64_t col)
{
    uint64_t bits = 0;
    for (int k = 0; k < 64; ++k)
        if (col + k >= 0 && col + k < m.GetWidth() && m.Get(static_cast<int>(col + k), row))
            bits |= uint64_t(1) << k;
    return bits;
}

void ExpectWindowsMatch(const BitMask& m, const char* how)
{
    for (int64_t col = -70; col <= m.GetWidth() + 3; ++col)
    {
        for (int row = 0; row < m.GetHeight(); ++row)
            ASSERT_EQ(m.Window(row, col), ReferenceWindow(m, row, col))
                << how << ": width " << m.GetWidth() << ", row " << row << ", column " << col;
        if (m.IsNarrow())
            continue;
        const BitMask::ColumnWindows windows = m.WideWindows(col);
        for (int row = 0; row < m.GetHeight(); ++row)
            ASSERT_EQ(windows(row), ReferenceWindow(m, row, col))
                << how << ": width " << m.GetWidth() << ", row " << row << ", column " << col;
    }
}
} // namespace

TEST(BitMask, RowCopiesFollowEveryWrite)
{
    // Narrow and wide masks, including the widths at the edges of a 64-bit word.
    for (const int width : {1, 17, 63, 64, 65, 100, 128, 130})
    {
        std::mt19937 rng(width);
        BitMask m(width, 5);
        ExpectWindowsMatch(m, "new");
        for (int i = 0; i < 200; ++i)
            m.Put(static_cast<int>(rng() % width), static_cast<int>(rng() % 5), rng() % 3 != 0);
        ExpectWindowsMatch(m, "Put");
        // Runs of up to 64 bits written across word boundaries.
        for (int i = 0; i < 40; ++i)
        {
            const int col = static_cast<int>(rng() % width);
            const int count = std::min(width - col, static_cast<int>(rng() % 65));
            m.OrRow(static_cast<int>(rng() % 5), col, count,
                    (static_cast<uint64_t>(rng()) << 32) | rng());
        }
        ExpectWindowsMatch(m, "OrRow");
        // A narrow mask's rows replaced at once; the bits follow at the next read.
        if (width <= 64)
        {
            const uint64_t cells = width == 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
            uint64_t rows[5];
            for (uint64_t& row : rows)
                row = ((static_cast<uint64_t>(rng()) << 32) | rng()) & cells;
            m.AssignNarrowRows(rows);
            ExpectWindowsMatch(m, "AssignNarrowRows");
            for (int row = 0; row < 5; ++row)
                EXPECT_EQ(m.ReadRow(row, 0, width), rows[row]) << "row " << row;
        }
        // Writes by bit index are picked up at the next read.
        for (int i = 0; i < 100; ++i)
            m.Set(rng() % m.GetBitCount(), rng() % 2 != 0);
        ExpectWindowsMatch(m, "Set");
        m.Put(0, 4, true);
        ExpectWindowsMatch(m, "Put after Set");
        // A resize clears the copies with the bits, whether or not the cell count changes.
        m.Resize(width, 5);
        ExpectWindowsMatch(m, "same size");
        EXPECT_EQ(MaskPopCount(m), 0);
        m.Put(width - 1, 0, true);
        m.Resize(width + 1, 3);
        ExpectWindowsMatch(m, "new size");
        EXPECT_EQ(m.ReadRow(0, 0, std::min(64, m.GetWidth())), 0u);
    }
    // A wide mask without rows has no row copies: every column reads clear, not a window into
    // the empty copies.
    const BitMask empty(100, 0);
    for (int64_t col = -70; col <= 103; ++col)
        EXPECT_EQ(empty.WideWindows(col)(0), 0u) << "column " << col;
}

TEST(BitMask, ReadRowIsTheWindowCutToItsCount)
{
    BitMask m(150, 2);
    for (int col = 0; col < 150; col += 3)
        m.Put(col, 1, true);
    for (int col = 0; col < 150; ++col)
        for (int count = 0; count <= 64 && col + count <= 150; ++count)
        {
            const uint64_t all = ReferenceWindow(m, 1, col);
            ASSERT_EQ(m.ReadRow(1, col, count),
                      count == 64 ? all : all & ((uint64_t(1) << count) - 1))
                << col << " " << count;
        }
}

TEST(BitMask, BitsAndRowCopiesFollowAShadowThroughMixedWrites)
{
    // Either form may be left to be rebuilt from the other (rows after Set, bits after OrRow and
    // Resize); every read in any order must see the cells as a plain shadow copy has them.
    for (const int width : {1, 31, 33, 64, 65, 130})
    {
        std::mt19937 rng(1000 + width);
        int height = 4;
        BitMask m(width, height);
        std::vector<bool> shadow(static_cast<size_t>(width) * height);
        const auto check = [&](int step)
        {
            const int pick = static_cast<int>(rng() % 3);
            int count = 0;
            for (int row = 0; row < height; ++row)
                for (int col = 0; col < width; ++col)
                {
                    const bool want = shadow[static_cast<size_t>(row) * width + col];
                    count += want;
                    if (pick == 0)
                    {
                        ASSERT_EQ(m.Get(col, row), want) << width << " " << step;
                    }
                    else if (pick == 1)
                    {
                        ASSERT_EQ((m.Window(row, col) & 1) != 0, want) << width << " " << step;
                    }
                }
            if (pick == 2)
            {
                ASSERT_EQ(MaskPopCount(m), count) << width << " " << step;
            }
        };
        for (int step = 0; step < 300; ++step)
        {
            switch (rng() % 5)
            {
            case 0:
            {
                const int col = static_cast<int>(rng() % width),
                          row = static_cast<int>(rng() % height);
                const bool value = rng() % 2;
                m.Put(col, row, value);
                shadow[static_cast<size_t>(row) * width + col] = value;
                break;
            }
            case 1:
            {
                const size_t bit = rng() % m.GetBitCount();
                const bool value = rng() % 2;
                m.Set(bit, value);
                shadow[bit] = value;
                break;
            }
            case 2:
            {
                const int row = static_cast<int>(rng() % height),
                          col = static_cast<int>(rng() % width);
                const int count = std::min(width - col, static_cast<int>(rng() % 65));
                const uint64_t bits = (static_cast<uint64_t>(rng()) << 32) | rng();
                m.OrRow(row, col, count, bits);
                for (int k = 0; k < count; ++k)
                    if ((bits >> k) & 1)
                        shadow[static_cast<size_t>(row) * width + col + k] = true;
                break;
            }
            case 3:
                if (rng() % 8 == 0)
                {
                    height = 2 + static_cast<int>(rng() % 4);
                    m.Resize(width, height);
                    shadow.assign(static_cast<size_t>(width) * height, false);
                }
                break;
            default:
                check(step);
                break;
            }
        }
        check(300);
    }
}

TEST(BitMask, SharedRowTestsFindALoneSharedBitOnEveryPath)
{
    // One shared bit in any row of any count of rows, under every shift: the processor's wide
    // path must see it in a last, partly filled group of rows as well as the portable path does,
    // and must not read past row n (the row after it shares everything).
    std::vector<uint64_t> a(41), b(41);
    for (const bool portable : {false, true})
    {
        const bool was = processorpaths::ForcePortable(portable);
        for (int n = 0; n <= 40; ++n)
            for (const int shift : {-63, -9, -1, 0, 1, 7, 63})
            {
                std::fill(a.begin(), a.end(), 0);
                std::fill(b.begin(), b.end(), 0);
                a[n] = b[n] = ~uint64_t(0);
                ASSERT_FALSE(AnySharedNarrow(a.data(), b.data(), n, shift)) << n << " " << shift;
                ASSERT_FALSE(ChooseAnySharedNarrow()(a.data(), b.data(), n, shift));
                for (int row = 0; row < n; ++row)
                {
                    const int bit = (row * 5) % 64;
                    // B's bit lands on A's bit after the shift.
                    const int bBit = bit + shift;
                    if (bBit < 0 || bBit > 63)
                        continue;
                    a[row] = uint64_t(1) << bit;
                    b[row] = uint64_t(1) << bBit;
                    EXPECT_TRUE(AnySharedNarrow(a.data(), b.data(), n, shift))
                        << (portable ? "portable" : "processor") << " rows " << n << " row " << row
                        << " shift " << shift;
                    EXPECT_TRUE(ChooseAnySharedNarrow()(a.data(), b.data(), n, shift));
                    EXPECT_EQ(CountSharedNarrow(a.data(), b.data(), n, shift), 1);
                    a[row] = b[row] = 0;
                }
            }
        processorpaths::ForcePortable(was);
    }
}
