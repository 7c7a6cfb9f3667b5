// Helpers of the sound tests: WAV files made in memory, a file source over a map, and OpenAL
// Soft's wave driver writing what is played to a file.
#pragma once

#include "sound/SoundDecoder.h"
#include "sound/SoundEventSystem.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SoundTest
{
// A WAV file of 16-bit PCM frames, `channels` samples each.
inline std::vector<uint8_t> MakeWav(const std::vector<int16_t>& pcm, int rate, int channels)
{
    const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
    std::vector<uint8_t> out;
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
    for (int16_t s : pcm)
        put(static_cast<uint16_t>(s), 2);
    return out;
}

// A WAV file of `seconds` of a sine tone, 16-bit PCM.
inline std::vector<uint8_t> MakeToneWav(double seconds, int rate = 22050, int channels = 1,
                                        double hz = 440.0, double amplitude = 0.5)
{
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> pcm;
    pcm.reserve(size_t(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i)
    {
        const double s = amplitude * std::sin(2 * 3.14159265358979 * hz * i / rate);
        for (int c = 0; c < channels; ++c)
            pcm.push_back(static_cast<int16_t>(s * 32767));
    }
    return MakeWav(pcm, rate, channels);
}

// Files by exact path; counts reads and releases.
class MemoryFiles : public Sound::SoundFileSource
{
public:
    explicit MemoryFiles(std::map<std::string, std::vector<uint8_t>> files)
        : m_files(std::move(files))
    {
    }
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
    std::map<std::string, int> reads;

private:
    std::map<std::string, std::vector<uint8_t>> m_files;
};

inline std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Sets an environment variable for the scope's life.
class EnvScope
{
public:
    EnvScope(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old, m_hadOld = true;
        setenv(name, value.c_str(), 1);
    }
    ~EnvScope()
    {
        if (m_hadOld)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    const char* m_name;
    std::string m_old;
    bool m_hadOld = false;
};

// OpenAL Soft writes what is played to `<dir>out.wav` for the scope's life: a configuration file
// in `dir` names the wave driver. The library reads it once per process, when it first starts,
// so a program that uses this plays through the wave driver only.
class WaveDriverScope
{
public:
    explicit WaveDriverScope(const std::string& dir)
        : m_wave(dir + "out.wav"), m_conf(WriteConf(dir, m_wave)),
          m_confScope("ALSOFT_CONF", m_conf), m_driverScope("ALSOFT_DRIVERS", "wave")
    {
    }
    const std::string& GetWaveFile() const { return m_wave; }

private:
    static std::string WriteConf(const std::string& dir, const std::string& wave)
    {
        const std::string conf = dir + "alsoft.conf";
        std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << wave << "\n";
        return conf;
    }
    std::string m_wave;
    std::string m_conf;
    EnvScope m_confScope;
    EnvScope m_driverScope;
};

// The bytes of a file; empty when it cannot be read.
inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Decodes a sound file's bytes; false, with a test failure naming `name`, when they do not decode.
inline bool DecodeOrFail(const std::vector<uint8_t>& bytes, const std::string& name,
                         Sound::SoundSamples& samples)
{
    std::string error;
    if (Sound::DecodeSound(bytes.data(), bytes.size(), samples, &error))
        return true;
    ADD_FAILURE() << name << ": " << error;
    return false;
}
} // namespace SoundTest
