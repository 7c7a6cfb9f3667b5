// The hook through which the file layer reaches the save root and cloud storage.
// The persistent storage of the platform layer installs itself here while it exists.
#pragma once

#include "util/InputLimits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FileListEntry;

namespace Util
{
// Cloud files are named by the path part of a CLOUD path ("profiles/profile.prf").
class CloudStorage
{
public:
    virtual ~CloudStorage() = default;
    // The player's folder; ends with "/".
    virtual const std::string& GetSaveRoot() const = 0;
    // True while CLOUD paths go to cloud storage rather than to files under the save root.
    virtual bool IsCloudEnabled() const = 0;
    // The operations below do not test IsCloudEnabled; callers reach them for CLOUD paths only.
    virtual bool CloudExists(const std::string& name) const = 0;
    virtual uint64_t CloudFileSize(const std::string& name) const = 0;
    // The whole file, when it holds at most `maxSize` bytes (however large it says it is); false
    // when it is missing, larger, or could not be read completely.
    [[nodiscard]] virtual bool CloudRead(const std::string& name, std::vector<uint8_t>& data,
                                         uint64_t maxSize = Limits::kMaxPlayerFileSize) const = 0;
    // Replaces the whole file in one step; false when it failed (the old file is kept).
    [[nodiscard]] virtual bool CloudWrite(const std::string& name, const void* data,
                                          size_t size) = 0;
    [[nodiscard]] virtual bool CloudDelete(const std::string& name) = 0;
    // Creates an empty file.
    [[nodiscard]] virtual bool CloudTouch(const std::string& name) = 0;
    // Files directly in the pattern's folder with the pattern's extension ("levels/*.vrk").
    virtual void CloudListFiles(const std::string& pattern,
                                std::vector<FileListEntry>& out) const = 0;
    // The folder of this machine that holds the cloud file of that name, for messages to the
    // player; empty when the storage keeps it elsewhere.
    virtual std::string CloudFolderOnDisk(const std::string& /*name*/) const
    {
        return std::string();
    }
};

// Null while no storage exists: then no path is a cloud path and the save root is unknown.
CloudStorage* GetCloudStorage();
void SetCloudStorage(CloudStorage* storage);
} // namespace Util
