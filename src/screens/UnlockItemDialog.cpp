// The unlock-item dialog.
#include "screens/UnlockItemDialog.h"

#include "fxengine/FXManager.h"
#include "gui/GUIScreen.h"
#include "gui/ModalExt.h"
#include "gui/ObjectExt.h"
#include "gui/ParentExt.h"
#include "gui/TextExt.h"
#include "object/Object.h"
#include "object/ObjectBlueprint.h"
#include "util/Log.h"
#include "util/StringPool.h"

#include <cstring>

namespace
{
// Presents newly unlocked items in a row and reveals them one at a time with effects and a sound.
// SetItems builds the row in an outline motion and starts the delay; Update counts the delay down
// and reveals the next item. Accepting early reveals the rest together, and the disabled OK button
// then tells Update to close after a short delay. The default motion name is the record of what
// has been revealed, and closing empties the row and stops the music.
constexpr const char* kRevealed = "toolbar";

// An item without an object counts as revealed, since there is nothing to uncover. One that could
// not be made therefore never holds up the sequence.
bool IsRevealed(const Widget* item)
{
    const ObjectExt* object = item->GetExt<ObjectExt>();
    const char* motion = object ? object->GetDefaultMotionName() : nullptr;
    return !object || !object->GetObject() || (motion && std::strcmp(motion, kRevealed) == 0);
}
} // namespace

UnlockItemDialog::UnlockItemDialog(GUIScreen* screen)
    : ModalDialog(screen, "UnlockItemDialog"), m_okButton(screen, "UnlockOk"),
      m_itemsGroup(screen, "UnlockItemsGroup")
{
    BindButtonCallback(screen, "UnlockOk", [this](Widget*) { OnAccept(); });
    // Back acts like OK, so it too reveals the remaining items before closing.
    if (ModalExt* modal = GetProxy().FindBoundExt<ModalExt>())
        modal->SetBackHandler([this] { OnAccept(); });
    LuaTable& table = screen->GetLuaTable();
    table.GetFloat("UnlockItemInitialDelay", &m_initialDelay);
    table.GetFloat("UnlockItemDelay", &m_itemDelay);
    table.GetFloat("UnlockItemSkipDelay", &m_skipDelay);
}

UnlockItemDialog::~UnlockItemDialog() = default;

void UnlockItemDialog::SpawnEffect(const char* name, const Vector2& at)
{
    if (FXManager* effects = FXManager::GetInstance())
        effects->TrySpawnEffect(name, nullptr, &at);
}

void UnlockItemDialog::ClearItems()
{
    Widget* group = m_itemsGroup.GetBoundWidget();
    ParentExt* parent = group ? group->GetExt<ParentExt>() : nullptr;
    if (parent)
    {
        // The pointers are copied first, so removing children cannot disturb the list being
        // walked.
        std::vector<Widget*> children;
        for (const std::unique_ptr<Widget>& child : parent->GetChildren())
            children.push_back(child.get());
        for (Widget* child : children)
            parent->RemoveChild(child);
        m_screen->FlushRemovals();
        // SetItems grows the row from zero width and x 0, so both are reset here; the height on
        // screen (y) is kept.
        group->SetPosition(Vector2(0.0f, group->GetPosition().y));
        group->SetSize(0.0f, 0.0f);
    }
    m_revealTimer = 0.0f;
}

void UnlockItemDialog::SetItems(const std::vector<std::string>& blueprints)
{
    ClearItems();
    Widget* group = m_itemsGroup.GetBoundWidget();
    ParentExt* parent = group ? group->GetExt<ParentExt>() : nullptr;
    LuaTable& table = m_screen->GetLuaTable();
    // The parent is tested first, so the table is never left pushed on this early return. Past
    // this point PopTable must run.
    if (!parent || !table.PushTable("UnlockItemTemplate"))
        return;
    for (const std::string& blueprint : blueprints)
    {
        auto item = std::make_unique<Widget>(group);
        // An item whose template fails to load is dropped and takes no room in the row.
        if (!item->Load(table))
            continue;
        ObjectExt* ext = item->GetExt<ObjectExt>();
        if (const Object* object = ext ? ext->MakeObject(blueprint.c_str()) : nullptr)
        {
            ext->SetDefaultMotion("outline");
            // Its name beneath the picture, which alone does not say what the item is.
            if (const ParentExt* parts = item->GetExt<ParentExt>())
                if (Widget* name = FindWidgetInList(parts->GetChildren(), "UnlockItemName"))
                    if (TextExt* text = name->GetExt<TextExt>())
                    {
                        const ObjectBlueprint* found = object->GetBlueprint();
                        const StringPool* pool = StringPool::GetInstance();
                        const std::string id = found ? found->helpTextHeader : std::string();
                        text->SetText(pool ? pool->Resolve(id.c_str()) : id.c_str());
                    }
        }
        else
            Warning("The unlocked item %s could not be made", blueprint.c_str());
        const float itemWidth = item->GetWidth();
        // Places the item's centre half its width past the row's right end, then widens the group
        // and shifts it left by the same half, which keeps the row centred. Two items 100 wide
        // land at 50 and 150, while the group reaches width 200 and x -100.
        item->SetPosition(Vector2(group->GetWidth() + itemWidth / 2.0f, 0.0f));
        group->SetHeight(std::max(group->GetHeight(), item->GetHeight()));
        group->SetWidth(group->GetWidth() + itemWidth);
        group->SetPosition(group->GetPosition() - Vector2(itemWidth / 2.0f, 0.0f));
        parent->AddChild(std::move(item));
        // Set only when an item was added, so an empty row has no delay to wait out.
        m_revealTimer = m_initialDelay;
    }
    table.PopTable();
}

