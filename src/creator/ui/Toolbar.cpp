// The toolbar's items, slots and level sub-table.
#include "creator/ui/Toolbar.h"

#include "animation/Animation.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "extensions/EmotionPlatformExtension.h"
#include "extensions/PlatformExtension.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/ListBoxExt.h"
#include "gui/ObjectExt.h"
#include "gui/TextExt.h"
#include "gui/TooltipExt.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "object/ObjectBlueprint.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "script/LuaTable.h"
#include "script/WholeNumberKeys.h"
#include "util/Log.h"

// Runs the creator screens' item palette and a small count badge. AddItem makes an object in the
// toolbar's own store and puts it at the same index in m_items and in the bound list, so a list
// click reaches ClickItem by number. ClickItem clones that object, hands the clone to the host and
// then calls TakeItemAt; ReturnItem gives the item back. Outside editor mode each item is a slot
// that empties, while in editor mode only collectibles run out, through the shared
// m_collectibleSlots. BindList has to come before the items are added, since it does not list
// earlier ones.
void CountBadge::Bind(GUIScreen* screen, const char* name, int count)
{
    m_count = count;
    m_widget.Bind(screen, name);
    Widget* widget = m_widget.GetBoundWidget();
    if (!widget)
        return;
    // The text is written only here, so a new count needs another Bind.
    if (TextExt* text = widget->GetExt<TextExt>())
        text->SetText(std::to_string(m_count).c_str());
    // The badge starts hidden whatever its count; SetEnabled is what applies IsShown to the
    // widget.
    widget->AddFlags(WF_Hidden);
}

void CountBadge::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (Widget* widget = m_widget.GetBoundWidget())
    {
        if (IsShown())
            widget->ClearFlags(WF_Hidden);
        else
            widget->AddFlags(WF_Hidden);
    }
}

bool CountBadge::IsShown() const
{
    return m_enabled && m_count > 0;
}

// The reference can bind to m_neutralHost because that member is declared before m_host and so is
// built first.
Toolbar::Toolbar(Host* host) : m_host(host ? *host : m_neutralHost) {}

Toolbar::~Toolbar()
{
    // The click handler holds a bare this, so it goes first and emptying the list in Clear cannot
    // call back into a toolbar being destroyed.
    m_listClicks.Disconnect();
    Clear();
}

void Toolbar::BindList(GUIScreen* screen, const char* listName)
{
    // Drops the handler of an earlier list, so binding again does not leave two handlers answering
    // one click. This happens even when the new list is not found.
    m_listClicks.Disconnect();
    if (!screen || !listName || !screen->FindWidget(listName))
        return;
    // Kept for AddTooltip, which reads the tooltip template from this screen's Lua table.
    m_screen = screen;
    m_list.Bind(screen, listName);
    m_scrollBar.Bind(screen, "ScrollBar");
    m_bottomBar.Bind(screen, "BottomBar");
    m_bottomBarBehind.Bind(screen, "BottomBarBehind");
    m_bottomBarVertical.Bind(screen, "BottomBarVertical");
    if (ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>())
        m_listClicks =
            list->ConnectSelectionChanged([this](Widget*, unsigned index)
                                          { ClickItem(static_cast<int>(index), m_host.Cursor()); });
    RefreshScrollBar();
}

Widget* Toolbar::GetItemWidget(size_t index)
{
    ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>();
    return list ? list->GetItem(static_cast<int>(index)) : nullptr;
}

void Toolbar::RefreshListItem(size_t index)
{
    if (index >= m_items.size())
        return;
    if (Widget* widget = GetItemWidget(index))
        if (ButtonExt* button = widget->GetExt<ButtonExt>())
        {
            // The list box enables only highlighted items. A Builder slot is highlighted while
            // it holds its item; an editor item never runs out, so it always takes clicks (a
            // locked or exhausted one answers with its message).
            button->SetHighlighted(m_editorMode || m_items[index].highlighted);
        }
    if (ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>())
        list->UpdateLayout();
}

void Toolbar::RefreshScrollBar()
{
    Widget* bar = m_scrollBar.GetBoundWidget();
    if (!bar)
        return;
    const ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>();
    if (m_visible && list && list->IsScrollBarVisible())
        bar->ClearFlags(WF_Hidden);
    else
        bar->AddFlags(WF_Hidden);
}

