// Zip packages through minizip, fed from memory by the callbacks below.
#include "util/ZipArchive.h"

#include "util/Log.h"
#include "util/RepoBrowser.h"
#include "util/ZipMemoryStream.h"

#include <algorithm>
#include <minizip/unzip.h>
#include <new>

namespace
{
// Deflate cannot expand data by more than about 1032 to 1; anything beyond is a lying header.
constexpr uint64_t kMaxExpansion = 1032;
// Flat allowance on top of the ratio, so that very small entries are not refused: 10 compressed
// bytes may declare up to 10 * 1032 + 1024 = 11344.
constexpr uint64_t kExpansionSlack = 1024;
// Largest single read. The count comes back as an int, so a chunk has to stay below 2^31.
constexpr unsigned kReadChunk = 1u << 30;

// Describes the package bytes without owning them; it reaches MemoryOpen as the opaque pointer.
struct Image
{
    const void* data;
    size_t size;
};

// Accepts read mode only. A failed allocation gives null, which minizip takes as a failed open, so
// no exception has to pass through C code. MemoryClose deletes the stream.
voidpf MemoryOpen(voidpf opaque, const void*, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    auto* image = static_cast<Image*>(opaque);
    return new (std::nothrow) ZipMemoryStream(image->data, image->size);
}

uLong MemoryRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    return static_cast<uLong>(static_cast<ZipMemoryStream*>(stream)->Read(buffer, size));
}

uLong MemoryWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T MemoryTell(voidpf, voidpf stream)
{
    return static_cast<ZipMemoryStream*>(stream)->Tell();
}

// The origin passes through unchanged because minizip's set, current and end codes are 0, 1 and 2,
// the same as ZipMemoryStream::Origin.
long MemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    return static_cast<ZipMemoryStream*>(stream)->Seek(offset, origin);
}

int MemoryClose(voidpf, voidpf stream)
{
    delete static_cast<ZipMemoryStream*>(stream);
    return 0;
}

// The stream keeps no error state; a failed read or seek shows in that call's own result.
int MemoryError(voidpf, voidpf)
{
    return 0;
}

// The shared guard of the methods that need a current entry: the null test comes first, so they
// can be called with no package open. On false, info must not be read.
bool CurrentInfo(void* handle, unz_file_info64* info)
{
    return handle != nullptr &&
           unzGetCurrentFileInfo64(handle, info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
}
} // namespace

bool ZipArchive::Open(const Filepath::Path& path)
{
    // The old package goes first, so a failed open leaves the archive closed rather than still
    // showing the previous package.
    Close();
    RepoBrowser* repository = RepoBrowser::GetInstance();
    const char* data = nullptr;
    uint32_t size = 0;
    if (repository == nullptr || !repository->GetFile(path, &data, &size))
        return false;
    return OpenMemory(data, size);
}

bool ZipArchive::OpenMemory(const void* data, size_t size)
{
    Close();
    if (data == nullptr || size == 0)
        return false;
    // minizip copies the callback table but keeps using the opaque pointer only during the
    // open call itself, so the image description may live on the stack.
    Image image{data, size};
    zlib_filefunc64_def callbacks{MemoryOpen, MemoryRead,  MemoryWrite, MemoryTell,
                                  MemorySeek, MemoryClose, MemoryError, &image};
    // The name is only a label: MemoryOpen ignores it and takes the bytes from the image.
    m_handle = unzOpen2_64("memory", &callbacks);
    return m_handle != nullptr;
}

void ZipArchive::Close()
{
    if (m_handle != nullptr)
        unzClose(m_handle);
    // Clearing the handle makes a second Close harmless, which matters because both open methods
    // and the destructor call it.
    m_handle = nullptr;
}

bool ZipArchive::GoToFirstFile()
{
    return m_handle != nullptr && unzGoToFirstFile(m_handle) == UNZ_OK;
}

bool ZipArchive::GoToNextFile()
{
    return m_handle != nullptr && unzGoToNextFile(m_handle) == UNZ_OK;
}

