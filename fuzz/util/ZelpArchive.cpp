// Fuzz target: resource archives from arbitrary bytes, every registered file read in full,
// enumerated and unloaded again.
#include "util/Log.h"
#include "util/RepoBrowser.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (SetDebugOutputEnabled(false), true);
    (void)quiet;
    RepoBrowser repo;
    auto buffer = std::make_shared<RepoBrowser::WadBuffer>();
    if (!buffer->Assign(data, size, Filepath::Path("", "fuzz.zelp")))
        return 0;
    repo.AddBuffer(buffer);
    if (!repo.ParseArchive(buffer))
    {
        if (repo.GetEntryCount() != 0)
            std::abort();
        return 0;
    }
    std::vector<RepoBrowser::Entry> entries;
    repo.GetFilesInArchive("fuzz.zelp", "", entries);
    repo.GetFilesWithExtension(".lua", entries);
    unsigned sum = 0;
    for (const RepoBrowser::Entry& entry : entries)
    {
        const char* bytes = nullptr;
        uint32_t length = 0;
        if (!repo.GetFile(entry.path, &bytes, &length))
            std::abort();
        // Every byte of every entry must lie inside the image (the sanitizer checks).
        for (uint32_t i = 0; i < length; ++i)
            sum += static_cast<unsigned char>(bytes[i]);
    }
    if (!repo.UnloadArchive("fuzz.zelp") || repo.GetEntryCount() != 0)
        std::abort();
    return static_cast<int>(sum & 0);
}
