// WAV and Ogg Vorbis decoding, and files that must be refused cleanly.
#include "sound/SoundDecoder.h"

#include "SoundTestSupport.h"
#include "support/TestSupport.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace
{
// A WAV with the given format fields and raw sample bytes.
std::vector<uint8_t> MakeWav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                             const std::vector<uint8_t>& samples, uint32_t dataSize = 0xFFFFFFFF,
                             uint16_t blockAlign = 0)
{
    // Offsets that tests patch or cut at: the skipped chunk's size is at 16, the format chunk's
    // size at 28 and its fields from 32, the data tag at 48, the data size at 52 and the samples
    // from 56.
    std::vector<uint8_t> out;
    // Writes the low n bytes of v, lowest first, as WAV stores numbers: 0x1234 with n = 2 gives 34
    // 12.
    auto put = [&](uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size stays 0 even in the files that must decode, so decoding may not depend on it.
    put(0, 4);
    tag("WAVE");
    tag("LIST"); // a chunk to skip, of odd size with its pad byte
    put(3, 4);
    // Three bytes of content and the pad byte. A reader that skips only the stated three lands one
    // byte short of the format tag.
    put(0, 4);
    tag("fmt ");
    put(16, 4);
    put(format, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * bits / 8, 4);
    // A blockAlign of 0 asks for the matching value, such as 4 for 16-bit stereo; any other value
    // is written as given, to make a mismatch.
    put(blockAlign ? blockAlign : channels * bits / 8, 2);
    put(bits, 2);
    tag("data");
    // The default dataSize stands for the true sample size; another value lets the header claim
    // more than the file holds.
    put(dataSize == 0xFFFFFFFF ? static_cast<uint32_t>(samples.size()) : dataSize, 4);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

std::vector<uint8_t> ReadFixture(const char* name)
{
    std::ifstream in(TestSupport::SourcePath(std::string("tests/sound/fixtures/") + name),
                     std::ios::binary);
    // A file that can't be opened gives an empty vector and no error, so callers check the size
    // before relying on the content.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(SoundDecoder, WavSampleFormatsBecomeSixteenBits)
{
    struct Case
    {
        const char* name;
        uint16_t format, channels, bits;
        std::vector<uint8_t> bytes;
        std::vector<int16_t> expected;
    };
    float half = 0.5f, minusOne = -1.0f;
    std::vector<uint8_t> floats(8);
    std::memcpy(floats.data(), &half, 4);
    std::memcpy(floats.data() + 4, &minusOne, 4);
    // 8-bit samples are unsigned around 0x80, so 0xFF is 127 steps up and 0x00 is the lowest
    // value. The wider integers keep their top 16 bits: the 24-bit bytes 00 34 12 are 0x123400,
    // which gives 0x1234. The floats are 0.5 and -1.0.
    const Case cases[] = {
        {"8-bit", 1, 1, 8, {0x80, 0xFF, 0x00}, {0, 127 << 8, -32768}},
        {"16-bit stereo", 1, 2, 16, {0x34, 0x12, 0xFF, 0xFF}, {0x1234, -1}},
        {"24-bit", 1, 1, 24, {0x00, 0x34, 0x12}, {0x1234}},
        {"32-bit", 1, 1, 32, {0x00, 0x00, 0x00, 0x80}, {-32768}},
        {"float", 3, 1, 32, floats, {16383, -32768}},
    };
    for (const Case& c : cases)
    {
        Sound::SoundSamples samples;
        std::string error;
        const std::vector<uint8_t> wav = MakeWav(c.format, c.channels, 8000, c.bits, c.bytes);
        ASSERT_TRUE(Sound::DecodeWav(wav.data(), wav.size(), samples, &error))
            << c.name << ": " << error;
        EXPECT_EQ(samples.channels, c.channels) << c.name;
        EXPECT_EQ(samples.rate, 8000) << c.name;
        EXPECT_EQ(samples.pcm, c.expected) << c.name;
    }
}

TEST(SoundDecoder, ADataChunkLongerThanTheFileIsReadAsFarAsItGoes)
{
    // The header claims 4000 bytes but six follow. A 16-bit stereo frame takes four, so one whole
    // frame, 1 and 2, is left. The null error pointer in the next call shows that the message is
    // optional.
    const std::vector<uint8_t> wav = MakeWav(1, 2, 8000, 16, {1, 0, 2, 0, 3, 0}, 4000);
    Sound::SoundSamples samples;
    ASSERT_TRUE(Sound::DecodeWav(wav.data(), wav.size(), samples, nullptr));
    EXPECT_EQ(samples.pcm, (std::vector<int16_t>{1, 2})); // the half frame is dropped
}

TEST(SoundDecoder, BrokenWavFilesAreRefusedCleanly)
{
    // This file is 60 bytes long. The cases below are cut from it or patched in it, so a change to
    // the layout in MakeWav moves their offsets.
    const std::vector<uint8_t> good = MakeWav(1, 1, 8000, 16, {1, 0, 2, 0});
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> hugeFmt = good;
    hugeFmt[28] = 0xFF; // fmt chunk size 0xFF000010 (beyond the file)
    hugeFmt[31] = 0xFF;
    std::vector<uint8_t> hugeSkip = good;
    hugeSkip[19] = 0xFF; // the skipped chunk claims 4 GiB
    // Most cases break one thing in an otherwise valid file. The block size case states 7 where
    // 16-bit mono needs 2, and the last one keeps 51 bytes, which ends the file three letters into
    // the data tag.
    const Case cases[] = {
        {"empty", {}},
        {"not RIFF", std::vector<uint8_t>(good.begin() + 4, good.end())},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"format chunk beyond the file", hugeFmt},
        {"skipped chunk beyond the file", hugeSkip},
        {"no channels", MakeWav(1, 0, 8000, 16, {1, 0})},
        {"three channels", MakeWav(1, 3, 8000, 16, {1, 0, 1, 0, 1, 0})},
        {"rate too low", MakeWav(1, 1, 10, 16, {1, 0})},
        {"12-bit", MakeWav(1, 1, 8000, 12, {1, 0})},
        {"64-bit float", MakeWav(3, 1, 8000, 64, {1, 0, 0, 0, 0, 0, 0, 0})},
        {"compressed", MakeWav(2, 1, 8000, 4, {1, 0})},
        {"block size mismatch", MakeWav(1, 1, 8000, 16, {1, 0}, 0xFFFFFFFF, 7)},
        {"truncated in the chunk header", std::vector<uint8_t>(good.begin(), good.end() - 9)},
    };
    for (const Case& c : cases)
    {
        Sound::SoundSamples samples;
        std::string error;
        // This goes through DecodeSound, not DecodeWav, so input that isn't recognisable as a
        // sound must also be refused with a message and no samples.
        EXPECT_FALSE(Sound::DecodeSound(c.bytes.data(), c.bytes.size(), samples, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_TRUE(samples.pcm.empty()) << c.name;
    }
}

TEST(SoundDecoder, OggVorbisMonoAndStereo)
{
    for (int channels : {1, 2})
    {
        const std::vector<uint8_t> ogg =
            ReadFixture(channels == 1 ? "tone_mono.ogg" : "tone_stereo.ogg");
        ASSERT_FALSE(ogg.empty());
        Sound::SoundSamples samples;
        std::string error;
        ASSERT_TRUE(Sound::DecodeSound(ogg.data(), ogg.size(), samples, &error)) << error;
        EXPECT_EQ(samples.channels, channels);
        EXPECT_EQ(samples.rate, 22050);
        // The tones last a quarter of a second, 5512 frames by integer division. Frames count once
        // for both channels, so mono and stereo share the expected value.
        EXPECT_NEAR(static_cast<double>(samples.GetFrameCount()), 22050 / 4, 64);
        int peak = 0;
        for (int16_t s : samples.pcm)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 8000);
    }
}

TEST(SoundDecoder, BrokenOggFilesAreRefusedCleanly)
{
    std::vector<uint8_t> ogg = ReadFixture("tone_mono.ogg");
    // The cases below slice the first 100 bytes and alter bytes up to 119, so a missing or short
    // fixture has to stop the test here.
    ASSERT_GT(ogg.size(), 200u);
    const std::vector<std::vector<uint8_t>> cases = {
        {'O', 'g', 'g', 'S'},
        // A comment count of 4 billion in a header of a few bytes.
        ReadFixture("huge_comment_count.ogg"),
        std::vector<uint8_t>(ogg.begin(), ogg.begin() + 100),
        [&]
        {
            // The first 30 bytes stay intact, so the data still begins as an Ogg stream and the
            // damage is met further in. XOR with a nonzero constant changes every byte it touches.
            std::vector<uint8_t> bad = ogg;
            for (size_t i = 30; i < 120; ++i)
                bad[i] ^= 0x5A;
            return bad;
        }(),
    };
    for (const auto& bytes : cases)
    {
        Sound::SoundSamples samples;
        std::string error;
        EXPECT_FALSE(Sound::DecodeSound(bytes.data(), bytes.size(), samples, &error));
        EXPECT_TRUE(samples.pcm.empty());
    }
}
