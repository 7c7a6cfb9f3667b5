// WAV decoding and the choice between the two formats.
#include "sound/SoundDecoder.h"

#include "sound/LittleEndian.h"

#include <cstring>

namespace Sound
{
namespace
{
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
// Never reaches ReadSample: DecodeWav swaps this tag for the sub-format's before it checks the
// format.
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Each refusal in DecodeWav ends here, so a failed decode leaves empty samples whatever had been
// set before. A null error pointer just drops the reason.
bool Fail(std::string* error, const char* reason, SoundSamples& out)
{
    out = SoundSamples();
    if (error)
        *error = reason;
    return false;
}

int16_t FloatToSample(float f)
{
    // NaN is the one value unequal to itself. It has to go before the cast, because converting NaN
    // to an integer is undefined.
    if (!(f == f))
        return 0;
    if (f >= 1.0f)
        return 32767;
    if (f <= -1.0f)
        return -32768;
    // Only values strictly between -1 and 1 get here, so the product fits 16 bits. The cast cuts
    // toward zero: 0.5 gives 16383.5, stored as 16383.
    return static_cast<int16_t>(f * 32767.0f);
}

// One sample of `bits` bits at p as a signed 16-bit value.
int16_t ReadSample(const uint8_t* p, uint16_t format, uint16_t bits)
{
    // The float tag is tested before the bit count, since 32 bits may mean float or integer.
    // DecodeWav lets float through only at 32 bits.
    if (format == kFormatFloat)
    {
        float f;
        const uint32_t word = Read32(p);
        std::memcpy(&f, &word, sizeof f);
        return FloatToSample(f);
    }
    switch (bits)
    {
    case 8:
        // 8-bit WAV samples are unsigned with silence at 128: 128 becomes 0, 255 becomes 32512 and
        // 0 becomes -32768.
        return static_cast<int16_t>((static_cast<int>(p[0]) - 128) << 8);
    case 16:
        return static_cast<int16_t>(Read16(p));
    case 24:
        // Little-endian, so the top two bytes are the last two. The low byte is dropped without
        // rounding, and the 32-bit case drops two.
        return static_cast<int16_t>(p[1] | (p[2] << 8));
    default: // 32
        return static_cast<int16_t>(p[2] | (p[3] << 8));
    }
}
} // namespace

bool DecodeWav(const uint8_t* data, size_t size, SoundSamples& out, std::string* error)
{
    out = SoundSamples();
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
        std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail(error, "not a WAV file", out);

    // A format chunk must come before the data chunk. If several do, the last one read counts.
    bool haveFormat = false;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    // Positions are 64-bit, so adding a 32-bit chunk size cannot wrap. A chunk of size 5 at 12 has
    // its body at 20 and the next chunk at 26, one pad byte included. A size that runs past the
    // end just ends the loop.
    uint64_t pos = 12;
    while (pos + 8 <= size)
    {
        const uint8_t* chunk = data + pos;
        const uint64_t chunkSize = Read32(chunk + 4);
        const uint64_t body = pos + 8;
        const uint64_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (chunkSize < 16 || chunkSize > available)
                return Fail(error, "broken format chunk", out);
            const uint8_t* f = data + body;
            format = Read16(f);
            channels = Read16(f + 2);
            rate = Read32(f + 4);
            blockAlign = Read16(f + 12);
            bits = Read16(f + 14);
            if (format == kFormatExtensible)
            {
                // The sub-format's first two bytes name the plain format.
                if (chunkSize < 40)
                    return Fail(error, "broken extensible format chunk", out);
                format = Read16(f + 24);
            }
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat)
                return Fail(error, "data chunk before the format chunk", out);
            if (format != kFormatPcm && format != kFormatFloat)
                return Fail(error, "unsupported sample format", out);
            if (channels < 1 || channels > 2)
                return Fail(error, "only one or two channels are supported", out);
            if (rate < 1000 || rate > 192000)
                return Fail(error, "unsupported sample rate", out);
            const bool intBits = bits == 8 || bits == 16 || bits == 24 || bits == 32;
            if ((format == kFormatPcm && !intBits) || (format == kFormatFloat && bits != 32))
                return Fail(error, "unsupported sample size", out);
            // Channels and bits were checked above, so this is at least 1 and can serve as the
            // divisor below.
            const uint64_t frameBytes = uint64_t(channels) * (bits / 8);
            if (blockAlign != frameBytes)
                return Fail(error, "block size does not match the sample format", out);
            // Whole frames only: 16-bit stereo has 4-byte frames, so if 402 bytes remain of a
            // claimed 1000, 100 frames are read and 2 bytes are left over.
            const uint64_t bytes = chunkSize < available ? chunkSize : available;
            const uint64_t frames = bytes / frameBytes;
            if (frames > kMaxSoundFrames)
                return Fail(error, "sound too long", out);
            out.channels = channels;
            out.rate = static_cast<int>(rate);
            out.pcm.resize(frames * channels);
            const uint8_t* p = data + body;
            const unsigned step = bits / 8;
            for (size_t i = 0; i < out.pcm.size(); ++i, p += step)
                out.pcm[i] = ReadSample(p, format, bits);
            return true;
        }
        // Chunks are padded to an even size.
        pos = body + chunkSize + (chunkSize & 1);
    }
    return Fail(error, "no data chunk", out);
}

bool DecodeSound(const uint8_t* data, size_t size, SoundSamples& out, std::string* error)
{
    // Anything without the Ogg magic, null or very short data included, goes to DecodeWav, which
    // supplies the error for unknown files too.
    if (data && size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return DecodeOggVorbis(data, size, out, error);
    return DecodeWav(data, size, out, error);
}
} // namespace Sound
