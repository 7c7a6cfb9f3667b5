// The table of extension keys in load order and the constructor of each type.
#include "gui/WidgetExtFactory.h"

#include "gui/AnimExt.h"
#include "gui/ButtonExt.h"
#include "gui/DragExt.h"
#include "gui/ListBoxExt.h"
#include "gui/ModalExt.h"
#include "gui/ObjectExt.h"
#include "gui/ParentExt.h"
#include "gui/RadialExt.h"
#include "gui/RadioExt.h"
#include "gui/ScrollBarExt.h"
#include "gui/SoundExt.h"
#include "gui/SpriteExt.h"
#include "gui/TextExt.h"
#include "gui/TooltipExt.h"
#include "script/LuaTable.h"

namespace
{
struct ExtensionEntry
{
    const char* key;
    int type;
};

// Load order: children exist before the extensions that look them up (radial, list box,
// scroll bar, radio), and sprites, objects and animations come before text in the list, so
// they are drawn below it.
constexpr ExtensionEntry kEntries[] = {
    {"parent_ext", WET_Parent}, {"button_ext", WET_Button},   {"text_ext", WET_Text},
    {"modal_ext", WET_Modal},   {"listbox_ext", WET_ListBox}, {"scrollbar_ext", WET_ScrollBar},
    {"drag_ext", WET_Drag},     {"radial_ext", WET_Radial},   {"anim_ext", WET_Anim},
    {"sprite_ext", WET_Sprite}, {"object_ext", WET_Object},   {"radio_ext", WET_Radio},
    {"sound_ext", WET_Sound},   {"tooltip_ext", WET_Tooltip},
};
} // namespace

std::unique_ptr<WidgetExt> CreateWidgetExt(int type, Widget* owner)
{
    switch (type)
    {
    case WET_Button:
        return std::make_unique<ButtonExt>(owner);
    case WET_Anim:
        return std::make_unique<AnimExt>(owner);
    case WET_Text:
        return std::make_unique<TextExt>(owner);
    case WET_Parent:
        return std::make_unique<ParentExt>(owner);
    case WET_Modal:
        return std::make_unique<ModalExt>(owner);
    case WET_ListBox:
        return std::make_unique<ListBoxExt>(owner);
    case WET_ScrollBar:
        return std::make_unique<ScrollBarExt>(owner);
    case WET_Drag:
        return std::make_unique<DragExt>(owner);
    case WET_Radial:
        return std::make_unique<RadialExt>(owner);
    case WET_Object:
        return std::make_unique<ObjectExt>(owner);
    case WET_Sound:
        return std::make_unique<SoundExt>(owner);
    case WET_Radio:
        return std::make_unique<RadioExt>(owner);
    case WET_Tooltip:
        return std::make_unique<TooltipExt>(owner);
    case WET_Sprite:
        return std::make_unique<SpriteExt>(owner);
    default:
        return nullptr;
    }
}

const char* GetWidgetExtKey(int type)
{
    for (const ExtensionEntry& entry : kEntries)
        if (entry.type == type)
            return entry.key;
    return nullptr;
}

void LoadWidgetExtensions(Widget& widget, LuaTable& table)
{
    for (const ExtensionEntry& entry : kEntries)
    {
        if (!table.PushTable(entry.key))
            continue;
        std::unique_ptr<WidgetExt> extension = CreateWidgetExt(entry.type, &widget);
        // One that does not load (a list without its parent, say) is warned and kept as far as
        // it read, as its widget is: the widget's own check decides what the screen keeps.
        (void)extension->Load(table);
        widget.AddExt(std::move(extension));
        table.PopTable();
    }
}
