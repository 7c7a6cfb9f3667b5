// The alias file reader: a data file holding Alias = { { AliasName = ..., AliasPath = ... } }.
#include "script/AliasFile.h"

#include "script/LuaTable.h"
#include "util/FileSystem.h"
#include "util/Filepath.h"
#include "util/Log.h"

namespace Filepath
{
bool IsBuiltInAlias(const std::string& name)
{
    return name == "APPDATA" || name == "CLOUD" || name == "LOG";
}

int LoadAliasFile(const char* aliasFile)
{
    const Path path(aliasFile ? aliasFile : "");
    if (!Exists(path))
        return 0;
    LuaTable table;
    if (!table.LoadDataFile(path.ToSystemPath()))
        return 0;
    if (!table.PushTable("Alias"))
        return 0;
    // The buffers are shared by all elements: a key missing from one element keeps what the
    // element before it held.
    char name[255] = {};
    char folder[255] = {};
    int applied = 0;
    for (bool more = table.BeginIteration(); more; more = table.NextIteration())
    {
        table.GetStringBuffer("AliasName", name, sizeof name);
        table.GetStringBuffer("AliasPath", folder, sizeof folder);
        // An element without any name would register the empty alias, under which every
        // relative path would be renamed.
        if (name[0] == 0)
        {
            Warning("Alias file %s: element without AliasName", aliasFile);
            continue;
        }
        // The save folders are the game's own: a file beside the executable may not move
        // saves, cloud files or the log elsewhere.
        if (IsBuiltInAlias(name))
        {
            Warning("Alias file %s: the built-in alias %s cannot be changed", aliasFile, name);
            continue;
        }
        AddAlias(name, folder);
        ++applied;
    }
    table.EndIteration();
    table.PopTable();
    return applied;
}

bool InitializeAliasTable(const std::string& saveRoot, const char* aliasFile)
{
    CreateAliasTable();
    AddAliasW("APPDATA", ToWide(saveRoot));
    AddAliasW("CLOUD", ToWide(saveRoot));
    LoadAliasFile(aliasFile);
    std::string log = saveRoot;
    if (!log.empty() && log.back() != '/')
        log += '/';
    AddAliasW("LOG", ToWide(log + "log"));
    return true;
}
} // namespace Filepath
