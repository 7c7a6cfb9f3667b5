// The list box extension: items, layout, glide, scroll bar and selection.
#include "gui/ListBoxExt.h"

#include "graphicsengine/TextEncoding.h"
#include "gui/ButtonExt.h"
#include "gui/DragExt.h"
#include "gui/GUIScreen.h"
#include "gui/LuaRead.h"
#include "gui/ObjectExt.h"
#include "gui/ParentExt.h"
#include "gui/ScrollBarExt.h"
#include "gui/SoundExt.h"
#include "gui/TextExt.h"
#include "math/Fixed.h"
#include "object/Object.h"
#include "object/ObjectBlueprint.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>

// Arranges a widget's children as evenly spaced items along one axis, scrolls them and reports
// selections and clicks. Items are held by weak handles, so inserting, removing and laying out
// first drop the expired ones. The scroll position is m_first plus m_offset, counted in item
// steps; the wheel, the scroll bar and the Scroll methods change it. Update then eases m_offset
// towards its aligned value, and UpdateLayout turns the state into widget positions, flags and the
// scroll bar's range. Code that changes the scroll state without starting a glide must see that
// UpdateLayout follows.
void ListBoxExt::PruneItems()
{
    std::erase_if(m_items, [](const auto& h) { return h.Get() == nullptr; });
}

// The first item's size stands for every item, so the layout arithmetic assumes equal sizes along
// the axis. An empty list or an expired first handle gives 0.
float ListBoxExt::ItemSize() const
{
    const Widget* first = m_items.empty() ? nullptr : m_items.front().Get();
    if (!first)
        return 0.0f;
    return m_horizontal ? first->GetWidth() : first->GetHeight();
}

float ListBoxExt::ViewLength() const
{
    return m_horizontal ? m_owner->GetWidth() : m_owner->GetHeight();
}

// The component of item_offset along the scroll axis is the gap before the first item;
// UpdateLayout uses the other component as the fixed cross position.
float ListBoxExt::AxisStart() const
{
    return m_horizontal ? m_itemOffset.x : m_itemOffset.y;
}

// Settings are read before any item is made, because InsertItem, NewItemWidget and UpdateLayout
// depend on them. Existing children become items first, then the "items" texts are appended behind
// them.
bool ListBoxExt::Load(LuaTable& table)
{
    ParentExt* parent = m_owner->GetExt<ParentExt>();
    if (!parent)
    {
        Warning("Widget '%s' must have a ParentExt to have a usable ListBoxExt.",
                m_owner->GetName().c_str());
        return false;
    }
    std::string name;
    if (table.GetString("scrollbar", &name))
    {
        Widget* bar = FindWidgetInList(parent->GetChildren(), name);
        // Only a widget that has a ScrollBarExt is taken as the bar; a named child without one is
        // treated below like other children and becomes an item unless masked.
        if (ScrollBarExt* scroll = bar ? bar->GetExt<ScrollBarExt>() : nullptr)
        {
            m_scrollBar = bar->GetHandle();
            m_scrollBarConnection =
                scroll->ConnectChanged([this](Widget* w, int index, float fraction)
                                       { OnScrollBarMoved(w, index, fraction); });
        }
    }
    table.GetBool("horizontal", &m_horizontal);
    table.GetBool("can_select", &m_canSelect);
    if (m_canSelect)
        Select(0);
    gui::ReadVector(table, "item_offset", m_itemOffset);
    table.GetFloat("item_width", &m_itemWidth);
    table.GetFloat("item_height", &m_itemHeight);
    table.GetFloat("item_repeat_offset", &m_itemRepeatOffset);
    table.GetFloat("list_end_padding", &m_endMargin);
    table.GetBool("snap_back", &m_snapBack);
    table.GetBool("page_align_always", &m_pageAlignAlways);
    table.GetBool("whole_items_only", &m_wholeItemsOnly);
    if (!table.GetRawString("font", &m_font))
        m_font = "default";
    gui::ReadColourTable(table, "colour", m_colour);
    // Both colours start from the list colour, so a missing table, or a missing component in one,
    // falls back to it. This must follow the read of "colour".
    m_hoverColour = m_selectedColour = m_colour;
    gui::ReadColourTable(table, "hover_colour", m_hoverColour);
    gui::ReadColourTable(table, "selected_colour", m_selectedColour);
    bool autoDisableDrag = false;
    if (table.GetBool("auto_disable_drag", &autoDisableDrag) && autoDisableDrag)
        Warning("ListBoxExt: auto_disable_drag is only supported on iOS");
    gui::ReadVector(table, "drag_items_vector", m_dragItemsVector);
    std::vector<std::string> masks;
    gui::ForEachArrayString(table, "masks",
                            [&](const std::string& mask) { masks.push_back(mask); });
    // InsertItem only records a handle and leaves the child list alone, so walking it here is
    // valid. Text items add children and therefore wait until this loop is over.
    for (const auto& child : parent->GetChildren())
    {
        if (child.get() == m_scrollBar.Get())
            continue;
        const bool masked =
            std::any_of(masks.begin(), masks.end(),
                        [&](const std::string& m) { return SameWidgetName(m, child->GetName()); });
        if (!masked)
            InsertItem(child.get(), -1);
    }
    std::vector<std::string> texts;
    gui::ForEachArrayString(table, "items",
                            [&](const std::string& text) { texts.push_back(text); });
    for (const std::string& text : texts)
        AddTextItem(text, -1);
    UpdateLayout();
    return true;
}

