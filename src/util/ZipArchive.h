// Zip packages (animations, packaged levels) read from memory: a package may lie inside a
// resource archive or as a loose file.
#pragma once

#include "util/Filepath.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One open package and its current entry. Main thread only. The package's bytes are not
// copied: they must stay valid until Close (the repository keeps them while the file is loaded).
class ZipArchive
{
public:
    // Largest entry that ExtractCurrentFile(std::vector<char>*) will allocate for.
    static constexpr uint64_t kMaxEntrySize = 256ull << 20;

    ZipArchive() = default;
    // A constructor has no result to give: IsOpen tells whether the package opened.
    explicit ZipArchive(const Filepath::Path& path) { (void)Open(path); }
    ZipArchive(const void* data, size_t size) { (void)OpenMemory(data, size); }
    ~ZipArchive() { Close(); }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens a package served by the resource repository: an entry of a loaded archive, or a
    // loose file read from disk or the cloud and cached there. False when there is no
    // repository, the file exists nowhere or it is not a readable zip package.
    [[nodiscard]] bool Open(const Filepath::Path& path);
    // Opens the package image [data, data + size); the first entry becomes current. False
    // when it is not a readable zip package.
    [[nodiscard]] bool OpenMemory(const void* data, size_t size);
    bool IsOpen() const { return m_handle != nullptr; }
    void Close();

    // Each is false when no package is open or there is no such entry.
    bool GoToFirstFile();
    bool GoToNextFile();
    // Makes the named entry current; names compare without regard to case.
    [[nodiscard]] bool LocateFile(const std::string& name);

    // The current entry's uncompressed size as the package declares it; 0 without one.
    uint64_t GetCurrentFileSize();
    // The current entry's name, whole whatever its length; empty without one.
    std::string GetCurrentFileName();

    // Reads min(size, entry size) bytes of the current entry into buffer. True only when that
    // many bytes came out and, when the whole entry was read, its CRC matched: a package that
    // declares more bytes than its data holds, or damaged data, fails.
    [[nodiscard]] bool ExtractCurrentFile(void* buffer, size_t size);
    // The whole current entry into *out (resized to the declared size). Refuses, before
    // allocating, a declared size above kMaxEntrySize or beyond what the compressed data could
    // expand to. On failure *out is left empty.
    [[nodiscard]] bool ExtractCurrentFile(std::vector<char>* out);

private:
    void* m_handle = nullptr; // the zip library's package handle
};
