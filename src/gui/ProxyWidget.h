// ProxyWidget: binds by name to a widget of a screen and hands out its extensions; when the
// widget is missing it hands out those of a private stand-by widget, so code written against
// a layout keeps working when the layout lacks a piece.
#pragma once

#include "util/WeakHandle.h"

#include <memory>
#include <string>

class AnimExt;
class ButtonExt;
class GUIScreen;
class ListBoxExt;
class ModalExt;
class ParentExt;
class RadialExt;
class TextExt;
class Widget;
class WidgetExt;

// What game code keeps instead of a widget pointer. The bound widget belongs to its screen
// and is held weakly: once it is deleted the proxy answers with its stand-by widget.
class ProxyWidget
{
public:
    ProxyWidget() = default;
    ProxyWidget(GUIScreen* screen, const char* name);
    ~ProxyWidget();
    ProxyWidget(const ProxyWidget&) = delete;
    ProxyWidget& operator=(const ProxyWidget&) = delete;

    // Finds the widget (case-insensitive, children included). Found: the proxy takes it and
    // its exact name and drops the stand-by. Not found: a verbose warning, nothing changes.
    void Bind(GUIScreen* screen, const char* name);
    // The bound widget while it lives; otherwise the stand-by widget (made now, named
    // name + "_DUMMY", never added to the screen). Null only when no screen was ever given.
    Widget* GetWidget();
    // The bound widget while it lives, else null; never makes a stand-by.
    Widget* GetBoundWidget() const { return m_widget.Get(); }
    bool IsBound() const { return GetBoundWidget() != nullptr; }
    const std::string& GetName() const { return m_name; }
    GUIScreen* GetScreen() const { return m_screen; }

    // The widget's extension of that type; when it has none, the stand-by's, made with its
    // defaults. Null only without a screen.
    ButtonExt* GetButtonExt();
    AnimExt* GetAnimExt();
    TextExt* GetTextExt();
    ParentExt* GetParentExt();
    ModalExt* GetModalExt();
    ListBoxExt* GetListBoxExt();
    RadialExt* GetRadialExt();
    // The same, with the warning "Proxy widget has no widget; likely attempted to be used
    // before Bind attempt." and null when there is no widget at all.
    TextExt* RequireTextExt();
    ModalExt* RequireModalExt();
    ListBoxExt* RequireListBoxExt();

    // The bound widget's extension of that type, or null; never makes a stand-by.
    template <class T> T* FindBoundExt() const;

private:
    WidgetExt* GetExt(int type);
    WidgetExt* RequireExt(int type);
    Widget* GetStandBy();

    GUIScreen* m_screen = nullptr;
    std::string m_name;
    Util::WeakHandle<Widget> m_widget;
    std::unique_ptr<Widget> m_standBy;
};

#include "gui/Widget.h"

template <class T> T* ProxyWidget::FindBoundExt() const
{
    Widget* w = GetBoundWidget();
    return w ? w->GetExt<T>() : nullptr;
}
