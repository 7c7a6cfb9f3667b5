// RadioExt (type 12, "radio_ext"): groups child buttons into a radio group in which exactly one
// is highlighted; every selection is reported.
#pragma once

#include "gui/WidgetExt.h"
#include "util/Signal.h"
#include "util/WeakHandle.h"

#include <functional>
#include <vector>

class RadioExt : public WidgetExtTempl<WET_Radio>
{
public:
    explicit RadioExt(Widget* owner) : WidgetExtTempl(owner) {}

    // "items": the member buttons by name (children without a ButtonExt are left out);
    // "index": the first selection. False without a ParentExt.
    bool Load(LuaTable& table) override;

    // Highlights member index alone and reports it (also an index that names no member,
    // which leaves every member unhighlighted).
    void Select(int index);
    void OnButtonClicked(Widget* widget);
    Util::Connection ConnectSelectionChanged(std::function<void(int)> callback)
    {
        return m_selectionChanged.Connect(std::move(callback));
    }
    size_t GetButtonCount() const { return m_buttons.size(); }
    Widget* GetButton(size_t i) const
    {
        return i < m_buttons.size() ? m_buttons[i].Get() : nullptr;
    }

private:
    std::vector<Util::WeakHandle<Widget>> m_buttons;
    Util::Signal<int> m_selectionChanged;
};
