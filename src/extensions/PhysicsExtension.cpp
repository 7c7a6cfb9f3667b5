// The physics extension: material parameters, the collision shape and collision reports.
#include "extensions/PhysicsExtension.h"

#include "extensions/AltCollisionExtension.h"
#include "extensions/ExtensionConstants.h"
#include "extensions/SimulationView.h"
#include "math/FixedMath.h"
#include "object/Object.h"
#include "physics/Fixed16.h"
#include "physics/Model.h"
#include "physics/PhysicsConstants.h"
#include "script/LuaTable.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace
{
uint64_t g_shapeBuilds = 0;

// Up to 64 bits of a row-major bit vector of 32-bit words, starting at bit `first`.
uint64_t ReadBits(const std::vector<uint32_t>& words, uint64_t first, int count)
{
    uint64_t value = 0;
    for (int taken = 0; taken < count;)
    {
        const uint64_t bit = first + static_cast<uint64_t>(taken);
        const uint64_t word = bit >> 5;
        if (word >= words.size())
            break;
        const unsigned shift = static_cast<unsigned>(bit & 31);
        const int n = std::min(count - taken, 32 - static_cast<int>(shift));
        uint64_t chunk = words[word] >> shift;
        if (n < 32)
            chunk &= (uint64_t(1) << n) - 1;
        value |= chunk << taken;
        taken += n;
    }
    return value;
}
} // namespace

PhysicsExtension::PhysicsExtension(const PhysicsExtension& other)
    : ObjectExtension(other), m_start(other.m_start), m_params(other.m_params)
{
}

void PhysicsExtension::LoadParams(LuaTable& table)
{
    table.GetFixed("static_friction", &m_params.staticFriction);
    table.GetFixed("kinetic_friction", &m_params.kineticFriction);
    table.GetFixed("restitution", &m_params.restitution);
    table.GetFixed("mass", &m_params.mass);
    table.GetInt("collision_tolerance", &m_params.collisionTolerance);
    table.GetBool("sleep_enabled", &m_params.sleepEnabled);
    table.GetBool("keep_upright", &m_params.keepUpright);
    ApplyParams();
}

std::unique_ptr<ObjectExtensionBase> PhysicsExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<PhysicsExtension>(*this);
    copy->m_params.collisionsEnabled = true;
    copy->m_params.updating = false;
    copy->m_params.reportsRead = false;
    copy->SetOwner(newOwner);
    copy->ApplyParams();
    return copy;
}

SpritePtr PhysicsExtension::CurrentImage() const
{
    const Object* owner = GetOwner();
    if (const auto* alt = owner->GetExtension<AltCollisionExtension>())
        if (SpritePtr image = alt->GetCollisionImage())
            return image;
    return owner->GetCurrentFrame();
}

void PhysicsExtension::Update(Fixed dt)
{
    (void)dt;
    Object* owner = GetOwner();
    if (!owner)
        return;
    Model& body = *owner->GetModel();
    if (!m_params.sleepEnabled)
        body.WakeUp(0);
    if (m_params.keepUpright && body.IsPhysicsEnabled())
        StandOnGround(*owner);
    SpritePtr image = CurrentImage();
    const Vector2F facing = body.GetFacing();
    const bool flipped = owner->GetFlipped();
    if (image == m_cachedImage && facing == m_cachedFacing && flipped == m_cachedFlipped)
        return;
    m_cachedImage = std::move(image);
    m_cachedFacing = facing;
    m_cachedFlipped = flipped;
    UpdateCollisionShape();
}

