// The Builder over the game's own data: every level the puzzle map lists opens on its screen
// with no warning or error in the log, every catalogue item shows its looks, and the radial
// menu's draw-order buttons appear only with a selection.
#include "animation/Animation.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/CreatorPreload.h"
#include "creator/edit/CreatorActions.h"
#include "extensions/ExtensionSetup.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/PlatformExtension.h"
#include "graphicsengine/Image.h"
#include "graphicsengine/TextureManager.h"
#include "gui/AnimExt.h"
#include "gui/GUIScreen.h"
#include "gui/ListBoxExt.h"
#include "gui/ParentExt.h"
#include "gui/RadialExt.h"
#include "gui/TextExt.h"
#include "gui/TooltipExt.h"
#include "gui/Widget.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectBlueprint.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "progress/GameUtil.h"
#include "progress/LevelManager.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "support/CreatorServicesScope.h"
#include "support/ScreenTestSupport.h"
#include "util/HashString.h"
#include "util/StringPool.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
using ScreenTest::ScreenFixture;
using TestSupport::LogCapture;
namespace fs = std::filesystem;

// The names of a list of tables' text field `field` ({ { field = "a" }, ... }).
std::vector<std::string> Texts(LuaTable& table, const char* list, const char* field)
{
    std::vector<std::string> texts;
    if (!table.PushTable(list))
        return texts;
    for (int i = 1; table.PushTable(i); ++i)
    {
        std::string text;
        if (table.GetRawString(field, &text))
            texts.push_back(text);
        table.PopTable();
    }
    table.PopTable();
    return texts;
}

// A picture file decoded into its pixels; false when it cannot be.
bool LoadPicture(const fs::path& file, Image& image)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    return image.Load(bytes.data(), bytes.size(), file.filename().string()) &&
           image.GetPixels() != nullptr;
}

class BuilderShippedDataTest : public ScreenFixture
{
protected:
    void SetUp() override
    {
        SetUpScreens("data_game");
        ServeShippedData();
        ASSERT_FALSE(HasFatalFailure());
        m_services.emplace(&state);
    }
    void TearDown() override
    {
        m_services.reset();
        ScreenFixture::TearDown();
    }
    // The cursor moves to a point (no button).
    void MoveTo(float x, float y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = int(x);
        e.motion.y = int(y);
        input->HandleSDLEvent(&e);
        Pump();
    }
    void Use(Creator& builder)
    {
        target = [&builder](const InputEvent& e)
        {
            builder.HandleInput(e);
            return true;
        };
        tick = [&builder](float dt)
        {
            builder.UpdateGUI(dt);
            builder.Update();
        };
    }
    // The text a tooltip's tip shows in its child `name`.
    static std::string TipText(const TooltipExt* tooltip, const char* name)
    {
        const Widget* tip = tooltip ? tooltip->GetTipWidget() : nullptr;
        const ParentExt* parent = tip ? tip->GetExt<ParentExt>() : nullptr;
        const Widget* text = parent ? FindWidgetInList(parent->GetChildren(), name) : nullptr;
        if (!text || text->IsHidden() || !text->GetExt<TextExt>())
            return "";
        std::string out;
        for (char16_t c : text->GetExt<TextExt>()->GetText())
            out += c == u'\n' ? ' ' : char(c);
        return out;
    }
    // Whether the widget and every parent above it are shown.
    static bool Shown(const Widget* widget)
    {
        for (; widget; widget = widget->GetParent())
            if (widget->IsHidden())
                return false;
        return true;
    }
    Widget* Find(Creator& builder, const char* name)
    {
        return builder.GetScreen().GetGUI().FindWidget(name);
    }

    ScreenTest::HubGameState state;
    std::optional<TestSupport::CreatorServicesScope> m_services;
};

// The warning and error lines of a log, joined; plain progress lines are left out.
std::string Problems(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        if (line.find("Warning") != std::string::npos || line.find("rror") != std::string::npos)
            text += line;
    return text;
}
} // namespace

TEST_F(BuilderShippedDataTest, EveryPuzzleMapLevelOpensInTheBuilderWithoutAWarning)
{
    const auto levels = PuzzleMapLevels();
    ASSERT_GE(levels.size(), 15u);
    for (const auto& [hub, file] : levels)
    {
        SCOPED_TRACE(hub + "/" + file);
        state.hub = hub;
        LogCapture log;
        {
            Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
            ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path(file, file), GameUtil::LD_Game));
            PreloadResources(builder);
            EXPECT_GT(builder.GetToolbar().GetItemCount(), 0u);
            // The level's file leaves its heroes unlocked, yet the hero stays in the level: a
            // hero in the toolbar would leave a level no run can win.
            Object* hero = builder.GetCurrentHero();
            ASSERT_NE(hero, nullptr);
            EXPECT_FALSE(hero->GetExtension<LevelEditorExtension>()->IsLocked());
            const std::vector<Object*>& objects = builder.GetSimulator().GetCurrentObjects();
            EXPECT_NE(std::find(objects.begin(), objects.end(), hero), objects.end());
            for (size_t i = 0; i < builder.GetToolbar().GetItemCount(); ++i)
                EXPECT_NE(builder.GetToolbar().GetItem(i)->blueprint.rfind("vrik_", 0), 0u)
                    << builder.GetToolbar().GetItem(i)->blueprint;
            target = [&builder](const InputEvent& e)
            {
                builder.HandleInput(e);
                return true;
            };
            tick = [&builder](float dt) { builder.UpdateGUI(dt); };
            Tick(1.0f / 60.0f, 10);
            target = nullptr;
            tick = nullptr;
        }
        EXPECT_EQ(Problems(log.lines), "");
    }
}

