// Attach shapes: where an object may attach, its position and facing there, and the highlight.
#include "extensions/CanHaveThingsAttachedExtension.h"

#include "extensions/ExtensionServices.h"
#include "extensions/SimulationView.h"
#include "math/FixedConstants.h"
#include "math/FixedMath.h"
#include "object/Object.h"
#include "script/LuaTable.h"
#include "util/Log.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Answers three questions about a holder's shape: whether an object is close enough, where it
// snaps to and which way it then faces. GetShapeKind selects the geometry for each answer, and the
// arc cases share AngleAbout and EllipseRadius so that test, position and highlight agree. The
// list of attached GUIDs is separate from the geometry: CanAttach does not look at it, and the
// attaching side checks occupancy itself. StartHighlight places the effect, and UpdateInactive
// then moves it each time it runs.
void WarnShape()
{
    Warning("incorrect shape for attaching extension");
}

// The line holder's highlight steps along this much per tick (it does not swing).
constexpr Fixed LineHighlightStep = Fixed::FromRaw(0x40000000); // 0.25
} // namespace

Fixed CanHaveThingsAttachedExtension::AngleAbout(const Vector2F& centre, const Vector2F& point)
{
    // World y grows downwards, so the y difference is reversed to make angles grow upwards. A
    // point straight above gives pi/2; one straight below gives -pi/2, which the addition also
    // turns into pi/2. Callers that must tell the two apart have to compare y themselves.
    Fixed angle = fixed_math::atan2(centre.y - point.y, point.x - centre.x);
    if (angle.IsNegative())
        angle += FixedPi;
    return angle;
}

Fixed CanHaveThingsAttachedExtension::EllipseRadius(Fixed a, Fixed b, Fixed t)
{
    const Fixed s = fixed_math::sin(t);
    const Fixed c = fixed_math::cos(t);
    // With a = 100 and b = 50, angle 0 gives root 50 and radius 5000 / 50 = 100; angle pi/2 gives
    // root 100 and radius 50.
    const Fixed root = fixed_math::sqrt(a * a * (s * s) + b * b * (c * c));
    // The root is zero when the radii are, and dividing by it must be avoided.
    if (!root.IsNonZero())
        return root;
    return a * b / root;
}

CanHaveThingsAttachedExtension::Shape CanHaveThingsAttachedExtension::GetShapeKind() const
{
    if (m_shape == "point")
        return Shape::Point;
    if (m_shape == "arc")
        return Shape::Arc;
    if (m_shape == "line")
        return Shape::Line;
    return Shape::Other;
}

void CanHaveThingsAttachedExtension::LoadParams(LuaTable& table)
{
    table.GetRawString("attacheable_type", &m_type);
    table.GetFixed("x_radius", &m_xRadius);
    table.GetFixed("y_radius", &m_yRadius);
    table.GetFixed("start_angle", &m_startAngle);
    table.GetFixed("end_angle", &m_endAngle);
    table.GetRawString("shape", &m_shape);
    table.GetFixed("attachment_distance", &m_attachmentDistance);
    const Shape shape = GetShapeKind();
    if (shape == Shape::Point || shape == Shape::Arc)
    {
        m_highlightAngle = m_startAngle;
        // A range from 0 to 1.08 gives a step of 0.01. The sign of the step is the direction of
        // the swing, which UpdateInactive reverses at the ends.
        m_highlightStep = (m_endAngle - m_startAngle) / Fixed(HighlightSteps);
    }
    else if (shape == Shape::Line)
    {
        m_highlightAngle = Fixed();
        m_highlightStep = LineHighlightStep;
    }
    m_highlightOn = false;
    m_iteration = 0;
}

std::unique_ptr<ObjectExtensionBase> CanHaveThingsAttachedExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<CanHaveThingsAttachedExtension>(*this);
    copy->SetOwner(newOwner);
    copy->m_attached.clear();
    // A fresh handle keeps the clone from moving or stopping the source's effect.
    copy->m_highlight = FXHandle();
    copy->m_iteration = 0;
    return copy;
}

void CanHaveThingsAttachedExtension::Save(LuaTable& table)
{
    table.NewTable("CanHaveThingsAttachedExtension");
    table.PushTable("CanHaveThingsAttachedExtension");
    for (size_t i = 0; i < m_attached.size(); ++i)
    {
        char key[32];
        std::snprintf(key, sizeof(key), "object%d", static_cast<int>(i));
        const int guid = m_attached[i];
        table.SetInt(key, &guid);
    }
    table.PopTable();
}

