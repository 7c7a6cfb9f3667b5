// ParentExt (type 4, "parent_ext"): gives a widget child widgets, owns, draws and updates them,
// and queues additions and removals so code may change them while events and updates run.
#pragma once

#include "gui/Widget.h"
#include "gui/WidgetExt.h"

#include <memory>
#include <vector>

class ParentExt : public WidgetExtTempl<WET_Parent>
{
public:
    explicit ParentExt(Widget* owner) : WidgetExtTempl(owner) {}
    // Deletes every child, pending ones included.
    ~ParentExt() override;

    // UIE_GainFocus, UIE_RegainFocus, UIE_ModalOpened, UIE_ModalClosed and UIE_Reset go to
    // every child (results ignored) and are taken here; everything else is not.
    bool OnEvent(const UIEvent& event) override;
    // The "children" array: each element a widget table; a child that does not validate is
    // dropped. Always true.
    bool Load(LuaTable& table) override;
    void ReloadResources() override;
    void ReleaseResources() override;
    // Applies the pending removals, appends the pending additions, then updates every child.
    void Update(float dt) override;
    // Grows the owner's hit rectangle over every visible child's (recomputed) rectangle.
    void GrowBounds() override;
    // Draws the children from the last to the first (the first on top).
    virtual void RenderChildren(const Vector2& position);

    // Takes ownership of a new widget; it joins the children at the next update.
    void AddChild(std::unique_ptr<Widget> child);
    // A child waiting for removal stays (the removal is cancelled); nothing else changes.
    void AddChild(Widget* child);
    // A pending addition goes to the screen for deletion; a child is queued for removal (a
    // second request warns); anything else warns.
    void RemoveChild(Widget* child);
    void ApplyPendingRemovals();

    bool Contains(const Widget* widget) const;
    bool ContainsDescendant(const Widget* widget) const;
    bool IsPendingAddition(const Widget* widget) const;
    bool IsPendingRemoval(const Widget* widget) const;

    const WidgetList& GetChildren() const { return m_children; }
    size_t GetPendingAdditionCount() const { return m_pendingAdditions.size(); }

private:
    WidgetList m_children;
    std::vector<Widget*> m_pendingRemovals;
    WidgetList m_pendingAdditions;
};