// Records a widget that is already a child. In a selectable list the new item also becomes the
// selected one: Select turns -1 or an index past the end into the last item, which is where such
// an item was appended.
Widget* ListBoxExt::InsertItem(Widget* item, int index)
{
    // Expired handles would shift the positions, so they go before index is compared with the
    // count.
    PruneItems();
    const auto handle = item->GetHandle();
    // A negative index or one past the end appends.
    if (index >= 0 && index < int(m_items.size()))
        m_items.insert(m_items.begin() + index, handle);
    else
        m_items.push_back(handle);
    if (m_canSelect)
        Select(index);
    UpdateLayout();
    return item;
}

Widget* ListBoxExt::AddItemWidget(Widget* child, int index)
{
    if (!child)
    {
        Warning("Adding NULL widget to ListBoxExt '%s'", m_owner->GetName().c_str());
        return nullptr;
    }
    if (!m_owner->GetExt<ParentExt>())
        return nullptr;
    return InsertItem(child, index);
}

Widget* ListBoxExt::AddItemWidget(std::unique_ptr<Widget> widget, int index)
{
    if (!widget)
    {
        Warning("Adding NULL widget to ListBoxExt '%s'", m_owner->GetName().c_str());
        return nullptr;
    }
    ParentExt* parent = m_owner->GetExt<ParentExt>();
    if (!parent)
        return nullptr;
    // The raw pointer is taken before the move, since the ParentExt owns the widget from then on
    // and the list keeps only a weak handle.
    Widget* item = widget.get();
    parent->AddChild(std::move(widget));
    return InsertItem(item, index);
}

// Builds the clickable base shared by text and object items. The size settings apply only when
// positive; their default of -1 means unset. The click callback captures this list, so the list
// must still exist when an item is clicked.
std::unique_ptr<Widget> ListBoxExt::NewItemWidget()
{
    auto item = std::make_unique<Widget>(m_owner);
    item->SetName("ListBoxTextItem");
    if (m_itemWidth > 0.0f)
        item->SetWidth(m_itemWidth);
    if (m_itemHeight > 0.0f)
        item->SetHeight(m_itemHeight);
    item->SetHitRect(Vector2(0.0f, 0.0f), Vector2(item->GetWidth(), item->GetHeight()));
    auto button = std::make_unique<ButtonExt>(item.get());
    button->SetClickCallback([this](Widget* w) { OnItemClicked(w); });
    item->AddExt(std::move(button));
    auto sound = std::make_unique<SoundExt>(item.get());
    SoundExt::Sound enter, click;
    enter.patch = "GUI MouseOver";
    click.patch = "GUI Click 1";
    sound->SetSound(0, enter);
    sound->SetSound(2, click);
    item->AddExt(std::move(sound));
    return item;
}

