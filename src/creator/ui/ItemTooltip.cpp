// The item tooltip of the level object under the cursor.
#include "creator/ui/ItemTooltip.h"

#include "creator/edit/ItemKind.h"
#include "creator/ui/CreatorScreen.h"
#include "creator/ui/Toolbar.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/ParentExt.h"
#include "gui/TooltipExt.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "object/ObjectBlueprint.h"

ItemTooltip::ItemTooltip(CreatorScreen& screen, Host& host) : m_screen(screen), m_host(host)
{
    GUIScreen* gui = &m_screen.GetGUI();
    Widget* container = gui->FindWidget("ItemTooltipContainer");
    TooltipExt* tooltip = container ? container->GetExt<TooltipExt>() : nullptr;
    if (!tooltip)
        return;
    m_widget.Bind(gui, "ItemTooltipContainer");
    m_offset = tooltip->GetOffset();
    if (const Widget* tip = tooltip->GetTipWidget())
        if (const ParentExt* parent = tip->GetExt<ParentExt>())
        {
            if (const Widget* header =
                    FindWidgetInList(parent->GetChildren(), Toolbar::kTooltipHeader))
                m_headerWidth = header->GetWidth();
            if (const Widget* body = FindWidgetInList(parent->GetChildren(), Toolbar::kTooltipBody))
                m_bodyWidth = body->GetWidth();
        }
}

TooltipExt* ItemTooltip::GetWidget() const
{
    return m_widget.FindBoundExt<TooltipExt>();
}

void ItemTooltip::Clear()
{
    m_target = ObjectHandle();
    if (TooltipExt* tooltip = GetWidget())
        tooltip->SetTarget(nullptr);
}

void ItemTooltip::Update()
{
    TooltipExt* tooltip = GetWidget();
    if (!tooltip)
        return;
    // Over a button (a toolbar item has its own tooltip) the level's objects are not asked.
    const Widget* hover = m_screen.GetGUI().GetHover();
    Object* candidate = hover && hover->GetExt<ButtonExt>() ? nullptr : m_host.ObjectUnderCursor();
    // A selected object wears its ring of buttons: its tooltip would cover them (the cursor
    // rests on an item just dropped).
    if (candidate && m_host.WearsRing(candidate))
        candidate = nullptr;
    if (candidate == m_target.Get() && (candidate || !tooltip->GetTarget()))
        return;
    // A ledge is part of the scenery: it explains nothing.
    const ObjectBlueprint* blueprint = candidate ? candidate->GetBlueprint() : nullptr;
    if (!blueprint || IsLedge(candidate) ||
        (blueprint->helpTextHeader.empty() && blueprint->helpTextTip.empty()))
    {
        Clear();
        return;
    }
    m_target = candidate->GetHandle();
    tooltip->SetTarget(candidate);
    tooltip->SetTipText(Toolbar::kTooltipHeader, blueprint->helpTextHeader, m_headerWidth);
    tooltip->SetTipText(Toolbar::kTooltipBody, blueprint->helpTextTip, m_bodyWidth);
    tooltip->MeasureTip();
    const float height = tooltip->GetTipWidget() ? tooltip->GetTipWidget()->GetHeight() : 0.0f;
    tooltip->SetOffset(Vector2(m_offset.x, m_offset.y - height));
}

void ItemTooltip::Render() const
{
    if (Object* target = m_target.Get())
        if (TooltipExt* tooltip = GetWidget())
            tooltip->RenderTip(
                Vector2(target->GetPosition().x.ToFloat(), target->GetPosition().y.ToFloat()));
}
