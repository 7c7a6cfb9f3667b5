// Archive directories, entry registration, loose-file cache and enumerations.
#include "util/RepoBrowser.h"

#include "util/BoundedRead.h"
#include "util/CloudStorage.h"
#include "util/FileSystem.h"
#include "util/InputLimits.h"
#include "util/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Serves files by path from one table, whose entries point straight into memory images held by
// m_buffers. An archive is loaded whole, its directory checked, and each name registered; a later
// registration of the same path replaces the earlier one. A loose file is read on its first
// request and then cached as a buffer with a single entry. Entries hold plain pointers, so a
// buffer must stay in place while an entry refers to it, and unloading has to remove both. The
// integers of an archive are little-endian and are put together bytewise, so alignment and the
// machine's byte order do not matter.
uint32_t ReadU32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// One checked directory record. The name is a view into the archive image, so it is valid only
// while that image is.
struct DirectoryEntry
{
    std::string_view name;
    uint32_t offset;
    uint32_t size;
};

// Reads and checks a whole directory against the image, in 64-bit arithmetic. On failure the
// reason is set and nothing should be registered.
bool ReadDirectory(const char* data, uint32_t size, std::vector<DirectoryEntry>& out,
                   const char*& reason)
{
    out.clear();
    if (data == nullptr || size < RepoBrowser::kHeaderSize || std::memcmp(data, "ZELP", 4) != 0)
    {
        reason = "not an archive";
        return false;
    }
    const uint64_t directory = ReadU32(data + 4);
    const uint64_t count = ReadU32(data + 8);
    // In 32 bits a large offset plus the directory's length could wrap round and pass. The check
    // also bounds count by the file size before memory is reserved for it.
    if (directory + count * RepoBrowser::kEntrySize > size)
    {
        reason = "directory lies beyond the end of the file";
        return false;
    }
    out.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
    {
        const char* entry = data + directory + i * RepoBrowser::kEntrySize;
        const uint32_t offset = ReadU32(entry);
        const uint32_t length = ReadU32(entry + 4);
        // An empty entry may start exactly at the end of the file.
        if (static_cast<uint64_t>(offset) + length > size)
        {
            reason = "entry lies beyond the end of the file";
            return false;
        }
        const char* name = entry + 8;
        // The search stops at the field's width, so a name without a terminator is refused instead
        // of being read on into the next record.
        const void* nul = std::memchr(name, 0, RepoBrowser::kNameSize);
        if (nul == nullptr)
        {
            reason = "entry name is not terminated";
            return false;
        }
        out.push_back(
            {std::string_view(name, static_cast<const char*>(nul) - name), offset, length});
    }
    return true;
}

// Registering, unregistering and listing all build the path here. They must agree, or an entry
// could not be found again under its directory name.
Filepath::Path EntryPath(std::string_view name)
{
    return Filepath::Path::Normalised("DATA", std::string(name));
}

// The extension of the file name of a path, dot included; "" for "." and "..".
std::string ExtensionOf(const Filepath::Path& path)
{
    const std::string name = Filepath::GetFileName(path.GetPath());
    if (name == "." || name == "..")
        return {};
    // Only the last dot counts: "a.tar.gz" gives ".gz", and a name without a dot gives "".
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The comparison is exact, including case. ReloadLooseFile and UnloadLooseFile use it to leave
// archives alone.
bool IsArchivePath(const Filepath::Path& path)
{
    return ExtensionOf(path) == ".zelp";
}

void Call(RepoBrowser::ProgressCallback callback)
{
    if (callback)
        callback();
}
} // namespace

// ---- WadBuffer ----