void CanHaveThingsAttachedExtension::Load(LuaTable& table)
{
    if (!table.PushTable("CanHaveThingsAttachedExtension"))
        return;
    if (table.BeginIteration())
    {
        do
        {
            double value = 0;
            // In a do-while loop, continue still evaluates NextIteration, so entries that are not
            // numbers are skipped until the first number, where the break ends the search.
            if (table.GetType() != LuaTable::VT_Number)
                continue;
            std::string text;
            if (table.GetValueString(&text))
                value = std::strtod(text.c_str(), nullptr);
            // GUIDs are whole numbers from 1; anything else names no object.
            if (value >= 1 && value <= 2147483647.0)
                AddAttached(static_cast<int>(value));
            break;
        } while (table.NextIteration());
        // Reached after the break as well, so each successful BeginIteration gets its end.
        table.EndIteration();
    }
    table.PopTable();
}

Object* CanHaveThingsAttachedExtension::GetFirstAttached()
{
    if (m_attached.empty())
        return nullptr;
    // The index of the next entry to return. It is a member, so a second walk over the same holder
    // restarts the first.
    m_iteration = 1;
    return SimulationQuery::ObjectByID(m_attached.front());
}

Object* CanHaveThingsAttachedExtension::GetNextAttached()
{
    if (m_iteration >= m_attached.size())
        return nullptr;
    return SimulationQuery::ObjectByID(m_attached[m_iteration++]);
}

bool CanHaveThingsAttachedExtension::IsAttached(const Object* object) const
{
    return object && IsAttached(object->GetID());
}

bool CanHaveThingsAttachedExtension::IsAttached(int guid) const
{
    return std::find(m_attached.begin(), m_attached.end(), guid) != m_attached.end();
}

bool CanHaveThingsAttachedExtension::AddAttached(int guid)
{
    if (!m_attached.empty())
        return false;
    m_attached.push_back(guid);
    return true;
}

void CanHaveThingsAttachedExtension::RemoveAttached(int guid)
{
    // A GUID that is not listed changes nothing.
    m_attached.erase(std::remove(m_attached.begin(), m_attached.end(), guid), m_attached.end());
}

Vector2F CanHaveThingsAttachedExtension::LineNormal() const
{
    // The facing turned a quarter turn, (1, 0) to (0, 1): swapping the coordinates is exact,
    // where a rotation matrix of the fixed-point pi/2 left a flat rail's normal a little off
    // vertical, so a part dropped on it landed a fraction of a unit off where it was let go.
    Vector2F n = GetOwner()->GetRawFacing().PerpDot();
    // Unit length makes the dot products with this normal distances in world units.
    n.Normalize();
    return n;
}

Vector2F CanHaveThingsAttachedExtension::GetAttachPosition(const Object& object) const
{
    const Object* owner = GetOwner();
    if (!owner)
        return object.GetPosition();
    const Vector2F& holder = owner->GetPosition();
    const Vector2F& q = object.GetPosition();
    switch (GetShapeKind())
    {
    case Shape::Point:
        return holder;
    case Shape::Arc:
    {
        Vector2F d = q - holder;
        d.Normalize();
        // The object slides along its ray from the centre onto the ellipse. With radii 100 and 50,
        // an object 65 straight above the holder lands 50 above it.
        return holder + d * EllipseRadius(m_xRadius, m_yRadius, AngleAbout(holder, q));
    }
    case Shape::Line:
    {
        const Vector2F n = LineNormal();
        // Projects the object onto the line, then steps off it by m_yRadius against the normal.
        // For facing (1, 0), normal (0, 1), holder (0, 0), m_yRadius 50 and an object at (30,
        // -45), the crossing is (30, 0) and the result (30, -50).
        const Vector2F crossing = q - n * (q - holder).Dot(n);
        return crossing - n * m_yRadius;
    }
    default:
        WarnShape();
        return q;
    }
}

Vector2F CanHaveThingsAttachedExtension::GetAttachFacing(const Object& object) const
{
    const Object* owner = GetOwner();
    switch (owner ? GetShapeKind() : Shape::Point)
    {
    case Shape::Point:
        return Vector2F(1, 0);
    case Shape::Arc:
    {
        // The facing is at right angles to the ray from the centre: straight above, phi is 0 and
        // the facing (1, 0); directly to the right, phi is -pi/2 and the facing (0, 1).
        const Fixed phi = AngleAbout(owner->GetPosition(), object.GetPosition()) - FixedHalfPi;
        return Vector2F(fixed_math::cos(phi), -fixed_math::sin(phi));
    }
    case Shape::Line:
        return owner->GetRawFacing();
    default:
        WarnShape();
        return Vector2F(1, 0);
    }
}

