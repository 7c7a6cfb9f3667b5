// The player profile's file: a 16-byte header (magic "VSPP", data size, check word, reserved)
// followed by the profile table compiled to a Lua 5.1 chunk. All integers little-endian.
#pragma once

#include "util/Filepath.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ProfileContainer
{
public:
    static constexpr size_t kHeaderSize = 16;
    // The largest data a profile may carry; a size field above it is refused before anything
    // is allocated.
    static constexpr uint32_t kMaxDataSize = 16u << 20;
    // The check word is the CRC-32 of the four size bytes, exclusive-or kCheckXor, plus
    // kCheckAdd (wrapping). It covers the size only, not the data.
    static constexpr uint32_t kCheckXor = 0x5650D1A7u;
    static constexpr uint32_t kCheckAdd = 0x13C6EF37u;

    static uint32_t ComputeCheck(uint32_t dataSize);

    // Takes a copy of the data and computes its check word. False when it is too large.
    [[nodiscard]] bool Wrap(uint32_t size, const void* data);
    // Header and data as the file holds them.
    std::vector<uint8_t> Serialize() const;
    // Replaces the file in one step (temporary file and rename, or the cloud's own); false
    // when that failed, leaving the old file as it was.
    [[nodiscard]] bool Write(const Filepath::Path& path) const;
    // True only for a whole container: the magic, a size within the bytes present and the
    // limit, and a matching check word. Otherwise false with the reason in `error`.
    [[nodiscard]] bool Parse(const uint8_t* bytes, size_t size, std::string* error = nullptr);
    // Parse of the file at the path; false for a missing file or one larger than any profile.
    [[nodiscard]] bool Read(const Filepath::Path& path, std::string* error = nullptr);

    uint32_t GetDataSize() const { return static_cast<uint32_t>(m_data.size()); }
    const uint8_t* GetData() const { return m_data.data(); }
    uint32_t GetCheck() const { return m_check; }

private:
    uint32_t m_check = 0;
    std::vector<uint8_t> m_data;
};

// True when a compiled chunk does nothing but build tables of constants and assign globals:
// one function without nested functions or upvalues whose instructions only load constants,
// make tables, store into them, set globals and return; every register and constant index
// in range, every string constant and local name a string (Lua loads one of length 0 as none).
// A profile chunk that passes cannot call, loop or reach any library.
bool IsPlainTableChunk(const uint8_t* bytes, size_t size, std::string* error = nullptr);
