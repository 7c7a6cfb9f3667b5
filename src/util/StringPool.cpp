// Localization file parsing and reference resolution.
#include "util/StringPool.h"

#include "util/FileIO.h"
#include "util/Log.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace
{
// Loads numbered display texts from a localization file into a map and turns "$<number>"
// references into those texts. Load clears the table, then passes each line through IsComment,
// which skips blanks, and ParseLine, which extracts number and text. Resolve looks numbers up in
// the same map and falls back to entry 0, which Reset creates and neither loading nor lookup
// removes.
bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

StringPool::StringPool()
{
    Reset();
}

void StringPool::Reset()
{
    m_entries.clear();
    // Resolve reads entry 0 with at(), which would throw if this entry were absent.
    m_entries[0] = kMissingText;
}

bool StringPool::IsComment(const char*& cursor, const char* end)
{
    while (cursor < end && IsBlank(*cursor))
        ++cursor;
    return cursor < end && *cursor == '#';
}

bool StringPool::ParseLine(std::string_view line, int32_t& number, std::string& text,
                           const char* fileName, int lineNumber)
{
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (i == line.size())
        return false;
    int64_t value = 0;
    size_t digits = 0;
    // The bound is tested before each digit, so value stays below about 2.2e10 and cannot overflow
    // 64 bits; a number that is too large ends the loop and is refused below.
    while (i < line.size() && IsDigit(line[i]) && value <= INT32_MAX)
    {
        value = value * 10 + (line[i] - '0');
        ++i;
        ++digits;
    }
    // The character after the number is the separator, whatever it is; a line that ends
    // right after the number has none, and nothing after it may be read.
    if (digits > 0 && value > 0 && value <= INT32_MAX && i < line.size())
    {
        // The separator is skipped unseen, so 12"Hi" loses its opening quote here and is refused,
        // while 12 "Hi" passes.
        ++i;
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i < line.size() && line[i] == '"')
        {
            const size_t start = i + 1;
            // Searching from the end keeps inner quotes in the text. For 12 "Hi", start is 4 and
            // close is 6, which gives Hi. With a single quote, close is start - 1 and the line is
            // refused.
            const size_t close = line.rfind('"');
            if (close != std::string_view::npos && close >= start)
            {
                number = static_cast<int32_t>(value);
                text.assign(line.substr(start, close - start));
                return true;
            }
        }
    }
    Warning("Incorrect formating of localization file %s at line %d", fileName ? fileName : "",
            lineNumber);
    return false;
}

bool StringPool::Load(const char* fileName)
{
    // Runs before the file is opened, so a failed open leaves only entry 0, and pointers from
    // earlier Resolve calls are invalid either way.
    Reset();
    const char* name = fileName ? fileName : "";
    Util::FileHandle file = Util::FileOpen(Filepath::Path(name), "rb");
    if (!file)
    {
        Warning("Could not open localization file %s.", name);
        return false;
    }
    std::vector<char> buffer(8192);
    int lineNumber = 0;
    while (char* line = Util::FileReadLine(buffer.data(), static_cast<int>(buffer.size()), file))
    {
        ++lineNumber;
        // The record may hold NUL bytes: the line is what ReadLine copied, up to its end.
        const size_t length = std::strlen(line);
        const char* cursor = line;
        // Also moves cursor past the leading blanks, so ParseLine starts at the first other
        // character.
        if (IsComment(cursor, line + length))
            continue;
        int32_t number = 0;
        std::string text;
        if (!ParseLine(std::string_view(cursor, line + length - cursor), number, text, name,
                       lineNumber))
            continue;
        auto it = m_entries.find(number);
        // The later of two lines with the same number wins. ParseLine yields only numbers above 0,
        // so a file cannot replace entry 0.
        if (it != m_entries.end())
        {
            Warning("Overwriting localization string \"%s\" at index %d with string \"%s\".",
                    it->second.c_str(), number, text.c_str());
            it->second = std::move(text);
        }
        else
            m_entries.emplace(number, std::move(text));
    }
    // A read that stops before the end of the file only warns: the entries read so far stay and
    // Load still returns true.
    if (!Util::FileEof(file))
        Warning("Error occured while loading localization data from %s.", name);
    Util::FileCloseRead(file);
    return true;
}

const char* StringPool::Resolve(const char* text) const
{
    if (text == nullptr || text[0] != '$')
        return text;
    // atoi rules: blanks, an optional sign, digits; anything after them is ignored.
    const char* p = text + 1;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t value = 0;
    // Stops at the first value above INT32_MAX, as in ParseLine, so a long run of digits cannot
    // overflow.
    while (IsDigit(*p) && value <= INT32_MAX)
        value = value * 10 + (*p++ - '0');
    // "$0", "$-5" and "$abc" all fail here and get the fallback text with a warning, although
    // entry 0 exists.
    if (!negative && value > 0 && value <= INT32_MAX)
    {
        auto it = m_entries.find(static_cast<int32_t>(value));
        if (it != m_entries.end())
            return it->second.c_str();
    }
    Warning("Unable to resolve localization string \"%s\" to a valid entry.", text);
    return m_entries.at(0).c_str();
}

bool InitializeStringPoolLoadModule()
{
    StringPool* pool = StringPool::GetInstance();
    return pool != nullptr && pool->Load("DATA:localize.dat");
}