bool CanHaveThingsAttachedExtension::CanAttach(const Object& object) const
{
    const Object* owner = GetOwner();
    if (!owner)
        return false;
    const Vector2F& holder = owner->GetPosition();
    const Vector2F& q = object.GetPosition();
    switch (GetShapeKind())
    {
    case Shape::Point:
        return (q - holder).Length() < m_attachmentDistance;
    case Shape::Arc:
    {
        // AngleAbout folds points below the holder onto the angles above it, so the lower half has
        // to be refused first.
        if (!(q.y < holder.y))
            return false;
        const Fixed angle = AngleAbout(holder, q);
        if (angle < m_startAngle || angle > m_endAngle)
            return false;
        // With radii 100 and 50, an object straight above is accepted from 50 to 80 units away.
        const Fixed distance = (q - holder).Length();
        return distance >= EllipseRadius(m_xRadius, m_yRadius, angle) &&
               distance <= EllipseRadius(m_xRadius + ArcBand, m_yRadius + ArcBand, angle);
    }
    case Shape::Line:
    {
        // The signed distances from the line of the two points either side of the object's
        // attach distance; the line passes between them when their signs differ (or one is 0).
        const Vector2F n = LineNormal();
        // Negative on the side where GetAttachPosition puts objects. With m_yRadius 50, an along
        // of -45 gives near = -5 and far = 15, so the object is accepted; the accepted range is
        // -60 to -40.
        const Fixed along = (q - holder).Dot(n);
        const Fixed near = along + (m_yRadius - LineTolerance);
        const Fixed far = along + (m_yRadius + LineTolerance);
        return (near <= Fixed() && far >= Fixed()) || (near >= Fixed() && far <= Fixed());
    }
    default:
        return false;
    }
}

Vector2F CanHaveThingsAttachedExtension::HighlightOffset(Shape shape) const
{
    const Fixed a = m_highlightAngle;
    switch (shape)
    {
    case Shape::Point:
        // One unit long: it barely moves the effect but gives UpdateInactive a direction for its
        // facing.
        return Vector2F(fixed_math::cos(a), -fixed_math::sin(a));
    case Shape::Arc:
    {
        const Fixed r = EllipseRadius(m_xRadius, m_yRadius, a);
        return Vector2F(r * fixed_math::cos(a), -(r * fixed_math::sin(a)));
    }
    default:
        return Vector2F();
    }
}

void CanHaveThingsAttachedExtension::StartHighlight()
{
    const Object* owner = GetOwner();
    if (!owner)
        return;
    m_highlightOn = true;
    // Repeated calls reuse a valid effect instead of spawning another.
    if (!m_highlight.IsValid())
        m_highlight = ExtensionServices::SpawnEffect("highlight", owner->GetPosition().ToFloats());
    Vector2F offset;
    switch (GetShapeKind())
    {
    case Shape::Point:
        break;
    case Shape::Arc:
        offset = HighlightOffset(Shape::Arc);
        break;
    case Shape::Line:
        m_highlightAngle = Fixed();
        break;
    default:
        WarnShape();
        break;
    }
    m_highlight.SetEffectPosition((owner->GetPosition() + offset).ToFloats());
}

void CanHaveThingsAttachedExtension::HideAttachHighlight()
{
    // Stops the swing in UpdateInactive. The angle is kept, so an arc's next highlight resumes
    // where this one ended.
    m_highlightOn = false;
    m_highlight.Stop(false);
}

void CanHaveThingsAttachedExtension::UpdateInactive(Fixed dt)
{
    (void)dt;
    const Object* owner = GetOwner();
    if (!owner)
        return;
    // Runs whether or not the highlight is on, so a holder becomes free again once its object is
    // gone.
    if (!m_attached.empty())
        m_attached.erase(std::remove_if(m_attached.begin(), m_attached.end(),
                                        [](int guid)
                                        { return !SimulationQuery::ObjectByID(guid); }),
                         m_attached.end());
    if (!m_highlightOn || !m_highlight.IsValid())
        return;
    const Shape shape = GetShapeKind();
    Vector2F offset;
    if (shape == Shape::Point || shape == Shape::Arc)
    {
        m_highlightAngle += m_highlightStep;
        // Adding the reversed step undoes the overshoot: with an end of 1.08 and a step of 0.01,
        // 1.09 returns to 1.08, and the angle stays within the range.
        if (m_highlightAngle > m_endAngle || m_highlightAngle < m_startAngle)
        {
            m_highlightStep = -m_highlightStep;
            m_highlightAngle += m_highlightStep;
        }
        offset = HighlightOffset(shape);
    }
    else if (shape == Shape::Other)
        WarnShape();
    // The offset turned a quarter turn, which matches GetAttachFacing: an offset of (0, -1) gives
    // (1, 0). A line's offset is zero and cannot be normalized, hence the fixed direction.
    Vector2F facing(-offset.y, offset.x);
    if (facing.x.IsNonZero() || facing.y.IsNonZero())
        facing.Normalize();
    else
        facing = Vector2F(0, 1);
    m_highlight.SetEffectFacing(facing.ToFloats());
    m_highlight.SetEffectPosition((owner->GetPosition() + offset).ToFloats());
}
