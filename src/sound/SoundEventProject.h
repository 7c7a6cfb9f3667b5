// The sound event project: every event the game can play, read from a Lua data file.
//
//   Project = {
//       name = "vrik2",
//       events = {
//           { path = "vrik2/GUI/click", files = { "gui/click1.wav", "gui/click2.wav" },
//             volume = 0.8 },
//           { path = "vrik2/Music/FEMusic", category = "music", loop = true, fadeout = 1.0,
//             layers = { { file = "music/fe_play.wav", from = 0, to = 0.5 },
//                        { file = "music/fe_build.wav", from = 0.5, to = 1 } } },
//       },
//   }
//
// An event plays one of its `files` (picked at random on each start) or all its `layers` at
// once, in step; a layer is heard while the event's parameter lies in [from, to]. `volume`
// (0..1, default 1) scales the event, `loop` repeats it until stopped, `fadeout` is how long a
// stop that is not immediate takes, `parameter` its starting value. Files are named relative to
// the project's folder with [A-Za-z0-9_ ./-] and no "..". Event paths are matched without
// regard to case.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Sound
{
enum class Category
{
    Sound = 0,
    Music = 1,
};

struct LayerDesc
{
    std::string file;
    float from = 0.0f;
    float to = 1.0f;
    float volume = 1.0f;
};

struct EventDesc
{
    std::string path;
    Category category = Category::Sound;
    std::vector<std::string> files;
    std::vector<LayerDesc> layers;
    float volume = 1.0f;
    float fadeout = 0.0f; // seconds
    float parameter = 0.0f;
    bool loop = false;
};

class SoundEventProject
{
public:
    // Reads the project text (a data file: no code runs beyond building the table). Events
    // with a bad entry are skipped with a warning naming them; false only when the file itself
    // cannot be read or has no "Project" table. `chunkName` names the file in messages.
    [[nodiscard]] bool Load(const char* text, size_t size, const char* chunkName);
    void Clear() { m_events.clear(); }

    // The event of that path, in any case; null when there is none.
    const EventDesc* Find(const std::string& path) const;
    size_t GetEventCount() const { return m_events.size(); }
    const std::map<std::string, EventDesc>& GetEvents() const { return m_events; }

private:
    std::map<std::string, EventDesc> m_events; // keyed by the lower-cased path
};

// Lower-cases ASCII letters; event paths and groups compare in this form.
std::string LowerCasePath(const std::string& text);
// True for a file name of [A-Za-z0-9_ ./-] that is not empty, does not start with "/" and
// holds no "..".
bool IsSafeSoundFileName(const std::string& name);
} // namespace Sound