void Toolbar::SetVisible(bool visible)
{
    m_visible = visible;
    if (Widget* list = m_list.GetBoundWidget())
    {
        // The list is disabled as well as hidden, while the bars below are only hidden.
        if (visible)
            list->ClearFlags(WF_Hidden | WF_Disabled);
        else
            list->AddFlags(WF_Hidden | WF_Disabled);
    }
    for (ProxyWidget* bar : {&m_bottomBar, &m_bottomBarBehind, &m_bottomBarVertical})
        if (Widget* widget = bar->GetBoundWidget())
        {
            if (visible)
                widget->ClearFlags(WF_Hidden);
            else
                widget->AddFlags(WF_Hidden);
        }
    // The scroll bar depends on m_visible and on the list's own need for it, so it is decided
    // last, after both have changed.
    RefreshScrollBar();
}

bool Toolbar::IsUnlocked(const std::string& blueprint) const
{
    return m_host.IsUnlocked(blueprint);
}

// Switches an item between its two looks and, in editor mode, its tooltip. The item must be an
// element of m_items, not a copy, because its index is worked out from its address. An object
// without the wanted motion keeps its look, but the available flag still changes.
void Toolbar::SetAvailable(Item& item, bool available)
{
    item.available = available;
    if (Object* object = item.object.Get())
        if (Anim::MotionModel* model = object->GetMotionModel())
            if (model->GetMotion(available ? "toolbar" : "outline"))
            {
                // The other look shows the same frame (the platform's theme).
                const Anim::Motion* before = model->GetCurrentMotion();
                const Anim::Animation* shown = before ? before->GetCurrentAnim() : nullptr;
                // Read before the default motion changes, since the current motion may be a
                // different one afterwards. With nothing playing it is 0.
                const uint32_t frame = shown ? shown->GetCurrentFrame() : 0;
                model->SetDefaultMotion(available ? "toolbar" : "outline");
                const Anim::Motion* after = model->GetCurrentMotion();
                // The frame carries over only if the new look has it: frame 2 is kept in an
                // animation of four frames, but in one of a single frame the animation stays where
                // the switch left it.
                if (Anim::Animation* now = after ? after->GetCurrentAnim() : nullptr)
                    if (frame < now->FrameCount())
                        now->SetCurrentFrame(frame);
            }
    // A locked or exhausted editor item keeps its tooltip to itself.
    if (m_editorMode)
        EnableTooltip(static_cast<size_t>(&item - m_items.data()), available);
}

// Gives the widget a tooltip only if the blueprint has a header or a body text and the screen has
// the template. Each failure leaves the item without a tooltip and is not reported.
void Toolbar::AddTooltip(Widget* widget, const Object& object)
{
    const ObjectBlueprint* blueprint = object.GetBlueprint();
    if (!widget || !m_screen || !blueprint ||
        (blueprint->helpTextHeader.empty() && blueprint->helpTextTip.empty()))
        return;
    LuaTable& table = m_screen->GetLuaTable();
    if (!table.PushTable(kTooltipTemplate))
        return;
    auto tooltip = std::make_unique<TooltipExt>(widget);
    const bool loaded = tooltip->Load(table);
    // Popped before the result is checked, so a failed load leaves the Lua stack balanced too.
    table.PopTable();
    if (!loaded || !tooltip->GetTipWidget())
        return;
    tooltip->SetTipText(kTooltipHeader, blueprint->helpTextHeader, 0.0f);
    tooltip->SetTipText(kTooltipBody, blueprint->helpTextTip, 0.0f);
    // Measured after both texts are set and before the height is used below.
    tooltip->MeasureTip();
    // The tip stands above the item, raised by its own height.
    const Vector2 offset = tooltip->GetOffset();
    // With an offset of 10 and a tip 40 high, the new y offset is -30.
    tooltip->SetOffset(Vector2(offset.x, offset.y - tooltip->GetTipWidget()->GetHeight()));
    widget->AddExt(std::move(tooltip));
}

void Toolbar::EnableTooltip(size_t index, bool enabled)
{
    if (Widget* widget = GetItemWidget(index))
        if (TooltipExt* tooltip = widget->GetExt<TooltipExt>())
            tooltip->SetEnabled(enabled);
}

