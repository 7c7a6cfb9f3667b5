// The extension factory: builds a widget's extensions from the sub-tables of its Lua table.
#pragma once

#include <memory>

class LuaTable;
class Widget;
class WidgetExt;

// For each extension key, in load order ("parent_ext", "button_ext", "text_ext", "modal_ext",
// "listbox_ext", "scrollbar_ext", "drag_ext", "radial_ext", "anim_ext", "sprite_ext",
// "object_ext", "radio_ext", "sound_ext", "tooltip_ext"): when the table has that sub-table, the
// extension is made, loaded (a failed load keeps it with its defaults) and attached.
void LoadWidgetExtensions(Widget& widget, LuaTable& table);
// A new extension of a type (1 .. 14) with its defaults, owned by `owner` once attached; null
// for any other type.
std::unique_ptr<WidgetExt> CreateWidgetExt(int type, Widget* owner);
// The Lua key of a type, or null.
const char* GetWidgetExtKey(int type);
