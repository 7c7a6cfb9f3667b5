// The text writer of LuaTable: one global table as Lua source that reads back as written,
// and its compiled form without debug information.
#include "script/LuaHost.h"
#include "script/LuaTable.h"
#include "script/StrippedDump.h"
#include "util/FileIO.h"
#include "util/Log.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <lua.hpp>

namespace
{
// Tables nested deeper than this (or cycles) are cut with a warning rather than recursing
// without end.
constexpr int kMaxDepth = 64;

// Numbers are narrowed to float and written with six decimals, so 0.1 gives 0.100000, 16777217
// gives 16777216.000000 and 0.0000001 gives 0.000000. NaN and the infinities, which Lua has no
// literals for, become divisions in brackets; AppendPrefix recognises them by the leading "(".
void AppendFloat(std::string& out, double value)
{
    const float f = static_cast<float>(value);
    if (std::isnan(f))
        out += "(0/0)";
    else if (std::isinf(f))
        out += f > 0 ? "(1/0)" : "(-1/0)";
    else
    {
        // The longest finite float takes 39 digits before the point; with a sign, the point, six
        // decimals and the end zero that is 48 characters.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(f));
        out += buffer;
    }
}

// Tells whether a key can stand bare before " = ". Bytes above 127 do not count as letters, so a
// key with accented text goes into brackets and quotes instead.
bool IsIdentifier(const char* text, size_t length)
{
    static const char* const kReserved[] = {
        "and", "break",    "do",     "else", "elseif", "end",   "false",
        "for", "function", "if",     "in",   "local",  "nil",   "not",
        "or",  "repeat",   "return", "then", "true",   "until", "while"};
    // An embedded zero byte makes strlen shorter than length. Refusing such keys here also lets
    // the strcmp below see the whole key.
    if (length == 0 || std::strlen(text) != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!alpha && !(i > 0 && c >= '0' && c <= '9'))
            return false;
    }
    for (const char* word : kReserved)
        if (std::strcmp(text, word) == 0)
            return false;
    return true;
}

void AppendQuoted(std::string& out, const char* text, size_t length)
{
    out += '"';
    for (size_t i = 0; i < length; ++i)
    {
        const char c = text[i];
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            // Three digits are needed because Lua reads up to three after a backslash: a zero byte
            // followed by "1" written as "\01" would come back as the single byte 1.
            out += "\\000";
            break;
        default:
            out += c;
        }
    }
    out += '"';
}

// The string as a long-bracket literal with enough "=" signs that it reads back exactly;
// strings that long brackets cannot carry (carriage returns and zero bytes, which the lexer
// changes) are written quoted with escapes.
void AppendString(std::string& out, const char* text, size_t length)
{
    const std::string_view s(text, length);
    if (s.find('\r') != std::string_view::npos || s.find('\0') != std::string_view::npos)
    {
        AppendQuoted(out, text, length);
        return;
    }
    // Raises the level until the text can neither close the literal early nor be refused. For
    // "a]]b" level 0 fails on "]]", and level 1 gives [=[a]]b]=]. The loop ends because a closing
    // bracket longer than the text cannot occur in it.
    size_t level = 0;
    for (;; ++level)
    {
        const std::string tail = std::string(1, ']').append(level, '=');
        const std::string close = tail + ']';
        // A text ending in "]" would join the closing bracket: "a]" at level 0 gives [[a]]], which
        // closes one character too soon and leaves a stray "]".
        const bool endsWithTail =
            s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
        // A "[[" inside a level-0 string is an error in this Lua version.
        if (s.find(close) == std::string_view::npos && !endsWithTail &&
            (level > 0 || s.find("[[") == std::string_view::npos))
            break;
    }
    const std::string equals(level, '=');
    out.append(1, '[').append(equals).append(1, '[');
    // The lexer skips a line end right after the opening bracket.
    if (!s.empty() && s[0] == '\n')
        out += '\n';
    out.append(text, length);
    out.append(1, ']').append(equals).append(1, ']');
}

void AppendIndent(std::string& out, int depth)
{
    out.append(static_cast<size_t>(depth), '\t');
}

