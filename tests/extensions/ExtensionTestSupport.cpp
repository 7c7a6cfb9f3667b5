// The extension tests' fixture.
#include "ExtensionTestSupport.h"

#include "animation/AnimationFormat.h"
#include "animation/LuaLibAnimation.h"
#include "extensions/ExtensionServices.h"
#include "extensions/ExtensionSetup.h"
#include "extensions/LuaLibExtensions.h"
#include "fxengine/LuaLibFX.h"
#include "graphicsengine/ImageWriter.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "script/LuaLibManager.h"
#include "sound/AudioOutput.h"
#include "sound/SoundEventSystem.h"

#include <cctype>
#include <filesystem>
#include <fstream>

namespace ExtensionTest
{
// Gives each test a scratch copy of the game's data with the managers built around it, and takes
// them down afterwards. SetUp brings up the script libraries, rendering, objects, registry, sound
// and effects in that order, and TearDown works roughly backwards through them. The write helpers
// put files under m_dataDir, so they need SetUp to have run. Sounds and service requests end up in
// lists that a test reads back.
RecordingSound::RecordingSound()
    : SoundInterpreter(std::make_unique<Sound::SilentAudioOutput>(), Sound::CreateRepoFileSource())
{
}

// Appends one entry to each list, so index i in events, loudness and positions describes the same
// call. A null event is kept as an empty string and a null position as a default vector, which
// keeps the lists equally long.
void RecordingSound::PlayPatch(const char* event, int, float level, const Vector2* position)
{
    events.push_back(event ? event : "");
    loudness.push_back(level);
    positions.push_back(position ? *position : Vector2());
}

void ExtensionFixture::SetUp()
{
    SetDebugOutputEnabled(false);
    m_dataDir = UseGameDataCopy("ext");
    GuidPool::ResetAll();
    LuaLibManager::Create();
    InstallLuaLibAnimation();
    InstallLuaLibObject();
    InstallLuaLibFX();
    InstallLuaLibExtensions();
    StartRendering();
    ObjectManager::Create();
    ExtensionRegistry::Create();
    InstallGameplayExtensions();
    InitializeRegisterExtensionsModule();
    auto sound = std::make_unique<RecordingSound>();
    // The raw pointer is taken before the move below empties the unique_ptr. The scope owns the
    // recorder from then on, and m_sound is usable until that scope is reset.
    m_sound = sound.get();
    m_soundScope = std::make_unique<SoundInterpreterScope>(std::move(sound));
    InitFXEngine(m_sound);
    m_requests = RequestLog();
    // The callback captures this fixture, so TearDown has to remove it before the fixture goes
    // away.
    ExtensionServices::SetRequestObserver(
        [this](ExtensionServices::Request kind, const std::string& name, const Vector2&)
        {
            switch (kind)
            {
            case ExtensionServices::Request::Effect:
                m_requests.effects.push_back(name);
                break;
            case ExtensionServices::Request::Sound:
                m_requests.sounds.push_back(name);
                break;
            case ExtensionServices::Request::Achievement:
                m_requests.achievements.push_back(name);
                break;
            }
        });
}

void ExtensionFixture::TearDown()
{
    ExtensionServices::SetRequestObserver(nullptr);
    // Objects are removed while ObjectManager still exists, and FXManager goes before the sound
    // scope because it plays through m_sound.
    for (Object* object : m_created)
        ObjectManager::GetInstance()->RemoveObject(object);
    m_created.clear();
    FXManager::Destroy();
    m_soundScope.reset();
    m_sound = nullptr;
    ExtensionRegistry::Destroy();
    UninstallGameplayExtensions();
    ObjectManager::Destroy();
    StopRendering();
    LuaLibManager::Destroy();
    GuidPool::ResetAll();
}

void ExtensionFixture::StartRendering()
{
    TextureManager::Create();
    SpriteManager::Create();
}

void ExtensionFixture::StopRendering()
{
    SpriteManager::Destroy();
    TextureManager::Destroy();
}

void ExtensionFixture::WriteBlueprint(const std::string& name, const std::string& text)
{
    std::filesystem::create_directories(m_dataDir + "objects");
    std::ofstream(m_dataDir + "objects/" + name + ".lua") << text;
}

void ExtensionFixture::WriteExtensionDefaults(const std::string& name, const std::string& text)
{
    // The file name is lower-cased: InternalForceExtension goes to
    // extensions/internalforceextension.lua. The unsigned char cast keeps std::tolower defined for
    // negative char values.
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::filesystem::create_directories(m_dataDir + "extensions");
    std::ofstream(m_dataDir + "extensions/" + lower + ".lua") << text;
    InitializeRegisterExtensionsModule();
}

Object* ExtensionFixture::Create(const char* blueprint)
{
    Object* object = ObjectManager::GetInstance()->CreateObject(blueprint);
    // A failed creation hands null back to the test and is not listed, so no null from here
    // reaches RemoveObject in TearDown.
    if (object)
        m_created.push_back(object);
    return object;
}
void ExtensionFixture::WritePicture(const std::string& name, int width, int height,
                                    const std::function<bool(int, int)>& solid)
{
    gfx::RgbaPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(size_t(width) * height * 4, 255);
    // Only the alpha byte varies, at four bytes per pixel: in a picture 4 wide, pixel (1, 2) has
    // its alpha at (2 * 4 + 1) * 4 + 3 = 39.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels[(size_t(y) * width + x) * 4 + 3] = solid(x, y) ? 255 : 0;
    const std::filesystem::path path = m_dataDir + name;
    std::filesystem::create_directories(path.parent_path());
    const std::vector<uint8_t> bytes = gfx::EncodePng(picture);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void ExtensionFixture::WriteFrameList(const std::string& name, const std::vector<Frame>& frames)
{
    Anim::AnimFileLayout spec;
    for (const Frame& frame : frames)
        spec.standard.push_back({frame.originX, frame.originY, frame.picture});
    const std::vector<uint8_t> bytes = Anim::WriteAnimFile(spec);
    const std::filesystem::path path = m_dataDir + name;
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the encoded bytes as they are; text mode on Windows would expand each
    // newline byte.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
} // namespace ExtensionTest