std::string Toolbar::ThemePlatformImage(int theme)
{
    const char* picture = "forest_platform_08.png";
    if (theme == 2)
        picture = "kaboom_platform8.png";
    else if (theme == 3)
        picture = "caves_platform_09.png";
    else if (theme == 4)
        picture = "peaks_platform_08.png";
    return std::string("DATA:Animations/Platforms/") + picture;
}

int Toolbar::ThemeFrame(int theme)
{
    // Theme 3 gives frame 2; 0, 5 or a negative theme gives frame 0.
    return theme >= 1 && theme <= 4 ? theme - 1 : 0;
}

void Toolbar::RefreshPlatformIcon()
{
    if (!m_editorMode)
        return;
    for (Item& item : m_items)
    {
        Object* object = item.object.Get();
        if (!object || item.kind != ItemKind::kLedge)
            continue;
        const int frame = ThemeFrame(m_host.Theme());
        if (Anim::MotionModel* model = object->GetMotionModel())
            if (Anim::Motion* motion = model->GetCurrentMotion())
                if (Anim::Animation* animation = motion->GetCurrentAnim())
                    if (static_cast<uint32_t>(frame) < animation->FrameCount())
                        animation->SetCurrentFrame(static_cast<uint32_t>(frame));
        // Stops at the first ledge item that still has its object; later ledge items are not
        // touched.
        return;
    }
}

// Makes the object, stores the item, lists it and then sets its look, in that order, because the
// later steps find the item by its position. Nothing is added when the object cannot be made.
// Outside editor mode the same blueprint may be added repeatedly, each time as a slot of its own.
void Toolbar::AddItem(const char* blueprint, int index)
{
    if (!blueprint)
        return;
    if (m_editorMode)
        for (const Item& item : m_items)
            if (item.blueprint == blueprint)
                return;
    ObjectManager* manager = ObjectManager::GetInstance();
    Object* object = manager ? manager->CreateObject(blueprint, m_shown) : nullptr;
    if (!object)
        return;
    Object::SetGUIDAfter(object, kToolbarGuid);
    // Blueprints whose looks are not among their motions lend them to their toolbar object.
    object->AddShownLooks();
    object->SetScale(Vector2F(Fixed(1), Fixed(1)));
    if (Model* body = object->GetModel())
        body->DisablePhysics();
    // The palette object stands still; ClickItem turns updating on again for the clone.
    object->SetUpdate(false);
    Item item;
    item.object = object->GetHandle();
    item.blueprint = blueprint;
    item.kind = ItemKindOf(*object);
    // With five items, index 2 inserts before the third, while -1 or 9 appends.
    const auto at = index < 0 || index > static_cast<int>(m_items.size()) ? m_items.end()
                                                                          : m_items.begin() + index;
    // Taken before the insert, which invalidates the iterator. The list gets the same position,
    // which keeps both orders equal.
    const size_t position = static_cast<size_t>(at - m_items.begin());
    m_items.insert(at, item);
    // The list item shows the object; the toolbar owns it.
    if (ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>())
    {
        // The whole slot takes the click, however thin the item's picture.
        if (Widget* widget = list->AddObjectItem(object, static_cast<int>(position)))
        {
            if (ObjectExt* shown = widget->GetExt<ObjectExt>())
                shown->SetUsesHitRegion(false);
            AddTooltip(widget, *object);
        }
    }
    // Editor: an item whose unlockable is not owned shows its outline.
    SetAvailable(m_items[position], !m_editorMode || IsUnlocked(m_items[position].blueprint));
    // Comes after SetAvailable, which may have changed the motion, so the theme's frame is set on
    // the look now shown.
    if (m_items[position].kind == ItemKind::kLedge)
        RefreshPlatformIcon();
    RefreshListItem(position);
    RefreshScrollBar();
}

void Toolbar::Clear()
{
    // Destroys the palette objects; the items hold only handles to them. Clones already given out
    // are not in this store.
    m_shown.Clear();
    m_items.clear();
    if (ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>())
        list->Clear();
    m_collectibleSlots = kCollectibleSlots;
    RefreshScrollBar();
}