Widget* ListBoxExt::AddTextItem(const std::string& text, int index)
{
    std::unique_ptr<Widget> item = NewItemWidget();
    auto textExt = std::make_unique<TextExt>(item.get());
    textExt->SetFont(m_font);
    textExt->SetColour(m_colour);
    textExt->SetHoverColour(m_hoverColour);
    textExt->SetSelectedColour(m_selectedColour);
    textExt->AddStyle(TextExt::TS_Centre | TextExt::TS_CentreVertically);
    textExt->SetText(text.c_str());
    float tw = 0.0f, th = 0.0f;
    textExt->GetTextSize(&tw, &th);
    item->SetName(text);
    PruneItems();
    // The first item sets the size for the list: its text's extent along the axis and the owner's
    // full extent across it. Later items copy that size, which keeps the spacing that ItemSize
    // assumes.
    if (m_items.empty())
    {
        if (m_horizontal)
            item->SetSize(tw, m_owner->GetHeight());
        else
            item->SetSize(m_owner->GetWidth(), th);
    }
    else
    {
        const Widget* first = m_items.front().Get();
        item->SetSize(first->GetWidth(), first->GetHeight());
    }
    // The clickable area covers the text alone, centred on the item: a text of 80 x 20 gives (-40,
    // -10) to (40, 10), even where the item itself is larger.
    item->SetHitRect(Vector2(-tw / 2.0f, -th / 2.0f), Vector2(tw / 2.0f, th / 2.0f));
    item->AddExt(std::move(textExt));
    return AddItemWidget(std::move(item), index);
}

Widget* ListBoxExt::AddObjectItem(Object* object, int index)
{
    std::unique_ptr<Widget> item = NewItemWidget();
    item->GetExt<ButtonExt>()->SetDragVector(m_dragItemsVector);
    auto objectExt = std::make_unique<ObjectExt>(item.get());
    float scale = 1.0f;
    float w = 0.0f, h = 0.0f;
    if (object)
    {
        w = object->GetWidth().ToFloat();
        h = object->GetHeight().ToFloat();
        const bool wide = m_itemWidth > 0.0f && w > m_itemWidth;
        const bool tall = m_itemHeight > 0.0f && h > m_itemHeight;
        // The object is only ever shrunk, and by one factor for both axes. A 200 x 100 object in a
        // 100 x 80 item gets min(0.5, 0.8) = 0.5, so its hit rectangle runs from (-50, -25) to
        // (50, 25). A size setting that is not positive sets no limit.
        if (wide && tall)
            scale = std::min(m_itemWidth / w, m_itemHeight / h);
        else if (wide)
            scale = m_itemWidth / w;
        else if (tall)
            scale = m_itemHeight / h;
        object->SetScale(Vector2F(Fixed(scale), Fixed(scale)));
        if (const ObjectBlueprint* blueprint = object->GetBlueprint())
            item->SetName(blueprint->name);
    }
    objectExt->SetObject(object);
    item->SetSize(m_itemWidth > 0.0f ? m_itemWidth : w, m_itemHeight > 0.0f ? m_itemHeight : h);
    item->SetHitRect(Vector2(-scale * w / 2.0f, -scale * h / 2.0f),
                     Vector2(scale * w / 2.0f, scale * h / 2.0f));
    item->AddExt(std::move(objectExt));
    return AddItemWidget(std::move(item), index);
}

