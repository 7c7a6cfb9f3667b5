// Helpers of the sound tests: WAV files made in memory and a file source over a map.
#pragma once

#include "platform/SoundEventSystem.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SoundTest
{
// A WAV file of `seconds` of a sine tone, 16-bit PCM.
inline std::vector<uint8_t> MakeToneWav(double seconds, int rate = 22050, int channels = 1,
                                        double hz = 440.0, double amplitude = 0.5)
{
    // The fraction of a frame is dropped, so the header and the sample loop share one whole count:
    // 0.5 s at 22050 gives 11025 frames, 22050 bytes in mono.
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    const uint32_t bytes = frames * channels * 2;
    std::vector<uint8_t> out;
    // Writes the low n bytes of v, lowest first, as WAV wants: put(16, 4) gives 16 0 0 0.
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
    // The RIFF size leaves out its own 8 bytes, so the 44-byte header counts as 36.
    put(36 + bytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * 2, 4);
    put(channels * 2, 2);
    put(16, 2);
    tag("data");
    put(bytes, 4);
    for (uint32_t i = 0; i < frames; ++i)
    {
        const double s = amplitude * std::sin(2 * 3.14159265358979 * hz * i / rate);
        // Every channel gets the same sample. An amplitude above 1 would leave the 16-bit range.
        for (int c = 0; c < channels; ++c)
            put(static_cast<uint16_t>(static_cast<int16_t>(s * 32767)), 2);
    }
    return out;
}

// Files by exact path; counts reads and releases.
class MemoryFiles : public Sound::SoundFileSource
{
public:
    explicit MemoryFiles(std::map<std::string, std::vector<uint8_t>> files)
        : m_files(std::move(files))
    {
    }
    // Lends a pointer into m_files, good only while this object lives. A missing path leaves the
    // outputs and the count untouched.
    bool Read(const std::string& path, const uint8_t** data, size_t* size) override
    {
        auto it = m_files.find(path);
        if (it == m_files.end())
            return false;
        ++reads[path];
        *data = it->second.data();
        *size = it->second.size();
        return true;
    }
    // Successful reads by path; a path never found has no entry.
    std::map<std::string, int> reads;

private:
    std::map<std::string, std::vector<uint8_t>> m_files;
};

// The bytes carry no terminating zero.
inline std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}
} // namespace SoundTest
