// Players, level files and byte helpers for the game tests.
#include "support/GameTestPlayer.h"

#include "graphicsengine/Thumbnail.h"
#include "script/LuaTable.h"
#include "support/TestSupport.h"
#include "util/CloudStorage.h"
#include "util/Filepath.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <lua.hpp>

namespace GameTest
{
// The order matters: the aliases come first because the library paths below start with them, and
// the store precedes the storage, which is handed a raw pointer to it. Both aliases name the same
// root, so the custom and workshop folders lie side by side under it.
TestPlayer::TestPlayer(const std::string& rootFolder, const std::string& workshopFolder)
    : root(rootFolder)
{
    std::filesystem::create_directories(root);
    Filepath::CreateAliasTable();
    Filepath::AddAlias("APPDATA", root.c_str());
    Filepath::AddAlias("CLOUD", root.c_str());
    m_store = CreateLocalStore(root + "store", workshopFolder);
    m_storage = std::make_unique<PersistentStorage>(root, m_store.get());
    Util::SetCloudStorage(m_storage.get());
    EXPECT_TRUE(custom.Load(Filepath::Path("CLOUD:Custom Levels\\")));
    EXPECT_TRUE(workshop.Load(Filepath::Path("APPDATA:Workshop\\")));
}

TestPlayer::~TestPlayer()
{
    // Another player may have installed its own storage since, and that one must stay in place.
    if (Util::GetCloudStorage() == m_storage.get())
        Util::SetCloudStorage(nullptr);
    // The storage was built on the store's raw pointer, so it goes before the store.
    m_storage.reset();
    m_store.reset();
    Filepath::DestroyAliasTable();
}

CustomLevelLibrary* TestPlayer::Library(int kind)
{
    return kind == 0 ? &custom : kind == 4 ? &workshop : nullptr;
}

bool TestPlayer::Pump(const std::function<bool()>& done, int maxFrames)
{
    // The condition is asked before each round of callbacks and once more after the last, so a
    // limit of 0 still asks it once and the effect of the final round is not missed.
    for (int frame = 0; frame < maxFrames; ++frame)
    {
        if (done())
            return true;
        m_store->RunCallbacks();
    }
    return done();
}

std::vector<uint8_t> MakeLevelFile(const std::wstring& name,
                                   const std::vector<std::string>& collectibles, bool preview,
                                   const std::array<uint8_t, 3>& colour)
{
    LuaTable table;
    table.CreateState({});
    table.NewTable("Level");
    table.PushTable("Level");
    const int version = 1000;
    table.SetInt("Version", &version);
    table.SetWideString("Name", name.c_str());
    // Without collectibles the key is left out of the file altogether, not written as an empty
    // table.
    if (!collectibles.empty())
    {
        table.NewTable("Collectibles");
        table.PushTable("Collectibles");
        // Keys count from 1, so index 0 becomes "c1".
        for (size_t i = 0; i < collectibles.size(); ++i)
            table.SetString(("c" + std::to_string(i + 1)).c_str(), collectibles[i].c_str());
        table.PopTable();
    }
    // Level is still the open table here, so both empty tables land inside it.
    table.NewTable("Properties");
    table.NewTable("Objects");
    table.PopTable();
    std::string text;
    EXPECT_TRUE(table.WriteTable(text, "Level"));
    std::vector<uint8_t> bytes;
    if (preview)
    {
        std::vector<uint8_t> pixels(gfx::kThumbnailWidth * gfx::kThumbnailHeight * 4);
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            pixels[i] = colour[0];
            pixels[i + 1] = colour[1];
            pixels[i + 2] = colour[2];
            pixels[i + 3] = 255;
        }
        bytes = gfx::MakeThumbnailFile(pixels);
    }
    // The table text follows the preview bytes directly; without a preview the file is the text
    // alone.
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return TestSupport::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> CompileToBytecode(const std::string& text)
{
    std::vector<uint8_t> out;
    lua_State* L = luaL_newstate();
    // Loading compiles the text without running it. Text that does not compile skips the dump, so
    // the caller gets an empty vector.
    if (luaL_loadstring(L, text.c_str()) == 0)
        lua_dump(
            L,
            [](lua_State*, const void* data, size_t size, void* user)
            {
                // The dump may arrive in several pieces, so each is appended; returning 0 tells
                // Lua to go on.
                auto* bytes = static_cast<std::vector<uint8_t>*>(user);
                bytes->insert(bytes->end(), static_cast<const uint8_t*>(data),
                              static_cast<const uint8_t*>(data) + size);
                return 0;
            },
            &out);
    lua_close(L);
    return out;
}
} // namespace GameTest