void PhysicsExtension::StandOnGround(Object& owner)
{
    const PixelCollision* ground = SimulationQuery::LevelCollision();
    Vector2F down = SimulationQuery::AppliedGravity();
    if (!ground || down == Vector2F())
        return;
    down.Normalize();
    // The ground within half the body's length and a little more below its centre, so a body
    // standing on its end finds it too.
    const Vector2F from = owner.GetPosition();
    const Fixed half = fixed_math::max(owner.GetWidth(), owner.GetHeight()) / 2;
    const Vector2F to = from + down * (half + extconst::UprightReach);
    Vector2F hit;
    if (!ground->CastRay(from, to, hit, false))
        return;
    Vector2F slope;
    ground->GetSurfaceTangent(hit, down, slope, extconst::WalkerTangentProbes);
    // Upright, the stored facing points across the gravity: (1, 0) under gravity pointing down.
    const Vector2F across(down.y, -down.x);
    if (slope.Dot(across).IsNegative())
        slope = -slope;
    // Rocking a little on its ground is left to the collisions; turning further stands it back
    // on the ground.
    if (slope.Dot(owner.GetRawFacing()) < extconst::UprightSlack)
        owner.ForceFacing(slope);
}

void PhysicsExtension::UpdateCollisionShape()
{
    if (!m_params.collisionsEnabled || !GetOwner())
        return;
    m_cachedImage = CurrentImage();
    StampImage(m_cachedImage);
}

namespace
{
// The hit masks as pixel shapes, one per collision bitmap, shared by every body showing it: a
// level of many like bodies turns them all from the same few masks, which stay in the caches.
// Each holder also holds the sprite that owns the bitmap, so a live entry's key names that
// bitmap alone (a sprite keeps its first bitmap). Built whole (rows and words) before sharing,
// as a const mask fills a missing form on its first read.
std::shared_ptr<const PixelCollision> SharedSource(const CollisionBitmap& bitmap)
{
    static std::mutex lock;
    static std::unordered_map<const CollisionBitmap*, std::weak_ptr<const PixelCollision>> shapes;
    const std::lock_guard<std::mutex> hold(lock);
    if (auto found = shapes.find(&bitmap); found != shapes.end())
        if (auto shape = found->second.lock())
            return shape;
    auto shape = std::make_shared<PixelCollision>();
    const int width = std::max(bitmap.width, 0), height = std::max(bitmap.height, 0);
    shape->SetOffset(bitmap.Offset());
    shape->SetSize(width, height);
    BitMask& mask = *shape->GetMask();
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; col += 64)
        {
            const int count = std::min(64, width - col);
            const uint64_t first = static_cast<uint64_t>(row) * width + col;
            mask.OrRow(row, col, count, ReadBits(bitmap.bits, first, count));
        }
    // The rows are whole after OrRow; fill the words too.
    mask.GetWords();
    std::erase_if(shapes, [](const auto& entry) { return entry.second.expired(); });
    shapes[&bitmap] = shape;
    return shape;
}
} // namespace

const PixelCollision* PhysicsExtension::SourceShape(const SpritePtr& image)
{
    if (image != m_sourceImage)
    {
        m_sourceImage = image;
        m_turned = Turned();
        const CollisionBitmap* bitmap = image ? image->GetPixelCollision() : nullptr;
        m_source = bitmap ? SharedSource(*bitmap) : nullptr;
    }
    const BitMask* mask = m_source ? m_source->GetMask() : nullptr;
    return mask && mask->GetWidth() > 0 && mask->GetHeight() > 0 ? m_source.get() : nullptr;
}