// While a level is built the toolbar covers the bottom of the screen: nothing of the level may
// hide behind it. Every object lies wholly above the toolbar's top; a piece of ground may reach
// down behind it, but its top shows.
TEST_F(BuilderShippedDataTest, NoLevelObjectHidesBehindTheToolbar)
{
    for (const auto& [hub, file] : PuzzleMapLevels())
    {
        SCOPED_TRACE(hub + "/" + file);
        state.hub = hub;
        Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
        ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path(file, file), GameUtil::LD_Game));
        const Widget* toolbar = Find(builder, Creator::kToolbarList);
        ASSERT_NE(toolbar, nullptr);
        const float top = toolbar->GetScreenPosition().y - toolbar->GetHeight() / 2.0f;
        for (Object* object : TestSupport::LevelSimulator()->GetCurrentObjects())
        {
            const float y = static_cast<float>(object->GetPosition().y.ToDouble());
            const float half = static_cast<float>(object->GetHeight().ToDouble()) / 2.0f;
            const bool ground = object->GetExtension<PlatformExtension>() != nullptr;
            EXPECT_LE(ground ? y - half : y + half, top)
                << object->GetName() << " at " << object->GetPosition().x.ToDouble() << ", " << y
                << (ground ? ": its top" : "") << " lies behind the toolbar";
        }
    }
}

// Under each floor, cliff and gentle slope of a level the ground reaches the screen's foot, so no
// piece is a slab over a strip of the background. The gaps between pieces stay open, and so do
// the few undersides listed here.
TEST_F(BuilderShippedDataTest, TheGroundReachesTheScreensFootUnderEveryPiece)
{
    struct Open
    {
        const char* level;
        const char* piece;
        int x;
    };
    // A shelf and an overhang with room beneath them that their levels use, and the slope whose
    // pinned run ground under it would change.
    const Open open[] = {{"cave_12.vrk", "terrain_floor", 200},
                         {"bonus_05.vrk", "terrain_floor", 620},
                         {"desert_08.vrk", "terrain_ramp20", 900}};
    constexpr int kFoot = 768, kScreenWidth = 1024;
    const auto solid = [](const Object& object, int x, int y)
    { return object.GetModel()->IsPointSolid(Vector2F(Fixed(x), Fixed(y))); };
    for (const auto& [hub, file] : PuzzleMapLevels())
    {
        SCOPED_TRACE(hub + "/" + file);
        state.hub = hub;
        Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
        ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path(file, file), GameUtil::LD_Game));
        std::vector<const Object*> terrain;
        for (const Object* object : TestSupport::LevelSimulator()->GetCurrentObjects())
            if (object->GetExtension<PlatformExtension>() && object->GetModel())
                terrain.push_back(object);
        for (const Object* piece : terrain)
        {
            const std::string& name = piece->GetName();
            const int x = int(piece->GetPosition().x.ToDouble());
            if ((name != "terrain_floor" && name != "terrain_cliff" && name != "terrain_ramp20") ||
                std::any_of(std::begin(open), std::end(open),
                            [&, &level = file](const Open& o)
                            { return level == o.level && name == o.piece && x == o.x; }))
                continue;
            const int half = int(piece->GetWidth().ToDouble()) / 2;
            // A piece's rows lie within its height of its position, whatever its origin.
            const int top = int(piece->GetPosition().y.ToDouble() - piece->GetHeight().ToDouble());
            const int bottom =
                int(piece->GetPosition().y.ToDouble() + piece->GetHeight().ToDouble());
            for (int column = std::max(x - half + 2, 0);
                 column < std::min(x + half - 2, kScreenWidth); column += 8)
            {
                // The piece's underside in this column, then the ground down to the foot.
                int under = bottom;
                while (under > top && !solid(*piece, column, under - 1))
                    --under;
                for (int y = under; y < kFoot; y += 4)
                    if (std::none_of(terrain.begin(), terrain.end(),
                                     [&](const Object* t) { return solid(*t, column, y); }))
                    {
                        ADD_FAILURE() << name << " at " << x << ": background under it at "
                                      << column << ", " << y;
                        column = kScreenWidth; // one fault per piece
                        break;
                    }
            }
        }
    }
}