// An index out of range, or an owner without a ParentExt, leaves the list unchanged.
void ListBoxExt::RemoveItem(int index)
{
    PruneItems();
    ParentExt* parent = m_owner->GetExt<ParentExt>();
    if (!parent || index < 0 || index >= int(m_items.size()))
        return;
    // Removing an earlier item moves the selected one down by one, so the index follows it.
    // Selection listeners hear the new index while the item is still in the list.
    if (m_selected >= 0 && index < m_selected)
        Select(m_selected - 1);
    // The pointer is fetched before the erase, as RemoveChild still needs it once the handle is
    // gone.
    Widget* item = m_items[size_t(index)].Get();
    m_items.erase(m_items.begin() + index);
    parent->RemoveChild(item);
    const int count = int(m_items.size());
    if (m_first != 0 && m_first >= count)
        m_first = count - 1;
    UpdateLayout();
}

void ListBoxExt::Clear()
{
    m_selected = -1;
    PruneItems();
    while (!m_items.empty())
    {
        const size_t before = m_items.size();
        RemoveItem(0);
        if (m_items.size() == before) // no ParentExt: nothing can be removed
            break;
    }
    // The reset is needed again because UpdateLayout, called by RemoveItem, selects the last item
    // when it finds -1. With three items, the first removal leaves two and selects index 1, and
    // the later ones bring it to 0.
    m_selected = -1;
    m_first = m_last = 0;
    m_offset = 0.0f;
}

// The index is clamped as an unsigned number, so -1 becomes the largest value and ends up as count
// - 1. In an empty list count - 1 wraps round as well: -1 stays -1 and 0 stays 0, so a selected
// index does not prove that an item exists. Choosing the current index again emits nothing.
void ListBoxExt::Select(int index)
{
    if (!m_canSelect)
        return;
    const unsigned count = unsigned(m_items.size());
    const int chosen = int(std::min(unsigned(index), count - 1u));
    if (chosen == m_selected)
        return;
    const int old = m_selected;
    // The new index is stored before the signal, so a listener that calls GetSelected sees it.
    m_selected = chosen;
    GUIScreen::Guard guard(GetScreen());
    m_selectionChanged.Emit(m_owner, chosen, old);
}

void ListBoxExt::OnItemClicked(Widget* item)
{
    GUIScreen::Guard guard(GetScreen());
    // The size is read again on each round because listeners may change the list. The test for a
    // null item matters since an expired handle also yields null and would match it. The selection
    // changes before click listeners run.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].Get() == item && item)
        {
            Select(int(i));
            m_itemClicked.Emit(item, unsigned(i));
        }
}

Widget* ListBoxExt::GetItem(int index) const
{
    if (index < 0 || index >= int(m_items.size()))
    {
        Warning("ListBoxExt index %d out of bounds %d", index, int(m_items.size()));
        return nullptr;
    }
    return m_items[size_t(index)].Get();
}

Object* ListBoxExt::GetItemObject(int index) const
{
    const Widget* item = GetItem(index);
    const ObjectExt* object = item ? item->GetExt<ObjectExt>() : nullptr;
    return object ? object->GetObject() : nullptr;
}

bool ListBoxExt::IsScrollBarVisible() const
{
    const Widget* bar = m_scrollBar.Get();
    return bar && !bar->IsHidden();
}

void ListBoxExt::GetScrollState(int* first, int* last, float* align) const
{
    if (first)
        *first = m_first;
    if (last)
        *last = m_last;
    if (align)
        *align = GetAlignOffset(m_first, m_last);
}

// Moves whole steps from the offset into the window while first + offset stays the same, aiming at
// an offset between -0.5 and 0.5. With 10 items, first 0, last 3 and offset 2.75 become 3, 6 and
// -0.25. At either end of the list the window stops and the rest stays in the offset, which is how
// over-scrolling shows.
void ListBoxExt::Normalise(int& first, int& last, float& offset) const
{
    const int count = int(m_items.size());
    while (first > 0 && offset < -0.5f)
        --first, --last, offset += 1.0f;
    if (offset > 0.5f)
        while (last < count - 1)
        {
            ++first, ++last, offset -= 1.0f;
            if (offset <= 0.5f)
                break;
        }
}

