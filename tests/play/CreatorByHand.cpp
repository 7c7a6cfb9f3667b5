// The fixture of the play tests that build by hand in the level editor and the Builder.
#include "play/CreatorByHand.h"

#include "creator/Creator.h"
#include "creator/LevelEditor.h"
#include "creator/ui/Toolbar.h"
#include "extensions/LevelEditorExtension.h"
#include "gui/GUIScreen.h"
#include "gui/ListBoxExt.h"
#include "gui/ModalExt.h"
#include "gui/ParentExt.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "play/LevelByHand.h"
#include "simulator/Simulator.h"
#include "util/Filepath.h"
#include "world/World.h"

#include <cstdlib>
#include <filesystem>

namespace Play
{
namespace
{
// Passes a screen change, a dialog or the ring may take to come.
constexpr int kPasses = 300;
// The toolbar's row, where the wheel turns it.
const Vector2 kToolbarRow(512.0f, 728.0f);
} // namespace

bool CreatorByHand::StartGame()
{
    Start();
    return !IsSkipped() && !HasFatalFailure();
}

bool CreatorByHand::OpenEditor(const std::string& name)
{
    Edit(name);
    return !HasFatalFailure();
}

bool CreatorByHand::OpenLevel(const std::string& hub, const std::string& name, int directory)
{
    Open(hub, name, directory);
    return !HasFatalFailure();
}

void CreatorByHand::Start()
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
    game.reset();
    root = TestSupport::MakeScratchDir("creator-by-hand");
    game.emplace(root + "/save", std::initializer_list<const char*>{"-nometrics"});
    ASSERT_TRUE(game->Settle()) << "the main menu never came";
}

void CreatorByHand::TearDown()
{
    game.reset();
    for (const std::string& line : log.lines)
        if (line.find("Error:Fatal") != std::string::npos)
            ADD_FAILURE() << line;
}

std::string CreatorByHand::AppData() const
{
    return Filepath::Lookup("APPDATA");
}

void CreatorByHand::Edit(const std::string& name)
{
    World& world = game->GetWorld();
    world.SetCurrentHub("LevelEditor");
    world.RequestLevelEditor(Filepath::Path(name, name + ".vrk"));
    ASSERT_TRUE(game->Settle());
    ASSERT_NE(Editor(), nullptr) << "the level editor did not open";
    // The help box comes the first time; it goes on its close button once it rests.
    const auto resting = [this]
    {
        const Widget* box = Gui().FindWidget("LevelEditorHelpBox");
        const ModalExt* modal = box ? box->GetExt<ModalExt>() : nullptr;
        return modal && modal->IsOpen() && !modal->IsOpening();
    };
    ASSERT_TRUE(game->RunUntil(resting, kPasses)) << "no help box";
    game->Click(*Shown("LevelEditorHelpBoxCloseButton"));
    ASSERT_TRUE(game->RunUntil([this] { return !Gui().HasOpenModal(); }, kPasses));
    Rest();
}

void CreatorByHand::Open(const std::string& hub, const std::string& name, int directory)
{
    World& world = game->GetWorld();
    world.SetCurrentHub(hub.c_str());
    world.RequestLevel(Filepath::Path(name, name + ".vrk"), directory);
    ASSERT_TRUE(game->Settle());
    ASSERT_NE(game->GetBuilder(), nullptr) << "the level did not open in the Builder";
    // The level's screen takes clicks once it has faded in.
    game->RunUntil([this] { return !Gui().IsFadeActive(); }, kPasses);
    Rest();
}

Creator* CreatorByHand::Current() const
{
    World& world = game->GetWorld();
    if (world.GetState() != World::kCreator || world.GetPendingTransition() != World::kNoTransition)
        return nullptr;
    return world.GetCreator();
}

LevelEditor* CreatorByHand::Editor() const
{
    return dynamic_cast<LevelEditor*>(Current());
}

GUIScreen& CreatorByHand::Gui() const
{
    return Current()->GetScreen().GetGUI();
}

std::optional<Vector2> CreatorByHand::Shown(const std::string& widget) const
{
    return Current() ? Play::Shown(&Gui(), widget) : std::nullopt;
}