TEST_F(BuilderShippedDataTest, EveryCatalogueItemShowsItsLooks)
{
    LuaTable catalogue;
    ASSERT_TRUE(LevelManager::LoadDataTable(catalogue, Filepath::Path("DATA:AllObjects.lua")));
    const std::vector<std::string> items = Texts(catalogue, "allobjects", "object");
    ASSERT_GE(items.size(), 20u);
    ObjectManager* manager = ObjectManager::GetInstance();
    for (const std::string& name : items)
    {
        SCOPED_TRACE(name);
        LogCapture log;
        Object* object = manager->CreateObject(name.c_str());
        ASSERT_NE(object, nullptr);
        // As the toolbar makes its items: looks the blueprint keeps apart from its motions are
        // lent to the shown object.
        object->AddShownLooks();
        Anim::MotionModel* model = object->GetMotionModel();
        ASSERT_NE(model, nullptr);
        for (const char* look : {"toolbar", "outline"})
        {
            Anim::Motion* motion = model->GetMotion(look);
            ASSERT_NE(motion, nullptr) << look;
            motion->ReloadSprites();
            ASSERT_GT(motion->GetEntryCount(), 0u) << look;
            for (const auto& [entryName, entry] : motion->GetEntries())
            {
                ASSERT_NE(entry->animation, nullptr) << look;
                EXPECT_GT(entry->animation->FrameCount(), 0u) << look;
                for (const SpritePtr& frame : entry->animation->GetFrames())
                    EXPECT_NE(frame, nullptr) << look;
            }
        }
        // The item shows something in the toolbar, however its level instance looks.
        model->SetDefaultMotion("toolbar");
        EXPECT_NE(object->GetCurrentFrame(), nullptr);
        manager->RemoveObject(object);
        EXPECT_EQ(Problems(log.lines), "");
    }
}

// While playing, the ring round a selected item offers flip (for what faces a way) and turn,
// never the drawing order: it would change the order the run updates the objects in.
TEST_F(BuilderShippedDataTest, TheRingOffersFlipAndTurnButNeverTheDrawingOrder)
{
    Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
    ASSERT_TRUE(
        builder.Files().LoadLevel(Filepath::Path("cave_06", "cave_06.vrk"), GameUtil::LD_Game));
    const char* const order[] = {"RadialBringForwardButton", "RadialSendBackwardButton"};
    for (const char* name : order)
    {
        ASSERT_NE(Find(builder, name), nullptr) << name;
        EXPECT_FALSE(Shown(Find(builder, name))) << name << " with nothing selected";
    }
    ASSERT_NE(Find(builder, "RadialMenu")->GetExt<RadialExt>(), nullptr) << "the ring widget";
    struct Case
    {
        const char* blueprint;
        bool flip, turn;
    };
    // The hero faces a way; a treat neither turns nor faces; a box turns.
    const Case cases[] = {{"vrik", true, false}, {"treat", false, false}, {"box", false, true}};
    ObjectManager* manager = ObjectManager::GetInstance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blueprint);
        Object* object = nullptr;
        if (std::string(c.blueprint) == "vrik")
            object = builder.GetCurrentHero();
        else
            for (Object* o : TestSupport::LevelSimulator()->GetCurrentObjects())
                if (o->GetName() == c.blueprint)
                    object = o;
        Object* made = nullptr;
        if (!object)
        {
            made = object = manager->CreateObject(c.blueprint);
            ASSERT_NE(object, nullptr);
            object->ForcePosition(Vector2F(Fixed(500), Fixed(300)));
            TestSupport::LevelSimulator()->AddObject(object);
            TestSupport::LevelSimulator()->MergePendingObjects();
        }
        object->GetExtension<LevelEditorExtension>()->SetLocked(false);
        builder.Edits().SelectObject(object);
        builder.Update();
        EXPECT_TRUE(Shown(Find(builder, "RadialMenu")));
        EXPECT_EQ(Shown(Find(builder, "RadialFlipButton")), c.flip);
        EXPECT_EQ(Shown(Find(builder, "RadialRotateButton")), c.turn);
        for (const char* name : order)
            EXPECT_FALSE(Shown(Find(builder, name))) << name << " with one object selected";
        // The menu opens at the selection, not where the screen file left it.
        const Vector2 at = Find(builder, "RadialMenu")->GetPosition();
        EXPECT_NEAR(at.x, object->GetPosition().x.ToFloat(), 1.0f);
        builder.Edits().ClearSelection();
        builder.Update();
        EXPECT_FALSE(Shown(Find(builder, "RadialMenu")));
        if (made)
            TestSupport::LevelSimulator()->RemoveObject(made);
    }
}

// An item whose slide ends over the toolbar goes into it, and out of the selection: the ring
// round it goes too, and nothing is left pointing at the item, which is gone.
TEST_F(BuilderShippedDataTest, AnItemThatSlidesIntoTheToolbarLeavesTheSelection)
{
    Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
    ASSERT_TRUE(
        builder.Files().LoadLevel(Filepath::Path("forest_01", "forest_01.vrk"), GameUtil::LD_Game));
    Object* treat = nullptr;
    for (Object* object : TestSupport::LevelSimulator()->GetCurrentObjects())
        if (object->GetName() == "treat")
            treat = object;
    ASSERT_NE(treat, nullptr);
    auto* editor = treat->GetExtension<LevelEditorExtension>();
    editor->SetLocked(false);
    builder.Edits().SelectObject(treat);
    builder.Update();
    ASSERT_TRUE(Shown(Find(builder, "RadialMenu")));
    const unsigned items = builder.GetToolbar().GetItemCount();
    editor->StartSlide(Vector2F(Fixed(500), Fixed(720)), treat->GetRawFacing());
    for (int i = 0; i < 600 && builder.GetToolbar().GetItemCount() == items; ++i)
    {
        builder.UpdateGUI(1.0f / 60.0f);
        builder.Update();
    }
    ASSERT_EQ(builder.GetToolbar().GetItemCount(), items + 1) << "the treat went into the toolbar";
    EXPECT_TRUE(builder.Edits().GetSelection().empty());
    builder.Update();
    EXPECT_FALSE(Shown(Find(builder, "RadialMenu")));
}