// The prefix before a value: empty for keys starting with a digit (written by position),
// else the indentation, the key and " = ". False when the key cannot be written.
bool AppendPrefix(lua_State* L, std::string& out, int depth)
{
    // The pair lies on the stack as lua_next leaves it, key at -2 and value at -1. A key of 3
    // gives no prefix, and the value takes the next free position when read back; a key of -1
    // gives "[-1.000000] = ".
    if (lua_type(L, -2) == LUA_TNUMBER)
    {
        std::string text;
        AppendFloat(text, lua_tonumber(L, -2));
        if (text[0] >= '0' && text[0] <= '9')
            return true;
        // A NaN or infinite key has no usable text form, so the whole pair is refused.
        if (text[0] == '(')
            return false;
        AppendIndent(out, depth);
        out += "[" + text + "] = ";
        return true;
    }
    if (lua_type(L, -2) != LUA_TSTRING)
        return false;
    size_t length = 0;
    // lua_tolstring turns a number into a string in place, which would confuse the lua_next walk
    // that owns this key. The type check above leaves only real strings to reach it.
    const char* key = lua_tolstring(L, -2, &length);
    if (length > 0 && key[0] >= '0' && key[0] <= '9')
        return true;
    AppendIndent(out, depth);
    // An empty key is no identifier either and comes out as [""].
    if (IsIdentifier(key, length))
        out.append(key, length);
    else
    {
        out += '[';
        AppendQuoted(out, key, length);
        out += ']';
    }
    out += " = ";
    return true;
}

// Expects a table on top. After the first push the table sits at -2, hence the changed index. A
// missing element reads as nil, so {5} is not a pair. The access is raw, so no metamethod runs.
bool IsPair(lua_State* L)
{
    lua_rawgeti(L, -1, 1);
    lua_rawgeti(L, -2, 2);
    const bool pair = lua_isnumber(L, -2) && lua_isnumber(L, -1);
    lua_pop(L, 2);
    return pair;
}

// Writes one key and value, calling itself for nested tables, and leaves both on the stack for the
// caller's lua_next. Every refusal comes before the first append to out, so a false result leaves
// the text unchanged.
bool WritePair(lua_State* L, std::string& out, int depth)
{
    const int type = lua_type(L, -1);
    if (type != LUA_TBOOLEAN && type != LUA_TNUMBER && type != LUA_TSTRING && type != LUA_TTABLE)
        return false;
    // Built apart from out, so that a value refused further down leaves no orphaned key in the
    // text.
    std::string prefix;
    if (!AppendPrefix(L, prefix, depth))
        return false;
    switch (type)
    {
    case LUA_TBOOLEAN:
        out += prefix;
        out += lua_toboolean(L, -1) ? "true,\n" : "false,\n";
        return true;
    case LUA_TNUMBER:
        out += prefix;
        AppendFloat(out, lua_tonumber(L, -1));
        out += ",\n";
        return true;
    case LUA_TSTRING:
    {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        out += prefix;
        AppendString(out, text, length);
        out += ",\n";
        return true;
    }
    default:
        break;
    }
    if (IsPair(L))
    {
        lua_rawgeti(L, -1, 1);
        lua_rawgeti(L, -2, 2);
        out += prefix + " {";
        AppendFloat(out, lua_tonumber(L, -2));
        out += ", ";
        AppendFloat(out, lua_tonumber(L, -1));
        out += "},\n";
        lua_pop(L, 2);
        return true;
    }
    // Entries of the global table have depth 1. Pairs of numbers were handled above and do not
    // recurse, so they are still written at this depth.
    if (depth >= kMaxDepth)
    {
        Warning("Table nested deeper than %d levels is not written", kMaxDepth);
        return false;
    }
    // Each level of nesting keeps a key and a value on the stack during the walk, so deep tables
    // would outgrow the slots Lua guarantees to C code.
    if (!lua_checkstack(L, 8))
        return false;
    out += prefix + "\n";
    AppendIndent(out, depth);
    out += "{\n";
    // An absolute index, since the walk pushes keys and values on top and a relative one would no
    // longer point at the table.
    const int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table))
    {
        // The result is ignored on purpose of the walk: an entry without a text form, such as a
        // function, is left out and its neighbours are still written.
        WritePair(L, out, depth + 1);
        // Only the value is popped; lua_next needs the key to find the next entry.
        lua_pop(L, 1);
    }
    AppendIndent(out, depth);
    out += "},\n";
    return true;
}
} // namespace

// Needs a key and a value on the stack, so fewer than two slots gives false, as does a table
// without a state.
bool LuaTable::WriteValue(std::string& out, int depth)
{
    lua_State* L = GetState();
    return L && lua_gettop(L) >= 2 && WritePair(L, out, depth);
}

// Looks the name up among the globals, wherever the cursor stands. With a = 1 in table t the text
// is "t = ", then "{", an indented "a = 1.000000," and "}" on lines of their own. A missing
// global, or one that is not a table, gives an empty table and still true. The name is written
// unquoted, so it has to be a valid identifier.
bool LuaTable::WriteTable(std::string& out, const char* tableName)
{
    lua_State* L = GetState();
    if (!tableName)
        return false;
    out += tableName;
    out += " = \n{\n";
    if (L)
    {
        const int top = lua_gettop(L);
        lua_pushstring(L, tableName);
        // The raw lookup keeps a metatable on the globals from running script code here.
        lua_rawget(L, LUA_GLOBALSINDEX);
        if (lua_istable(L, -1))
        {
            const int table = lua_gettop(L);
            lua_pushnil(L);
            while (lua_next(L, table))
            {
                WriteValue(out, 1);
                lua_pop(L, 1);
            }
        }
        // Drops the looked-up value, table or not, and restores the caller's stack height.
        lua_settop(L, top);
    }
    out += "}";
    return true;
}

