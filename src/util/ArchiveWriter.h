// Writes ".zelp" resource archives (the layout RepoBrowser reads).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Util
{
struct ArchiveFile
{
    std::string name; // "/" separated, relative; stored lower-cased
    std::vector<uint8_t> bytes;
};

// Writes the files to `outPath` (through a temporary file renamed over it). Refuses, with the
// reason in `error`, names that are empty, too long for the directory (247 bytes), leave
// their folder, differ from another only in case, or collide with another in path hash.
[[nodiscard]] bool WriteArchive(const std::string& outPath, const std::vector<ArchiveFile>& files,
                                std::string& error);
// Packs every regular file under `folder` (names relative to it, in name order). A missing
// or empty folder gives an empty archive.
[[nodiscard]] bool PackFolder(const std::string& folder, const std::string& outPath,
                              std::string& error);
} // namespace Util