size_t UnlockItemDialog::GetItemCount()
{
    Widget* group = m_itemsGroup.GetBoundWidget();
    ParentExt* parent = group ? group->GetExt<ParentExt>() : nullptr;
    // Added children may still be waiting to join the list, so they are counted as well.
    return parent ? parent->GetChildren().size() + parent->GetPendingAdditionCount() : 0;
}

size_t UnlockItemDialog::GetRevealedCount()
{
    Widget* group = m_itemsGroup.GetBoundWidget();
    ParentExt* parent = group ? group->GetExt<ParentExt>() : nullptr;
    size_t count = 0;
    if (parent)
        for (const std::unique_ptr<Widget>& child : parent->GetChildren())
            count += IsRevealed(child.get()) ? 1 : 0;
    return count;
}

void UnlockItemDialog::OnShow()
{
    // The previous accept may have left the button disabled, which Update would take as a request
    // to close.
    if (Widget* ok = m_okButton.GetBoundWidget())
        ok->ClearFlags(WF_Disabled);
    SoundInterpreter* sound = m_screen->GetSound();
    if (sound && sound->IsMusicEnabled())
        m_music = sound->CreateSound("vrik2/GUI/new_item_music", 0, 1.0f, nullptr);
}

bool UnlockItemDialog::RevealItem(Widget* item)
{
    if (IsRevealed(item))
        return false;
    // The extension cannot be null here, because IsRevealed returns true for an item without one.
    item->GetExt<ObjectExt>()->SetDefaultMotion(kRevealed);
    const Vector2 at = item->GetScreenPosition();
    SpawnEffect("world/hint", at);
    SpawnEffect("new_item/spark_shower", at);
    return true;
}

void UnlockItemDialog::Update(float dt)
{
    // The delay does not run until the dialog has finished opening, so the first reveal is not
    // lost behind the opening.
    if (!IsOpen() || IsOpening())
        return;
    if (m_revealTimer > 0.0f)
    {
        // The update that uses up the delay still returns, so the action comes on the next one: a
        // delay of 0.5 with steps of 0.25 reveals on the third update.
        m_revealTimer -= dt;
        return;
    }
    Widget* ok = m_okButton.GetBoundWidget();
    // OnAccept disabled the button and set the skip delay, which has now run out.
    if (ok && ok->IsDisabled())
    {
        Close(0);
        return;
    }
    Widget* group = m_itemsGroup.GetBoundWidget();
    ParentExt* parent = group ? group->GetExt<ParentExt>() : nullptr;
    if (!parent)
        return;
    for (const std::unique_ptr<Widget>& child : parent->GetChildren())
        if (RevealItem(child.get()))
        {
            if (SoundInterpreter* sound = m_screen->GetSound())
                sound->PlayPatch("vrik2/GUI/item_unlock", 0, 1.0f, nullptr);
            m_revealTimer = m_itemDelay;
            // One item per pass; the rest wait for the item delay set above.
            return;
        }
}

void UnlockItemDialog::OnAccept()
{
    Widget* ok = m_okButton.GetBoundWidget();
    if (ok)
        ok->AddFlags(WF_Disabled);
    Widget* group = m_itemsGroup.GetBoundWidget();
    ParentExt* parent = group ? group->GetExt<ParentExt>() : nullptr;
    bool any = false;
    if (parent)
        for (const std::unique_ptr<Widget>& child : parent->GetChildren())
            any = RevealItem(child.get()) || any;
    // With nothing left to reveal there is nothing to show, so the dialog closes at once, as it
    // does on a second Back during the skip delay. It also closes without an OK button, because
    // Update needs its disabled flag to finish the job.
    if (!any || !ok)
    {
        Close(0);
        return;
    }
    // Played once for the whole group, not once per item.
    if (SoundInterpreter* sound = m_screen->GetSound())
        sound->PlayPatch("vrik2/GUI/item_unlock", 0, 1.0f, nullptr);
    m_revealTimer = m_skipDelay;
}

void UnlockItemDialog::OnClose(int)
{
    ClearItems();
    m_music.StopPatch();
}
