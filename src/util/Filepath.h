// File paths named by an alias ("DATA:levels/a.vrk") and the table that maps aliases to folders.
#pragma once

#include <cstdint>
#include <string>

namespace Filepath
{
// An alias name and a path relative to the alias folder, written "ALIAS:path". Paths made from
// text that names or lies inside a registered alias are lower-cased with "/" separators; other
// texts keep their case under an empty alias. Paths compare and order by their 32-bit hash.
class Path
{
public:
    Path() = default;
    // Stores both texts unchanged.
    Path(const std::string& alias, const std::string& path) : m_alias(alias), m_path(path) {}
    // Normalising form for archive entries and imports: the alias unchanged, the path with
    // "\" as "/" and lower-cased.
    static Path Normalised(std::string alias, std::string path);
    // Parses "ALIAS:path", a path inside an alias folder, or a plain path.
    Path(const char* text);
    Path(const std::string& text);
    // A wide system path: converted to narrow text and canonicalised by the folder rule alone.
    explicit Path(const std::wstring& text);

    // Sets this path from text by the folder rule alone (no "ALIAS:" prefix test).
    Path FromText(const char* text);
    void Clear();

    bool IsEmpty() const { return m_alias.empty() && m_path.empty(); }
    const std::string& GetAlias() const { return m_alias; }
    const std::string& GetPath() const { return m_path; }
    // alias + ":" + path; the colon is there also for an empty alias.
    std::string ToString() const;
    // HashString of ToString, computed without building the text.
    uint32_t GetHash() const;

    bool operator==(const Path& other) const { return GetHash() == other.GetHash(); }
    bool operator!=(const Path& other) const { return !(*this == other); }
    bool operator<(const Path& other) const { return GetHash() < other.GetHash(); }
    // Both texts equal: what a lookup by hash checks before it trusts a match.
    bool IsIdentical(const Path& other) const
    {
        return m_alias == other.m_alias && m_path == other.m_path;
    }

    // Appends raw text to the path part: no separator, no case change.
    Path& operator+=(const char* text);
    // Appends one lower-cased component with a "/" between; returns a copy of the result.
    Path Append(const std::string& component);
    Path operator/(const std::string& component) const;

    // The file name without folder and extension ("level1" for levels/game/level1.vrk).
    std::string GetBaseName() const;
    // The last component of the path ("." for a path ending in "/").
    std::string GetFileName() const;
    std::wstring GetFileNameW() const;
    // True for the alias "CLOUD" while cloud storage is in use.
    bool IsCloud() const;

    // The operating-system path: the alias folder joined with the path and normalised. A path
    // under a registered alias that would climb out of its folder ("..", absolute) gives ""
    // with a warning, so names from outside never reach files beside their folder.
    std::string ToSystemPath() const;
    std::wstring ToSystemPathW() const;

private:
    void Parse(const std::string& text);
    void SetFromText(const std::string& text);

    std::string m_alias;
    std::string m_path;
};

// ---- The alias table (one per process; written only at start-up and shutdown) ----

void CreateAliasTable();
// Empties the table; paths resolve without aliases afterwards. Always true.
bool DestroyAliasTable();
// A folder without ":" is taken relative to the current directory; the stored folder is
// absolute, normalised and ends with "/". An existing entry is replaced.
void AddAlias(const char* name, const char* folder);
// Stores the folder unchanged (the LOG folder has no final separator on purpose).
void AddAliasW(const char* name, const std::wstring& folder);
// The folder of an alias; "" when the alias is not registered.
std::string Lookup(const std::string& name);
// The canonical "ALIAS:path" text of a path text; "" when it lies inside no alias folder.
std::string ToAliasedText(const char* text);
std::wstring ResolveToSystemPathW(const char* text);

// Older spellings kept for the log writer: RegisterAlias is AddAlias, ClearAliases empties
// the table, ResolveSystemPath parses and resolves a text.
void RegisterAlias(const std::string& name, const std::string& folder);
void ClearAliases();
bool HasAlias(const std::string& name);
std::string ResolveSystemPath(const std::string& aliasedPath);
// Creates the folders above a system path; false when they do not exist afterwards.
bool CreateParentDirectoriesOf(const std::string& systemPath);

// ---- Text helpers (scan from the end; "/" and "\" both separate) ----

// From the last "." to the end, dot included; "" when a separator follows it or there is none.
std::string GetExtension(const std::string& text);
// The text before the last "."; the whole text when a separator follows it or there is none.
std::string StripExtension(const std::string& text);
// The text after the last separator; the whole text when there is none.
std::string GetFileName(const std::string& text);
// The text up to and including the last separator; "" when there is none.
std::string GetDirectory(const std::string& text);
std::string NormaliseSlashes(std::string text);
// The save root of the persistent storage; "" while no storage exists.
std::wstring GetSaveRootW();

// True for a relative name that stays inside its folder: not empty, no leading separator, no
// ":" and no ".." component. Check names that come from outside (levels, workshop, cloud).
bool IsContainedName(const std::string& name);

// Narrow (UTF-8) and wide text; bytes that are not UTF-8 map to the code point of their value.
std::wstring ToWide(const std::string& text);
std::string ToNarrow(const std::wstring& text);
} // namespace Filepath