std::optional<Vector2> CreatorByHand::ToolbarItem(const std::string& blueprint)
{
    Creator* creator = Current();
    if (!creator)
        return std::nullopt;
    Toolbar& toolbar = creator->GetToolbar();
    int index = -1;
    for (unsigned i = 0; i < toolbar.GetItemCount() && index < 0; ++i)
        if (const Toolbar::Item* item = toolbar.GetItem(static_cast<int>(i));
            item && item->blueprint == blueprint)
            index = static_cast<int>(i);
    Widget* list = Gui().FindWidget(Creator::kToolbarList);
    const ParentExt* items = list ? list->GetExt<ParentExt>() : nullptr;
    const ListBoxExt* box = list ? list->GetExt<ListBoxExt>() : nullptr;
    if (index < 0 || !items || !box || index >= static_cast<int>(items->GetChildren().size()))
        return std::nullopt;
    const Widget* slot = items->GetChildren()[static_cast<size_t>(index)].get();
    for (int turn = 0; turn < 60; ++turn)
    {
        const Vector2 at = slot->GetScreenPosition();
        if (!slot->IsHidden() && at.x > 40.0f && at.x < 984.0f)
            return at;
        game->MoveTo(kToolbarRow);
        game->Wheel(index < box->GetFirst() + 1 ? 1 : -1);
        Rest(10);
    }
    return std::nullopt;
}

Object* CreatorByHand::Newest(const std::string& blueprint) const
{
    Object* newest = nullptr;
    if (Simulator* simulator = game->GetWorld().GetSimulator())
        for (Object* object : simulator->GetCurrentObjects())
            if (object->GetName() == blueprint && (!newest || object->GetID() > newest->GetID()))
                newest = object;
    return newest;
}

size_t CreatorByHand::Count(const std::string& blueprint) const
{
    size_t n = 0;
    if (Simulator* simulator = game->GetWorld().GetSimulator())
        for (const Object* object : simulator->GetCurrentObjects())
            n += object->GetName() == blueprint;
    return n;
}

Object* CreatorByHand::Lay(const std::string& blueprint, const Vector2& to)
{
    const size_t before = Count(blueprint);
    const std::optional<Vector2> item = ToolbarItem(blueprint);
    if (!item)
    {
        ADD_FAILURE() << "no toolbar item " << blueprint;
        return nullptr;
    }
    game->Drag(*item, to);
    Rest();
    return Count(blueprint) > before ? Newest(blueprint) : nullptr;
}

void CreatorByHand::Rest(int passes)
{
    for (int i = 0; i < passes; ++i)
        game->Pass();
    // And until nothing slides any more (a refused drop slides back to where it could lie).
    game->RunUntil(
        [this]
        {
            Simulator* simulator = game->GetWorld().GetSimulator();
            if (!simulator)
                return true;
            for (Object* object : simulator->GetCurrentObjects())
                if (const auto* editor = object->GetExtension<LevelEditorExtension>();
                    editor && editor->IsSliding())
                    return false;
            return true;
        },
        kPasses);
}

bool CreatorByHand::Ring(Object& object)
{
    game->Click(object.GetPosition().ToFloats());
    const bool shown = game->RunUntil([this] { return Shown("RadialMenu").has_value(); }, 60);
    // The ring pops open; its buttons settle in a third of a second (a pass runs one
    // interface tick).
    Rest(30);
    return shown;
}

std::vector<std::string> CreatorByHand::RingButtons() const
{
    std::vector<std::string> names;
    const Widget* ring = Current() ? Gui().FindWidget("RadialMenu") : nullptr;
    const ParentExt* buttons = ring ? ring->GetExt<ParentExt>() : nullptr;
    if (!buttons || ring->IsHidden())
        return names;
    for (const auto& button : buttons->GetChildren())
        if (!button->IsHidden())
            names.push_back(button->GetName());
    return names;
}

void CreatorByHand::DragOutOfTheWindow(const Vector2& from, const Vector2& via, const Vector2& out)
{
    game->MoveTo(from);
    game->Pass();
    game->Press();
    game->Pass();
    game->MoveTo(via);
    game->Pass();
    game->MoveTo(out);
    game->Pass();
    game->Release();
    game->LeaveWindow();
    game->Pass();
}

void CreatorByHand::Shot(const std::string& name)
{
    if (!std::getenv("VRIK_BY_HAND_SHOTS"))
        return;
    const std::string folder = std::string(VRIK_BINARY_DIR) + "/screens/by-hand";
    std::filesystem::create_directories(folder);
    if (!game->Screenshot(folder + "/" + name + ".png"))
        ADD_FAILURE() << "could not save the picture " << name;
}
} // namespace Play
