// The item tooltip: while building, the level object under the cursor shows its blueprint's
// help text (header and body) in the screen's widget "ItemTooltipContainer", drawn at the
// object over everything else. A toolbar item has a tooltip of its own (the Toolbar's).
#pragma once

#include "gui/ProxyWidget.h"
#include "math/Vector2.h"
#include "object/ObjectHandle.h"

class CreatorScreen;
class Object;
class TooltipExt;

// Main thread only. Borrows the screen and the host, which outlive it.
class ItemTooltip
{
public:
    // What the tooltip asks of the Creator.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The level object under the cursor; null when none (or while a dialog is open).
        virtual Object* ObjectUnderCursor() const = 0;
        // The object wears the selection's ring of buttons (a tooltip would cover them).
        virtual bool WearsRing(const Object* object) const = 0;
    };

    // Binds the screen's tooltip widget and the widths its tip gives the texts; without the
    // widget the tooltip never shows.
    ItemTooltip(CreatorScreen& screen, Host& host);
    ItemTooltip(const ItemTooltip&) = delete;
    ItemTooltip& operator=(const ItemTooltip&) = delete;

    // The screen's tooltip widget; null when the screen has none.
    TooltipExt* GetWidget() const;
    // The object the tooltip describes; null when none.
    Object* GetTarget() const { return m_target.Get(); }
    // Follows the object under the cursor (building only; a run clears it).
    void Update();
    void Clear();
    // Draws the tip at its object (the screen's last drawing, over the level script's panel).
    void Render() const;

private:
    CreatorScreen& m_screen;
    Host& m_host;
    ProxyWidget m_widget;
    // The offset and text widths the screen file gave the tooltip.
    Vector2 m_offset;
    float m_headerWidth = 0.0f;
    float m_bodyWidth = 0.0f;
    ObjectHandle m_target;
};
