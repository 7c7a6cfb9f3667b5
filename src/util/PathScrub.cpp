// Taking paths out of texts.
#include "util/PathScrub.h"

#include <cctype>

namespace Util
{
namespace
{
// Copies a text character by character and, where an absolute path starts, copies only the part
// after its last separator. For example, "see /home/x/a.txt, ok" becomes "see a.txt, ok". The
// character that ends a path is left for the main loop, which copies it as ordinary text.
bool EndsPath(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'' || c == ']' ||
           c == ')' || c == '>' || c == ',' || c == ';';
}
} // namespace

bool IsWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
}

std::string WithoutPaths(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        // A slash inside a word starts no path, so "1/2" and "src/x.cpp" stay whole.
        const bool boundary = i == 0 || !IsWordCharacter(text[i - 1]);
        const bool absolute = c == '/' || (c == '~' && i + 1 < text.size() && text[i + 1] == '/');
        const bool drive = std::isalpha(static_cast<unsigned char>(c)) && i + 2 < text.size() &&
                           text[i + 1] == ':' && (text[i + 2] == '\\' || text[i + 2] == '/');
        if (!boundary || !(absolute || drive))
        {
            out += c;
            ++i;
            continue;
        }
        // A path: keep only what follows its last separator.
        size_t end = i;
        // The start itself is the separator for "/name"; a path ending in a separator leaves
        // nothing.
        size_t lastSeparator = i;
        while (end < text.size() && !EndsPath(text[end]))
        {
            if (text[end] == '/' || text[end] == '\\')
                lastSeparator = end;
            ++end;
        }
        out.append(text, lastSeparator + 1, end - lastSeparator - 1);
        i = end;
    }
    return out;
}
} // namespace Util