void PhysicsExtension::StampImage(const SpritePtr& image)
{
    Object* owner = GetOwner();
    PixelCollision& shape = owner->GetModel()->GetCollision();
    if (!image || shape.GetType() != 1)
        return;
    const PixelCollision* source = SourceShape(image);
    if (!source)
        return;
    const Vector2F f = owner->GetRawFacing();
    const bool flipped = owner->GetFlipped();
    const int32_t cos16 = fixed16::FromFixed(f.x), sin16 = fixed16::FromFixed(f.y);
    const BitMask* made = shape.GetMask();
    if (m_turned.shape != &shape || m_turned.cos != cos16 || m_turned.sin != sin16 ||
        m_turned.flipped != flipped || !made || made->GetWidth() != m_turned.width ||
        made->GetHeight() != m_turned.height)
    {
        source->RotateInto(f.x, f.y, flipped, shape);
        ++g_shapeBuilds;
        made = shape.GetMask();
        m_turned = {&shape,
                    cos16,
                    sin16,
                    flipped,
                    made ? made->GetWidth() : 0,
                    made ? made->GetHeight() : 0,
                    shape.GetOffset()};
    }
    // The picture turns about the frame's origin (the object's position), the mask copy about
    // the mask's centre: move the copy by where the origin turn takes the centre. Nothing moves
    // for a frame centred on its origin.
    const BitMask& mask = *source->GetMask();
    Vector2F centre(mask.origin.x + Fixed(mask.GetWidth()) * physics::Half,
                    mask.origin.y + Fixed(mask.GetHeight()) * physics::Half);
    const Vector2F mirrored(flipped ? -centre.x : centre.x, centre.y);
    const Vector2F turned(mirrored.x * f.x - mirrored.y * f.y, mirrored.x * f.y + mirrored.y * f.x);
    shape.SetOffset(m_turned.offset + (turned - centre));
}

void PhysicsExtension::ApplyParams()
{
    Object* owner = GetOwner();
    if (!owner)
        return;
    Model& body = *owner->GetModel();
    body.SetMass(m_params.mass);
    body.SetRestitution(m_params.restitution);
    body.SetKineticFriction(m_params.kineticFriction);
    body.SetStaticFriction(m_params.staticFriction);
    UpdateCollisionShape();
}

void PhysicsExtension::UpdateNow(Fixed dt)
{
    m_params.updating = true;
    Update(dt);
    m_params.updating = false;
}

void PhysicsExtension::ClearCache()
{
    m_cachedImage.reset();
    m_cachedFacing = Vector2F();
    m_cachedFlipped = false;
}

void PhysicsExtension::Reset()
{
    m_params = m_start;
    ClearCache();
    m_stepReports.clear();
    m_keptReports.clear();
    ApplyParams();
}

void PhysicsExtension::AddCollisionReport(const WorldCollisionReport& report)
{
    m_stepReports.push_back(report);
    m_keptReports.push_back(report);
}

void PhysicsExtension::ClearCollisionReports()
{
    if (m_params.reportsRead)
    {
        m_keptReports.clear();
        m_params.reportsRead = false;
    }
    m_stepReports.clear();
}

const PhysicsExtension::KeptReports& PhysicsExtension::ReadCollisionReports()
{
    m_params.reportsRead = true;
    return m_keptReports;
}

void PhysicsExtension::TakeOverFrom(const PhysicsExtension& other)
{
    m_params.collisionsEnabled = other.m_params.collisionsEnabled;
    m_params.reportsRead = other.m_params.reportsRead;
    m_params.updating = false;
    m_stepReports = other.m_stepReports;
    m_keptReports = other.m_keptReports;
    const uint32_t a = GetOwner() ? static_cast<uint32_t>(GetOwner()->GetID()) : 0;
    const uint32_t b = other.GetOwner() ? static_cast<uint32_t>(other.GetOwner()->GetID()) : 0;
    const auto rename = [a, b](auto& reports)
    {
        for (size_t i = 0; i < reports.size(); ++i)
            if (reports[i].id_2 == b)
            {
                reports[i].id_2 = a;
                return;
            }
    };
    for (WorldCollisionReport& report : m_stepReports)
    {
        report.id_1 = a;
        Object* touched = SimulationQuery::ObjectByID(static_cast<int>(report.id_2));
        if (auto* physics = touched ? touched->GetExtension<PhysicsExtension>() : nullptr)
        {
            rename(physics->m_stepReports);
            rename(physics->m_keptReports);
        }
    }
    for (size_t i = 0; i < m_keptReports.size(); ++i)
        m_keptReports[i].id_1 = a;
    if (m_params.collisionsEnabled && GetOwner())
        StampImage(CurrentImage());
}

uint64_t PhysicsExtension::GetShapeBuildCount()
{
    return g_shapeBuilds;
}
