// Builds small zip packages for tests with the zip library's writer, including damaged ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ZipFixture
{
struct Entry
{
    Entry(std::string name, std::string data, bool deflate = true,
          std::optional<uint32_t> crc = std::nullopt,
          std::optional<uint64_t> declaredSize = std::nullopt)
        : name(std::move(name)), data(std::move(data)), deflate(deflate), crc(crc),
          declaredSize(declaredSize)
    {
    }

    std::string name;
    std::string data;
    bool deflate = true;
    // When set, the entry is written raw with these header values instead of the true ones.
    std::optional<uint32_t> crc;
    std::optional<uint64_t> declaredSize;
};

// The bytes of a package holding the entries in order.
std::vector<char> Make(const std::vector<Entry>& entries);
} // namespace ZipFixture
