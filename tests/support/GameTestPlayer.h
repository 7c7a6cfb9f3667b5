// One player for the game tests: a save root with its own local store, cloud files and path
// aliases, and a workshop folder that players on one machine may share.
#pragma once

#include "platform/PersistentStorage.h"
#include "platform/StoreClient.h"
#include "progress/CustomLevelLibrary.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GameTest
{
class TestPlayer
{
public:
    // `root` ends with "/". Registers APPDATA and CLOUD for this player (one player at a time).
    TestPlayer(const std::string& root, const std::string& workshopFolder);
    ~TestPlayer();

    IStoreClient* Store() { return m_store.get(); }
    // Runs the store's callback pump until `done` answers true; false when it never does.
    bool Pump(const std::function<bool()>& done, int maxFrames = 500);
    // The libraries of kind 0 (CLOUD:Custom Levels\) and 4 (APPDATA:Workshop\), loaded.
    CustomLevelLibrary custom;
    CustomLevelLibrary workshop;
    CustomLevelLibrary* Library(int kind);

    const std::string root;

private:
    std::unique_ptr<IStoreClient> m_store;
    std::unique_ptr<PersistentStorage> m_storage;
};

// The bytes of a level file: the preview head (a 189 x 142 picture of one colour, green unless
// another is given) when asked for, then the table "Level" with the name and the collectibles
// "c1", "c2", ...
std::vector<uint8_t> MakeLevelFile(const std::wstring& name,
                                   const std::vector<std::string>& collectibles, bool preview,
                                   const std::array<uint8_t, 3>& colour = {40, 160, 90});
std::vector<uint8_t> Bytes(const std::string& text);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// A compiled Lua chunk of the text.
std::vector<uint8_t> CompileToBytecode(const std::string& text);
} // namespace GameTest
