// Whole-file reads and crash-safe whole-file writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Util
{
// Writes to a temporary file beside `path`, flushes it to disk and renames it over `path`.
// On failure the old file is untouched, the temporary removed, and false returned.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);
// Reads a whole regular file; false (and `data` empty) when it cannot be read completely.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data);
// True for the names WriteFileAtomically uses for its temporaries.
bool IsTemporaryFileName(const std::string& fileName);
} // namespace Util
