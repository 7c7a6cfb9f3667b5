// The radio extension.
#include "gui/RadioExt.h"

#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/LuaRead.h"
#include "gui/ParentExt.h"
#include "script/LuaTable.h"
#include "util/Log.h"

// Turns a list of named child buttons into a group with a single highlight. Load hooks each
// button's click to OnButtonClicked, which looks up the button's index and hands it to Select;
// Select updates the highlights and emits the index.
bool RadioExt::Load(LuaTable& table)
{
    const ParentExt* parent = m_owner->GetExt<ParentExt>();
    if (!parent)
    {
        Warning("RadioExt '%s' must have a parentext to work properly.",
                m_owner->GetName().c_str());
        return false;
    }
    gui::ForEachArrayString(table, "items",
                            [&](const std::string& name)
                            {
                                Widget* w = FindWidgetInList(parent->GetChildren(), name);
                                ButtonExt* button = w ? w->GetExt<ButtonExt>() : nullptr;
                                // Names without a button take no slot, so indices count only the
                                // buttons kept: if the second of three names is dropped, index 1
                                // is the third.
                                if (!button)
                                    return;
                                m_buttons.push_back(w->GetHandle());
                                // The member lives in this widget's ParentExt, so it never
                                // outlives this extension.
                                button->SetClickCallback([this](Widget* clicked)
                                                         { OnButtonClicked(clicked); });
                            });
    uint32_t index = 0;
    table.GetUnsigned("index", &index);
    // An empty group ends here as well, since 0 is not below 0; nothing is selected, yet loading
    // succeeds.
    if (index >= m_buttons.size())
    {
        Warning("RadioExt: index %u is not below the number of radio buttons (%u).", index,
                unsigned(m_buttons.size()));
        return true;
    }
    Select(int(index));
    return true;
}

// The highlights are all set before the signal goes out, so listeners see the finished state.
// Selecting the current index again still emits.
void RadioExt::Select(int index)
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (Widget* w = m_buttons[i].Get())
            if (ButtonExt* button = w->GetExt<ButtonExt>())
                button->SetHighlighted(int(i) == index);
    GUIScreen::Guard guard(GetScreen());
    m_selectionChanged.Emit(index);
}

void RadioExt::OnButtonClicked(Widget* widget)
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (widget && m_buttons[i].Get() == widget)
        {
            Select(int(i));
            return;
        }
}
