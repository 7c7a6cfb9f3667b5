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
// Opens a regular file with the open(2) flags (O_CLOEXEC and O_NOCTTY added; `mode` for a file
// O_CREAT makes). A pipe, device or folder of that name is refused without blocking: the
// result is -1 with errno EINVAL. The descriptor returned blocks as usual.
int OpenRegularFile(const std::string& path, int flags, unsigned mode = 0644);
// Reads a whole regular file; false (and `data` empty) when it cannot be read completely. A
// pipe of that name is refused at once instead of waiting for a writer. A file larger than
// `maxSize` bytes is refused before any byte is read (errno EFBIG), and so is one that grows
// beyond it while it is read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data,
                   uint64_t maxSize = UINT64_MAX);
// True for the names WriteFileAtomically uses for its temporaries.
bool IsTemporaryFileName(const std::string& fileName);
} // namespace Util
