// File records, the open-file list and write-back at close.
#include "util/FileIO.h"

#include "util/AtomicFile.h"
#include "util/BoundedRead.h"
#include "util/CloudStorage.h"
#include "util/HashString.h"
#include "util/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Util
{
namespace
{
// The largest image whose end still fits the 32-bit m_position.
constexpr uint64_t kMaxFileSize = 0xffffffffull;

// Guards the list that OpenFiles returns, not the records in it: two threads using one handle must
// agree between themselves.
std::mutex g_openMutex;
// Keeps every open record alive until FileClose, even when the caller dropped its handle.
std::vector<FileHandle>& OpenFiles()
{
    // Allocated once and not freed, so a record can still be closed from a destructor that runs at
    // exit.
    static auto* files = new std::vector<FileHandle>;
    return *files;
}

void TooLarge(const std::string& name, uint64_t size, uint64_t maxSize)
{
    Warning("File %s is too large (%llu bytes; at most %llu)", name.c_str(),
            static_cast<unsigned long long>(size), static_cast<unsigned long long>(maxSize));
}

// An open calls this as its last step, so a file that was refused is not left in the list.
void Register(const FileHandle& handle)
{
    std::lock_guard<std::mutex> lock(g_openMutex);
    OpenFiles().push_back(handle);
}
} // namespace

// ---- FileIORecord ----

int FileIORecord::Seek(uint32_t offset, int whence)
{
    const uint64_t size = m_contents.size();
    // A move from the current position adds in 32 bits: at position 10 an offset of -4 arrives as
    // 0xfffffffc, and the sum wraps to 6.
    uint64_t target;
    if (whence == 0)
        target = offset;
    else if (whence == 2)
    {
        // Tested before the subtraction, which is unsigned and would wrap for an offset larger
        // than the image.
        if (offset > size)
            return -1;
        target = size - offset;
    }
    else
        target = static_cast<uint32_t>(m_position + offset);
    // The end itself is a valid target: in a 10-byte image, offset 10 from the start succeeds and
    // Eof is then true, while 11 returns -1.
    if (target > size)
        return -1;
    m_position = static_cast<uint32_t>(target);
    return 0;
}

size_t FileIORecord::Read(void* buffer, size_t count)
{
    // Relies on the position not lying beyond the end; otherwise this unsigned subtraction would
    // wrap to a huge count.
    const size_t available = m_contents.size() - m_position;
    const size_t n = std::min(count, available);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n > 0)
        std::memcpy(buffer, m_contents.data() + m_position, n);
    m_position += static_cast<uint32_t>(n);
    return n;
}

char* FileIORecord::ReadLine(char* buffer, int size)
{
    // A size of 1 has room for the NUL only, so it is refused like a null buffer and nothing is
    // written.
    if (buffer == nullptr || size <= 1)
        return nullptr;
    const size_t limit = static_cast<size_t>(size) - 1;
    size_t copied = 0;
    // A line longer than the limit comes in pieces: with size 4, "abcdef\n" is returned as "abc",
    // "def" and "\n" by three calls.
    while (copied < limit && m_position < m_contents.size())
    {
        const char c = static_cast<char>(m_contents[m_position++]);
        buffer[copied++] = c;
        if (c == '\n')
            break;
    }
    // Also runs when nothing was copied, so at the end of the image the buffer holds an empty
    // string although null is returned.
    buffer[copied] = 0;
    return copied == 0 ? nullptr : buffer;
}

size_t FileIORecord::Write(const void* data, size_t count)
{
    if (count == 0)
        return 0;
    // All or nothing: a write that would pass the limit stores no bytes, rather than a shortened
    // part.
    if (m_position + static_cast<uint64_t>(count) > kMaxFileSize)
        return 0;
    const size_t end = m_position + count;
    // Bytes after a write in the middle are kept. With 10 bytes and the position at 8, writing 5
    // gives an end of 13: two old bytes are replaced and three added.
    if (end > m_contents.size())
        m_contents.resize(end);
    std::memcpy(m_contents.data() + m_position, data, count);
    m_position = static_cast<uint32_t>(end);
    return count;
}

void FileIORecord::SetContents(const std::string& text)
{
    m_contents.assign(text.begin(), text.end());
    // A shorter text pulls the position back to the new end, which Read and Eof depend on.
    m_position = std::min<uint32_t>(m_position, static_cast<uint32_t>(m_contents.size()));
}