Object* Toolbar::GetItemObject(int index) const
{
    const Item* item = GetItem(index);
    return item ? item->object.Get() : nullptr;
}

const Toolbar::Item* Toolbar::GetItem(int index) const
{
    return index >= 0 && index < static_cast<int>(m_items.size()) ? &m_items[index] : nullptr;
}

unsigned Toolbar::CountAvailable() const
{
    unsigned count = 0;
    for (const Item& item : m_items)
        if (item.highlighted)
            ++count;
    return count;
}

bool Toolbar::Save(LuaTable& table) const
{
    if (!table.NewTable("ToolbarItems") || !table.PushTable("ToolbarItems"))
        return false;
    // Integer keys from 1, consecutive: the reader visits them in list order.
    int key = 0;
    for (const Item& item : m_items)
    {
        // An item whose object is gone is skipped before the key is raised, so the keys have no
        // gap: with the second of three items gone, the others are saved under 1 and 2.
        if (!item.object)
            continue;
        ++key;
        table.NewTable(key);
        if (!table.PushTable(key))
            continue;
        // Only the blueprint is saved, not whether the slot is empty, so a loaded item starts out
        // full.
        table.SetString("blueprint", item.blueprint.c_str());
        table.PopTable();
    }
    table.PopTable();
    return true;
}

// Adds to the items already there, so a caller that wants only the saved ones calls Clear first. A
// missing table counts as an empty toolbar, and a bad entry costs only itself.
bool Toolbar::LoadFromLua(LuaTable& table)
{
    if (!table.PushTable("ToolbarItems"))
        return true;
    // Read by ascending index so the saved order comes back.
    for (int index : Script::WholeNumberKeys(table, 0, 999999))
    {
        std::string blueprint;
        const bool entered = table.PushTable(index);
        if (entered && table.GetRawString("blueprint", &blueprint))
            AddItem(blueprint.c_str(), -1);
        else
            Warning("Toolbar::LoadFromLua: Format is not correct! Ignoring this item.");
        // Popped only if the entry was entered, or the pop would remove the "ToolbarItems" table
        // the loop still reads.
        if (entered)
            table.PopTable();
    }
    table.PopTable();
    return true;
}

void Toolbar::ClickItem(int index, const Vector2F& cursor)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    Item& item = m_items[index];
    Object* object = item.object.Get();
    if (!object)
        return;
    if (!item.available)
    {
        // A collectible the player has unlocked can be unavailable only because it was used up, so
        // it gets a different message from a locked item.
        m_host.ShowMessage(item.kind == ItemKind::kCollectible && IsUnlocked(item.blueprint)
                               ? "$00323"
                               : "$00324");
        return;
    }
    ObjectManager* manager = ObjectManager::GetInstance();
    Object* clone =
        manager ? manager->CloneObject(*object, manager->StoreOr(m_host.LevelStore())) : nullptr;
    // A failed clone costs nothing, since the item is taken only after the clone has been handed
    // over.
    if (!clone)
        return;
    clone->ForcePosition(cursor);
    clone->SetUpdate(true);
    // A plain platform wears the level theme's ledge unless it has a picture of its own.
    if (auto* emotion = clone->GetExtension<EmotionPlatformExtension>())
        emotion->SetCurrentEmotion(emotion->GetCurrentEmotion());
    else if (auto* platform = clone->GetExtension<PlatformExtension>())
    {
        // A custom picture wins over the theme's, and a piece that is neither a ledge nor has a
        // picture of its own keeps its base image.
        if (!platform->GetCustomBaseImage().empty())
            platform->SetBaseImage(platform->GetCustomBaseImage().c_str());
        else if (item.kind == ItemKind::kLedge)
            platform->SetBaseImage(ThemePlatformImage(m_host.Theme()).c_str());
    }
    const Vector2F from = object->GetPosition();
    m_host.GiveOut(clone, from);
    TakeItemAt(index);
}

