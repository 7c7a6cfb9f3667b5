// Reading and writing the settings file through the table cursor.
#include "script/GlobalSettings.h"

#include "script/LuaTable.h"
#include "util/FileSystem.h"
#include "util/Log.h"

// The desktop size sets the default resolution before Load runs, so a first start writes that
// default to the new file, and a size stored in an existing file is read over it. Both dimensions
// must reach their threshold: a 2560x1440 desktop fails on height (1440 < 1600) and keeps the
// initial size.
GlobalSettings::GlobalSettings(int desktopWidth, int desktopHeight, const Filepath::Path& path)
    : m_path(path)
{
    if (desktopWidth >= 2100 && desktopHeight >= 1600)
    {
        screen_width = 2048;
        screen_height = 1536;
    }
    Load();
}

void GlobalSettings::Load()
{
    // Cleared ahead of the early returns below, so a file that cannot be loaded leaves no profile
    // name from before.
    lastProfileDisplayName.clear();
    lastProfileFileName.clear();
    // The first start writes the defaults; a file that cannot be written is warned by Save,
    // and the defaults hold for this run.
    if (!Filepath::FileExists(m_path))
        (void)Save();
    // A file just written by Save is read back the same way as an existing one.
    LuaTable table;
    if (!table.LoadDataFile(m_path))
        return;
    if (!table.PushTable("GlobalSettings"))
        return;
    table.GetBool("CheckedDirectX", &CheckedDirectX);
    table.GetBool("DISABLECLOUD", &DISABLECLOUD);
    table.GetBool("WIPECLOUD", &WIPECLOUD);
    // Popped only if the push succeeded, so the screen keys below are looked up in GlobalSettings
    // either way.
    if (table.PushTable("LastProfile"))
    {
        table.GetString("displayname", &lastProfileDisplayName);
        table.GetString("filename", &lastProfileFileName);
        table.PopTable();
    }
    table.GetInt("screen_width", &screen_width);
    table.GetInt("screen_height", &screen_height);
    table.GetInt("screen_x", &screen_x);
    table.GetInt("screen_y", &screen_y);
    table.GetBool("windowed", &windowed);
    table.GetBool("music", &music);
    table.GetBool("sound", &sound);
    table.GetBool("lighting", &lighting);
    table.GetBool("leveleditor_help_shown", &leveleditor_help_shown);
    table.GetRawString("metrics_endpoint", &metrics_endpoint);
    table.GetRawString("metrics_key", &metrics_key);
    table.GetBool("metrics", &metrics);
    table.GetRawString("metrics_id", &metrics_id);
    table.GetRawString("workshop_folder", &workshop_folder);
    table.PopTable();
}

bool GlobalSettings::Save()
{
    Filepath::CreateParentDirectories(m_path);
    LuaTable table;
    if (!table.CreateFile(m_path, {}))
        return false;
    table.NewTable("GlobalSettings");
    table.PushTable("GlobalSettings");
    table.SetBool("DISABLECLOUD", DISABLECLOUD);
    table.SetBool("WIPECLOUD", WIPECLOUD);
    table.SetBool("CheckedDirectX", CheckedDirectX);
    table.NewTable("LastProfile");
    table.PushTable("LastProfile");
    table.SetString("displayname", lastProfileDisplayName.c_str());
    table.SetString("filename", lastProfileFileName.c_str());
    // Leaves LastProfile, so that the following keys land beside it in GlobalSettings, where Load
    // looks for them.
    table.PopTable();
    table.SetInt("screen_width", &screen_width);
    table.SetInt("screen_height", &screen_height);
    table.SetBool("windowed", windowed);
    table.SetBool("music", music);
    table.SetBool("sound", sound);
    table.SetBool("lighting", lighting);
    table.SetBool("leveleditor_help_shown", leveleditor_help_shown);
    table.SetInt("screen_x", &screen_x);
    table.SetInt("screen_y", &screen_y);
    table.SetBool("metrics", metrics);
    // The pairs point at the members, so the strings are not copied.
    for (const auto& [key, value] :
         {std::pair<const char*, const std::string*>{"metrics_endpoint", &metrics_endpoint},
          {"metrics_key", &metrics_key},
          {"metrics_id", &metrics_id},
          {"workshop_folder", &workshop_folder}})
    {
        // An empty string gets no key: with only workshop_folder set, the other three names are
        // not written by this loop.
        if (!value->empty())
            table.SetString(key, value->c_str());
    }
    table.PopTable();
    return table.SaveTable(m_path, "GlobalSettings");
}
