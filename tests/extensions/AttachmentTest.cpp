// Attachments: the geometry of the point, arc and line shapes, the swinging highlight,
// attaching and detaching, refusals, clones, saving and loading, and holders that outlive
// what was attached to them.
#include "ExtensionTestSupport.h"
#include "extensions/CanBeAttachedExtension.h"
#include "extensions/CanHaveThingsAttachedExtension.h"
#include "extensions/CollisionRules.h"
#include "math/FixedConstants.h"
#include "math/FixedMath.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "scenes/ExtensionScene.h"
#include "script/LuaTable.h"

#include <cmath>
#include <cstring>

using namespace ExtensionTest;

namespace
{
class AttachmentTest : public ExtensionFixture
{
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        WriteBlueprint("post", Holder("shape = \"point\", attachment_distance = 40.0"));
        WriteBlueprint("ring", Holder("shape = \"arc\", x_radius = 40.0, y_radius = 20.0, "
                                      "start_angle = 0.0, end_angle = 3.14159265"));
        WriteBlueprint("rail", Holder("shape = \"line\", y_radius = 10.0"));
        WriteBlueprint("blob", Holder("shape = \"blob\""));
        WriteBlueprint("bead", R"(
ObjectData = { Extensions = {
    CanBeAttachedExtension = { attacheable_type = "any", force_facing = true },
    PositionExtension = {}, PhysicsExtension = {} } }
)");
    }
    static std::string Holder(const std::string& params)
    {
        return "ObjectData = { Extensions = { CanHaveThingsAttachedExtension = { "
               "attacheable_type = \"any\", " +
               params + " }, PositionExtension = {}, PhysicsExtension = {} } }\n";
    }
    static CanHaveThingsAttachedExtension& Holding(Object* object)
    {
        return *object->GetExtension<CanHaveThingsAttachedExtension>();
    }
    static CanBeAttachedExtension& Attachable(Object* object)
    {
        return *object->GetExtension<CanBeAttachedExtension>();
    }
};

// The fixed-point sine and cosine are good to a few thousandths over these radii.
void ExpectNear(const Vector2F& actual, double x, double y)
{
    EXPECT_NEAR(actual.x.ToDouble(), x, 0.02);
    EXPECT_NEAR(actual.y.ToDouble(), y, 0.02);
}
} // namespace

