// BMFont description reading.
#include "graphicsengine/BitmapFontFile.h"

#include "graphicsengine/XmlDepth.h"
#include "util/Log.h"

#include <tinyxml2.h>

namespace gfx
{
// Turns BMFont XML into plain lists of pages, glyphs and kerning pairs. The text passes a nesting
// check, then the XML parser, and then each section under "font" is read independently. Sections
// and attributes are optional, so success means only that a "font" element was found, and callers
// must cope with empty lists and zero metrics.
bool ParseBitmapFont(const void* data, size_t size, const std::string& where, BitmapFontFile& out)
{
    // Clears results of an earlier call first, so a failed read leaves no stale glyphs behind.
    out = BitmapFontFile();
    // Copies exactly size bytes, so the data needs no terminating null.
    const std::string text(static_cast<const char*>(data), size);
    // The XML parser recurses once per nested element: refuse deep files before it runs.
    if (!XmlDepthWithin(text, kMaxXmlDepth))
    {
        Warning("Font description in %s nests deeper than %d elements", where.c_str(),
                kMaxXmlDepth);
        return false;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
    {
        Warning("Font description in %s is not well-formed XML: %s", where.c_str(), doc.ErrorStr());
        return false;
    }
    const tinyxml2::XMLElement* font = doc.FirstChildElement("font");
    if (!font)
        return false;
    if (const tinyxml2::XMLElement* common = font->FirstChildElement("common"))
    {
        // A Query call leaves its target untouched when the attribute is missing or not a number,
        // so the zero defaults stand.
        common->QueryFloatAttribute("base", &out.base);
        common->QueryFloatAttribute("lineHeight", &out.lineHeight);
        common->QueryFloatAttribute("extraAdvance", &out.extraAdvance);
    }
    if (const tinyxml2::XMLElement* pages = font->FirstChildElement("pages"))
        for (const tinyxml2::XMLElement* page = pages->FirstChildElement("page"); page;
             page = page->NextSiblingElement("page"))
        {
            const char* file = page->Attribute("file");
            // Skipping a nameless page shifts the later ones: files "a", "" and "b" give "b" index
            // 1, not 2.
            if (file && *file)
                out.pages.emplace_back(file);
        }
    if (const tinyxml2::XMLElement* chars = font->FirstChildElement("chars"))
        for (const tinyxml2::XMLElement* c = chars->FirstChildElement("char"); c;
             c = c->NextSiblingElement("char"))
        {
            // A fresh glyph for each element keeps a missing attribute at 0 instead of inheriting
            // the previous glyph's value. An element without an id is still added, with id 0, and
            // duplicates are kept in file order.
            BitmapFontChar g;
            c->QueryIntAttribute("id", &g.id);
            c->QueryFloatAttribute("x", &g.x);
            c->QueryFloatAttribute("y", &g.y);
            c->QueryFloatAttribute("width", &g.width);
            c->QueryFloatAttribute("height", &g.height);
            c->QueryFloatAttribute("xadvance", &g.xAdvance);
            c->QueryFloatAttribute("xoffset", &g.xOffset);
            c->QueryFloatAttribute("yoffset", &g.yOffset);
            out.chars.push_back(g);
        }
    if (const tinyxml2::XMLElement* kernings = font->FirstChildElement("kernings"))
        for (const tinyxml2::XMLElement* k = kernings->FirstChildElement("kerning"); k;
             k = k->NextSiblingElement("kerning"))
        {
            // Pairs are neither sorted nor checked against the glyph list.
            BitmapFontKerning pair;
            k->QueryIntAttribute("first", &pair.first);
            k->QueryIntAttribute("second", &pair.second);
            k->QueryFloatAttribute("amount", &pair.amount);
            out.kernings.push_back(pair);
        }
    return true;
}
} // namespace gfx
