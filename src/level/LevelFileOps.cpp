// Level-map file operations.
#include "level/LevelFileOps.h"

#include "level/LevelDescription.h"
#include "level/LevelFileHead.h"
#include "script/LuaTable.h"
#include "util/FileIO.h"
#include "util/FileSystem.h"
#include "util/Log.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace LevelFileOps
{
std::string MakeFileName(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        uint32_t c = text[i];
        if (c == u' ' || c == u'_' || c == u'-')
            out += '_';
        else if (c >= u'A' && c <= u'Z')
            out += char(c - u'A' + 'a');
        else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out += char(c);
        else
        {
            // A surrogate pair is one code point; a lone surrogate stands for itself.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] < 0xE000)
            {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            }
            char hex[16];
            std::snprintf(hex, sizeof(hex), "_%x", unsigned(c));
            out += hex;
        }
    }
    if (out.size() > kMaxFileNameLength)
        out.resize(kMaxFileNameLength);
    if (out.empty())
        out = "level";
    return out;
}

bool MakeUniqueFileName(const Filepath::Path& folder, std::string& name, const char* extension)
{
    const std::string given = name;
    if (!Filepath::Exists(folder / (given + extension)))
        return true;
    for (int n = 1;; ++n)
    {
        char number[6];
        const int length = std::snprintf(number, sizeof(number), "%d", n);
        if (length < 0 || length >= int(sizeof(number)))
            break;
        name = given + "_" + number;
        if (!Filepath::Exists(folder / (name + extension)))
            return true;
    }
    name = given;
    return false;
}

bool RenameLevelInFile(const Filepath::Path& path, const std::wstring& name)
{
    std::vector<uint8_t> bytes;
    if (!ReadLevelFileBytes(path, bytes))
    {
        Warning("Cannot read level %s to rename it", path.ToString().c_str());
        return false;
    }
    // A level made on the level map and not built yet: its name is in the index alone until
    // the editor first saves it.
    if (bytes.empty())
        return true;
    const LevelFileLayout layout = ReadLevelFileLayout(bytes.data(), bytes.size());
    const std::string_view text = LevelTextOf(bytes);
    LuaTable table;
    if (!table.LoadDataBuffer(text.data(), text.size(), path.ToString().c_str()) ||
        !table.PushTable("Level"))
    {
        Warning("Level %s is not a level; its name is left as it is", path.ToString().c_str());
        return false;
    }
    table.SetWideString("Name", name.c_str());
    table.PopTable();
    std::string out(reinterpret_cast<const char*>(bytes.data()), layout.textOffset);
    if (!table.WriteTable(out, "Level"))
        return false;
    if (!Util::WriteWholeFile(path, out.data(), out.size()))
    {
        Warning("Cannot write level %s", path.ToString().c_str());
        return false;
    }
    return true;
}

void MoveLevels(const Filepath::Path& target, const Filepath::Path& source)
{
    if (target.IsIdentical(source))
        return;
    Filepath::CreateParentDirectories(source / "x.vrk");
    for (const FileListEntry& file : Filepath::ListFilesInFolder(source, ".vrk"))
    {
        // The listed name as it is on disk; the moved file gets the lower-case name the
        // level folders use.
        Filepath::Path from = source;
        from += file.filename.c_str();
        std::error_code error;
        if (!from.IsCloud() && std::filesystem::is_symlink(from.ToSystemPath(), error))
        {
            Warning("Not importing %s: it is a symbolic link", file.filename.c_str());
            continue;
        }
        // A file that cannot move (one of its name is there already) is warned by Rename and
        // stays where it is.
        (void)Filepath::Rename(from, target / file.filename);
    }
}
} // namespace LevelFileOps
