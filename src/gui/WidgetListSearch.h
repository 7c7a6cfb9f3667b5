// Finding a widget in a list of owning pointers to widgets.
#pragma once

#include <algorithm>

class Widget;

// The position of `widget` in `list` (a container of owning pointers), or list.end().
template <class List> auto FindWidgetIn(List& list, const Widget* widget)
{
    return std::find_if(list.begin(), list.end(),
                        [widget](const auto& w) { return &*w == widget; });
}
