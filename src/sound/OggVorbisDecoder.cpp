// Ogg Vorbis decoding through stb_vorbis; the one translation unit holding its implementation.
#include "sound/LittleEndian.h"
#include "sound/SoundDecoder.h"

#include <climits>
#include <cstring>
#include <memory>

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
// Has to stand before the include below, which compiles the decoder with this limit.
#define STB_VORBIS_MAX_CHANNELS 8
#if defined(__GNUC__)
#pragma GCC diagnostic push
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#endif
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include <stb_vorbis.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
// stb_vorbis leaves single-letter macros behind.
#undef L
#undef C
#undef R

namespace Sound
{
namespace
{
// The first `count` packets of the file's first logical stream, joined from its pages; false
// when the pages are broken or end first.
bool ReadFirstPackets(const uint8_t* data, size_t size, size_t count,
                      std::vector<std::vector<uint8_t>>& packets)
{
    // The fixed part of an Ogg page header; the segment table follows it, one byte per segment.
    constexpr size_t kPageHeader = 27;
    std::vector<uint8_t> current;
    uint32_t serial = 0;
    bool haveSerial = false;
    // `pos` never passes `size`, since table and body are checked before it moves on, so `size -
    // pos` cannot wrap. At the end of the data it is 0 and the header check fails.
    for (size_t pos = 0; packets.size() < count;)
    {
        if (size - pos < kPageHeader || std::memcmp(data + pos, "OggS", 4) != 0 ||
            data[pos + 4] != 0)
            return false;
        // Byte 26 holds the number of segments, and the body's length is the sum of their table
        // entries.
        const size_t segments = data[pos + 26];
        const size_t tableEnd = pos + kPageHeader + segments;
        if (tableEnd > size)
            return false;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += data[pos + kPageHeader + i];
        if (body > size - tableEnd)
            return false;
        // The first page's serial number picks the logical stream; pages of other streams are
        // checked and stepped over.
        const uint32_t pageSerial = Read32(data + pos + 14);
        if (!haveSerial)
            serial = pageSerial, haveSerial = true;
        if (pageSerial == serial)
        {
            const uint8_t* p = data + tableEnd;
            for (size_t i = 0; i < segments && packets.size() < count; ++i)
            {
                const uint8_t lace = data[pos + kPageHeader + i];
                current.insert(current.end(), p, p + lace);
                p += lace;
                // A segment shorter than 255 ends its packet: 600 bytes are stored as 255, 255,
                // 90, and 510 bytes as 255, 255, 0. A packet without such an end stays in
                // `current` and goes on in the stream's next page.
                if (lace < 255)
                {
                    packets.push_back(std::move(current));
                    // A moved-from vector has no guaranteed content, so it is emptied before the
                    // next packet.
                    current.clear();
                }
            }
        }
        pos = tableEnd + body;
    }
    return true;
}

// The decoder trusts the counts of the identification and comment headers (a huge comment
// count makes it write past its list). Checks both against the bytes they have.
bool VorbisHeadersFit(const uint8_t* data, size_t size)
{
    std::vector<std::vector<uint8_t>> packets;
    if (!ReadFirstPackets(data, size, 2, packets))
        return false;
    const std::vector<uint8_t>& id = packets[0];
    // The size test comes first because the rest reads fixed offsets up to byte 29: packet type 1,
    // the name, version 0, a channel count and a rate that are not zero, and the framing bit.
    if (id.size() < 30 || id[0] != 1 || std::memcmp(id.data() + 1, "vorbis", 6) != 0 ||
        Read32(id.data() + 7) != 0 || id[11] == 0 || Read32(id.data() + 12) == 0 || !(id[29] & 1))
        return false;
    // Both block sizes are powers of two packed in one byte: 0xB8 gives small 8 (256 samples) and
    // large 11 (2048 samples).
    const int small = id[28] & 15, large = id[28] >> 4;
    if (small < 6 || large > 13 || small > large)
        return false;
    const std::vector<uint8_t>& comment = packets[1];
    if (comment.size() < 7 || comment[0] != 3 || std::memcmp(comment.data() + 1, "vorbis", 6) != 0)
        return false;
    // Skips the type byte and the six letters of "vorbis".
    size_t pos = 7;
    // Steps over one text, a 32-bit length and that many bytes. `pos` stays within the packet, so
    // the subtractions cannot wrap.
    auto skipText = [&]()
    {
        if (comment.size() - pos < 4)
            return false;
        const uint64_t length = Read32(comment.data() + pos);
        pos += 4;
        if (length > comment.size() - pos)
            return false;
        pos += length;
        return true;
    };
    // The vendor text comes first, then the four bytes of the entry count.
    if (!skipText() || comment.size() - pos < 4)
        return false;
    const uint64_t entries = Read32(comment.data() + pos);
    pos += 4;
    // Each entry needs at least its four length bytes, so 40 bytes left allow no more than 10
    // entries. This bounds the loop below before it starts.
    if (entries > (comment.size() - pos) / 4)
        return false;
    for (uint64_t i = 0; i < entries; ++i)
        if (!skipText())
            return false;
    return pos < comment.size() && (comment[pos] & 1);
}
} // namespace

bool DecodeOggVorbis(const uint8_t* data, size_t size, SoundSamples& out, std::string* error)
{
    // Cleared here and again in `fail`, so a failed call leaves no samples from this or an earlier
    // decode.
    out = SoundSamples();
    auto fail = [&](const char* reason)
    {
        out = SoundSamples();
        if (error)
            *error = reason;
        return false;
    };
    // The decoder takes the size as an int, hence the upper limit.
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX))
        return fail("not an Ogg Vorbis file");
    if (!VorbisHeadersFit(data, size))
        return fail("broken Ogg Vorbis headers");
    // Every allocation of the decoder comes from one arena of ours: its memory is bounded, and
    // nothing leaks when it gives up half way through a broken file's setup.
    std::unique_ptr<char[]> arena;
    stb_vorbis* vorbis = nullptr;
    int code = 0;
    // Tries 4 MiB first and 32 MiB only if the decoder ran out of memory; any other error would
    // come back the same with more room. The decoder lives inside the arena, so the arena has to
    // last until `stb_vorbis_close`.
    for (int arenaSize : {4 << 20, 32 << 20})
    {
        arena.reset(new char[arenaSize]);
        stb_vorbis_alloc alloc{arena.get(), arenaSize};
        vorbis = stb_vorbis_open_memory(data, static_cast<int>(size), &code, &alloc);
        if (vorbis || code != VORBIS_outofmem)
            break;
    }
    if (!vorbis)
        return fail("not a readable Ogg Vorbis file");
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    if (info.channels < 1 || info.channels > 2)
    {
        stb_vorbis_close(vorbis);
        return fail("only one or two channels are supported");
    }
    if (info.sample_rate < 1000 || info.sample_rate > 192000)
    {
        stb_vorbis_close(vorbis);
        return fail("unsupported sample rate");
    }
    out.channels = info.channels;
    out.rate = static_cast<int>(info.sample_rate);
    // The stream's own length claim is not trusted: decode in blocks up to the cap.
    constexpr int kBlockFrames = 4096;
    std::vector<short> block(static_cast<size_t>(kBlockFrames) * info.channels);
    for (;;)
    {
        // The last argument counts shorts over all channels, while the result counts frames: a
        // stereo block of 8192 shorts gives up to 4096 frames. 0 means the stream has ended.
        const int frames = stb_vorbis_get_samples_short_interleaved(
            vorbis, info.channels, block.data(), static_cast<int>(block.size()));
        if (frames <= 0)
            break;
        // Tested before the block is appended, so `out.pcm` never grows past the cap. A longer
        // sound is refused, not cut short.
        if (out.GetFrameCount() + static_cast<uint64_t>(frames) > kMaxSoundFrames)
        {
            stb_vorbis_close(vorbis);
            return fail("sound too long");
        }
        out.pcm.insert(out.pcm.end(), block.begin(), block.begin() + frames * info.channels);
    }
    stb_vorbis_close(vorbis);
    // Good headers may still be followed by no audio, which counts as a failure.
    if (out.pcm.empty())
        return fail("Ogg Vorbis stream without samples");
    return true;
}
} // namespace Sound
