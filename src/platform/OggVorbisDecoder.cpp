// Ogg Vorbis decoding through stb_vorbis; the one translation unit holding its implementation.
#include "platform/SoundDecoder.h"

#include <climits>

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
// A stream with three to eight channels still opens and so gets the channel message below; one
// with more already fails in the open call.
#define STB_VORBIS_MAX_CHANNELS 8
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wshadow"
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#endif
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
// Decodes a whole in-memory Ogg Vorbis file into 16-bit interleaved samples. It checks the input,
// opens the decoder, checks the stream's format, then appends block after block until the decoder
// has no more. A failure goes through the fail lambda, which empties the output, so a caller never
// sees half a sound; the error text is optional and stays untouched on success. Once the decoder
// is open, each way out must close it first.
bool DecodeOggVorbis(const uint8_t* data, size_t size, SoundSamples& out, std::string* error)
{
    out = SoundSamples();
    auto fail = [&](const char* reason)
    {
        out = SoundSamples();
        if (error)
            *error = reason;
        return false;
    };
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX))
        return fail("not an Ogg Vorbis file");
    int code = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(data, static_cast<int>(size), &code, nullptr);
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
    // Sized in shorts, not frames: stereo needs 4096 * 2 = 8192, and the decoder is given that
    // total.
    std::vector<short> block(static_cast<size_t>(kBlockFrames) * info.channels);
    for (;;)
    {
        const int frames = stb_vorbis_get_samples_short_interleaved(
            vorbis, info.channels, block.data(), static_cast<int>(block.size()));
        if (frames <= 0)
            break;
        // Tested before the block is appended, so the output never grows past the cap, not even
        // for a moment.
        if (out.GetFrameCount() + static_cast<uint64_t>(frames) > kMaxSoundFrames)
        {
            stb_vorbis_close(vorbis);
            return fail("sound too long");
        }
        out.pcm.insert(out.pcm.end(), block.begin(), block.begin() + frames * info.channels);
    }
    stb_vorbis_close(vorbis);
    if (out.pcm.empty())
        return fail("Ogg Vorbis stream without samples");
    return true;
}
} // namespace Sound
