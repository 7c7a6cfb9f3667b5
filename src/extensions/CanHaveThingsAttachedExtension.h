// The holder side of attachments: a shape (point, arc or line) that objects snap onto.
#pragma once

#include "fxengine/FXHandle.h"
#include "math/Vector2F.h"
#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <cstdint>
#include <string>
#include <vector>

// Holds at most one attached object, by GUID (saved with the level as "object0"). The
// level-building code asks it whether an object may attach and where (position and facing on
// the shape), and shows a highlight that swings along the shape while the player drags.
// Angles are radians about the holder's position with y pointing up; all geometry is Fixed.
class CanHaveThingsAttachedExtension final : public ObjectExtension<ET_CanHaveThingsAttached>
{
public:
    // Attachment distance of a "point" holder unless its parameters say otherwise.
    static constexpr Fixed DefaultAttachmentDistance = Fixed(40);
    // An "arc" accepts objects up to this much beyond its ellipse (world units); a "line"
    // accepts objects within LineTolerance of their attach distance.
    static constexpr Fixed ArcBand = Fixed(30);
    static constexpr Fixed LineTolerance = Fixed(10);
    // The highlight of a point or arc crosses its angle range in this many steps.
    static constexpr int HighlightSteps = 108;

    explicit CanHaveThingsAttachedExtension(Object* owner) : ObjectExtension(owner) {}
    CanHaveThingsAttachedExtension(const CanHaveThingsAttachedExtension& other) = default;

    // "attacheable_type", "x_radius", "y_radius", "start_angle", "end_angle", "shape" and
    // "attachment_distance", each when present; then the highlight's start.
    void LoadParams(LuaTable& table) override;
    // The same shape, with nothing attached and no highlight of its own: a copy of an
    // occupied holder is free.
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    void Update(Fixed) override {}
    // Forgets attached objects that no longer exist and swings the highlight.
    void UpdateInactive(Fixed dt) override;
    bool DoesNotNeedUpdate() const override { return true; }
    // "CanHaveThingsAttachedExtension" = { object0 = GUID }.
    void Save(LuaTable& table) override;
    // The first number of that table becomes the attached GUID.
    void Load(LuaTable& table) override;

    bool HasAttached() const { return !m_attached.empty(); }
    // Iteration over the attached objects (looked up in the level; null at the end, and null
    // for an object that is gone).
    Object* GetFirstAttached();
    Object* GetNextAttached();
    bool IsAttached(const Object* object) const;
    bool IsAttached(int guid) const;
    // Appends only while nothing is attached; false when refused.
    bool AddAttached(int guid);
    void RemoveAttached(int guid);
    void ClearAttached() { m_attached.clear(); }
    const std::vector<int32_t>& GetAttachedIDs() const { return m_attached; }

    // Shape geometry for an object.
    bool CanAttach(const Object& object) const;
    Vector2F GetAttachPosition(const Object& object) const;
    Vector2F GetAttachFacing(const Object& object) const;
    // CanAttach, for the level-building code's search of the nearest attach point.
    bool GetNearestAttachPoint(const Object& object) const { return CanAttach(object); }

    // Shows the "highlight" effect on the shape; HideAttachHighlight stops it at once.
    void StartHighlight();
    void ShowAttachHighlight() { StartHighlight(); }
    void HideAttachHighlight();

    const std::string& GetAttachableType() const { return m_type; }
    const std::string& GetShape() const { return m_shape; }
    Fixed GetHighlightAngle() const { return m_highlightAngle; }
    Fixed GetHighlightStep() const { return m_highlightStep; }
    bool IsHighlightOn() const { return m_highlightOn; }
    const FXHandle& GetHighlightEffect() const { return m_highlight; }
    Fixed GetAttachmentDistance() const { return m_attachmentDistance; }

    // The angle of a point seen from a centre: atan2(centre.y - p.y, p.x - centre.x), plus pi
    // when negative, so in [0, pi).
    static Fixed AngleAbout(const Vector2F& centre, const Vector2F& point);
    // The radius at angle t of the ellipse with radii a (x) and b (y); 0 when degenerate.
    static Fixed EllipseRadius(Fixed a, Fixed b, Fixed t);

private:
    enum class Shape
    {
        Point,
        Arc,
        Line,
        Other,
    };
    Shape GetShapeKind() const;
    // The unit normal of a line holder's line: its stored facing turned by -pi/2.
    Vector2F LineNormal() const;
    Vector2F HighlightOffset(Shape shape) const;

    std::string m_type;
    Fixed m_xRadius;
    Fixed m_yRadius;
    Fixed m_startAngle;
    Fixed m_endAngle;
    std::string m_shape;
    Fixed m_highlightAngle;
    Fixed m_highlightStep;
    bool m_highlightOn = false;
    FXHandle m_highlight;
    uint32_t m_iteration = 0;
    std::vector<int32_t> m_attached;
    Fixed m_attachmentDistance = DefaultAttachmentDistance;
};