// Every level that brings in a mechanic opens with a hint panel (hidden until the level is on
// screen) whose texts are in localize.dat, and every item a level hands out first has its
// picture for the new-item dialog.
TEST_F(BuilderShippedDataTest, MechanicLevelsCarryAHintAndNewItemsTheirPictures)
{
    std::set<std::string> strings;
    {
        std::ifstream in(TestSupport::SourcePath("data/localize.dat"));
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#')
                strings.insert("$" + line.substr(0, line.find(' ')));
    }
    const std::vector<std::string> taught = {"forest_01", "forest_03", "forest_05", "forest_06",
                                             "forest_07", "desert_06", "desert_08", "desert_09",
                                             "desert_14", "desert_11", "cave_06",   "cave_09",
                                             "cave_10",   "cave_12",   "peaks_02",  "peaks_10"};
    for (const auto& [hub, file] : PuzzleMapLevels())
    {
        const std::string name = file.substr(0, file.size() - 4);
        SCOPED_TRACE(name);
        state.hub = hub;
        Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
        ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path(file, file), GameUtil::LD_Game));
        GUIScreen* script = builder.Script().GetScreen();
        const bool teaches = std::find(taught.begin(), taught.end(), name) != taught.end();
        if (!script)
        {
            EXPECT_FALSE(teaches) << "no level script";
            continue;
        }
        const Widget* hint = script->FindWidget("TutorialHint");
        EXPECT_EQ(hint != nullptr, teaches);
        if (hint)
        {
            EXPECT_TRUE(hint->IsHidden()) << "shown only once the level is on screen";
            for (const char* part : {"TutorialHintTitle", "TutorialHintText", "TutorialHintClose"})
            {
                const Widget* widget = script->FindWidget(part);
                const TextExt* text = widget ? widget->GetExt<TextExt>() : nullptr;
                ASSERT_NE(text, nullptr) << part;
                // A "$<number>" reference (unresolved without the string pool) is in the file.
                const std::u16string& shown = text->GetText();
                const std::string id(shown.begin(), shown.end());
                EXPECT_FALSE(id.empty()) << part;
                if (!id.empty() && id[0] == '$')
                {
                    EXPECT_TRUE(strings.count(id)) << part << " " << id;
                }
            }
        }
        // The items it hands out first: their pictures exist.
        LuaTable& table = script->GetLuaTable();
        ASSERT_TRUE(table.PushTable("Tutorial"));
        if (table.PushTable("items"))
        {
            for (int i = 1; table.PushTable(i); ++i)
            {
                std::string item;
                EXPECT_TRUE(table.GetRawString("name", &item));
                EXPECT_TRUE(fs::exists(
                    TestSupport::SourcePath("data/data_game/animations/newitem/" + item + ".anim")))
                    << item;
                table.PopTable();
            }
            table.PopTable();
        }
        table.PopTable();
    }
}