bool RepoBrowser::WadBuffer::Load(const Filepath::Path& path)
{
    // The old bytes go before the new ones are read, so a failed load leaves the buffer empty and
    // without a path. Pointers handed out earlier are invalid from here on, whether or not the
    // load succeeds.
    Clear();
    m_path = path;
    std::vector<uint8_t> cloudBytes;
    // A cloud path is answered by the cloud storage alone; a failure there does not fall back to
    // the disk.
    if (path.IsCloud())
    {
        Util::CloudStorage* storage = Util::GetCloudStorage();
        if (storage && storage->CloudExists(path.GetPath()) &&
            storage->CloudRead(path.GetPath(), cloudBytes) &&
            Assign(cloudBytes.data(), cloudBytes.size(), path))
            return true;
        m_path.Clear();
        return false;
    }
    const std::string system = path.ToSystemPath();
    // A loose file in the save root (a level's preview, a downloaded level) comes from outside:
    // it is read as every such file is, inside the save root and bounded.
    if (Util::IsInSaveRoot(system))
    {
        std::vector<uint8_t> bytes;
        if (Util::ReadDiskFile(system, bytes, Limits::kMaxPlayerFileSize) ==
                Util::ReadRefusal::None &&
            Assign(bytes.data(), bytes.size(), path))
            return true;
        Clear();
        return false;
    }
    const int fd = system.empty() ? -1 : Util::OpenRegularFile(system, O_RDONLY);
    bool ok = false;
    if (fd >= 0)
    {
        struct stat st;
        // The size is kept in 32 bits, so a file of 4294967295 bytes or more is refused.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<uint64_t>(st.st_size) < 0xffffffffull)
        {
            const size_t size = static_cast<size_t>(st.st_size);
            // The extra byte holds a closing zero that m_size does not count. It also keeps the
            // request above zero bytes for an empty file.
            m_data = static_cast<char*>(std::malloc(size + 1));
            size_t done = 0;
            while (m_data && done < size)
            {
                // A read may deliver less than asked, so the loop goes on from what has arrived.
                // An interrupted call is repeated; an error or an early end of file leaves done
                // short of size, and the load fails.
                const ssize_t n = ::read(fd, m_data + done, size - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            ok = m_data && done == size;
            if (ok)
            {
                m_data[size] = 0;
                m_size = static_cast<uint32_t>(size);
            }
        }
        ::close(fd);
    }
    if (!ok)
    {
        Clear();
        return false;
    }
    return true;
}

// Copies the bytes, so the caller keeps its own. The source must not lie in this buffer, nor path
// be its own m_path, because both are cleared first.
bool RepoBrowser::WadBuffer::Assign(const void* data, size_t size, const Filepath::Path& path)
{
    Clear();
    if (size >= 0xffffffffull)
        return false;
    m_data = static_cast<char*>(std::malloc(size + 1));
    if (m_data == nullptr)
        return false;
    // An empty source may come with a null pointer, which memcpy must not be given.
    if (size > 0)
        std::memcpy(m_data, data, size);
    m_data[size] = 0;
    m_size = static_cast<uint32_t>(size);
    m_path = path;
    return true;
}

// Entries that point into the buffer are not touched: the caller has to remove them or point them
// at new data.
void RepoBrowser::WadBuffer::Clear()
{
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_path.Clear();
}

// ---- RepoBrowser ----

RepoBrowser::Entry* RepoBrowser::Find(const Filepath::Path& path, uint32_t hash)
{
    // The hash, which must be that of the path, only narrows the search. Different paths may share
    // one, so the path itself decides.
    auto [first, last] = m_entries.equal_range(hash);
    for (auto it = first; it != last; ++it)
    {
        if (it->second.path.IsIdentical(path))
            return &it->second;
    }
    return nullptr;
}

// Tells the entry of a cached loose file from one that an archive has since registered under the
// same path.
RepoBrowser::Entry* RepoBrowser::FindOwned(const Filepath::Path& path, const WadBuffer* owner)
{
    Entry* entry = Find(path, path.GetHash());
    return entry && entry->buffer == owner ? entry : nullptr;
}

// A null owner matches an entry of any buffer. Stopping at the first match is enough, because
// ParseArchive and GetFile add a path only when Find has no entry for it.
void RepoBrowser::EraseEntry(const Filepath::Path& path, const WadBuffer* owner)
{
    auto [first, last] = m_entries.equal_range(path.GetHash());
    for (auto it = first; it != last; ++it)
    {
        if (it->second.path.IsIdentical(path) && (owner == nullptr || it->second.buffer == owner))
        {
            m_entries.erase(it);
            return;
        }
    }
}

bool RepoBrowser::LoadArchive(const char* path, ProgressCallback callback)
{
    Call(callback);
    auto buffer = std::make_shared<WadBuffer>();
    const Filepath::Path archive(path);
    if (!buffer->Load(archive))
        return false;
    // The list must own the buffer before entries are made, since they refer to it by plain
    // pointers. Loading a path again adds a second buffer, whose entries replace those of the
    // first.
    m_buffers.push_back(buffer);
    if (ParseArchive(buffer, callback))
        return true;
    // A broken archive is not kept: nothing of it is registered, and it must not count as
    // loaded.
    m_buffers.pop_back();
    return false;
}

bool RepoBrowser::ParseArchive(const std::shared_ptr<WadBuffer>& buffer, ProgressCallback callback)
{
    if (!buffer)
        return false;
    // The whole directory is checked before the first entry is registered, so a bad last record
    // leaves the table as it was.
    std::vector<DirectoryEntry> directory;
    const char* reason = "";
    if (!ReadDirectory(buffer->m_data, buffer->m_size, directory, reason))
    {
        Warning("Archive %s: %s", buffer->m_path.ToString().c_str(), reason);
        return false;
    }
    for (const DirectoryEntry& item : directory)
    {
        Call(callback);
        Entry entry;
        entry.path = EntryPath(item.name);
        // Points into the image; file contents are not copied out.
        entry.data = buffer->m_data + item.offset;
        entry.size = item.size;
        entry.buffer = buffer.get();
        const uint32_t hash = entry.path.GetHash();
        // The last registration wins, also between equal names within one archive. It takes over
        // the entry of a cached loose file too, while that file's buffer stays in m_buffers
        // without an entry.
        if (Entry* existing = Find(entry.path, hash))
            *existing = std::move(entry);
        else
            m_entries.emplace(hash, std::move(entry));
    }
    // UnregisterEntries and GetFilesInArchive refuse a buffer without this mark.
    buffer->m_registered = true;
    return true;
}

bool RepoBrowser::UnloadArchive(const char* path, ProgressCallback callback)
{
    const Filepath::Path archive(path);
    // Holds the buffer after it leaves the list, because UnregisterEntries still reads the names
    // from its image.
    std::shared_ptr<WadBuffer> found;
    for (auto it = m_buffers.begin(); it != m_buffers.end();)
    {
        Call(callback);
        if ((*it)->m_path.IsIdentical(archive))
        {
            // Of several buffers with this path, a registered one is preferred, since only its
            // entries can be unregistered.
            if (!found || (*it)->m_registered)
                found = *it;
            it = m_buffers.erase(it);
        }
        else
            ++it;
    }
    return found && UnregisterEntries(*found, callback);
}

bool RepoBrowser::UnregisterEntries(WadBuffer& buffer, ProgressCallback callback)
{
    if (!buffer.m_registered)
        return false;
    // The names were not kept after loading, so they are read again from the image, which must
    // still be in memory.
    std::vector<DirectoryEntry> directory;
    const char* reason = "";
    if (!ReadDirectory(buffer.m_data, buffer.m_size, directory, reason))
        return false;
    // Every entry of these names goes, also one that a later archive had replaced, so no entry
    // is left pointing into this buffer.
    for (const DirectoryEntry& item : directory)
    {
        Call(callback);
        EraseEntry(EntryPath(item.name), nullptr);
    }
    buffer.m_registered = false;
    return true;
}

bool RepoBrowser::IsArchiveLoaded(const char* path, ProgressCallback callback)
{
    const Filepath::Path archive(path);
    for (const auto& buffer : m_buffers)
    {
        Call(callback);
        if (buffer->m_path.IsIdentical(archive))
            return true;
    }
    return false;
}

bool RepoBrowser::GetFile(const Filepath::Path& path, const char** data, uint32_t* size)
{
    // The table comes first, so an archive's entry hides a loose file of the same path. Either
    // output pointer may be null when the caller does not need it.
    if (const Entry* entry = Find(path, path.GetHash()))
    {
        if (data)
            *data = entry->data;
        if (size)
            *size = entry->size;
        return true;
    }
    if (!Filepath::FileExists(path))
        return false;
    auto buffer = std::make_shared<WadBuffer>();
    if (!buffer->Load(path))
        return false;
    // The buffer stays cached, so the next request finds the entry without touching the disk. The
    // returned pointer is good until the file is reloaded or unloaded.
    m_buffers.push_back(buffer);
    Entry entry;
    entry.path = path;
    entry.data = buffer->m_data;
    entry.size = buffer->m_size;
    entry.buffer = buffer.get();
    m_entries.emplace(path.GetHash(), entry);
    if (data)
        *data = entry.data;
    if (size)
        *size = entry.size;
    return true;
}

// Loads nothing. Outside the table the success of stat is enough, so a folder counts as existing
// too.
bool RepoBrowser::Exists(const Filepath::Path& path)
{
    if (Find(path, path.GetHash()))
        return true;
    const std::string system = path.ToSystemPath();
    struct stat st;
    return !system.empty() && ::stat(system.c_str(), &st) == 0;
}

// Appends copies to out without clearing it, in the table's order and not by name. The extension
// includes its dot; "" selects names that have none.
void RepoBrowser::GetFilesWithExtension(const std::string& extension, std::vector<Entry>& out,
                                        ProgressCallback callback)
{
    for (const auto& [hash, entry] : m_entries)
    {
        Call(callback);
        if (ExtensionOf(entry.path) == extension)
            out.push_back(entry);
    }
}

void RepoBrowser::GetFilesInFolder(const Filepath::Path& folder, const std::string& extension,
                                   std::vector<Entry>& out, ProgressCallback callback)
{
    const std::string folderText = folder.ToString();
    for (const auto& [hash, entry] : m_entries)
    {
        Call(callback);
        // The folder's text may stand anywhere in the entry's text, so files in subfolders are
        // found as well.
        if (entry.path.ToString().find(folderText) != std::string::npos &&
            ExtensionOf(entry.path) == extension)
            out.push_back(entry);
    }
}

void RepoBrowser::GetFilesInArchive(const char* archive, const std::string& extension,
                                    std::vector<Entry>& out, ProgressCallback callback)
{
    const Filepath::Path archivePath(archive);
    for (const auto& buffer : m_buffers)
    {
        Call(callback);
        if (!buffer->m_path.IsIdentical(archivePath))
            continue;
        std::vector<DirectoryEntry> directory;
        const char* reason = "";
        // The first buffer with this path settles the answer; if its directory cannot be used,
        // nothing is added.
        if (!buffer->m_registered ||
            !ReadDirectory(buffer->m_data, buffer->m_size, directory, reason))
            return;
        for (const DirectoryEntry& item : directory)
        {
            Call(callback);
            const Filepath::Path path = EntryPath(item.name);
            if (ExtensionOf(path) != extension)
                continue;
            // The directory supplies only the name; the entry comes from the table. A file that a
            // later archive replaced is therefore listed with that archive's data, and a name no
            // longer registered is left out.
            if (const Entry* entry = Find(path, path.GetHash()))
                out.push_back(*entry);
        }
        return;
    }
}

std::vector<RepoBrowser::Entry> RepoBrowser::GetFilesWithExtension(const std::string& extension,
                                                                   ProgressCallback callback)
{
    std::vector<Entry> out;
    GetFilesWithExtension(extension, out, callback);
    return out;
}

std::vector<RepoBrowser::Entry> RepoBrowser::GetFilesInDataFolder(const char* archive,
                                                                  const std::string& extension,
                                                                  ProgressCallback callback)
{
    std::vector<Entry> out;
    GetFilesInArchive(archive, extension, out, callback);
    return out;
}

bool RepoBrowser::ReloadLooseFile(const Filepath::Path& path)
{
    // When the file has gone from disk the cached copy is kept, and false is returned.
    if (IsArchivePath(path) || !Filepath::FileExists(path))
        return false;
    auto it = std::find_if(m_buffers.begin(), m_buffers.end(),
                           [&](const auto& b) { return b->m_path.IsIdentical(path); });
    if (it == m_buffers.end())
        return false;
    WadBuffer* buffer = it->get();
    // Only the entry of this cached file is touched; an archive that has since registered the
    // same name keeps its entry.
    if (Entry* entry = FindOwned(path, buffer))
    {
        // The same buffer object is refilled, so the entry's owner stays right and only its data
        // and size need renewing. Without that they would point at freed memory.
        if (buffer->Load(path))
        {
            entry->data = buffer->m_data;
            entry->size = buffer->m_size;
            return true;
        }
    }
    // Reached when the load failed or the entry belongs to another buffer. The argument is used
    // because a failed Load has cleared the buffer's own path; the owner test spares an archive's
    // entry.
    EraseEntry(path, buffer);
    m_buffers.erase(it);
    return false;
}

bool RepoBrowser::UnloadLooseFile(const Filepath::Path& path)
{
    if (IsArchivePath(path))
        return false;
    auto it = std::find_if(m_buffers.begin(), m_buffers.end(),
                           [&](const auto& b) { return b->m_path.IsIdentical(path); });
    if (it != m_buffers.end())
    {
        // The entry goes before its buffer, so it is not left pointing at released data. Passing
        // the owner keeps an archive's entry of the same name.
        EraseEntry((*it)->m_path, it->get());
        m_buffers.erase(it);
        return true;
    }
    // With no cached copy, true means that the table still serves this path, for example from an
    // archive; nothing was unloaded.
    return Find(path, path.GetHash()) != nullptr;
}

// Only keeps the buffer in the list. Its files cannot be found through the table until
// ParseArchive registers them.
void RepoBrowser::AddBuffer(std::shared_ptr<WadBuffer> buffer)
{
    if (buffer)
        m_buffers.push_back(std::move(buffer));
}
