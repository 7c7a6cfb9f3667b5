// Reading the sound event project.
#include "sound/SoundEventProject.h"

#include "script/LuaTable.h"
#include "util/Log.h"

#include <cctype>

namespace Sound
{
std::string LowerCasePath(const std::string& text)
{
    std::string out = text;
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsSafeSoundFileName(const std::string& name)
{
    // Two dots in a row are refused anywhere, so "a..b.wav" fails as well as "../b.wav".
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos)
        return false;
    // Colons and backslashes are not in the set, so a name cannot bring its own "DATA:" style
    // prefix to the folder put before it.
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_' && c != ' ' && c != '.' && c != '/' && c != '-')
            return false;
    return true;
}

namespace
{
// The numbered strings of the current table's list `key`; false when an element is not a
// string or a name is unsafe.
bool ReadFileList(LuaTable& table, const char* key, std::vector<std::string>& out)
{
    // No list is not an error here. Load decides later whether the event has what it needs.
    if (!table.PushTable(key))
        return true;
    bool ok = true;
    // Lua lists count from 1. The list ends at the first index that yields no string.
    for (int i = 1;; ++i)
    {
        std::string name;
        const std::string index = std::to_string(i);
        if (!table.GetRawString(index.c_str(), &name))
            break;
        // A bad name only clears the flag. Reading goes on so that the table is still popped
        // below, and Load then skips the whole event.
        if (!IsSafeSoundFileName(name))
            ok = false;
        out.push_back(name);
    }
    table.PopTable();
    return ok;
}

bool ReadLayers(LuaTable& table, std::vector<LayerDesc>& out)
{
    if (!table.PushTable("layers"))
        return true;
    bool ok = true;
    // Each entry that is pushed is popped at the end of its pass, and the list itself after the
    // loop, so the caller gets its own table back as the current one.
    for (int i = 1; table.PushTable(i); ++i)
    {
        LayerDesc layer;
        if (!table.GetRawString("file", &layer.file) || !IsSafeSoundFileName(layer.file))
            ok = false;
        table.GetFloat("from", &layer.from);
        table.GetFloat("to", &layer.to);
        table.GetFloat("volume", &layer.volume);
        out.push_back(layer);
        table.PopTable();
    }
    table.PopTable();
    return ok;
}

float Clamp(float value, float lo, float hi)
{
    // NaN fails both comparisons below and would pass through unchanged. Taking the low end makes
    // a NaN volume silent and a NaN fade-out immediate.
    if (!(value == value))
        return lo;
    return value < lo ? lo : (value > hi ? hi : value);
}
} // namespace

bool SoundEventProject::Load(const char* text, size_t size, const char* chunkName)
{
    // Frees the descriptions that Find has handed out, so no SoundEvent may still point at one.
    // SoundEventSystem::Load ends its events first for this reason. A failed load leaves the
    // project empty.
    m_events.clear();
    LuaTable table;
    if (!table.LoadDataBuffer(text, size, chunkName))
        return false;
    if (!table.RequireTable("Project"))
        return false;
    if (!table.RequireTable("events"))
        return false;
    for (int i = 1; table.PushTable(i); ++i)
    {
        EventDesc desc;
        std::string category = "sound";
        const bool havePath = table.GetRawString("path", &desc.path) && !desc.path.empty();
        table.GetRawString("category", &category);
        const bool filesOk = ReadFileList(table, "files", desc.files);
        const bool layersOk = ReadLayers(table, desc.layers);
        table.GetFloat("volume", &desc.volume);
        table.GetFloat("fadeout", &desc.fadeout);
        table.GetFloat("parameter", &desc.parameter);
        table.GetBool("loop", &desc.loop);
        // Popped before the checks, so that skipping a bad event with continue leaves the list as
        // the current table for the next index.
        table.PopTable();

        desc.volume = Clamp(desc.volume, 0.0f, 1.0f);
        desc.fadeout = Clamp(desc.fadeout, 0.0f, 30.0f);
        for (LayerDesc& layer : desc.layers)
            layer.volume = Clamp(layer.volume, 0.0f, 1.0f);
        // Only the first problem found is reported. The last test compares two empty() results, so
        // it catches an event with neither files nor layers as well as one with both.
        // SoundEvent::Start relies on exactly one being filled.
        const char* problem = nullptr;
        if (!havePath)
            problem = "has no path";
        else if (category != "sound" && category != "music")
            problem = "has a category other than \"sound\" or \"music\"";
        else if (!filesOk || !layersOk)
            problem = "names a file outside its folder or with characters other than "
                      "[A-Za-z0-9_ ./-]";
        else if (desc.files.empty() == desc.layers.empty())
            problem = "needs either files or layers";
        if (problem)
        {
            Warning("%s: sound event %d (%s) %s; skipped", chunkName, i, desc.path.c_str(),
                    problem);
            continue;
        }
        desc.category = category == "music" ? Category::Music : Category::Sound;
        // Taken before desc is moved from. The warning below prints the key because desc may be
        // hollow by then. Paths that differ only in case, such as "GUI/Click" and "gui/click",
        // share a key.
        const std::string key = LowerCasePath(desc.path);
        if (!m_events.emplace(key, std::move(desc)).second)
            Warning("%s: sound event %s is listed twice; the first is kept", chunkName,
                    key.c_str());
    }
    // Skipped events do not make the load fail; even a project left with none returns true.
    return true;
}

const EventDesc* SoundEventProject::Find(const std::string& path) const
{
    // The pointer stays good while other events are added, since map entries do not move. It ends
    // with the next Load or Clear.
    auto it = m_events.find(LowerCasePath(path));
    return it == m_events.end() ? nullptr : &it->second;
}
} // namespace Sound
