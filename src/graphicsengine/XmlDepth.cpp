// The nesting scan of XML texts.
#include "graphicsengine/XmlDepth.h"

namespace gfx
{
namespace
{
// Walks an XML text from one markup opener to the next, raising a counter at start tags and
// lowering it at end tags, and gives up once the counter passes the limit. StartsWith tells the
// kinds of markup apart, and Skip jumps over those that open no element.
bool StartsWith(std::string_view text, size_t at, std::string_view prefix)
{
    return text.compare(at, prefix.size(), prefix) == 0;
}

// Position just past the end marker, or the text's end when it is missing.
size_t Skip(std::string_view text, size_t from, std::string_view end)
{
    const size_t found = text.find(end, from);
    return found == std::string_view::npos ? text.size() : found + end.size();
}
} // namespace

bool XmlDepthWithin(std::string_view text, int limit)
{
    int depth = 0;
    size_t i = 0;
    while (i < text.size())
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        // The comment and CDATA openers are tested before the general declaration opener, whose
        // rule of stopping at the first '>' could end them too early.
        if (StartsWith(text, i, "<!--"))
            i = Skip(text, i + 4, "-->");
        else if (StartsWith(text, i, "<![CDATA["))
            i = Skip(text, i + 9, "]]>");
        else if (StartsWith(text, i, "<?"))
            i = Skip(text, i + 2, "?>");
        else if (StartsWith(text, i, "<!"))
            i = Skip(text, i + 2, ">");
        else if (StartsWith(text, i, "</"))
        {
            // Stray end tags cannot push the count below zero, which would allow later elements
            // extra depth.
            if (depth > 0)
                --depth;
            i = Skip(text, i + 2, ">");
        }
        else
        {
            // A start tag: to its '>' outside quotes; "/>" closes it at once.
            char quote = 0;
            size_t j = i + 1;
            for (; j < text.size(); ++j)
            {
                const char c = text[j];
                if (quote)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            // An unterminated tag leaves j at the text's end and counts as an open element.
            const bool selfClosing = j < text.size() && j > i + 1 && text[j - 1] == '/';
            if (!selfClosing && ++depth > limit)
                return false;
            i = j + 1;
        }
    }
    return true;
}
} // namespace gfx
