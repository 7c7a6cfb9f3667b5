// The localized string pool: display texts by entry number, referenced as "$<number>".
#pragma once

#include "util/Singleton.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Entry 0 always holds the text shown for a reference that cannot be resolved.
class StringPool : public Singleton<StringPool>
{
public:
    static constexpr const char* kMissingText = "__YOUSHOULDNOTSEETHIS__";

    StringPool();
    // Replaces the whole table by the entries of a localization file (an aliased path text).
    // Lines: optional blanks, the number, one separator character, optional blanks, then the
    // text between the first and the last double quote of the line. "#" starts a comment.
    // False only when the file cannot be opened; bad lines are skipped with a warning.
    [[nodiscard]] bool Load(const char* fileName);
    // A text not starting with "$" comes back unchanged; "$<n>" gives entry n (n > 0; read
    // like atoi, "$06001" is 6001); anything else logs a warning and gives kMissingText.
    // The pointer stays valid until the next Load.
    const char* Resolve(const char* text) const;

    // Skips the leading blanks of a line (moving the cursor); true when a "#" follows.
    static bool IsComment(const char*& cursor, const char* end);
    // Parses one entry line; never looks beyond the line. False, with a warning naming the
    // file and line number, for a line that is neither blank nor a valid entry.
    static bool ParseLine(std::string_view line, int32_t& number, std::string& text,
                          const char* fileName, int lineNumber);

    void Set(int32_t number, std::string text) { m_entries[number] = std::move(text); }
    size_t GetCount() const { return m_entries.size(); }

private:
    void Reset();
    std::map<int32_t, std::string> m_entries;
};

// Module step "StringPoolLoad": loads "DATA:localize.dat" into the pool that module
// "StringPool" made (StringPool::Create, with entry 0).
bool InitializeStringPoolLoadModule();
