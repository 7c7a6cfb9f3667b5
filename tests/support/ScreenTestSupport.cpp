// The screen tests' fixture.
#include "support/ScreenTestSupport.h"

#include "animation/Animation.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextPrinter.h"
#include "graphicsengine/TextureManager.h"
#include "gui/AnimExt.h"
#include "gui/SpriteExt.h"
#include "gui/TextExt.h"
#include "gui/Widget.h"
#include "progress/CustomLevelLibrary.h"
#include "progress/LevelManager.h"
#include "screens/LevelMapDialog.h"
#include "screens/PuzzleMap.h"
#include "script/LuaTable.h"
#include "support/SdlInput.h"
#include "util/Filepath.h"
#include "util/Log.h"
#include "util/StringPool.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace ScreenTest
{
namespace
{
// Links every file under `from` into the same place under `to`, making the folders.
void LinkTree(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // Folders are made for real and only files are links, so several trees can be merged into one
    // target without writing into the sources. A file already present is kept, which means the
    // tree linked first wins.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from))
    {
        const std::filesystem::path target = to / std::filesystem::relative(entry.path(), from);
        if (entry.is_directory())
            std::filesystem::create_directories(target);
        else if (!std::filesystem::exists(target))
        {
            std::filesystem::create_directories(target.parent_path());
            std::filesystem::create_symlink(entry.path(), target);
        }
    }
}
} // namespace

// Pays towards the unlockable at the cursor. A call either steps past a fully paid item, pays a
// part, or fails because the list or the credits have run out. With cost 3, 3 credits and an
// amount of 1, three calls pay and a fourth moves the cursor on.
bool FakeProgress::ObtainUnlockable(int amount)
{
    if (cursor >= unlockables.size())
        return false;
    MenuUnlockable& u = unlockables[cursor];
    // Tested before the credits, so an item already paid for, or one that costs nothing, can be
    // taken with no credits left.
    if (u.progress >= u.cost)
    {
        ++cursor;
        return true;
    }
    if (credits <= 0)
        return false;
    // The payment never exceeds the amount asked, the credits held or the rest of the price:
    // amount 5, credits 2 and 3 still owed pays 2.
    const int paid = std::min({amount, credits, u.cost - u.progress});
    u.progress += paid;
    credits -= paid;
    return true;
}

// Builds the world a screen needs, from the bottom up: the alias scope before the aliases, then
// the graphics managers, input, sound and the fakes. TearDown has to undo whatever is added here.
void ScreenFixture::SetUpScreens(const std::string& dataArchive)
{
    SetDebugOutputEnabled(getenv("SCREEN_TEST_LOG") != nullptr);
    aliases = std::make_unique<TestSupport::AliasTableScope>();
    randomState = std::make_unique<TestSupport::RandomStateScope>();
    scratch = TestSupport::MakeScratchDir("screens");
    // DATA: serves the common archive and the screen's own, as the game's packs do.
    const std::string data = scratch + "/data/";
    // The common archive is linked first, so its copy is served when both archives hold the same
    // file.
    for (const std::string& archive : {std::string("data_common"), dataArchive})
        LinkTree(TestSupport::SourcePath("data/" + archive), data);
    Filepath::RegisterAlias("DATA", data);
    Filepath::RegisterAlias("CLOUD", scratch + "/cloud/");
    Filepath::RegisterAlias("APPDATA", scratch + "/appdata/");
    Filepath::RegisterAlias("LEVELS", scratch + "/levels/");
    TextureManager::Create();
    SpriteManager::Create();
    TextPrinter::Create();
    TextPrinter::GetInstance()->Load(GetFontListPath(false));
    ViewportRecord v;
    v.windowWidth = v.viewportWidth = 1024;
    v.windowHeight = v.viewportHeight = 768;
    InputManager::Create(v);
    input = InputManager::GetInstance();
    auto recording = std::make_unique<RecordingSound>();
    // The scope takes ownership on the next line; this plain pointer lets tests read the recording
    // and is valid only while the scope lives.
    sound = recording.get();
    soundScope = std::make_unique<SoundInterpreterScope>(std::move(recording));
    // The flow and progress fakes are members registered by address, so TearDown must unregister
    // them before the fixture goes.
    SetScreenFlow(&flow);
    SetMenuProgress(&progress);
}

std::string Describe(const Rect& r)
{
    // The casts drop the fraction towards zero, so 10.9 prints as 10.
    return "(" + std::to_string(int(r.left)) + ", " + std::to_string(int(r.top)) + ")-(" +
           std::to_string(int(r.right)) + ", " + std::to_string(int(r.bottom)) + ")";
}

bool Inside(const Rect& inner, const Rect& outer)
{
    constexpr float kSlack = 1.0f;
    return inner.left >= outer.left - kSlack && inner.top >= outer.top - kSlack &&
           inner.right <= outer.right + kSlack && inner.bottom <= outer.bottom + kSlack;
}

std::optional<Rect> PictureRect(const Widget* widget)
{
    const SpriteExt* sprite = widget->GetExt<SpriteExt>();
    if (!sprite || !sprite->GetSprite())
        return std::nullopt;
    const Sprite& picture = *sprite->GetSprite();
    const Vector2 p = widget->GetScreenPosition();
    const Vector2 o = picture.GetOffset();
    const Vector2 s = sprite->GetScale();
    // The offset is the picture's anchor, scaled along with it. At x 100 with offset 10, scale 2
    // and width 50, the picture runs from 80 to 180.
    const float left = p.x - s.x * o.x, top = p.y - s.y * o.y;
    return Rect{left, top, left + s.x * float(picture.GetWidth()),
                top + s.y * float(picture.GetHeight())};
}

std::optional<Rect> AnimationRect(const Widget* widget)
{
    const AnimExt* anim = widget->GetExt<AnimExt>();
    const Anim::Animation* animation = anim ? anim->GetAnimation() : nullptr;
    if (!animation)
        return std::nullopt;
    const Vector2 p = widget->GetScreenPosition();
    const Vector2 k = anim->GetEffectiveScale();
    // Offset and size are those of the current frame, so the answer can change as the animation
    // advances.
    const Vector2 o = animation->GetCurrentOffset();
    const float left = p.x - o.x * k.x, top = p.y - o.y * k.y;
    return Rect{left, top, left + float(animation->GetCurrentWidth()) * k.x,
                top + float(animation->GetCurrentHeight()) * k.y};
}

Rect TextRect(const Widget* widget, const TextExt& text)
{
    float w = 0.0f, h = 0.0f;
    text.GetTextSize(&w, &h);
    const Vector2 p = widget->GetScreenPosition();
    // Each axis has its own flag; without it the position is the left or top edge. A text 40 wide
    // at x 100 runs from 80 to 120 when centred, otherwise from 100 to 140.
    const float left = (text.GetStyle() & TextExt::TS_Centre) ? p.x - w / 2.0f : p.x;
    const float top = (text.GetStyle() & TextExt::TS_CentreVertically) ? p.y - h / 2.0f : p.y;
    return {left, top, left + w, top + h};
}

CustomLevelLibrary* HubGameState::GetLevelLibrary(int kind)
{
    return levels ? levels->GetLevelLibrary(kind) : nullptr;
}

std::wstring HubGameState::GetLevelDisplayName(int kind, const char* fileName) const
{
    // No manager, no library of that kind or no such entry all end in an empty name.
    const CustomLevelLibrary* library = levels ? levels->GetLevelLibrary(kind) : nullptr;
    const CustomLevelEntry* entry = library ? library->FindEntry(fileName) : nullptr;
    return entry ? entry->name : std::wstring();
}

// Needs the scratch folder and aliases from SetUpScreens. Files already linked stay, so the
// screen's archives come before the named packs, and those before the loose data.
void ScreenFixture::ServeShippedData(std::initializer_list<const char*> packs)
{
    for (const char* pack : packs)
        LinkTree(TestSupport::SourcePath(std::string("data/") + pack), scratch + "/data");
    LinkTree(TestSupport::SourcePath("data/loose/data"), scratch + "/data");
    std::filesystem::create_directories(scratch + "/levels");
    // Creating the link throws if it already exists, so this can run only once per scratch folder.
    std::filesystem::create_directory_symlink(
        TestSupport::SourcePath("data/loose/data/levels/game"), scratch + "/levels/game");
    std::filesystem::create_directories(scratch + "/cloud/custom levels");
    // Remembers who made the pool, so that TearDown leaves one made elsewhere alone.
    m_ownStringPool = StringPool::GetInstance() == nullptr;
    if (m_ownStringPool)
        StringPool::Create();
    ASSERT_TRUE(
        StringPool::GetInstance()->Load(TestSupport::SourcePath("data/localize.dat").c_str()));
}

// Takes down what the setup built, roughly in reverse: the fakes are unregistered first, then
// sound, input and the graphics managers go, and the aliases last.
void ScreenFixture::TearDown()
{
    if (m_ownStringPool)
        StringPool::Destroy();
    m_ownStringPool = false;
    target = nullptr;
    tick = nullptr;
    SetScreenFlow(nullptr);
    SetMenuProgress(nullptr);
    LevelMapDialog::ForgetListState();
    PuzzleMap::ForgetHubListState();
    soundScope.reset();
    InputManager::Destroy();
    TextPrinter::Destroy();
    SpriteManager::Destroy();
    TextureManager::Destroy();
    randomState.reset();
    aliases.reset();
    SetDebugOutputEnabled(true);
}

void ScreenFixture::Pump()
{
    input->BeginFrame();
    InputEvent event;
    // The queue is drained even with no target set, so old events do not reach a target installed
    // later.
    while (input->PollEvent(event))
        if (target)
            target(event);
    input->CommitCursor();
}

void ScreenFixture::Click(float x, float y)
{
    // Move, press and release are pumped separately, so the screen meets each in a frame of its
    // own, with the cursor committed in between.
    TestSupport::SdlMove(*input, x, y);
    Pump();
    TestSupport::SdlButton(*input, 1, true);
    Pump();
    TestSupport::SdlButton(*input, 1, false);
    Pump();
}

void ScreenFixture::Key(SDL_Scancode scancode)
{
    TestSupport::SdlKey(*input, scancode);
    Pump();
}

void ScreenFixture::Type(const char* utf8)
{
    TestSupport::SdlText(*input, utf8);
    Pump();
}

void ScreenFixture::Tick(float dt, int n)
{
    // Takes n separate steps of dt, not one long step; Tick(0.1f, 5) calls the function five
    // times.
    for (int i = 0; i < n; ++i)
        if (tick)
            tick(dt);
}

Vector2 ScreenFixture::CentreOf(const Widget* widget) const
{
    const Vector2 p = widget->GetScreenPosition();
    const Vector2& a = widget->GetHitTopLeft();
    const Vector2& b = widget->GetHitBottomRight();
    // The hit corners are relative to the widget's position and need not surround it evenly:
    // position 200 with corners -30 and 50 gives 210.
    return Vector2(p.x + (a.x + b.x) / 2.0f, p.y + (a.y + b.y) / 2.0f);
}

void ScreenFixture::ClickWidget(const Widget* widget)
{
    // A failed assertion leaves only this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_NE(widget, nullptr);
    const Vector2 c = CentreOf(widget);
    Click(c.x, c.y);
}
// Walks the map's nested tables, hubs outside and puzzles inside, keeping the map's order. Every
// successful push is matched by one pop, or the next lookup would start from the wrong table.
std::vector<std::pair<std::string, std::string>> ScreenFixture::PuzzleMapLevels()
{
    std::vector<std::pair<std::string, std::string>> levels;
    LuaTable map;
    EXPECT_TRUE(LevelManager::LoadDataTable(map, Filepath::Path(LevelManager::kPuzzleMapPath)));
    if (!map.PushTable("PuzzlePieces"))
        return levels;
    // Lua arrays count from 1, and the walk ends at the first index that holds no table.
    for (int i = 1; map.PushTable(i); ++i)
    {
        std::string hub;
        map.GetRawString("name", &hub);
        if (map.PushTable("puzzles"))
        {
            for (int j = 1; map.PushTable(j); ++j)
            {
                std::string name, file;
                map.GetRawString("name", &name);
                // A puzzle without a file name of its own uses its name: "d1" becomes "d1.vrk".
                if (!map.GetRawString("filename", &file))
                    file = name + ".vrk";
                levels.emplace_back(hub, file);
                map.PopTable();
            }
            map.PopTable();
        }
        map.PopTable();
    }
    map.PopTable();
    return levels;
}
} // namespace ScreenTest
