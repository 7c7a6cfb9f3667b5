// Fuzz target: zip packages from arbitrary bytes, every entry walked, located and extracted.
#include "util/Log.h"
#include "util/ZipArchive.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (SetDebugOutputEnabled(false), true);
    (void)quiet;
    ZipArchive zip(data, size);
    if (!zip.GoToFirstFile())
        return 0;
    std::vector<std::string> names;
    for (int entries = 0; entries < 64; ++entries)
    {
        names.push_back(zip.GetCurrentFileName());
        // Keep each run short: large declared entries are checked through a small buffer.
        if (zip.GetCurrentFileSize() <= (1u << 20))
        {
            std::vector<char> bytes;
            if (zip.ExtractCurrentFile(&bytes) && bytes.size() != zip.GetCurrentFileSize())
                std::abort();
        }
        else
        {
            // A refused entry is an outcome here: the target looks for crashes and overreads.
            char prefix[256];
            (void)zip.ExtractCurrentFile(prefix, sizeof prefix);
        }
        if (!zip.GoToNextFile())
            break;
    }
    // Every name seen can be found again (the zip library refuses names of 256 bytes or more).
    // A walk that stopped at a damaged entry leaves no current entry, and the zip library's
    // search then fails at once, so the search starts from the first entry.
    if (!zip.GoToFirstFile())
        std::abort();
    for (const std::string& name : names)
        if (!name.empty() && name.size() < 256 && name.find('\0') == std::string::npos &&
            !zip.LocateFile(name))
            std::abort();
    return 0;
}
