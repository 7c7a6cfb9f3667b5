// Decoding of sound files (WAV and Ogg Vorbis) into 16-bit samples for the audio output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Sound
{
// Decoded sound: interleaved signed 16-bit frames of one or two channels.
struct SoundSamples
{
    int channels = 0;
    int rate = 0; // frames per second
    std::vector<int16_t> pcm;

    size_t GetFrameCount() const { return channels > 0 ? pcm.size() / channels : 0; }
    double GetSeconds() const { return rate > 0 ? double(GetFrameCount()) / rate : 0.0; }
};

// Largest decoded sound accepted, in frames (ten minutes at 48 kHz).
constexpr uint64_t kMaxSoundFrames = 10ull * 60 * 48000;

// WAV: PCM of 8, 16, 24 or 32 bits or 32-bit float, plain or extensible form, one or two
// channels, 1000 to 192000 frames per second. A data chunk that claims more bytes than the
// file holds is read as far as the file goes (whole frames only). Every size is checked
// against the bytes given; false with the reason in `error` (samples then empty).
[[nodiscard]] bool DecodeWav(const uint8_t* data, size_t size, SoundSamples& out,
                             std::string* error);
// Ogg Vorbis of one or two channels, at most kMaxSoundFrames long.
[[nodiscard]] bool DecodeOggVorbis(const uint8_t* data, size_t size, SoundSamples& out,
                                   std::string* error);
// Chooses by the file's magic ("RIFF....WAVE" or "OggS").
[[nodiscard]] bool DecodeSound(const uint8_t* data, size_t size, SoundSamples& out,
                               std::string* error);
} // namespace Sound
