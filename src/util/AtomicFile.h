// Crash-safe whole-file writes (reads are in util/BoundedRead.h).
#pragma once

#include <cstddef>
#include <string>

namespace Util
{
// Writes to a temporary file beside `path`, flushes it to disk and renames it over `path`
// (whatever stood there, a link too, is replaced, not written through). A path in the save root
// is written inside it: its folders are reached, and made when missing, without a link out of
// the root. On failure the old file is untouched, the temporary removed, and false returned.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, const void* data, size_t size);
// True for the names WriteFileAtomically uses for its temporaries.
bool IsTemporaryFileName(const std::string& fileName);
} // namespace Util