// The offset at which the list comes to rest. It differs from 0 only when page_align_always is
// off, the window has left the start and its last item is the list's last; then it moves the items
// so that the final one ends at the end padding.
float ListBoxExt::GetAlignOffset(int first, int last) const
{
    const int count = int(m_items.size());
    if (m_pageAlignAlways || first == 0 || last < count - 1)
        return 0.0f;
    const float s = ItemSize();
    const float d = s + m_itemRepeatOffset;
    if (d == 0.0f)
        return 0.0f;
    // c is the length of the window's items and f the room for them. With items of 20, a repeat
    // offset of 5, four items in the window and room for 110, c is 95 and the result (95 - 110) /
    // 25 = -0.6, which moves the items 15 units towards the end.
    const float c = s + float(last - first) * d;
    const float f = ViewLength() - AxisStart() - m_endMargin;
    return f > c ? (c - f) / d : 0.0f;
}

// Positions are item centres along the axis. This may clear WF_Disabled, so callers hide and
// disable items outside the view only after calling it.
void ListBoxExt::PlaceItem(Widget* item, float p, float cross)
{
    item->SetPosition(m_horizontal ? Vector2(p, cross) : Vector2(cross, p));
    const ButtonExt* button = item->GetExt<ButtonExt>();
    if (!button || button->IsHighlighted())
        item->ClearFlags(WF_Disabled);
    else
        item->AddFlags(WF_Disabled);
}

void ListBoxExt::UpdateLayout()
{
    PruneItems();
    // Clamps the selection again after items have gone. In a selectable list with items, a
    // selection of -1 turns into the last item here.
    Select(m_selected);
    const int count = int(m_items.size());
    // Normalising works on copies. A glide runs on the stored first and offset, for example an
    // offset of -1 just after a scroll step, and writing the normalised values back would undo
    // that step.
    int f = m_first, l = m_last;
    float o = m_offset;
    Normalise(f, l, o);
    const float s = ItemSize(), v = ViewLength(), a = AxisStart();
    const float step = s + m_itemRepeatOffset;
    // Counts the items that fit completely, starting at f. With a view of 100, items of 20 and a
    // step of 25, the ends fall at 20, 45, 70 and 95, so four fit and i finishes at f + 3. If not
    // even one fits, i stays at f.
    int i = f;
    float h = a;
    while (i < count && h + s <= v)
        ++i, h += step;
    if (i > f)
        --i;
    // The span fitted from the normalised window, from the stored first item, kept inside the
    // list: a window glided half an item back would otherwise end one past the last item.
    m_last = std::min(m_first + (i - f), std::max(count - 1, 0));

    if (Widget* bar = m_scrollBar.Get())
    {
        if (i - f + 1 < count)
        {
            bar->ClearFlags(WF_Hidden);
            if (ScrollBarExt* scroll = bar->GetExt<ScrollBarExt>())
            {
                // The range covers the possible first indices: 10 items with 4 fitting give 0 to
                // 6.
                scroll->SetRange(0, count - (i - f + 1));
                scroll->SetStep(1);
                const float align = GetAlignOffset(f, i);
                // An align offset of -0.5 would divide by zero: the plain offset then.
                const float e = align != 0.0f && 2.0f * align + 1.0f != 0.0f
                                    ? (o - align) / (2.0f * align + 1.0f)
                                    : o;
                scroll->SetPosition(f, e, false);
            }
        }
        else
            bar->AddFlags(WF_Hidden);
    }

    if (count > 0 && f < count)
    {
        const float cross = m_horizontal ? m_itemOffset.y : m_itemOffset.x;
        // The centre of item f. A positive offset moves the items towards the start, so an offset
        // of 0.5 with a step of 25 moves them by 12.5 units.
        float p = a + s / 2.0f - step * o;
        bool past = false;
        for (int k = std::max(f, 0); k < count; ++k, p += step)
        {
            Widget* item = m_items[size_t(k)].Get();
            PlaceItem(item, p, cross);
            // Once one item lies beyond the end, those after it are hidden without further tests.
            // An item partly in view stays visible unless whole_items_only is set.
            past = past || p > s / 2.0f + v || (m_wholeItemsOnly && p + s / 2.0f > v);
            if (past || p + s / 2.0f < 0.0f || (m_wholeItemsOnly && p - s / 2.0f < 0.0f))
                item->AddFlags(WF_Hidden | WF_Disabled);
            else
                item->ClearFlags(WF_Hidden);
        }
        // The second pass walks back from f, because a negative offset or room before the first
        // item can bring earlier items into view.
        p = a + s / 2.0f - step * o;
        bool before = false;
        for (int k = f - 1; k >= 0; --k)
        {
            p -= step;
            Widget* item = m_items[size_t(k)].Get();
            PlaceItem(item, p, cross);
            before = before || p + s / 2.0f < 0.0f || (m_wholeItemsOnly && p - s / 2.0f < 0.0f);
            if (before || p > s / 2.0f + v || (m_wholeItemsOnly && p + s / 2.0f > v))
                item->AddFlags(WF_Hidden | WF_Disabled);
            else
                item->ClearFlags(WF_Hidden);
        }
    }
    if (GUIScreen* screen = GetScreen())
        screen->RefreshHover(false);
}