// Every object goes by one name: the new-item box a level opens for it is titled with the name
// its tooltip gives, and no text the player reads uses a name the objects no longer go by.
TEST_F(BuilderShippedDataTest, EveryObjectGoesByOneName)
{
    const StringPool* strings = StringPool::GetInstance();
    ASSERT_NE(strings, nullptr);
    ObjectManager* manager = ObjectManager::GetInstance();
    const std::regex handOut(R"re(Tutorial\.NewItem\("(\w+)", "(\$\d+)", "(\$\d+)"\))re");
    int items = 0;
    for (const auto& entry :
         fs::directory_iterator(TestSupport::SourcePath("data/loose/data/levels/game")))
    {
        if (entry.path().extension() != ".lua")
            continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        for (std::sregex_iterator it(text.begin(), text.end(), handOut), end; it != end; ++it)
        {
            const std::string item = (*it)[1];
            SCOPED_TRACE(entry.path().filename().string() + ": " + item);
            Object* object = manager->CreateObject(item.c_str());
            ASSERT_NE(object, nullptr);
            std::string name = object->GetBlueprint()->helpTextHeader;
            manager->RemoveObject(object);
            ASSERT_FALSE(name.empty());
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            EXPECT_EQ(std::string(strings->Resolve((*it)[2].str().c_str())), "New item: " + name);
            ++items;
        }
    }
    EXPECT_GE(items, 20);
    // Names retired for the ones above: the gate and trapdoor are one trapdoor, the yakky is goo,
    // the jumper is no crate, the terrain pieces and parts have their own names.
    const std::regex retired(R"re(\b(yakky|gates?|crate|attachable|terrain|bitter|honey)\b)re",
                             std::regex::icase);
    std::ifstream in(TestSupport::SourcePath("data/localize.dat"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
        {
            EXPECT_FALSE(std::regex_search(line, retired)) << line;
        }
}

// The pointer over a clickable with a hot key shows which key: a key cap with its name on it,
// not a blank label.
TEST_F(BuilderShippedDataTest, TheHotKeyPicturesNameTheirKeys)
{
    for (const char* key : {"key_shift_l", "key_shift_r", "key_ctrl_l", "key_ctrl_r"})
    {
        SCOPED_TRACE(key);
        std::ifstream in(
            TestSupport::SourcePath(
                std::string("data/data_common/animations/gui/tooltip/keyboard/") + key + ".png"),
            std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        Image image;
        ASSERT_TRUE(image.Load(bytes.data(), bytes.size(), key));
        ASSERT_NE(image.GetPixels(), nullptr);
        int ink = 0, cap = 0;
        const int inside = (image.GetWidth() - 8) * (image.GetHeight() - 8);
        for (int y = 4; y < image.GetHeight() - 4; ++y)
            for (int x = 4; x < image.GetWidth() - 4; ++x)
            {
                const uint8_t* px = image.GetPixels() + (size_t(y) * image.GetWidth() + x) * 4;
                if (px[3] > 200 && px[0] < 120)
                    ++ink;
                else if (px[3] > 200 && px[0] > 220)
                    ++cap;
            }
        EXPECT_GT(ink, inside / 20) << "the key's name is written on it";
        EXPECT_GT(cap, inside / 2) << "on a light cap";
    }
}

// The new-item box shows each item sharp: its picture is as large as the box draws it, and the
// item on it is drawn at that size, not a small toolbar picture grown into it. Growing a picture
// by nearest neighbour by a factor s repeats about 1 - 1/s of its columns and as many of its
// rows; a drawn one repeats few of both at once (a flat shape repeats along one way only).
TEST_F(BuilderShippedDataTest, TheNewItemPicturesAreSharpAtTheSizeTheBoxDrawsThem)
{
    int drawnWidth = 0, drawnHeight = 0;
    {
        Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
        const Widget* image = Find(builder, "NewItemImage");
        ASSERT_NE(image, nullptr);
        drawnWidth = int(image->GetWidth());
        drawnHeight = int(image->GetHeight());
    }
    ASSERT_GE(drawnWidth, 64);
    int pictures = 0;
    for (const auto& entry :
         fs::directory_iterator(TestSupport::SourcePath("data/data_game/animations/newitem")))
    {
        if (entry.path().extension() != ".png")
            continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++pictures;
        Image image;
        ASSERT_TRUE(LoadPicture(entry.path(), image));
        const int w = image.GetWidth(), h = image.GetHeight();
        EXPECT_GE(w, drawnWidth);
        EXPECT_GE(h, drawnHeight);
        const auto pixel = [&](int x, int y)
        {
            const uint8_t* p = image.GetPixels() + (size_t(y) * w + x) * 4;
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24;
        };
        // The badge's colour is the most common one; the item is what differs from it inside
        // the badge's rim.
        std::map<uint32_t, int> counts;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ++counts[pixel(x, y)];
        const uint32_t badge =
            std::max_element(counts.begin(), counts.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; })
                ->first;
        const float cx = w / 2.0f, cy = h / 2.0f, inside = std::min(w, h) * (0.5f - 1.0f / 16);
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                if (dx * dx + dy * dy < inside * inside && pixel(x, y) != badge)
                {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
            }
        ASSERT_GT(x1, x0 + 4) << "an item on the badge";
        ASSERT_GT(y1, y0 + 4) << "an item on the badge";
        int sameColumns = 0, sameRows = 0;
        for (int x = x0; x < x1; ++x)
        {
            bool same = true;
            for (int y = y0; y <= y1 && same; ++y)
                same = pixel(x, y) == pixel(x + 1, y);
            sameColumns += same;
        }
        for (int y = y0; y < y1; ++y)
        {
            bool same = true;
            for (int x = x0; x <= x1 && same; ++x)
                same = pixel(x, y) == pixel(x, y + 1);
            sameRows += same;
        }
        // At most what growing by about a sixth would repeat both ways (0.15 * 0.15).
        const double columns = double(sameColumns) / (x1 - x0), rows = double(sameRows) / (y1 - y0);
        EXPECT_LT(columns * rows, 0.15 * 0.15)
            << sameColumns << " of " << x1 - x0 << " columns and " << sameRows << " of " << y1 - y0
            << " rows repeat their neighbour: the item is a small picture grown";
    }
    EXPECT_GE(pictures, 20);
}

// The ball looks like a ball, in the new-item box and on the toolbar: across its middle the red
// is crossed by a narrow seam at most, not by a light bar from rim to rim as on a road sign.
TEST_F(BuilderShippedDataTest, TheBallIsDrawnAsABallNotAsARoadSign)
{
    for (const char* picture :
         {"data/data_game/animations/newitem/ball.png", "data/data_common/images/ball_small.png"})
    {
        SCOPED_TRACE(picture);
        Image image;
        ASSERT_TRUE(LoadPicture(TestSupport::SourcePath(picture), image));
        const int w = image.GetWidth(), h = image.GetHeight();
        // The middle fifth of the rows: from the first red pixel to the last, the longest run
        // of light (white or cream) ones; the row where it is longest for its width.
        int rows = 0, worstRow = -1, worstBar = 0, worstWidth = 1;
        for (int y = h * 2 / 5; y <= h * 3 / 5; ++y)
        {
            const uint8_t* row = image.GetPixels() + size_t(y) * w * 4;
            const auto red = [row](int x)
            {
                const uint8_t* p = row + x * 4;
                return p[3] > 200 && p[0] > p[1] + 60 && p[0] > p[2] + 60;
            };
            const auto light = [row](int x)
            {
                const uint8_t* p = row + x * 4;
                return p[3] > 200 && p[0] > 190 && p[1] > 170 && p[2] > 130;
            };
            int first = 0, last = w - 1;
            while (first < w && !red(first))
                ++first;
            while (last > first && !red(last))
                --last;
            if (last - first < w / 4)
                continue;
            ++rows;
            int bar = 0;
            for (int x = first, run = 0; x <= last; ++x)
            {
                run = light(x) ? run + 1 : 0;
                bar = std::max(bar, run);
            }
            if (bar * worstWidth > worstBar * (last - first + 1))
            {
                worstRow = y;
                worstBar = bar;
                worstWidth = last - first + 1;
            }
        }
        EXPECT_LT(worstBar * 2, worstWidth) << "row " << worstRow << ": a light bar " << worstBar
                                            << " of " << worstWidth << " pixels across the red";
        EXPECT_GE(rows, h / 10) << "a red ball across the middle";
    }
}

// The fan reads as a fan before it blows, in the level, on the toolbar and in the new-item box:
// the dark blades of its rotor lie across its grille, where a plain blue slab has none.
TEST_F(BuilderShippedDataTest, TheFanShowsItsRotorBeforeItBlows)
{
    for (const char* picture :
         {"data/data_common/images/fan.png", "data/data_game/animations/newitem/fan.png"})
    {
        SCOPED_TRACE(picture);
        Image image;
        ASSERT_TRUE(LoadPicture(TestSupport::SourcePath(picture), image));
        const int w = image.GetWidth(), h = image.GetHeight();
        // The row with the most dark blue pixels (the blades), against the fan's blue there.
        int bestDark = 0, bestBlue = 0;
        for (int y = 0; y < h; ++y)
        {
            int dark = 0, blue = 0;
            for (int x = 0; x < w; ++x)
            {
                const uint8_t* p = image.GetPixels() + (size_t(y) * w + x) * 4;
                if (p[3] < 200 || p[2] < p[0] + 20)
                    continue;
                ++blue;
                if (p[0] + p[1] + p[2] < 180)
                    ++dark;
            }
            if (dark > bestDark)
            {
                bestDark = dark;
                bestBlue = blue;
            }
        }
        EXPECT_GE(bestDark * 10, bestBlue * 4) << "no blades across the fan";
        EXPECT_GE(bestDark, 8);
    }
}

// Every object a player can place (the catalogue and the heroes) explains itself: a header and a
// help line, both looked up in the game's strings.
TEST_F(BuilderShippedDataTest, EveryPlaceableBlueprintHasALocalisedHeaderAndHelpLine)
{
    LuaTable catalogue;
    ASSERT_TRUE(LevelManager::LoadDataTable(catalogue, Filepath::Path("DATA:AllObjects.lua")));
    std::vector<std::string> items = Texts(catalogue, "allobjects", "object");
    for (const char* hero : {"hero", "vrik_happy", "vrik_scared", "vrik_angry"})
        items.emplace_back(hero);
    ObjectManager* manager = ObjectManager::GetInstance();
    for (const std::string& name : items)
    {
        SCOPED_TRACE(name);
        Object* object = manager->CreateObject(name.c_str());
        ASSERT_NE(object, nullptr);
        const ObjectBlueprint* blueprint = object->GetBlueprint();
        ASSERT_NE(blueprint, nullptr);
        for (const std::string* text : {&blueprint->helpTextHeader, &blueprint->helpTextTip})
        {
            EXPECT_FALSE(text->empty());
            EXPECT_NE(text->front(), '$') << "a string of localize.dat: " << *text;
            EXPECT_EQ(text->find(StringPool::kMissingText), std::string::npos);
        }
        manager->RemoveObject(object);
    }
}

// Hovering a toolbar item shows its tooltip over it; hovering an object of the level shows the
// object's tooltip at the object; a run hides it.
TEST_F(BuilderShippedDataTest, ToolbarItemsAndLevelObjectsShowTheirTooltips)
{
    Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
    ASSERT_TRUE(
        builder.Files().LoadLevel(Filepath::Path("forest_01", "forest_01.vrk"), GameUtil::LD_Game));
    Use(builder);
    Tick(1.0f / 60.0f, 30);
    ListBoxExt* list = Find(builder, "ConveyerListBox")->GetExt<ListBoxExt>();
    ASSERT_GT(list->GetItemCount(), 0);
    Widget* item = list->GetItem(0);
    TooltipExt* itemTip = item->GetExt<TooltipExt>();
    ASSERT_NE(itemTip, nullptr);
    EXPECT_EQ(TipText(itemTip, "ItemTTHeader"), "Ground piece");
    EXPECT_EQ(TipText(itemTip, "ItemTTBody"), "A flat piece of ground to walk on.");
    EXPECT_LT(itemTip->GetOffset().y, -itemTip->GetTipWidget()->GetHeight() + 1.0f)
        << "the tip stands above the item";
    const Vector2 centre = CentreOf(item);
    MoveTo(centre.x, centre.y);
    Tick(1.0f / 60.0f, 40); // past the delay
    EXPECT_TRUE(itemTip->IsShown());
    EXPECT_EQ(builder.GetTooltip().GetTarget(), nullptr) << "over a button the level is not asked";

    // The level's first treat (at 300, 572).
    Object* treat = nullptr;
    for (Object* object : TestSupport::LevelSimulator()->GetCurrentObjects())
        if (object->GetName() == "treat" && !treat)
            treat = object;
    ASSERT_NE(treat, nullptr);
    MoveTo(treat->GetPosition().x.ToFloat(), treat->GetPosition().y.ToFloat());
    Tick(1.0f / 60.0f, 40);
    EXPECT_FALSE(itemTip->IsShown());
    EXPECT_EQ(builder.GetTooltip().GetTarget(), treat);
    TooltipExt* levelTip = builder.GetTooltip().GetWidget();
    ASSERT_NE(levelTip, nullptr);
    EXPECT_TRUE(levelTip->IsShown());
    EXPECT_EQ(TipText(levelTip, "ItemTTHeader"), "Treat");
    EXPECT_EQ(TipText(levelTip, "ItemTTBody"),
              "Collect all three treats in a level to earn unlock credits.");
    builder.Play().StartSimulation();
    Tick(1.0f / 60.0f, 2);
    EXPECT_EQ(builder.GetTooltip().GetTarget(), nullptr) << "a run has no tooltip";
    builder.Play().StopSimulation();
}

// The tray of a run: an icon per treat of the level, in a centred row, outlined until its treat
// is collected; collecting fills it with a puff at the icon, and the end of the run resets it.
TEST_F(BuilderShippedDataTest, TheTrayShowsTheLevelsTreatsAndFillsAsTheyAreCollected)
{
    TestSupport::EffectsScope effects;
    // The level's script (its hint and new item) calls the game library, as in the game.
    InstallLuaLibGame();
    Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
    ASSERT_TRUE(
        builder.Files().LoadLevel(Filepath::Path("forest_01", "forest_01.vrk"), GameUtil::LD_Game));
    Use(builder);
    LogCapture log;
    Tick(1.0f / 60.0f, 2);
    Widget* group = Find(builder, "CollectiblesGroup");
    ASSERT_NE(group, nullptr);
    const auto icons = [group]
    {
        std::vector<Widget*> out;
        for (const auto& child : group->GetExt<ParentExt>()->GetChildren())
            out.push_back(child.get());
        return out;
    };
    const auto iconOf = [](Widget* widget)
    {
        const AnimExt* anim = widget->GetExt<AnimExt>();
        return anim && anim->GetAnimation() ? anim->GetAnimation()->GetPath() : std::string();
    };
    ASSERT_EQ(icons().size(), 3u);
    EXPECT_FLOAT_EQ(icons()[0]->GetPosition().x, -icons()[2]->GetPosition().x);
    EXPECT_FLOAT_EQ(icons()[1]->GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(icons()[2]->GetPosition().x, icons()[2]->GetWidth()) << "one icon apart";
    EXPECT_LT(icons()[0]->GetPosition().x, icons()[1]->GetPosition().x);
    // On screen each icon is where it is drawn, the tray's place plus its own, so the puff below
    // starts at the icon and not near the screen's corner.
    const Vector2 tray = group->GetScreenPosition();
    ASSERT_GT(tray.x, 100.0f);
    ASSERT_GT(tray.y, 20.0f);
    for (Widget* icon : icons())
    {
        EXPECT_FLOAT_EQ(icon->GetScreenPosition().x, tray.x + icon->GetPosition().x);
        EXPECT_FLOAT_EQ(icon->GetScreenPosition().y, tray.y + icon->GetPosition().y);
    }
    for (Widget* icon : icons())
        EXPECT_NE(iconOf(icon).find("treat/treat_outline.anim"), std::string::npos);
    EXPECT_FALSE(Shown(group)) << "only a run shows the tray";
    builder.Play().StartSimulation();
    EXPECT_TRUE(Shown(group));
    builder.GetCollectibles().CollectItem(HashString("treat"));
    EXPECT_NE(iconOf(icons()[0]).find("treat/treat_toolbar.anim"), std::string::npos);
    const FXHandle& puff = builder.GetCollectibles().GetIcons()[0].effect;
    ASSERT_TRUE(puff.IsValid()) << "World/puff";
    EXPECT_EQ(puff.GetEffectPosition(), icons()[0]->GetScreenPosition()) << "at the icon";
    EXPECT_TRUE(builder.GetCollectibles().IsAnimating());
    EXPECT_NE(iconOf(icons()[1]).find("treat/treat_outline.anim"), std::string::npos);
    builder.Play().StopSimulation();
    EXPECT_FALSE(Shown(group));
    for (Widget* icon : icons())
        EXPECT_NE(iconOf(icon).find("treat/treat_outline.anim"), std::string::npos);
    EXPECT_EQ(Problems(log.lines), "");
}

// In the Builder a level's own pieces stay where they are: pressing a locked treat, goal or
// trapdoor (a board, no platform) answers with the lock effect and "vrik2/GUI/click_no",
// pressing a locked platform (terrain) does nothing at all.
TEST_F(BuilderShippedDataTest, PressingALockedPlatformStaysSilentAndOtherLockedPiecesRefuse)
{
    Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
    ASSERT_TRUE(
        builder.Files().LoadLevel(Filepath::Path("cave_06", "cave_06.vrk"), GameUtil::LD_Game));
    Use(builder);
    Tick(1.0f / 60.0f, 30);
    const struct
    {
        const char* blueprint;
        bool refusedAloud;
    } cases[] = {{"terrain_floor", false}, {"trapdoor", true}, {"treat", true}, {"goal", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.blueprint);
        Object* piece = nullptr;
        for (Object* object : TestSupport::LevelSimulator()->GetCurrentObjects())
            if (object->GetName() == c.blueprint && !piece)
                piece = object;
        ASSERT_NE(piece, nullptr);
        MoveTo(piece->GetPosition().x.ToFloat(), piece->GetPosition().y.ToFloat());
        ASSERT_EQ(builder.Edits().GetObjectUnderMouse(), piece);
        sound->played.clear();
        builder.Edits().PickUpObject();
        EXPECT_EQ(builder.Edits().GetCurrentAction(), nullptr) << "the piece stays";
        const bool refused = std::find(sound->played.begin(), sound->played.end(),
                                       "vrik2/GUI/click_no") != sound->played.end();
        EXPECT_EQ(refused, c.refusedAloud);
    }
}

// The preload leaves the default picture resident, ready to stand in for anything late.
TEST_F(BuilderShippedDataTest, ThePreloadKeepsTheDefaultPictureResident)
{
    Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
    ASSERT_TRUE(
        builder.Files().LoadLevel(Filepath::Path("forest_01", "forest_01.vrk"), GameUtil::LD_Game));
    const TexturePtr fallback = TextureManager::GetInstance()->FindTexture("");
    ASSERT_NE(fallback, nullptr);
    fallback->GetImage()->SetEvictable(true);
    PreloadResources(builder);
    EXPECT_FALSE(fallback->GetImage()->IsEvictable());
}

// Every platform, whatever its blueprint, may reach further below the toolbar's line the taller
// it is (a 200-unit wall: 32 more); other objects count from the line itself.
TEST_F(BuilderShippedDataTest, TallPlatformsOfEveryKindReachFurtherOverTheToolbarLine)
{
    Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
    ASSERT_TRUE(
        builder.Files().LoadLevel(Filepath::Path("cave_06", "cave_06.vrk"), GameUtil::LD_Game));
    ObjectManager* manager = ObjectManager::GetInstance();
    Object* wall = manager->CreateObject("terrain_wall");
    Object* treat = manager->CreateObject("treat");
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(treat, nullptr);
    ASSERT_GE(wall->GetHeight(), Fixed(128));
    const float line =
        Find(builder, "BottomGroup")->GetPosition().y + EditControl::kToolbarDropOffset;
    const struct
    {
        Object* object;
        float below;
        bool over;
    } cases[] = {
        {wall, 10.0f, false}, {wall, 32.0f, true}, {treat, 0.0f, true}, {treat, -1.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object->GetName() + " " + std::to_string(c.below));
        c.object->ForcePosition(Vector2F(Fixed(500), Fixed(line + c.below)));
        EXPECT_EQ(builder.Edits().IsAnyObjectOverToolbar({c.object}), c.over);
    }
    manager->RemoveObject(wall);
    manager->RemoveObject(treat);
}

// The radial flip button points the way a flip would turn the selected object: mirrored while
// the object is not flipped.
TEST_F(BuilderShippedDataTest, TheFlipButtonIsMirroredForAnUnflippedSelection)
{
    Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
    ASSERT_TRUE(
        builder.Files().LoadLevel(Filepath::Path("cave_06", "cave_06.vrk"), GameUtil::LD_Game));
    Object* hero = builder.GetCurrentHero();
    ASSERT_NE(hero, nullptr);
    hero->GetExtension<LevelEditorExtension>()->SetLocked(false);
    const AnimExt* flip = Find(builder, "RadialFlipButton")->GetExt<AnimExt>();
    ASSERT_NE(flip, nullptr);
    for (bool flipped : {false, true, false})
    {
        SCOPED_TRACE(flipped ? "flipped" : "not flipped");
        hero->SetFlipped(flipped);
        builder.Edits().ClearSelection();
        builder.Update();
        builder.Edits().SelectObject(hero);
        builder.Update();
        ASSERT_TRUE(Shown(Find(builder, "RadialFlipButton")));
        EXPECT_EQ(flip->IsFlipped(), !flipped);
    }
}
