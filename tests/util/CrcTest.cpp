// CRC-32 values, piecewise feeding and agreement with a bitwise definition on larger buffers.
#include "util/Crc.h"

#include <boost/crc.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::uint32_t CrcOf(const std::string& text)
{
    Util::Crc crc;
    crc.Process(text.data(), text.data() + text.size());
    return crc.GetChecksum();
}

TEST(Crc, KnownValues)
{
    EXPECT_EQ(Util::Crc().GetChecksum(), 0u);
    EXPECT_EQ(CrcOf("123456789"), 0xCBF43926u);
    EXPECT_EQ(CrcOf("abc"), 0x352441C2u);
    const unsigned char thousand[] = {0xE8, 0x03, 0x00, 0x00};
    Util::Crc crc;
    crc.Process(thousand, thousand + 4);
    EXPECT_EQ(crc.GetChecksum(), 0x30C90892u);
}

TEST(Crc, PiecesGiveTheSameChecksum)
{
    std::vector<unsigned char> data(100000);
    std::uint32_t x = 1;
    for (auto& byte : data)
    {
        x = x * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(x >> 24);
    }
    boost::crc_32_type independent;
    independent.process_bytes(data.data(), data.size());

    for (const std::size_t cut :
         {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(4096), data.size()})
    {
        Util::Crc crc;
        crc.Process(data.data(), data.data() + cut);
        // Reading the checksum part-way gives the checksum of the bytes so far and does not
        // disturb the register.
        boost::crc_32_type head;
        head.process_bytes(data.data(), cut);
        EXPECT_EQ(crc.GetChecksum(), head.checksum()) << cut;
        crc.Process(data.data() + cut, data.data() + data.size());
        EXPECT_EQ(crc.GetChecksum(), independent.checksum()) << cut;
    }
    // An empty or reversed range feeds nothing.
    Util::Crc crc;
    crc.Process(data.data() + 5, data.data() + 5);
    crc.Process(data.data() + 5, data.data() + 2);
    EXPECT_EQ(crc.GetChecksum(), 0u);
}
} // namespace
