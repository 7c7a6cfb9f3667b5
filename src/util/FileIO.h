// Whole-file records: a file read into memory at open, or built in memory and written at close.
#pragma once

#include "util/Filepath.h"

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Util
{
// The in-memory image of one file. Positions never lie beyond the end of the image.
class FileIORecord
{
public:
    FileIORecord(std::string name, bool writing, bool cloud)
        : m_name(std::move(name)), m_writing(writing), m_cloud(cloud)
    {
    }

    uint32_t Tell() const { return m_position; }
    // whence 0 from the start, 2 from the end (the offset counts backwards), anything else
    // from the current position (wrapping at 32 bits, so a negative offset moves back).
    // -1 and no move when the target lies beyond the end.
    int Seek(uint32_t offset, int whence);
    bool Eof() const { return m_position == m_contents.size(); }
    size_t Read(void* buffer, size_t count);
    // Like fgets: up to and including the next newline, at most size - 1 bytes, then a NUL.
    // Null when nothing was read.
    char* ReadLine(char* buffer, int size);
    // Overwrites from the position and extends past the end; 0 when the image would grow
    // beyond 4 GiB.
    size_t Write(const void* data, size_t count);
    void SetContents(const std::string& text);

    uint32_t Size() const { return static_cast<uint32_t>(m_contents.size()); }
    const std::vector<uint8_t>& Contents() const { return m_contents; }
    std::vector<uint8_t>& Contents() { return m_contents; }
    // The system path of a disk file, or the cloud name of a cloud file.
    const std::string& GetName() const { return m_name; }
    bool IsWriting() const { return m_writing; }
    bool IsCloud() const { return m_cloud; }

private:
    uint32_t m_position = 0;
    std::vector<uint8_t> m_contents;
    std::string m_name;
    bool m_writing;
    bool m_cloud;
};

// Empty for a failed open; every function below accepts an empty handle.
using FileHandle = std::shared_ptr<FileIORecord>;

// Mode "w..." starts an empty image written back at FileClose; any other mode reads the whole
// file now. Cloud paths (Path::IsCloud) use the cloud file named by the path part.
FileHandle FileOpen(Filepath::Path path, const char* mode);
FileHandle FileOpenRecord(const std::string& name, const char* mode, bool cloud,
                          uint64_t maxSize = UINT64_MAX);
// Opens a file for reading only when it holds at most `maxSize` bytes; the size is checked,
// disk or cloud, before a byte is read. Empty (with "File %s is too large (%llu bytes; at
// most %llu)" logged) for a larger file, and for a missing one.
FileHandle FileOpenAtMost(Filepath::Path path, uint64_t maxSize);
// The size of a file on disk or in the cloud; false when it is missing or not a regular file.
[[nodiscard]] bool FileSizeOf(const Filepath::Path& path, uint64_t* size);
// Ends the record. A written record replaces its file in one step (a temporary file renamed
// over it): false, with a warning, when that failed; the old file is then untouched.
[[nodiscard]] bool FileClose(FileHandle handle);
// Ends a record opened for reading. Its bytes were read whole when it opened, so its end has
// nothing to report; a record opened for writing ends with FileClose, which says whether the
// file was stored.
void FileCloseRead(FileHandle handle);
// The one whole-file writer: the bytes become the whole file, replacing it in one step as
// FileClose does (cloud paths too). False when it could not be opened or stored; the old file is
// then untouched.
[[nodiscard]] bool WriteWholeFile(const Filepath::Path& path, const void* data, size_t size);

size_t FileRead(void* buffer, size_t count, FileHandle handle);
size_t FileWrite(const void* data, size_t count, FileHandle handle);
char* FileReadLine(char* buffer, int size, FileHandle handle);
// Formats and writes the text (any length); returns its length, 0 for an empty handle.
int FilePrintf(FileHandle handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
int FileVPrintf(FileHandle handle, const char* format, va_list args);
int FileSeek(FileHandle handle, uint32_t offset, int whence);
long FileTell(FileHandle handle);
bool FileEof(FileHandle handle);
int FileError(FileHandle handle);
long FileLength(FileHandle handle);

// Records opened and not yet closed (for tests and leak reports).
size_t GetOpenFileCount();
} // namespace Util