// m_glide is the glide's state: above 0 it is the part still to run, 0 asks for a check whether a
// glide is due, and -1 means settled, so that a resting list is not laid out on each update.
void ListBoxExt::Update(float dt)
{
    if (const Widget* bar = m_scrollBar.Get())
        if (const ScrollBarExt* scroll = bar->GetExt<ScrollBarExt>())
            if (const Widget* thumb = scroll->GetThumb())
                if (const DragExt* drag = thumb->GetExt<DragExt>(); drag && drag->IsDragging())
                {
                    // While the thumb is dragged the list must not pull away from it. Leaving the
                    // glide at 0 makes the check below run after the release.
                    m_glide = 0.0f;
                    return;
                }
    const int count = int(m_items.size());
    if (m_glide == 0.0f)
    {
        m_glideStart = m_offset;
        const bool overScrolled =
            (m_first == 0 && m_offset < 0.0f) ||
            (m_offset > GetAlignOffset(m_first, m_last) && m_last >= count - 1);
        if (overScrolled || m_snapBack)
        {
            // A longer way back glides more slowly: the speed is 3 - 2k, but at least 1. An offset
            // of 5 gives k = 0.5 and speed 2, about half a second; an offset of 10 would give -1
            // and is held at 1.
            const float k = m_glideStart * m_glideStart * 0.02f;
            m_glide = 1.0f;
            m_glideSpeed = std::max(1.0f, (1.0f - k) * 3.0f + k);
        }
    }
    if (m_glide > 0.0f)
    {
        m_glide -= m_glideSpeed * dt;
        const float align = GetAlignOffset(m_first, m_last);
        if (m_glide > 0.0f)
        {
            // The squared remainder makes the movement slow down towards the end. From an offset
            // of -1 to an align of 0, a glide of 0.7 gives -0.49.
            const float e = m_glide * m_glide;
            m_offset = (1.0f - e) * align + m_glideStart * e;
        }
        else
        {
            m_offset = align;
            m_glide = -1.0f;
        }
        UpdateLayout();
    }
}