void Toolbar::TakeItemAt(int index)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    Item& item = m_items[index];
    if (!m_editorMode)
    {
        // Outside editor mode the slot empties: the outline look shows, and dropping the highlight
        // makes the list refuse further clicks on it.
        SetAvailable(item, false);
        item.highlighted = false;
        RefreshListItem(static_cast<size_t>(index));
        return;
    }
    if (item.kind != ItemKind::kCollectible)
        return;
    // The slots are shared by all collectibles, not counted per blueprint. Starting from 3, the
    // first two takes stop here and the third reaches 0 and outlines every collectible. The count
    // is not held at 0: a take through TakeItem can bring it to -1, and then two returns are
    // needed before collectibles are available again.
    if (--m_collectibleSlots > 0)
        return;
    for (Item& other : m_items)
        if (other.kind == ItemKind::kCollectible && other.available)
            SetAvailable(other, false);
}

// Does nothing for a blueprint without an item. The name must not be null, because it is compared
// with a std::string.
void Toolbar::TakeItem(const char* blueprint)
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].blueprint == blueprint)
        {
            TakeItemAt(static_cast<int>(i));
            return;
        }
}

// Finds the slot first and then refills it by mode. In editor mode only a collectible changes
// anything, since other items never run out.
void Toolbar::ReturnItem(const char* blueprint, const Vector2F* position, bool withEffect)
{
    if (!blueprint)
        return;
    Item* slot = nullptr;
    if (m_editorMode)
    {
        for (Item& item : m_items)
            if (item.blueprint == blueprint)
            {
                slot = &item;
                break;
            }
    }
    else
    {
        Fixed best;
        for (Item& item : m_items)
        {
            Object* object = item.object.Get();
            Fixed d;
            // Only the horizontal distance counts. Without a position each d keeps its default
            // value, so the first empty slot of the blueprint is chosen.
            if (position && object)
            {
                d = position->x - object->GetPosition().x;
                if (d < Fixed(0))
                    d = -d;
            }
            // Once a slot is found, the scan ends at the first item that is no nearer, whatever
            // its blueprint. This relies on the items lying in order along x, so that distances
            // fall and then rise. For a return at x 50 with matching empty slots at 10, 40 and 80,
            // the distances are 40, 10 and 30: the second replaces the first, and the third ends
            // the scan.
            if (slot && !(d < best))
                break;
            if (item.blueprint == blueprint && !item.highlighted)
            {
                slot = &item;
                best = d;
            }
        }
    }
    if (!slot)
    {
        AddItem(blueprint, -1);
        return;
    }
    if (m_editorMode)
    {
        if (slot->kind != ItemKind::kCollectible)
            return;
        // Only the step from 0 to 1 makes collectibles available again; at 1 or 2 they already
        // are, so the count just rises.
        if (m_collectibleSlots++ != 0)
            return;
        bool changed = false;
        for (Item& item : m_items)
            if (item.kind == ItemKind::kCollectible && !item.available &&
                IsUnlocked(item.blueprint))
            {
                SetAvailable(item, true);
                changed = true;
                if (withEffect)
                    m_host.HintEffect(item.object.Get());
            }
        // One sound for the whole group, while the effect plays at each item that came back.
        if (changed && withEffect)
            m_host.PlaySound("vrik2/GUI/remove");
        return;
    }
    SetAvailable(*slot, true);
    slot->highlighted = true;
    RefreshListItem(static_cast<size_t>(slot - m_items.data()));
    if (withEffect)
    {
        // A visible toolbar marks the refilled slot with the effect; a hidden one has only the
        // sound to tell of the return.
        if (m_visible)
            m_host.HintEffect(slot->object.Get());
        else
            m_host.PlaySound("vrik2/GUI/remove");
    }
}

// Changes the items the host still reports as locked, so it has to run before the host's answer
// changes. An unlocked collectible that is outlined because the slots ran out stays outlined.
void Toolbar::UnlockAll()
{
    if (!m_editorMode)
        return;
    bool changed = false;
    for (Item& item : m_items)
        if (!item.available && !IsUnlocked(item.blueprint))
        {
            SetAvailable(item, true);
            changed = true;
            if (m_visible)
                m_host.HintEffect(item.object.Get());
        }
    // The layout is updated once after the loop, not for each item.
    if (changed)
        if (ListBoxExt* list = m_list.FindBoundExt<ListBoxExt>())
            list->UpdateLayout();
    if (changed)
        m_host.PlaySound("vrik2/GUI/remove");
}