bool LuaTable::SaveTable(const Filepath::Path& path, const char* tableName)
{
    // Without a table name there is nothing to write, and the old file stays.
    std::string text;
    if (!WriteTable(text, tableName))
        return false;
    Util::FileHandle file = Util::FileOpen(path, "wt");
    if (!file)
    {
        Warning("Cannot open %s", path.ToString().c_str());
        return false;
    }
    // A short write counts as failure and returns before FileClose, the step that puts the new
    // text in place.
    if (Util::FileWrite(text.data(), text.size(), file) != text.size())
    {
        Warning("Cannot write %s", path.ToString().c_str());
        return false;
    }
    // The record replaces the file in one step; on failure the old file is kept.
    return Util::FileClose(file);
}

// Runs the text in a fresh state, so the result cannot depend on globals of the state being saved.
// The error pointer may be null when only the verdict matters, as in the backup check of
// SaveDataTable.
bool LuaTable::ReadsAsData(const std::string& text, const char* name,
                           const Script::DataLimits& limits, std::string* error)
{
    lua_State* L = Script::NewDataState(limits);
    const bool ok = Script::RunDataChunk(L, text.data(), text.size(), name, limits, error);
    if (L)
        Script::CloseState(L);
    return ok;
}

bool LuaTable::SaveDataTable(const Filepath::Path& path, const char* tableName,
                             const Script::DataLimits& limits)
{
    std::string text;
    if (!WriteTable(text, tableName))
        return false;
    const std::string name = path.ToString();
    std::string error;
    // Checked before any file is touched, so a refused text leaves both the saved file and its
    // backup alone.
    if (!ReadsAsData(text, name.c_str(), limits, &error))
    {
        Warning("%s not saved: the game could not read it back (%s)", name.c_str(), error.c_str());
        return false;
    }
    // The file being replaced is kept when it still reads; a broken one never replaces a
    // good backup.
    if (Util::FileHandle old = Util::FileOpenAtMost(path, limits.maxMemory))
    {
        // The bytes are copied out before the handle is closed, and the same copy is both checked
        // and written as the backup.
        const std::vector<uint8_t> bytes = old->Contents();
        Util::FileCloseRead(old);
        const std::string oldText(bytes.begin(), bytes.end());
        if (ReadsAsData(oldText, name.c_str(), limits, nullptr))
        {
            Filepath::Path backup = path;
            backup += ".bak";
            // A failed backup only warns; the save itself goes on.
            if (!Util::WriteWholeFile(backup, bytes.data(), bytes.size()))
                Warning("Could not keep a backup of %s", name.c_str());
        }
    }
    Util::FileHandle file = Util::FileOpen(path, "wt");
    if (!file || Util::FileWrite(text.data(), text.size(), file) != text.size())
    {
        Warning("Cannot write %s", name.c_str());
        return false;
    }
    return Util::FileClose(file);
}

// A false result does not mean the file is unchanged: the text is saved first, and reading,
// compiling or dumping can still fail afterwards.
bool LuaTable::SaveCompiledTable(std::vector<char>& out, const Filepath::Path& path,
                                 const char* tableName)
{
    if (!SaveTable(path, tableName))
        return false;
    Util::FileHandle file = Util::FileOpen(path, "rt");
    const long length = Util::FileLength(file);
    if (!file || length < 0)
        return false;
    std::string text(static_cast<size_t>(length), '\0');
    const size_t read = Util::FileRead(text.data(), text.size(), file);
    Util::FileCloseRead(file);
    // A text-mode read can deliver fewer characters than the file length, for instance where line
    // ends are translated. Trimming keeps the zero filler away from the compiler.
    text.resize(read);

    // A separate state does the compiling, so the held state and its stack are not involved.
    lua_State* L = Script::NewState();
    if (!L)
        return false;
    const std::string name = path.ToString();
    bool ok = false;
    // On failure the message is a string owned by the state, so it is logged before CloseState.
    if (Script::LoadTextChunk(L, text.data(), text.size(), name.c_str()) != 0)
        Warning("%s", lua_tostring(L, -1));
    else
    {
        std::string error;
        ok = Script::DumpStripped(L, out, &error);
        if (!ok)
            Warning("%s", error.c_str());
    }
    Script::CloseState(L);
    return ok;
}
