// Temporary-file-and-rename writes.
#include "util/AtomicFile.h"

#include "util/FolderAccess.h"

#include <cstring>

namespace Util
{
bool WriteFileAtomically(const std::string& path, const void* data, size_t size)
{
    // A file of the save root is written inside it: the folders on the way are reached (and
    // made) without a link out of it.
    std::string name;
    FileDescriptor folder(OpenParentFolder(path, IsInSaveRoot(path), &name));
    return folder.IsOpen() && WriteFileAt(folder.Get(), name, data, size);
}

bool IsTemporaryFileName(const std::string& fileName)
{
    const size_t n = std::strlen(kTemporaryFileSuffix);
    return fileName.size() >= n &&
           fileName.compare(fileName.size() - n, n, kTemporaryFileSuffix) == 0;
}
} // namespace Util