// ---- Opening and closing ----

FileHandle FileOpen(Filepath::Path path, const char* mode)
{
    // The record's name is the cloud name or the resolved system path, and FileClose stores by
    // that name without seeing the Path again.
    if (path.IsCloud())
        return FileOpenRecord(path.GetPath(), mode, true);
    const std::string system = path.ToSystemPath();
    // ToSystemPath gives empty text for a path that leaves its alias folder; such a path opens
    // nothing.
    if (system.empty())
        return {};
    return FileOpenRecord(system, mode, false);
}

FileHandle FileOpenAtMost(Filepath::Path path, uint64_t maxSize)
{
    if (path.IsCloud())
        return FileOpenRecord(path.GetPath(), "rb", true, maxSize);
    const std::string system = path.ToSystemPath();
    if (system.empty())
        return {};
    return FileOpenRecord(system, "rb", false, maxSize);
}

bool FileSizeOf(const Filepath::Path& path, uint64_t* size)
{
    if (path.IsCloud())
    {
        CloudStorage* storage = GetCloudStorage();
        if (storage == nullptr || !storage->CloudExists(path.GetPath()))
            return false;
        *size = storage->CloudFileSize(path.GetPath());
        return true;
    }
    const std::string system = path.ToSystemPath();
    FileStamp stamp;
    if (system.empty() || StampDiskFile(system, &stamp) != ReadRefusal::None)
        return false;
    *size = stamp.size;
    return true;
}

FileHandle FileOpenRecord(const std::string& name, const char* mode, bool cloud, uint64_t maxSize)
{
    // Callers can lower the limit but not raise it: the default UINT64_MAX becomes 0xffffffff
    // here.
    maxSize = std::min(maxSize, kMaxFileSize);
    // A "w" anywhere in the mode selects writing; a null mode reads, like any other text.
    if (mode != nullptr && std::strchr(mode, 'w') != nullptr)
    {
        // The stored file is not touched or checked at this point, so a destination that cannot be
        // written shows up only as a failed FileClose.
        auto record = std::make_shared<FileIORecord>(name, true, cloud);
        Register(record);
        return record;
    }
    // The bytes are read straight into the record. Every failure below returns before Register, so
    // the record is freed with this function's handle.
    auto record = std::make_shared<FileIORecord>(name, false, cloud);
    if (cloud)
    {
        CloudStorage* storage = GetCloudStorage();
        if (storage == nullptr || !storage->CloudExists(name))
            return {};
        const uint64_t size = storage->CloudFileSize(name);
        // Decided from the reported size, so an oversized file costs no memory.
        if (size > maxSize)
        {
            TooLarge(name, size, maxSize);
            return {};
        }
        if (!storage->CloudRead(name, record->Contents(), maxSize))
        {
            Warning("Could not read cloud file %s", name.c_str());
            return {};
        }
    }
    else if (const ReadRefusal refusal = ReadDiskFile(name, record->Contents(), maxSize);
             refusal != ReadRefusal::None)
    {
        if (refusal == ReadRefusal::TooLarge)
        {
            // The refusal carries no size, so the file is stamped again for the message; 0 is
            // logged when that fails.
            FileStamp stamp;
            TooLarge(name, StampDiskFile(name, &stamp) == ReadRefusal::None ? stamp.size : 0,
                     maxSize);
        }
        else if (refusal != ReadRefusal::Missing)
            Warning("Not reading %s: %s", name.c_str(), DescribeRefusal(refusal));
        // A missing file gets here without a log line; the other refusals have been logged above.
        return {};
    }
    // Checked again on the bytes that arrived, since the size known before the read may have
    // changed by then.
    if (record->Contents().size() > maxSize)
    {
        TooLarge(name, record->Contents().size(), maxSize);
        return {};
    }
    const auto& bytes = record->Contents();
    if (bytes.empty())
        VerboseWarning("Opening file %s with file size 0", name.c_str());
    else
        VerboseWarning("Opening file %s with file size %d and hash %d", name.c_str(),
                       static_cast<int>(bytes.size()),
                       static_cast<int>(HashBuffer(bytes.data(), bytes.size())));
    Register(record);
    return record;
}