// Where an object may attach, and the position and facing it takes there, per shape. The
// holder stands at (300, 300); angles are measured with y up.
TEST_F(AttachmentTest, GeometryTable)
{
    const double r45 = 40.0 * 20.0 / std::sqrt(1600.0 * 0.5 + 400.0 * 0.5); // ellipse at 45 deg
    struct Case
    {
        const char* name;
        const char* holder;
        Vector2F object;
        bool canAttach;
        double x, y;   // attach position
        double fx, fy; // attach facing
    };
    const Case cases[] = {
        {"point, 39 away", "post", {339, 300}, true, 300, 300, 1, 0},
        {"point, 40 away", "post", {340, 300}, false, 300, 300, 1, 0},
        {"point, 30 above", "post", {300, 270}, true, 300, 300, 1, 0},
        {"arc, on the ellipse at 45 degrees",
         "ring",
         {300 + 30, 300 - 30},
         true,
         300 + r45 / std::sqrt(2.0),
         300 - r45 / std::sqrt(2.0),
         std::cos(M_PI / 4 - M_PI / 2),
         -std::sin(M_PI / 4 - M_PI / 2)},
        {"arc, inside the ellipse",
         "ring",
         {310, 290},
         false,
         300 + r45 / std::sqrt(2.0),
         300 - r45 / std::sqrt(2.0),
         std::cos(-M_PI / 4),
         -std::sin(-M_PI / 4)},
        {"arc, beyond the band",
         "ring",
         {300 + 60, 300 - 60},
         false,
         300 + r45 / std::sqrt(2.0),
         300 - r45 / std::sqrt(2.0),
         std::cos(-M_PI / 4),
         -std::sin(-M_PI / 4)},
        {"arc, top", "ring", {300, 255}, true, 300, 280, 1, 0},
        {"arc, below the holder",
         "ring",
         {330, 330},
         false,
         300 + r45 / std::sqrt(2.0),
         300 + r45 / std::sqrt(2.0),
         std::cos(3 * M_PI / 4 - M_PI / 2),
         -std::sin(3 * M_PI / 4 - M_PI / 2)},
        {"line, on its attach distance", "rail", {350, 290}, true, 350, 290, 1, 0},
        {"line, 10 off", "rail", {350, 280}, true, 350, 290, 1, 0},
        {"line, 11 off", "rail", {350, 279}, false, 350, 290, 1, 0},
        {"line, on the line", "rail", {350, 300}, true, 350, 290, 1, 0},
        {"line, below", "rail", {250, 301}, false, 250, 290, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scenes::ExtensionScene scene;
        Object* holder = scene.Add(c.holder, Vector2F(300, 300));
        Object* bead = scene.Add("bead", c.object);
        EXPECT_EQ(Holding(holder).CanAttach(*bead), c.canAttach);
        ExpectNear(Holding(holder).GetAttachPosition(*bead), c.x, c.y);
        // A flat rail holds its part to the bit where the part was let go along it.
        if (std::string(c.holder) == "rail")
        {
            EXPECT_EQ(Holding(holder).GetAttachPosition(*bead), Vector2F(Fixed(c.x), Fixed(c.y)));
        }
        ExpectNear(Holding(holder).GetAttachFacing(*bead), c.fx, c.fy);
    }

    scenes::ExtensionScene scene;
    Object* blob = scene.Add("blob", Vector2F(300, 300));
    Object* bead = scene.Add("bead", Vector2F(320, 310));
    LogCapture log;
    EXPECT_FALSE(Holding(blob).CanAttach(*bead));
    EXPECT_EQ(Holding(blob).GetAttachPosition(*bead), Vector2F(320, 310));
    EXPECT_EQ(Holding(blob).GetAttachFacing(*bead), Vector2F(1, 0));
    EXPECT_EQ(log.Count("incorrect shape for attaching extension"), 2);
}

// The highlight of a point or arc swings between its two angles in steps of a 108th of the
// range, reversing at each end; a line's highlight angle and step are 0 and 0.25.
TEST_F(AttachmentTest, HighlightSwings)
{
    scenes::ExtensionScene scene;
    Object* ring = scene.Add("ring", Vector2F(300, 300));
    Object* rail = scene.Add("rail", Vector2F(300, 400));
    CanHaveThingsAttachedExtension& arc = Holding(ring);
    const Fixed pi = Fixed(3.14159265);
    EXPECT_EQ(arc.GetHighlightStep(), pi / Fixed(108));
    EXPECT_EQ(arc.GetHighlightAngle(), Fixed());
    EXPECT_EQ(Holding(rail).GetHighlightStep(), Fixed::FromRaw(0x40000000));
    EXPECT_EQ(Holding(rail).GetHighlightAngle(), Fixed());

    arc.StartHighlight();
    ASSERT_TRUE(arc.GetHighlightEffect().IsValid());
    EXPECT_EQ(RequestLog::Count(m_requests.effects, "highlight"), 1);
    Fixed previous = arc.GetHighlightAngle();
    int reversals = 0;
    bool rising = true;
    for (int tick = 0; tick < 400; ++tick)
    {
        ring->UpdateInactive(scene.StepLength);
        const Fixed angle = arc.GetHighlightAngle();
        EXPECT_TRUE(angle >= Fixed() && angle <= pi) << tick;
        if ((angle > previous) != rising)
        {
            rising = !rising;
            ++reversals;
        }
        previous = angle;
    }
    EXPECT_GE(reversals, 3);
    const Vector2 at = arc.GetHighlightEffect().GetEffectPosition();
    EXPECT_NEAR(at.x,
                300 + 40 * std::cos(previous.ToDouble()) *
                          (20 / std::sqrt(std::pow(std::sin(previous.ToDouble()) * 40, 2) +
                                          std::pow(std::cos(previous.ToDouble()) * 20, 2))) *
                          1.0,
                0.05);
    arc.HideAttachHighlight();
    EXPECT_FALSE(arc.IsHighlightOn());
    EXPECT_FALSE(arc.GetHighlightEffect().IsValid());
}

// Attaching to a point places the object on the holder and, with force_facing, turns it to
// (1, 0); detaching clears "attached_to" and the holder's list, and saving then writes it.
TEST_F(AttachmentTest, AttachAndDetach)
{
    scenes::ExtensionScene scene;
    Object* post = scene.Add("post", Vector2F(300, 300));
    Object* bead = scene.Add("bead", Vector2F(320, 310));
    bead->ForceFacing(Vector2F(0, 1));
    ASSERT_TRUE(Attachable(bead).AttachTo(&Holding(post)));
    EXPECT_EQ(bead->GetPosition(), Vector2F(300, 300));
    ExpectNear(bead->GetRawFacing(), 1, 0);
    uint32_t guid = 0;
    EXPECT_TRUE(Attachable(bead).GetAttachedTo(guid));
    EXPECT_EQ(guid, uint32_t(post->GetID()));
    EXPECT_TRUE(Holding(post).IsAttached(bead));
    EXPECT_EQ(Holding(post).GetFirstAttached(), bead);
    EXPECT_EQ(Holding(post).GetNextAttached(), nullptr);
    EXPECT_FALSE(CollisionFilter::CanCollide(bead, post)) << "an attached pair never collides";

    ASSERT_TRUE(Attachable(bead).AttachTo(nullptr));
    EXPECT_FALSE(Attachable(bead).GetAttachedTo(guid));
    EXPECT_EQ(guid, 0u);
    EXPECT_FALSE(Holding(post).HasAttached());
    LuaTable table;
    table.CreateState({});
    Attachable(bead).Save(table);
    ASSERT_TRUE(table.PushTable("CanBeAttached"));
    bool attached = true;
    EXPECT_TRUE(table.GetBool("is_attached", &attached));
    EXPECT_FALSE(attached);
}

// A holder holds one object at a time: a second object is refused and is not marked
// attached. Attaching to another holder leaves the first one free.
TEST_F(AttachmentTest, OccupiedHolderRefuses)
{
    scenes::ExtensionScene scene;
    Object* post = scene.Add("post", Vector2F(300, 300));
    Object* other = scene.Add("post", Vector2F(500, 300));
    Object* first = scene.Add("bead", Vector2F(310, 300));
    Object* second = scene.Add("bead", Vector2F(290, 300));
    ASSERT_TRUE(Attachable(first).AttachTo(&Holding(post)));
    EXPECT_FALSE(Attachable(second).AttachTo(&Holding(post)));
    uint32_t guid = 7;
    EXPECT_FALSE(Attachable(second).GetAttachedTo(guid));
    EXPECT_EQ(guid, 0u);
    EXPECT_EQ(second->GetPosition(), Vector2F(290, 300)) << "not moved";
    EXPECT_FALSE(Holding(post).AddAttached(second->GetID()));
    EXPECT_EQ(Holding(post).GetAttachedIDs(), std::vector<int32_t>{first->GetID()});

    ASSERT_TRUE(Attachable(first).AttachTo(&Holding(other)));
    EXPECT_FALSE(Holding(post).HasAttached()) << "left its first holder";
    EXPECT_TRUE(Attachable(second).AttachTo(&Holding(post)));
}

// A copy of an occupied holder is free, and has no highlight of its own.
TEST_F(AttachmentTest, CloneOfAHolderStartsEmpty)
{
    scenes::ExtensionScene scene;
    Object* post = scene.Add("post", Vector2F(300, 300));
    Object* bead = scene.Add("bead", Vector2F(310, 300));
    ASSERT_TRUE(Attachable(bead).AttachTo(&Holding(post)));
    Holding(post).StartHighlight();
    Object* copy = ObjectManager::GetInstance()->CloneObject(*post);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(Holding(copy).HasAttached());
    EXPECT_FALSE(Holding(copy).GetHighlightEffect().IsValid());
    EXPECT_EQ(Holding(copy).GetShape(), "point");
    ObjectManager::GetInstance()->RemoveObject(copy);
}

// The holder's save table keeps one "object0" entry; a table with two entries loads only the
// first, and the attachable's table round-trips.
TEST_F(AttachmentTest, SaveAndLoad)
{
    scenes::ExtensionScene scene;
    Object* post = scene.Add("post", Vector2F(300, 300));
    Object* bead = scene.Add("bead", Vector2F(310, 300));
    ASSERT_TRUE(Attachable(bead).AttachTo(&Holding(post)));
    LuaTable table;
    table.CreateState({});
    Holding(post).Save(table);
    Attachable(bead).Save(table);
    ASSERT_TRUE(table.PushTable("CanHaveThingsAttachedExtension"));
    int saved = 0;
    EXPECT_TRUE(table.GetInt("object0", &saved));
    EXPECT_EQ(saved, bead->GetID());
    table.PopTable();

    Object* post2 = scene.Add("post", Vector2F(0, 0));
    Object* bead2 = scene.Add("bead", Vector2F(0, 0));
    Holding(post2).Load(table);
    Attachable(bead2).Load(table);
    EXPECT_EQ(Holding(post2).GetAttachedIDs(), std::vector<int32_t>{bead->GetID()});
    uint32_t guid = 0;
    EXPECT_TRUE(Attachable(bead2).GetAttachedTo(guid));
    EXPECT_EQ(guid, uint32_t(post->GetID()));

    const char* text = "CanHaveThingsAttachedExtension = { object0 = 11, object1 = 12 }";
    LuaTable two;
    ASSERT_TRUE(two.LoadDataBuffer(text, std::strlen(text), "level"));
    Object* post3 = scene.Add("post", Vector2F(0, 0));
    Holding(post3).Load(two);
    EXPECT_EQ(Holding(post3).GetAttachedIDs().size(), 1u);
}

// A holder forgets attached objects that no longer exist on its next inactive tick, and an
// attachable whose holder is gone detaches without a crash.
TEST_F(AttachmentTest, DeletedPartnersAreForgotten)
{
    scenes::ExtensionScene scene;
    Object* post = scene.Add("post", Vector2F(300, 300));
    Object* bead = ObjectManager::GetInstance()->CreateObject("bead");
    ASSERT_NE(bead, nullptr);
    Holding(post).AddAttached(bead->GetID());
    ObjectManager::GetInstance()->RemoveObject(bead);
    post->UpdateInactive(scene.StepLength);
    EXPECT_FALSE(Holding(post).HasAttached());
    EXPECT_EQ(Holding(post).GetFirstAttached(), nullptr);

    Object* holder = ObjectManager::GetInstance()->CreateObject("post");
    Object* bead2 = scene.Add("bead", Vector2F(310, 300));
    ASSERT_TRUE(Attachable(bead2).AttachTo(&Holding(holder)));
    ObjectManager::GetInstance()->RemoveObject(holder);
    EXPECT_TRUE(Attachable(bead2).AttachTo(nullptr));
    EXPECT_FALSE(Attachable(bead2).IsAttached());
}