bool ZipArchive::LocateFile(const std::string& name)
{
    // Case sensitivity 2: names compared without regard to case.
    return m_handle != nullptr && unzLocateFile(m_handle, name.c_str(), 2) == UNZ_OK;
}

uint64_t ZipArchive::GetCurrentFileSize()
{
    unz_file_info64 info;
    return CurrentInfo(m_handle, &info) ? info.uncompressed_size : 0;
}

std::string ZipArchive::GetCurrentFileName()
{
    unz_file_info64 info;
    if (!CurrentInfo(m_handle, &info))
        return std::string();
    // The name's length is known (16 bits in the format), so it is read whole.
    std::string name(info.size_filename, '\0');
    // The second query fills exactly size_filename characters. minizip adds a terminator only when
    // the buffer has room to spare, and std::string already keeps its own.
    if (!name.empty() &&
        unzGetCurrentFileInfo64(m_handle, nullptr, name.data(), static_cast<uLong>(name.size()),
                                nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::string();
    return name;
}

bool ZipArchive::ExtractCurrentFile(void* buffer, size_t size)
{
    unz_file_info64 info;
    if (!CurrentInfo(m_handle, &info) || (buffer == nullptr && size != 0))
        return false;
    // A buffer of 100 bytes for a 250-byte entry gets 100; one of 300 gets 250 and its tail is
    // left untouched.
    const uint64_t wanted = std::min<uint64_t>(size, info.uncompressed_size);
    if (unzOpenCurrentFile(m_handle) != UNZ_OK)
    {
        Warning("Zip entry %s cannot be opened", GetCurrentFileName().c_str());
        return false;
    }
    uint64_t done = 0;
    bool readFailed = false;
    // One read may deliver less than asked, so the loop goes on until all wanted bytes are in.
    // Zero means the data ended early, a negative result is an error, and both leave done short of
    // wanted.
    while (done < wanted)
    {
        unsigned chunk = static_cast<unsigned>(std::min<uint64_t>(wanted - done, kReadChunk));
        int n = unzReadCurrentFile(m_handle, static_cast<char*>(buffer) + done, chunk);
        if (n <= 0)
        {
            readFailed = n < 0;
            break;
        }
        done += static_cast<unsigned>(n);
    }
    // minizip checks the CRC here, but only when the whole declared entry was read.
    int closed = unzCloseCurrentFile(m_handle);
    // Tested only after the close, so a failed read does not leave the entry open. It comes before
    // the CRC result because a short read has its own message with the byte counts.
    if (readFailed || done != wanted)
    {
        Warning("Zip entry %s is damaged: %llu of %llu bytes could be read",
                GetCurrentFileName().c_str(), static_cast<unsigned long long>(done),
                static_cast<unsigned long long>(wanted));
        return false;
    }
    if (closed != UNZ_OK)
    {
        Warning("Zip entry %s is damaged (%s)", GetCurrentFileName().c_str(),
                closed == UNZ_CRCERROR ? "bad CRC" : "read error");
        return false;
    }
    return true;
}

bool ZipArchive::ExtractCurrentFile(std::vector<char>* out)
{
    out->clear();
    unz_file_info64 info;
    if (!CurrentInfo(m_handle, &info))
        return false;
    const uint64_t size = info.uncompressed_size;
    const uint64_t possible = info.compressed_size * kMaxExpansion + kExpansionSlack;
    // The ratio test is skipped where the multiplication above could wrap and make possible
    // meaningless; the kMaxEntrySize limit still holds there.
    if (size > kMaxEntrySize ||
        (info.compressed_size < UINT64_MAX / kMaxExpansion && size > possible))
    {
        Warning("Zip entry %s declares %llu bytes, more than it can hold",
                GetCurrentFileName().c_str(), static_cast<unsigned long long>(size));
        return false;
    }
    // At most 256 MiB by now. For an empty entry data() may be null, which the other overload
    // accepts because the size is 0.
    out->resize(size);
    if (!ExtractCurrentFile(out->data(), out->size()))
    {
        // Clearing alone would keep the capacity, so the shrink asks for the memory back as well.
        out->clear();
        out->shrink_to_fit();
        return false;
    }
    return true;
}