bool WriteWholeFile(const Filepath::Path& path, const void* data, size_t size)
{
    FileHandle file = FileOpen(path, "wb");
    if (!file)
        return false;
    // FileWrite returns 0 for null data, so size 0 bypasses it: an empty file can then be stored
    // with a null pointer.
    const bool written = size == 0 || FileWrite(data, size, file) == size;
    // FileClose stands first because && would otherwise skip it after a short write and leave the
    // record in the open list.
    return FileClose(file) && written;
}

bool FileClose(FileHandle handle)
{
    if (!handle)
        return false;
    {
        // Held for the list alone. The store below runs unlocked, so a slow write does not hold up
        // opens and closes elsewhere.
        std::lock_guard<std::mutex> lock(g_openMutex);
        auto& files = OpenFiles();
        // Handles compare by the record they point to. The parameter is itself an owner, so the
        // record outlives its removal from the list.
        files.erase(std::remove(files.begin(), files.end(), handle), files.end());
    }
    if (!handle->IsWriting())
        return true;
    const auto& bytes = handle->Contents();
    bool ok;
    if (handle->IsCloud())
    {
        // An empty image goes through CloudTouch instead of CloudWrite; with no storage at all the
        // close fails.
        CloudStorage* storage = GetCloudStorage();
        if (storage == nullptr)
            ok = false;
        else if (bytes.empty())
            ok = storage->CloudTouch(handle->GetName());
        else
            ok = storage->CloudWrite(handle->GetName(), bytes.data(), bytes.size());
    }
    else
        ok = WriteFileAtomically(handle->GetName(), bytes.data(), bytes.size());
    if (!ok)
        Warning("Failed to write file %s", handle->GetName().c_str());
    return ok;
}

void FileCloseRead(FileHandle handle)
{
    // Only a written record can fail to end (its store), and that failure is warned by
    // FileClose.
    (void)FileClose(std::move(handle));
}

size_t GetOpenFileCount()
{
    std::lock_guard<std::mutex> lock(g_openMutex);
    return OpenFiles().size();
}

// ---- Functions on handles ----

size_t FileRead(void* buffer, size_t count, FileHandle handle)
{
    return handle && buffer ? handle->Read(buffer, count) : 0;
}

size_t FileWrite(const void* data, size_t count, FileHandle handle)
{
    // An empty handle or null data counts as nothing written, the same 0 that Write gives for a
    // refused write.
    return handle && data ? handle->Write(data, count) : 0;
}

char* FileReadLine(char* buffer, int size, FileHandle handle)
{
    return handle ? handle->ReadLine(buffer, size) : nullptr;
}

int FileVPrintf(FileHandle handle, const char* format, va_list args)
{
    if (!handle || format == nullptr)
        return 0;
    char buffer[1024];
    va_list copy;
    // The first vsnprintf uses up args, so the copy must be taken before it in case a second pass
    // is needed. Each way out below ends the copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    // A negative result is a formatting error and 0 an empty text; neither writes anything.
    if (n <= 0)
    {
        va_end(copy);
        return 0;
    }
    // n leaves out the NUL: 1023 characters still fit the buffer, 1024 take the second pass.
    if (static_cast<size_t>(n) < sizeof buffer)
    {
        va_end(copy);
        handle->Write(buffer, static_cast<size_t>(n));
        return n;
    }
    // The extra byte is for vsnprintf's NUL, which is not written to the record.
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    handle->Write(big.data(), static_cast<size_t>(n));
    return n;
}

int FilePrintf(FileHandle handle, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = FileVPrintf(std::move(handle), format, args);
    va_end(args);
    return n;
}

int FileSeek(FileHandle handle, uint32_t offset, int whence)
{
    return handle ? handle->Seek(offset, whence) : -1;
}

long FileTell(FileHandle handle)
{
    return handle ? static_cast<long>(handle->Tell()) : -1;
}

bool FileEof(FileHandle handle)
{
    // No handle counts as the end, so a loop that reads until the end stops at once.
    return handle ? handle->Eof() : true;
}

int FileError(FileHandle handle)
{
    // The bytes are in memory from the open on, so the one error to report is a missing record.
    return handle ? 0 : 1;
}

long FileLength(FileHandle handle)
{
    return handle ? static_cast<long>(handle->Size()) : -1;
}
} // namespace Util
