// How rendering reaches files, paths and the loading screen: replaceable hooks with plain defaults.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gfx
{
// An aliased path normalised as the engine's paths are: every backslash becomes "/", the path
// part is lower-cased, the alias ("DATA") is kept. A text without ':' is a plain path.
std::string NormalisePath(const std::string& text);
// The engine's string hash: h = h * 31 + c over the signed bytes, from 0, wrapping at 32 bits.
uint32_t HashString(const std::string& text);
// HashString of the normalised text: the key of the texture, image and sprite caches.
uint32_t PathHash(const std::string& path);
// "DATA:fonts/a.fnt" -> "DATA:fonts/"; "" when there is no folder part.
std::string FolderOf(const std::string& path);

// One file found by ListFilesWithExtension.
struct FoundFile
{
    std::string path;
    std::vector<uint8_t> bytes;
};

// The file access rendering uses. The defaults use the resource repository while its module
// runs (archives, then loose files), else the disk through the alias table; tests and tools
// may install their own.
struct FileSource
{
    // The whole file's bytes (copied); false when the file exists nowhere.
    std::function<bool(const std::string& path, std::vector<uint8_t>& out)> getFile;
    // Drops / re-reads a cached loose-file copy (archive entries stay).
    std::function<void(const std::string& path)> unloadLooseFile;
    std::function<void(const std::string& path)> reloadLooseFile;
    // Every entry with the extension (".atlas"), optionally only within one resource pack.
    std::function<std::vector<FoundFile>(const std::string& pack, const std::string& extension)>
        listFilesWithExtension;
    // The OS path of an aliased path (texture names).
    std::function<std::string(const std::string& path)> toSystemPath;
};

void SetFileSource(const FileSource& source);
// Restores the disk defaults.
void ResetFileSource();
const FileSource& GetFileSource();
[[nodiscard]] bool GetFile(const std::string& path, std::vector<uint8_t>& out);

// The one way a long load lets the loading screen animate: texture, sprite and font
// operations, object and level loads call TickLoadingScreen, which runs the tick the World
// installs (nothing without one).
void SetLoadingScreenTick(std::function<void()> tick);
void TickLoadingScreen();
bool HasLoadingScreenTick();
} // namespace gfx
