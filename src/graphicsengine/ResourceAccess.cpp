// Default file access for rendering: aliases resolved to disk, whole files read.
#include "graphicsengine/ResourceAccess.h"

#include "util/BoundedRead.h"
#include "util/Filepath.h"
#include "util/RepoBrowser.h"

#include <cctype>

namespace gfx
{
namespace
{
// Sends rendering's file requests through one replaceable set of hooks, held in a function-local
// static that Source hands out. GetFile normalises a path before a hook sees it, and the default
// hooks split it at the first colon into alias and rest for the repository. Those that need the
// repository look it up on each call, so they follow it as it starts and stops. The loading-screen
// tick is a separate hook kept in the same way.
Filepath::Path ToPath(const std::string& normalised)
{
    const size_t colon = normalised.find(':');
    if (colon == std::string::npos)
        return Filepath::Path(std::string(), normalised);
    return Filepath::Path(normalised.substr(0, colon), normalised.substr(colon + 1));
}

std::vector<FoundFile> Copy(const std::vector<RepoBrowser::Entry>& entries)
{
    std::vector<FoundFile> out;
    for (const RepoBrowser::Entry& e : entries)
    {
        FoundFile f;
        f.path = NormalisePath(e.path.ToString());
        // An entry without data is still listed, with empty bytes. The rest are copied, so the
        // result does not lean on the repository's memory.
        if (e.data)
            f.bytes.assign(e.data, e.data + e.size);
        out.push_back(std::move(f));
    }
    return out;
}

// The resource repository while its module runs, else the disk through the alias table.
FileSource MakeDefaultSource()
{
    FileSource s;
    s.getFile = [](const std::string& path, std::vector<uint8_t>& out)
    {
        // A running repository has the last word: when it misses a file, the disk is not tried
        // here.
        if (RepoBrowser* repo = RepoBrowser::GetInstance())
        {
            const char* data = nullptr;
            uint32_t size = 0;
            // Null data with a size of 0 is an empty file and succeeds; null data with any other
            // size is a failure.
            if (!repo->GetFile(ToPath(path), &data, &size) || (!data && size))
                return false;
            out.assign(data, data + size);
            return true;
        }
        return Util::ReadWholeFile(Filepath::ResolveSystemPath(path), out);
    };
    s.unloadLooseFile = [](const std::string& path)
    {
        if (RepoBrowser* repo = RepoBrowser::GetInstance())
            repo->UnloadLooseFile(ToPath(path));
    };
    s.reloadLooseFile = [](const std::string& path)
    {
        // False for a file nobody holds, or one that is gone or no longer reads: its cached
        // copy is dropped then, and its next use reads it afresh.
        if (RepoBrowser* repo = RepoBrowser::GetInstance())
            (void)repo->ReloadLooseFile(ToPath(path));
    };
    s.listFilesWithExtension = [](const std::string& pack, const std::string& extension)
    {
        RepoBrowser* repo = RepoBrowser::GetInstance();
        // There is no disk search to fall back on, so the list is empty without a repository.
        if (!repo)
            return std::vector<FoundFile>();
        std::vector<RepoBrowser::Entry> entries;
        if (pack.empty())
            repo->GetFilesWithExtension(extension, entries);
        else
            repo->GetFilesInArchive(pack.c_str(), extension, entries);
        return Copy(entries);
    };
    s.toSystemPath = [](const std::string& path) { return ToPath(path).ToSystemPath(); };
    return s;
}

FileSource& Source()
{
    // Made on first use, so the hooks are ready even for a call during static initialisation.
    static FileSource source = MakeDefaultSource();
    return source;
}

std::function<void()>& LoadingTick()
{
    static std::function<void()> tick;
    return tick;
}
} // namespace

std::string NormalisePath(const std::string& text)
{
    std::string out = text;
    const size_t colon = out.find(':');
    // Work starts after the alias: "DATA:Fonts\A.fnt" becomes "DATA:fonts/a.fnt". Without a colon
    // the whole text is changed.
    const size_t start = colon == std::string::npos ? 0 : colon + 1;
    for (size_t i = start; i < out.size(); ++i)
    {
        char& c = out[i];
        if (c == '\\')
            c = '/';
        else
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

uint32_t HashString(const std::string& text)
{
    uint32_t h = 0;
    // "ab" gives 97 * 31 + 98 = 3105. The signed char cast gives bytes above 127 the same negative
    // value on platforms where plain char is unsigned.
    for (char c : text)
        h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return h;
}

uint32_t PathHash(const std::string& path)
{
    return HashString(NormalisePath(path));
}

std::string FolderOf(const std::string& path)
{
    const std::string n = NormalisePath(path);
    const size_t slash = n.find_last_of('/');
    if (slash != std::string::npos)
        return n.substr(0, slash + 1);
    // With no slash the alias alone is the folder: "DATA:a.fnt" gives "DATA:".
    const size_t colon = n.find(':');
    return colon == std::string::npos ? std::string() : n.substr(0, colon + 1);
}

void SetFileSource(const FileSource& source)
{
    const FileSource defaults = MakeDefaultSource();
    // Hooks left empty are filled from the defaults, because GetFile calls its hook without
    // testing it. A source that replaces only getFile is therefore enough.
    FileSource s = source;
    if (!s.getFile)
        s.getFile = defaults.getFile;
    if (!s.unloadLooseFile)
        s.unloadLooseFile = defaults.unloadLooseFile;
    if (!s.reloadLooseFile)
        s.reloadLooseFile = defaults.reloadLooseFile;
    if (!s.listFilesWithExtension)
        s.listFilesWithExtension = defaults.listFilesWithExtension;
    if (!s.toSystemPath)
        s.toSystemPath = defaults.toSystemPath;
    Source() = s;
}

void ResetFileSource()
{
    Source() = MakeDefaultSource();
}

const FileSource& GetFileSource()
{
    return Source();
}

bool GetFile(const std::string& path, std::vector<uint8_t>& out)
{
    // Cleared first, so a hook that fails without writing does not leave an earlier file's bytes
    // behind.
    out.clear();
    return Source().getFile(NormalisePath(path), out);
}

void SetLoadingScreenTick(std::function<void()> tick)
{
    // An empty function removes the tick; TickLoadingScreen then does nothing.
    LoadingTick() = std::move(tick);
}

void TickLoadingScreen()
{
    if (LoadingTick())
        LoadingTick()();
}

bool HasLoadingScreenTick()
{
    return bool(LoadingTick());
}
} // namespace gfx
