// ListBoxExt (type 6, "listbox_ext"): a one-dimensional scrolling list of the widget's
// children: placement from a first visible index and a fractional offset, a glide back to an
// aligned offset, an optional scroll bar, a selection and item clicks.
#pragma once

#include "gui/WidgetExt.h"
#include "math/Colour.h"
#include "util/Signal.h"
#include "util/WeakHandle.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Object;

class ListBoxExt : public WidgetExtTempl<WET_ListBox>
{
public:
    explicit ListBoxExt(Widget* owner) : WidgetExtTempl(owner) {}
    ~ListBoxExt() override { m_scrollBarConnection.Disconnect(); }

    // Wheel up / down scroll by one item (and are taken even at the ends).
    bool OnEvent(const UIEvent& event) override;
    // See the screen files: "scrollbar", "horizontal", "can_select", "item_offset",
    // "item_width", "item_height", "item_repeat_offset", "list_end_padding", "snap_back",
    // "page_align_always", "font", "colour", "hover_colour", "selected_colour",
    // "drag_items_vector", "masks", "items". Every child but the scroll bar and the masks
    // becomes an item. False without a ParentExt.
    bool Load(LuaTable& table) override;
    void Update(float dt) override;

    // A widget that is already a child becomes an item at index (appended for an index that
    // is negative or past the end).
    Widget* AddItemWidget(Widget* child, int index);
    // A new widget becomes a child and an item. Null (the widget deleted) without a ParentExt.
    Widget* AddItemWidget(std::unique_ptr<Widget> widget, int index);
    // A text item in the list's font and colours, named after its text.
    Widget* AddTextItem(const std::string& text, int index);
    // An item showing a game object (its maker keeps it, see ObjectExt::SetObject), scaled to
    // fit the item size.
    Widget* AddObjectItem(Object* object, int index);
    void RemoveItem(int index);
    void Clear();
    // Nothing unless the list can select; index -1 (or past the end) selects the last item.
    void Select(int index);
    int GetSelected() const { return m_selected; }
    void OnItemClicked(Widget* item);

    // Item clicks: (item, index).
    Util::Connection ConnectSelectionChanged(std::function<void(Widget*, unsigned)> callback)
    {
        return m_itemClicked.Connect(std::move(callback));
    }
    // Selection changes: (list widget, new, old).
    Util::Connection ConnectSelectedIndexChanged(std::function<void(Widget*, int, int)> callback)
    {
        return m_selectionChanged.Connect(std::move(callback));
    }
    // Scroll bar moves: (list widget, first, whole offset).
    Util::Connection ConnectScrolled(std::function<void(Widget*, int, int)> callback)
    {
        return m_scrolled.Connect(std::move(callback));
    }

    int GetItemCount() const { return int(m_items.size()); }
    // Null, with a warning, out of range.
    Widget* GetItem(int index) const;
    Object* GetItemObject(int index) const;
    bool IsScrollBarVisible() const;
    Widget* GetScrollBarWidget() const { return m_scrollBar.Get(); }
    void GetScrollState(int* first, int* last, float* align) const;
    bool ScrollNext(bool snap);
    bool ScrollPrev(bool snap);
    void ScrollTo(int first, int last, float fraction);
    void UpdateLayout();
    float GetAlignOffset(int first, int last) const;
    void OnScrollBarMoved(Widget* scrollBar, int index, float fraction);

    int GetFirst() const { return m_first; }
    int GetLast() const { return m_last; }
    float GetOffset() const { return m_offset; }
    float GetGlide() const { return m_glide; }

private:
    std::unique_ptr<Widget> NewItemWidget();
    Widget* InsertItem(Widget* item, int index);
    void Normalise(int& first, int& last, float& offset) const;
    float ItemSize() const;
    float ViewLength() const;
    float AxisStart() const;
    void PruneItems();
    void PlaceItem(Widget* item, float p, float cross);

    Util::WeakHandle<Widget> m_scrollBar;
    bool m_horizontal = false;
    bool m_canSelect = true;
    bool m_snapBack = true;
    bool m_pageAlignAlways = true;
    // "whole_items_only": an item that does not lie wholly inside the list is hidden, so the
    // list never draws over what lies beyond its end.
    bool m_wholeItemsOnly = false;
    Vector2 m_dragItemsVector{0.0f, 0.0f};
    int m_first = 0;
    int m_last = 0;
    int m_selected = -1;
    float m_offset = 0.0f;
    float m_glide = 0.0f;
    float m_glideSpeed = 0.0f;
    float m_glideStart = 0.0f;
    Vector2 m_itemOffset{0.0f, 0.0f};
    float m_itemWidth = -1.0f;
    float m_itemHeight = -1.0f;
    float m_itemRepeatOffset = 0.0f;
    float m_endMargin = 0.0f;
    std::string m_font = "default";
    Colour m_colour{255, 255, 255, 255};
    Colour m_hoverColour{255, 255, 255, 255};
    Colour m_selectedColour{255, 255, 255, 255};
    std::vector<Util::WeakHandle<Widget>> m_items;
    Util::Signal<Widget*, int, int> m_selectionChanged;
    Util::Signal<Widget*, unsigned> m_itemClicked;
    Util::Signal<Widget*, int, int> m_scrolled;
    Util::Connection m_scrollBarConnection;
};