// Moves the window one item on; false when the last item is already in it. No items are placed
// here: Update does that during a glide, while a snap shows at the next UpdateLayout.
bool ListBoxExt::ScrollNext(bool snap)
{
    if (m_last >= int(m_items.size()) - 1)
        return false;
    ++m_first, ++m_last;
    if (snap)
    {
        m_offset = GetAlignOffset(m_first, m_last);
        m_glide = 0.0f;
    }
    else
    {
        // Taking 1 off the offset cancels the step in m_first, so the picture does not jump: first
        // 2 with offset 0 becomes first 3 with offset -1, and the glide then runs to the aligned
        // offset in a third of a second.
        m_offset -= 1.0f;
        m_glide = 1.0f;
        m_glideSpeed = 3.0f;
        m_glideStart = m_offset;
    }
    return true;
}

// The mirror of ScrollNext: the window goes back by one and the offset grows by 1 to hold the
// picture until the glide moves it.
bool ListBoxExt::ScrollPrev(bool snap)
{
    if (m_first == 0)
        return false;
    --m_first, --m_last;
    if (snap)
    {
        m_offset = GetAlignOffset(m_first, m_last);
        m_glide = 0.0f;
    }
    else
    {
        m_offset += 1.0f;
        m_glide = 1.0f;
        m_glideSpeed = 3.0f;
        m_glideStart = m_offset;
    }
    return true;
}

void ListBoxExt::ScrollTo(int first, int last, float fraction)
{
    const int count = int(m_items.size());
    const int span = std::clamp(last - first, 0, std::max(count - 1, 0));
    // The window starts at item 0 with the whole distance in the offset, and Normalise walks it
    // into place. With 10 items, (4, 7, 0.25) starts as 0, 3 and 4.25 and ends as 4, 7 and 0.25. A
    // target past the end leaves a large offset, which Update glides back.
    int f = 0, l = span;
    float o = float(first) + fraction;
    Normalise(f, l, o);
    m_first = f;
    m_last = l;
    m_offset = o;
    m_glide = 0.0f;
}

bool ListBoxExt::OnEvent(const UIEvent& event)
{
    const int count = int(m_items.size());
    if (event.type == UIE_WheelUp)
    {
        if (m_first > 0)
        {
            --m_first, --m_last;
            // Wheel steps add up: a second step before the glide has finished starts a new glide
            // from the current offset, so no movement is lost.
            m_offset += 1.0f;
            m_glide = 1.0f;
            m_glideSpeed = 3.0f;
            m_glideStart = m_offset;
        }
        return true;
    }
    if (event.type == UIE_WheelDown)
    {
        if (m_last < count - 1)
        {
            ++m_first, ++m_last;
            m_offset -= 1.0f;
            m_glide = 1.0f;
            m_glideSpeed = 3.0f;
            m_glideStart = m_offset;
        }
        return true;
    }
    return false;
}

// Takes the bar's position as the new first item and keeps the window's span. An index outside the
// list is ignored.
void ListBoxExt::OnScrollBarMoved(Widget* scrollBar, int index, float fraction)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    const int oldFirst = m_first, oldLast = m_last;
    const float oldOffset = m_offset;
    const int span = m_last - m_first;
    m_first = index;
    m_last = index + span;
    m_offset = fraction;
    Normalise(m_first, m_last, m_offset);
    const float align = GetAlignOffset(m_first, m_last);
    // The reverse of the mapping in UpdateLayout, so that the bar's fraction 0 means the aligned
    // offset. With an align of -0.25, fraction 0 gives -0.25 and 0.5 gives 0.
    if (align != 0.0f)
        m_offset = fraction * (2.0f * align + 1.0f) + align;
    GUIScreen::Guard guard(GetScreen());
    // Listeners are told of each accepted move, even an unchanged one, and before the items are
    // placed. The offset is cut towards zero, so 0.7 is reported as 0.
    m_scrolled.Emit(scrollBar, m_first, int(m_offset));
    if (m_first != oldFirst || m_last != oldLast || m_offset != oldOffset)
        UpdateLayout();
}
