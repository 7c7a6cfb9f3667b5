// Proxy widgets: binding by name and the stand-by widget.
#include "gui/ProxyWidget.h"

#include "gui/AnimExt.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/ListBoxExt.h"
#include "gui/ModalExt.h"
#include "gui/ParentExt.h"
#include "gui/RadialExt.h"
#include "gui/TextExt.h"
#include "gui/WidgetExtFactory.h"
#include "util/Log.h"

// Gives game code a widget and its extensions by name, whether or not the layout has them. Each
// request goes to the bound widget first and then to a stand-by widget built on demand, so a
// setting made on a stand-by extension is kept there and does not reach the bound widget.
ProxyWidget::ProxyWidget(GUIScreen* screen, const char* name)
{
    Bind(screen, name);
}

ProxyWidget::~ProxyWidget() = default;

void ProxyWidget::Bind(GUIScreen* screen, const char* name)
{
    // Screen and name are stored before the search, so after a failed bind GetStandBy can still
    // build and name its widget. A widget bound earlier stays bound in that case.
    m_screen = screen;
    m_name = name ? name : "";
    Widget* found = screen ? screen->FindWidget(m_name) : nullptr;
    if (!found)
    {
        VerboseWarning(" ProxyWidget failed to bind to '%s'", m_name.c_str());
        return;
    }
    m_screen = found->GetScreen();
    m_name = found->GetName();
    m_standBy.reset();
    m_widget = found->GetHandle();
}

Widget* ProxyWidget::GetStandBy()
{
    if (!m_standBy && m_screen)
    {
        m_standBy = std::make_unique<Widget>(m_screen);
        m_standBy->SetName(m_name + "_DUMMY");
    }
    return m_standBy.get();
}

Widget* ProxyWidget::GetWidget()
{
    if (Widget* bound = m_widget.Get())
        return bound;
    return GetStandBy();
}

WidgetExt* ProxyWidget::GetExt(int type)
{
    Widget* w = GetWidget();
    if (!w)
        return nullptr;
    if (WidgetExt* extension = w->GetExt(type))
        return extension;
    // Reached when the bound widget lacks the type, or when w is the stand-by itself. The new
    // extension stays on the stand-by, so later requests find the same one.
    Widget* standBy = GetStandBy();
    if (WidgetExt* extension = standBy->GetExt(type))
        return extension;
    return standBy->AddExt(CreateWidgetExt(type, standBy));
}

WidgetExt* ProxyWidget::RequireExt(int type)
{
    if (!GetWidget())
    {
        Warning("Proxy widget has no widget; likely attempted to be used before Bind attempt.");
        return nullptr;
    }
    return GetExt(type);
}

ButtonExt* ProxyWidget::GetButtonExt()
{
    // The cast is unchecked here and in the getters below, so each WET_ constant must match the
    // class it is cast to.
    return static_cast<ButtonExt*>(GetExt(WET_Button));
}
AnimExt* ProxyWidget::GetAnimExt()
{
    return static_cast<AnimExt*>(GetExt(WET_Anim));
}
TextExt* ProxyWidget::GetTextExt()
{
    return static_cast<TextExt*>(GetExt(WET_Text));
}
ParentExt* ProxyWidget::GetParentExt()
{
    return static_cast<ParentExt*>(GetExt(WET_Parent));
}
ModalExt* ProxyWidget::GetModalExt()
{
    return static_cast<ModalExt*>(GetExt(WET_Modal));
}
ListBoxExt* ProxyWidget::GetListBoxExt()
{
    return static_cast<ListBoxExt*>(GetExt(WET_ListBox));
}
RadialExt* ProxyWidget::GetRadialExt()
{
    return static_cast<RadialExt*>(GetExt(WET_Radial));
}
TextExt* ProxyWidget::RequireTextExt()
{
    return static_cast<TextExt*>(RequireExt(WET_Text));
}
ModalExt* ProxyWidget::RequireModalExt()
{
    return static_cast<ModalExt*>(RequireExt(WET_Modal));
}
ListBoxExt* ProxyWidget::RequireListBoxExt()
{
    return static_cast<ListBoxExt*>(RequireExt(WET_ListBox));
}
