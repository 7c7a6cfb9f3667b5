// Path parsing, canonical aliased text, resolution to system paths and the alias table.
#include "util/Filepath.h"

#include "util/CloudStorage.h"
#include "util/HashString.h"
#include "util/Log.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace Filepath
{
namespace
{
// Guards the alias table. It is not recursive: code that holds it must not call Lookup, HasAlias
// or IsUsableAlias, which lock it themselves.
std::mutex g_mutex;

// Alias name (case-sensitive, byte order) to folder. Never destroyed: paths may be resolved
// from static destructors of other files.
std::map<std::string, std::string>& Table()
{
    static auto* table = new std::map<std::string, std::string>;
    return *table;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Changes ASCII capitals only; bytes of multi-byte UTF-8 characters stay as they are.
void LowerInPlace(std::string& s)
{
    for (char& c : s)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

// True when the alias is registered with a non-empty folder (what parsing asks).
bool IsUsableAlias(const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Table().find(name);
    return it != Table().end() && !it->second.empty();
}

// A path split the way the path library iterates it: "/" for the root, then each name, and a
// final "." when the text ends with a separator.
struct Components
{
    std::vector<std::string> parts;
};

Components Split(const std::string& text)
{
    // "/a//b/" becomes "/", "a", "b", "."; a run of separators counts as one.
    Components c;
    size_t i = 0;
    if (!text.empty() && IsSeparator(text[0]))
    {
        c.parts.emplace_back("/");
        while (i < text.size() && IsSeparator(text[i]))
            ++i;
    }
    while (i < text.size())
    {
        size_t end = i;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        c.parts.emplace_back(text.substr(i, end - i));
        i = end;
        while (i < text.size() && IsSeparator(text[i]))
            ++i;
    }
    // The root alone gets no final ".", so "/" stays a single component.
    if (!text.empty() && IsSeparator(text.back()) && !(c.parts.size() == 1 && c.parts[0] == "/"))
        c.parts.emplace_back(".");
    return c;
}

// "." dropped except first and last; a name followed by ".." goes with it; nothing climbs
// above the root.
Components Normalise(const Components& in)
{
    // "a/./b/../c" becomes "a", "c": the "." is skipped, and ".." takes back the "b" already put
    // out.
    Components out;
    const size_t n = in.parts.size();
    for (size_t i = 0; i < n; ++i)
    {
        const std::string& part = in.parts[i];
        // A last "." is kept because it marks a final separator, which Join writes back.
        if (part == "." && i != 0 && i + 1 != n)
            continue;
        if (part == "..")
        {
            // With nothing to cancel, as in "../a", the ".." of a relative path is kept;
            // ToSystemPath relies on StaysInside, not on this, to refuse climbing.
            if (!out.parts.empty() && out.parts.back() != ".." && out.parts.back() != "/" &&
                out.parts.back() != ".")
            {
                out.parts.pop_back();
                continue;
            }
            // The parent of the root is the root, so "/../a" becomes "/a".
            if (!out.parts.empty() && out.parts.back() == "/")
                continue;
        }
        out.parts.push_back(part);
    }
    return out;
}

// Components back to text; a final "." becomes a final separator.
std::string Join(const std::vector<std::string>& parts, size_t first)
{
    // Starting at `first` leaves out leading components: "/", "g", "a.vrk" from 2 gives "a.vrk".
    // The parts "a", "b", "." from 0 give "a/b/".
    std::string text;
    for (size_t i = first; i < parts.size(); ++i)
    {
        const std::string& part = parts[i];
        if (part == "/")
        {
            text += '/';
            continue;
        }
        // A "." that is the only part written has no separator before it, so it stays as ".".
        if (part == "." && i + 1 == parts.size() && i > first)
            break; // the separator before it is already there
        text += part;
        if (i + 1 < parts.size())
            text += '/';
    }
    return text;
}

// A relative path that never climbs above its starting folder.
bool StaysInside(const std::string& path)
{
    // A system call would end the path at an embedded NUL, and JoinFolder lets a path with a
    // leading separator replace the folder; both are refused.
    if (path.find('\0') != std::string::npos || (!path.empty() && IsSeparator(path[0])))
        return false;
    // The depth is checked at each step, not just at the end: "a/../b" goes 1, 0, 1 and passes,
    // while "../a/b" drops to -1 at once and fails.
    long depth = 0;
    for (const std::string& part : Split(path).parts)
    {
        if (part == "..")
        {
            if (--depth < 0)
                return false;
        }
        else if (part != ".")
            ++depth;
    }
    return true;
}

std::string NormaliseText(const std::string& text)
{
    return Join(Normalise(Split(text)).parts, 0);
}

std::string JoinFolder(const std::string& folder, const std::string& path)
{
    if (folder.empty())
        return path;
    if (path.empty())
        return folder;
    if (IsSeparator(path[0]))
        return path; // the path library lets an absolute path replace the folder
    // Adds a separator only where the folder has none: "/g" and "/g/" both give "/g/a.vrk".
    return IsSeparator(folder.back()) ? folder + path : folder + "/" + path;
}
} // namespace

// ---- Path ----

Path Path::Normalised(std::string alias, std::string path)
{
    // Brings the path part to the form Parse produces for aliased text. The alias is left alone,
    // since alias names are case-sensitive, and it is not looked up.
    std::replace(path.begin(), path.end(), '\\', '/');
    LowerInPlace(path);
    return Path(alias, path);
}

Path::Path(const char* text)
{
    Parse(text ? std::string(text) : std::string());
}

Path::Path(const std::string& text)
{
    Parse(text);
}

Path::Path(const std::wstring& text)
{
    // Skips Parse, so text such as "NAME:x" is expanded to its folder and matched again; the
    // result can carry a deeper alias than the one written.
    SetFromText(ToNarrow(text));
}

Path Path::FromText(const char* text)
{
    // Changes this object as well as returning a copy of it.
    SetFromText(text ? std::string(text) : std::string());
    return *this;
}

void Path::Clear()
{
    m_alias.clear();
    m_path.clear();
}

void Path::Parse(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon != std::string::npos)
    {
        std::string alias = text.substr(0, colon);
        // An unknown or empty alias is not an error: the whole text, colon included, goes on to
        // SetFromText.
        if (IsUsableAlias(alias))
        {
            m_alias = std::move(alias);
            // Any ".." is kept here; ToSystemPath checks it when the path is resolved.
            m_path = text.substr(colon + 1);
            std::replace(m_path.begin(), m_path.end(), '\\', '/');
            LowerInPlace(m_path);
            return;
        }
    }
    SetFromText(text);
}

void Path::SetFromText(const std::string& text)
{
    std::string t = NormaliseSlashes(text);
    std::string c = ToAliasedText(t.c_str());
    // No alias folder contains the text. It is kept with its letter case, because a system path
    // may depend on it; only the path part of an aliased path is lowered.
    if (c.empty())
    {
        m_alias.clear();
        m_path = std::move(t);
        return;
    }
    const size_t colon = c.find(':');
    m_alias = c.substr(0, colon);
    m_path = c.substr(colon + 1);
    LowerInPlace(m_path);
}

std::string Path::ToString() const
{
    std::string text;
    text.reserve(m_alias.size() + 1 + m_path.size());
    // Without an alias the text still starts with the colon, as in ":/tmp/a".
    text += m_alias;
    text += ':';
    text += m_path;
    return text;
}

uint32_t Path::GetHash() const
{
    uint32_t h = HashBuffer(m_alias.data(), m_alias.size());
    // Mixes in the separator between the two parts, so the place where the alias ends counts too.
    // The third argument below carries the hash on from here.
    h = h * 31u + static_cast<uint32_t>(':');
    return HashBuffer(m_path.data(), m_path.size(), h);
}

Path& Path::operator+=(const char* text)
{
    // Appends the text as it is, with no separator, slash conversion or lowering; FreeNumberedName
    // uses this to add its suffix to a file name.
    if (text)
        m_path += text;
    return *this;
}

Path Path::Append(const std::string& component)
{
    std::string c = NormaliseSlashes(component);
    LowerInPlace(c);
    // An empty path takes the component alone: a leading separator would make it absolute, and
    // StaysInside would refuse it under an alias.
    if (m_path.empty())
        m_path = c;
    else if (m_path.back() == '/')
        m_path += c;
    else
        m_path += "/" + c;
    return *this;
}

Path Path::operator/(const std::string& component) const
{
    // Append changes the object it is called on, so this works on a copy.
    Path copy(*this);
    copy.Append(component);
    return copy;
}

std::string Path::GetBaseName() const
{
    // Only the last extension goes: "levels/my.level.vrk" gives "my.level".
    return Filepath::GetFileName(StripExtension(m_path));
}

std::string Path::GetFileName() const
{
    if (m_path.empty())
        return {};
    // A path that names a folder, such as "levels/", gives "." here, while the free GetFileName
    // gives empty text for it.
    if (m_path.back() == '/')
        return ".";
    const size_t slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

std::wstring Path::GetFileNameW() const
{
    return ToWide(GetFileName());
}

bool Path::IsCloud() const
{
    if (m_alias != "CLOUD")
        return false;
    Util::CloudStorage* storage = Util::GetCloudStorage();
    // Asked anew on each call: when cloud storage is switched off, the same CLOUD path resolves to
    // its alias folder on disk.
    return storage != nullptr && storage->IsCloudEnabled();
}

std::string Path::ToSystemPath() const
{
    // An alias that is no longer registered gives an empty folder, and the path part is then
    // resolved as if it had no alias.
    const std::string folder = m_alias.empty() ? std::string() : Lookup(m_alias);
    if (!folder.empty())
    {
        // Checked before joining, since normalising would hide the climb: "/g/data/" with "../x"
        // would quietly become "/g/x".
        if (!StaysInside(m_path))
        {
            Warning("Path %s leaves the folder of its alias", ToString().c_str());
            return {};
        }
    }
    // Works on text alone, so the file need not exist: "/g/data/" with "a/../b.vrk" gives
    // "/g/data/b.vrk".
    return NormaliseText(JoinFolder(folder, m_path));
}

std::wstring Path::ToSystemPathW() const
{
    return ToWide(ToSystemPath());
}

// ---- Alias table ----

void CreateAliasTable()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Table().clear();
}

bool DestroyAliasTable()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Table().clear();
    return true;
}

void AddAlias(const char* name, const char* folder)
{
    std::string f = NormaliseSlashes(folder ? folder : "");
    // A folder without a colon is made absolute now, so a later change of the current folder does
    // not move the alias. An empty folder stands for the current one.
    if (f.find(':') == std::string::npos)
    {
        std::error_code ec;
        std::string cwd = std::filesystem::current_path(ec).string();
        f = NormaliseText(JoinFolder(cwd + "/", f));
    }
    // An alias folder is a folder: without the final separator the canonical text of the
    // files inside it would name the wrong folder.
    if (f.empty() || f.back() != '/')
        f += '/';
    // Taken only for the table change; the path work above needs no lock.
    std::lock_guard<std::mutex> lock(g_mutex);
    // Registering a name again replaces its folder; a null name is stored as the empty name.
    Table()[name ? name : ""] = f;
}

void AddAliasW(const char* name, const std::wstring& folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Stored as given, without slash conversion or an added final separator; ToAliasedText passes
    // over a folder that lacks that separator.
    Table()[name ? name : ""] = ToNarrow(folder);
}

std::string Lookup(const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Table().find(name);
    // Returns a copy made under the lock. An unknown alias and one with an empty folder look the
    // same here; HasAlias tells them apart.
    return it == Table().end() ? std::string() : it->second;
}

std::string ToAliasedText(const char* text)
{
    std::string s = NormaliseSlashes(text ? text : "");
    // Held to the end, because the loop below walks the table itself.
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::map<std::string, std::string>& table = Table();
    const size_t colon = s.find(':');
    if (colon != std::string::npos)
    {
        // Replaces a registered alias by its folder first, so the search below can settle on a
        // deeper one. The doubled separator this may leave is merged by Split.
        auto it = table.find(s.substr(0, colon));
        if (it != table.end())
            s = it->second + "/" + s.substr(colon + 1);
    }
    const Components p = Normalise(Split(s));
    if (p.parts.empty())
        return {};
    // Leaves out the last component: an alias has to match folders above the name, not the name
    // itself.
    const size_t parentCount = p.parts.size() - 1;
    // Components matched by the best alias so far. With aliases for "/g/" (2) and "/g/data/" (3),
    // "/g/data/levels/a.vrk" takes the second and becomes its name, a colon and "levels/a.vrk".
    size_t best = 0;
    std::string result;
    for (const auto& [name, folder] : table)
    {
        // A folder without a final separator (LOG) has its last name dropped here, as the
        // matching rule does; it can then only tie with the folder above it, which wins by
        // name order when it is registered. Alone it would give a path one folder off, so
        // it is not used.
        if (folder.empty() || !IsSeparator(folder.back()))
            continue;
        Components m = Normalise(Split(folder));
        if (m.parts.empty())
            continue;
        // Removes the "." that Split adds for the final separator. For the root it removes the
        // only part, so the count is 0 and the root does not match.
        m.parts.pop_back();
        const size_t count = m.parts.size();
        // An equal count does not replace the earlier find, so of two aliases for one folder the
        // first in name order wins.
        if (count == 0 || count > parentCount || count <= best)
            continue;
        // Compares whole components with their case, so "/g/data/" does not match
        // "/g/data2/a.vrk".
        if (!std::equal(m.parts.begin(), m.parts.end(), p.parts.begin()))
            continue;
        best = count;
        result = name + ":" + Join(p.parts, best);
    }
    return result;
}

std::wstring ResolveToSystemPathW(const char* text)
{
    return Path(text).ToSystemPathW();
}

void RegisterAlias(const std::string& name, const std::string& folder)
{
    AddAlias(name.c_str(), folder.c_str());
}

void ClearAliases()
{
    DestroyAliasTable();
}

bool HasAlias(const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // True even for an alias with an empty folder, which IsUsableAlias rejects.
    return Table().count(name) != 0;
}

std::string ResolveSystemPath(const std::string& aliasedPath)
{
    return Path(aliasedPath).ToSystemPath();
}

bool CreateParentDirectoriesOf(const std::string& systemPath)
{
    std::filesystem::path parent = std::filesystem::path(systemPath).parent_path();
    // No parent folder means there is nothing to make, which counts as success here.
    if (parent.empty())
        return true;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    return std::filesystem::is_directory(parent, ec);
}

// ---- Text helpers ----

std::string GetExtension(const std::string& text)
{
    // Tests i before lowering it, so the unsigned index reaches 0 without wrapping.
    for (size_t i = text.size(); i-- > 0;)
    {
        // A separator ends the search, so the dot in "v1.2/readme" is not taken for an extension.
        if (IsSeparator(text[i]))
            return {};
        // The dot belongs to the extension, and a leading dot counts too: ".vrk" is all extension.
        // StripExtension cuts at the same place, so its result followed by this one is the whole
        // text.
        if (text[i] == '.')
            return text.substr(i);
    }
    return {};
}

std::string StripExtension(const std::string& text)
{
    for (size_t i = text.size(); i-- > 0;)
    {
        if (IsSeparator(text[i]))
            return text;
        if (text[i] == '.')
            return text.substr(0, i);
    }
    return text;
}

std::string GetFileName(const std::string& text)
{
    for (size_t i = text.size(); i-- > 0;)
    {
        if (IsSeparator(text[i]))
            return text.substr(i + 1);
    }
    return text;
}

std::string GetDirectory(const std::string& text)
{
    for (size_t i = text.size(); i-- > 0;)
    {
        // Keeps the final separator, so this result followed by GetFileName's is the original
        // text.
        if (IsSeparator(text[i]))
            return text.substr(0, i + 1);
    }
    return {};
}

std::string NormaliseSlashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::wstring GetSaveRootW()
{
    Util::CloudStorage* storage = Util::GetCloudStorage();
    return storage ? ToWide(storage->GetSaveRoot()) : std::wstring();
}

bool IsContainedName(const std::string& name)
{
    // A colon is refused because Parse could read what stands before it as an alias.
    if (name.empty() || !StaysInside(name) || name.find(':') != std::string::npos)
        return false;
    for (const std::string& part : Split(name).parts)
    {
        // Stricter than StaysInside: "a/../b" ends inside its folder but is refused, while a
        // subfolder such as "a/b" is accepted.
        if (part == "..")
            return false;
    }
    return true;
}

// ---- Narrow and wide text ----

std::wstring ToWide(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;)
    {
        const unsigned char c = s[i];
        // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
        // stray continuation byte.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        // The length test comes first, so the loop below does not read beyond the text when a
        // sequence is cut off.
        bool ok = len != 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k)
        {
            ok = (s[i + k] & 0xc0) == 0x80;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (s[i + k] & 0x3f);
        }
        // Refuses a value written in more bytes than it needs, such as C0 AF for "/", and values
        // above the Unicode range.
        if (ok && len > 1 &&
            (cp < (len == 2   ? 0x80u
                   : len == 3 ? 0x800u
                              : 0x10000u) ||
             cp > 0x10ffff))
            ok = false;
        if (!ok)
        {
            // A byte that does not decode becomes the character of the same value, and decoding
            // resumes at the next byte. A lone E9 becomes U+00E9, which ToNarrow writes as two
            // bytes, so such text does not come back unchanged.
            out += static_cast<wchar_t>(c);
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += len;
    }
    return out;
}

std::string ToNarrow(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text)
    {
        // Each wchar_t is taken as a whole code point; surrogate pairs are not joined.
        const uint32_t cp = static_cast<uint32_t>(wc);
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x800)
        {
            // The top bits go into the lead byte and six into each byte after it: U+00E9 becomes
            // C3 A9.
            out += static_cast<char>(0xc0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
        else if (cp < 0x10000)
        {
            out += static_cast<char>(0xe0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
        else
        {
            out += static_cast<char>(0xf0 | ((cp >> 18) & 0x07));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
    }
    return out;
}
} // namespace Filepath
