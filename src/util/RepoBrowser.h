// The resource repository: whole ".zelp" archives in memory and cached loose files, served
// by path.
#pragma once

#include "util/Filepath.h"
#include "util/Singleton.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Archive layout (integers 32-bit little-endian, offsets from the start of the file):
//   0 "ZELP", 4 directory offset, 8 entry count; the directory holds count entries of 256
//   bytes: data offset, size, and a file name NUL-terminated within 248 bytes.
// Every archive name is served as DATA:<name> (lower-cased, "/" separators), whichever folder
// the archive lies in.
class RepoBrowser : public Singleton<RepoBrowser>
{
public:
    // Called once per step of a long operation; null is accepted everywhere.
    using ProgressCallback = void (*)();

    static constexpr uint32_t kEntrySize = 256;
    static constexpr uint32_t kNameSize = 248;
    static constexpr uint32_t kHeaderSize = 12;

    // One whole file image: its bytes followed by one NUL byte.
    class WadBuffer
    {
    public:
        WadBuffer() = default;
        ~WadBuffer() { Clear(); }
        WadBuffer(const WadBuffer&) = delete;
        WadBuffer& operator=(const WadBuffer&) = delete;

        // Reads the whole file (disk, or cloud for a cloud path). A short read, a folder or a
        // file above 4 GiB fails; the buffer is then empty.
        [[nodiscard]] bool Load(const Filepath::Path& path);
        // Takes a copy of bytes already in memory (tests, fuzzing, generated data).
        bool Assign(const void* data, size_t size, const Filepath::Path& path);
        void Clear();

        Filepath::Path GetPath() const { return m_path; }
        const char* GetData() const { return m_data; }
        uint32_t GetSize() const { return m_size; }
        bool IsRegistered() const { return m_registered; }

    private:
        friend class RepoBrowser;
        char* m_data = nullptr;
        uint32_t m_size = 0;
        Filepath::Path m_path;
        bool m_registered = false;
    };

    // One registered file. `data` points into the owning buffer and stays valid only while
    // that buffer is loaded.
    struct Entry
    {
        Filepath::Path path;
        const char* data = nullptr;
        uint32_t size = 0;
        WadBuffer* buffer = nullptr;
    };

    RepoBrowser() = default;
    RepoBrowser(const RepoBrowser&) = delete;
    RepoBrowser& operator=(const RepoBrowser&) = delete;

    // Loads and registers an archive. False (with a warning, nothing kept) when the file cannot
    // be read or is not a well-formed archive.
    [[nodiscard]] bool LoadArchive(const char* path, ProgressCallback callback = nullptr);
    // Checks the whole directory first; registers nothing unless every entry lies inside the
    // image. A later entry of a name replaces the earlier one.
    [[nodiscard]] bool ParseArchive(const std::shared_ptr<WadBuffer>& buffer,
                                    ProgressCallback callback = nullptr);
    // Removes every buffer loaded from the path and the entries of all its names.
    bool UnloadArchive(const char* path, ProgressCallback callback = nullptr);
    bool UnregisterEntries(WadBuffer& buffer, ProgressCallback callback = nullptr);
    bool IsArchiveLoaded(const char* path, ProgressCallback callback = nullptr);

    // The bytes of a file: from a loaded archive, else the loose file read once from disk or
    // cloud and cached. Out arguments may be null. A hash match serves a file only when the
    // path texts are equal too.
    bool GetFile(const Filepath::Path& path, const char** data = nullptr, uint32_t* size = nullptr);
    // Registered, or a file of that path on disk (cloud storage is not asked).
    bool Exists(const Filepath::Path& path);

    // Enumerations append copies of entries whose extension (".lua", dot included, exact case)
    // equals the given text, in ascending hash order; GetFilesInArchive in directory order.
    void GetFilesWithExtension(const std::string& extension, std::vector<Entry>& out,
                               ProgressCallback callback = nullptr);
    // Entries whose text form contains the folder's text form.
    void GetFilesInFolder(const Filepath::Path& folder, const std::string& extension,
                          std::vector<Entry>& out, ProgressCallback callback = nullptr);
    void GetFilesInArchive(const char* archive, const std::string& extension,
                           std::vector<Entry>& out, ProgressCallback callback = nullptr);

    // The same enumerations returning their lists.
    std::vector<Entry> GetFilesWithExtension(const std::string& extension,
                                             ProgressCallback callback = nullptr);
    std::vector<Entry> GetFilesInDataFolder(const char* archive, const std::string& extension,
                                            ProgressCallback callback = nullptr);

    // Reads a cached loose file again; false for archives, missing files and files not cached.
    [[nodiscard]] bool ReloadLooseFile(const Filepath::Path& path);
    // Drops a cached loose file; true also for a file served by an archive (which stays).
    bool UnloadLooseFile(const Filepath::Path& path);
    void AddBuffer(std::shared_ptr<WadBuffer> buffer);

    size_t GetBufferCount() const { return m_buffers.size(); }
    size_t GetEntryCount() const { return m_entries.size(); }

private:
    Entry* Find(const Filepath::Path& path, uint32_t hash);
    Entry* FindOwned(const Filepath::Path& path, const WadBuffer* owner);
    void EraseEntry(const Filepath::Path& path, const WadBuffer* owner);

    std::vector<std::shared_ptr<WadBuffer>> m_buffers;
    // Keyed by path hash; names that collide in hash share a key and are told apart by text.
    std::multimap<uint32_t, Entry> m_entries;
};
