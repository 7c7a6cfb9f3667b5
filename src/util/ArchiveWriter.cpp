// Archive packing with the name checks the repository relies on.
#include "util/ArchiveWriter.h"

#include "util/AtomicFile.h"
#include "util/BoundedRead.h"
#include "util/Filepath.h"
#include "util/RepoBrowser.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace Util
{
namespace
{
// Builds a whole archive in memory and writes it out in one go. PackFolder gathers and sorts a
// folder's files and hands them to WriteArchive, which first checks every name and the total size,
// then lays out the header, the file contents back to back and the directory. Nothing reaches the
// disk until all checks have passed. Numbers are stored as 32 bits, lowest byte first, over bytes
// that must already exist in the image.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
    out[at + 2] = static_cast<uint8_t>(value >> 16);
    out[at + 3] = static_cast<uint8_t>(value >> 24);
}

// Changes only the ASCII letters A to Z, whatever the locale; other bytes, such as those of UTF-8
// characters, pass through unchanged.
std::string Lower(std::string s)
{
    for (char& c : s)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}
} // namespace

bool WriteArchive(const std::string& outPath, const std::vector<ArchiveFile>& files,
                  std::string& error)
{
    std::map<std::string, std::string> byLowerName;
    std::map<uint32_t, std::string> byHash;
    // Kept in 64 bits so that the sum can pass the 32-bit limit and be caught below instead of
    // wrapping.
    uint64_t total = RepoBrowser::kHeaderSize;
    for (const ArchiveFile& file : files)
    {
        const std::string lower = Lower(Filepath::NormaliseSlashes(file.name));
        // A name must be shorter than its field, which leaves at least one zero byte after it. A
        // zero inside the name would make it appear to end early.
        if (lower.empty() || lower.size() >= RepoBrowser::kNameSize ||
            !Filepath::IsContainedName(lower) || lower.find('\0') != std::string::npos)
        {
            error = "bad entry name '" + file.name + "'";
            return false;
        }
        // "Gfx/A.png" and "gfx/a.png" share one key; emplace keeps the first, so the message can
        // quote both original spellings.
        auto [it, added] = byLowerName.emplace(lower, file.name);
        if (!added)
        {
            error = "names differ only in case: '" + it->second + "' and '" + file.name + "'";
            return false;
        }
        // Different names can still share a 32-bit hash. The hash is taken of the name under DATA,
        // and the check comes after the one for equal names so that those get their own message.
        const uint32_t hash = Filepath::Path::Normalised("DATA", lower).GetHash();
        auto [h, fresh] = byHash.emplace(hash, file.name);
        if (!fresh)
        {
            error = "names collide in hash: '" + h->second + "' and '" + file.name + "'";
            return false;
        }
        total += file.bytes.size() + RepoBrowser::kEntrySize;
    }
    // Offsets, sizes and the directory's position are stored in 32 bits, so the casts below lose
    // nothing once this has passed.
    if (total > 0xffffffffull)
    {
        error = "archive would exceed 4 GiB";
        return false;
    }
    std::vector<uint8_t> image(RepoBrowser::kHeaderSize);
    std::copy_n("ZELP", 4, image.begin());
    std::vector<uint32_t> offsets;
    for (const ArchiveFile& file : files)
    {
        // The offset is the image's size before the contents are added: files of 10 and 5 bytes
        // start at the header size and 10 beyond it, and the directory starts 15 beyond it.
        offsets.push_back(static_cast<uint32_t>(image.size()));
        image.insert(image.end(), file.bytes.begin(), file.bytes.end());
    }
    const size_t directory = image.size();
    // The zero fill also pads the names, which are copied in without a terminator.
    image.resize(directory + files.size() * RepoBrowser::kEntrySize, 0);
    PutU32(image, 4, static_cast<uint32_t>(directory));
    PutU32(image, 8, static_cast<uint32_t>(files.size()));
    for (size_t i = 0; i < files.size(); ++i)
    {
        const size_t at = directory + i * RepoBrowser::kEntrySize;
        PutU32(image, at, offsets[i]);
        PutU32(image, at + 4, static_cast<uint32_t>(files[i].bytes.size()));
        // Must be the same conversion as in the checks above, or the stored name would not be the
        // one that was checked.
        const std::string name = Lower(Filepath::NormaliseSlashes(files[i].name));
        std::copy(name.begin(), name.end(), image.begin() + static_cast<long>(at + 8));
    }
    if (!WriteFileAtomically(outPath, image.data(), image.size()))
    {
        error = "cannot write " + outPath;
        return false;
    }
    return true;
}

bool PackFolder(const std::string& folder, const std::string& outPath, std::string& error)
{
    std::vector<ArchiveFile> files;
    std::error_code ec;
    if (fs::is_directory(folder, ec))
    {
        // A failed step leaves ec set, which ends the loop; the test after it then refuses to pack
        // a partly listed folder.
        for (auto it = fs::recursive_directory_iterator(folder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        {
            if (!it->is_regular_file(ec))
                continue;
            ArchiveFile file;
            file.name = fs::relative(it->path(), folder, ec).generic_string();
            if (!ReadWholeFile(it->path().string(), file.bytes))
            {
                error = "cannot read " + it->path().string();
                return false;
            }
            files.push_back(std::move(file));
        }
        if (ec)
        {
            error = "cannot list " + folder + ": " + ec.message();
            return false;
        }
    }
    // Directory iteration has no fixed order; sorting makes the order of the entries depend on the
    // names alone.
    std::sort(files.begin(), files.end(),
              [](const ArchiveFile& a, const ArchiveFile& b) { return a.name < b.name; });
    return WriteArchive(outPath, files, error);
}
} // namespace Util
