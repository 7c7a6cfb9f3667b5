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

namespace Play
{
namespace
{
// The toolbar's row, where the wheel turns it.
const Vector2 kToolbarRow(512.0f, 728.0f);
} // namespace

bool CreatorByHand::OpenEditor(const std::string& name)
{
    Edit(name);
    // The ASSERT macros leave only the void function they stand in, so Edit can stop halfway and
    // still return here; the fatal failure it recorded is what tells the caller to stop.
    return !HasFatalFailure();
}

std::string CreatorByHand::AppData() const
{
    return Filepath::Lookup("APPDATA");
}

void CreatorByHand::Edit(const std::string& name)
{
    World& world = game->GetWorld();
    world.SetCurrentHub("LevelEditor");
    // A level lies in a folder of its own name: "Edges" asks for Edges.vrk in the folder Edges.
    world.RequestLevelEditor(Filepath::Path(name, name + ".vrk"));
    ASSERT_TRUE(game->Settle());
    ASSERT_NE(Editor(), nullptr) << "the level editor did not open";
    // The help box comes the first time; it goes on its close button once it rests.
    ASSERT_TRUE(game->RunUntil([this] { return Resting(Gui(), "LevelEditorHelpBox"); }, kPasses))
        << "no help box";
    game->Click(*Shown("LevelEditorHelpBoxCloseButton"));
    ASSERT_TRUE(game->RunUntil([this] { return !Gui().HasOpenModal(); }, kPasses));
    Rest();
}

Creator* CreatorByHand::Editor() const
{
    Creator* creator = Current();
    // A Creator whose mode is not the level editor, as in the Builder, gives null here, while
    // Current() still returns it.
    return creator && creator->ModeAs<LevelEditor>() ? creator : nullptr;
}

std::optional<Vector2> CreatorByHand::ToolbarItem(const std::string& blueprint)
{
    Creator* creator = Current();
    const Widget* slot = creator ? ToolbarSlotWidget(*creator, blueprint) : nullptr;
    const Widget* list = slot ? Gui().FindWidget(Creator::kToolbarList) : nullptr;
    const ParentExt* items = list ? list->GetExt<ParentExt>() : nullptr;
    const ListBoxExt* box = list ? list->GetExt<ListBoxExt>() : nullptr;
    if (!items || !box)
        return std::nullopt;
    int index = 0;
    // The search has no end check: it relies on the slot being a direct child of the toolbar's
    // list.
    while (items->GetChildren()[size_t(index)].get() != slot)
        ++index;
    for (int turn = 0; turn < 80; ++turn)
    {
        const Vector2 at = slot->GetScreenPosition();
        // The slot must lie more than 40 inside either side of the 1024 wide screen, so a slot at
        // x = 30 is turned further in.
        if (!slot->IsHidden() && at.x > 40.0f && at.x < 984.0f)
        {
            // In view once the list has glided to rest.
            Rest(10);
            if (slot->GetScreenPosition() == at)
                return at;
            // Still gliding: this turn is spent on waiting, without another notch, and the place
            // is read afresh.
            continue;
        }
        game->MoveTo(kToolbarRow);
        // With 3 as the first item, indices 0 to 3 turn the wheel by 1 and indices from 4 up by
        // -1.
        game->Wheel(index < box->GetFirst() + 1 ? 1 : -1);
        // Each notch glides the list one item on.
        Rest(10);
    }
    return std::nullopt;
}

// Newest means the highest ID, so this relies on later objects getting larger IDs.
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
    // Counted before the drag, since Newest alone would hand back an older object of the blueprint
    // when the drop left nothing: two boxes before and two after give null.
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
    // The fixed passes come first because the check below would be met at once if a slide had not
    // begun yet.
    for (int i = 0; i < passes; ++i)
        game->Pass();
    // And until nothing slides any more (a refused drop slides back to where it could lie).
    game->RunUntil(
        [this]
        {
            Simulator* simulator = game->GetWorld().GetSimulator();
            // Without a simulator there is nothing to slide, so the wait ends.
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
    // The names keep the order of the ring's children, from which a test can work out each
    // button's angle: with four shown, the second is expected a quarter turn on from the first.
    for (const auto& button : buttons->GetChildren())
        if (!button->IsHidden())
            names.push_back(button->GetName());
    return names;
}

void CreatorByHand::HoldAndMove(const Vector2& from, const Vector2& to, int steps)
{
    game->MoveTo(from);
    game->Pass();
    game->Press();
    game->Pass();
    // Counting from 1 puts the last step on `to` itself: from y = 400 to y = 40 in 8 steps, the
    // hand moves 45 a pass, first to 355. The caller has to release the button.
    for (int i = 1; i <= steps; ++i)
    {
        game->MoveTo(from + (to - from) * (float(i) / float(steps)));
        game->Pass();
    }
}

void CreatorByHand::DragOutOfTheWindow(const Vector2& from, const Vector2& via, const Vector2& out)
{
    game->MoveTo(from);
    game->Pass();
    game->Press();
    game->Pass();
    // The stop at `via` gets a pass of its own, so the drag is under way before the pointer goes
    // out.
    game->MoveTo(via);
    game->Pass();
    game->MoveTo(out);
    game->Pass();
    game->Release();
    // No pass is run here between the release and the leaving; the one below follows both.
    game->LeaveWindow();
    game->Pass();
}
} // namespace Play
