// Objects and their extensions as the area effects see them.
#include "simulator/ObjectAreaScene.h"

#include "extensions/EdibleExtension.h"
#include "extensions/FlyingExtension.h"
#include "extensions/InternalForceExtension.h"
#include "extensions/WalkingExtension.h"
#include "object/Object.h"
#include "object/ObjectBlueprint.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "physics/PhysicsWorld.h"

#include <unordered_map>

// The signed id is cast bit for bit, so -1, which the Simulator uses for "no object", comes out
// here as 4294967295.
uint32_t ObjectAreaBody::GetGuid() const
{
    return static_cast<uint32_t>(m_object->GetID());
}

// An object without a blueprint answers 0, so a caller comparing hashes should not take 0 for a
// real blueprint.
uint32_t ObjectAreaBody::GetBlueprintHash() const
{
    const ObjectBlueprint* blueprint = m_object->GetBlueprint();
    return blueprint ? static_cast<uint32_t>(blueprint->nameHash) : 0u;
}

bool ObjectAreaBody::IsVisible() const
{
    return m_object->GetVisibility();
}

bool ObjectAreaBody::IsDead() const
{
    return m_object->IsDead();
}

Vector2F ObjectAreaBody::GetPosition() const
{
    return m_object->GetPosition();
}

Vector2F ObjectAreaBody::GetVelocity() const
{
    return m_object->GetVelocity();
}

Vector2F ObjectAreaBody::GetFacing() const
{
    return m_object->GetFacing();
}

// A resting body counts as movable although its physics are off, because ApplyForce wakes it
// before pushing it.
bool ObjectAreaBody::IsBodyMovable() const
{
    const Model* body = m_object->GetModel();
    return body && (body->IsPhysicsEnabled() || body->IsAtRest());
}

void ObjectAreaBody::SetVelocity(const Vector2F& velocity)
{
    if (Model* body = m_object->GetModel())
        body->SetVelocity(velocity);
}

// The body is woken before the force goes to its particles, so a resting object reacts to the
// push. An object with a body but no physics world is woken and gets no force.
void ObjectAreaBody::ApplyForce(const Vector2F& force)
{
    Model* body = m_object->GetModel();
    if (!body)
        return;
    body->WakeUp(0);
    if (PhysicsWorld* world = m_object->GetPhysicsWorld())
        world->ApplyForce(body->GetParticles(), force);
}

void ObjectAreaBody::ForcePosition(const Vector2F& position)
{
    m_object->ForcePosition(position);
}

bool ObjectAreaBody::IsWalker() const
{
    return m_object->GetExtension<WalkingExtension>() != nullptr;
}

// An object that does not walk also answers 0, so ask IsWalker first where 0 must be told apart
// from a walker's own state.
int ObjectAreaBody::GetWalkerState() const
{
    const WalkingExtension* walker = m_object->GetExtension<WalkingExtension>();
    return walker ? walker->GetState() : 0;
}

void ObjectAreaBody::ResetWalking()
{
    if (WalkingExtension* walker = m_object->GetExtension<WalkingExtension>())
        walker->ResetWalking();
}

void ObjectAreaBody::DelayLanding()
{
    if (WalkingExtension* walker = m_object->GetExtension<WalkingExtension>())
        walker->DelayLanding();
}

void ObjectAreaBody::SetWalkerActive(bool active)
{
    if (WalkingExtension* walker = m_object->GetExtension<WalkingExtension>())
        walker->SetActive(active);
}

bool ObjectAreaBody::IsFlyer() const
{
    return m_object->GetExtension<FlyingExtension>() != nullptr;
}

// An object that does not fly reads as FS_Disabled, so callers can test the state without asking
// IsFlyer first.
unsigned ObjectAreaBody::GetFlyingState() const
{
    const FlyingExtension* flyer = m_object->GetExtension<FlyingExtension>();
    return flyer ? flyer->GetState() : static_cast<unsigned>(FS_Disabled);
}

void ObjectAreaBody::SetFlyingState(unsigned state)
{
    if (FlyingExtension* flyer = m_object->GetExtension<FlyingExtension>())
        flyer->SetState(state);
}

int32_t ObjectAreaBody::GetLastReflector() const
{
    const FlyingExtension* flyer = m_object->GetExtension<FlyingExtension>();
    return flyer ? flyer->GetLastReflector() : 0;
}

void ObjectAreaBody::SetLastReflector(int32_t guid)
{
    if (FlyingExtension* flyer = m_object->GetExtension<FlyingExtension>())
        flyer->SetLastReflector(guid);
}

bool ObjectAreaBody::IsEdibleBy(uint32_t eaterHash) const
{
    const EdibleExtension* edible = m_object->GetExtension<EdibleExtension>();
    return edible && edible->IsEatenBy(eaterHash);
}

bool ObjectAreaBody::HasInternalForce() const
{
    return m_object->GetExtension<InternalForceExtension>() != nullptr;
}

Fixed ObjectAreaBody::GetCounteractCoefficient() const
{
    const InternalForceExtension* force = m_object->GetExtension<InternalForceExtension>();
    return force ? force->GetCounteractCoefficient() : Fixed();
}

// Both lists are filled in the constructor's body because Wrap appends to m_bodies, which has to
// exist by then.
ObjectAreaScene::ObjectAreaScene(Vector2F gravity, const std::vector<Object*>& current,
                                 const std::vector<Object*>& spawned,
                                 const ObjectManager* blueprints)
    : m_gravity(gravity), m_blueprints(blueprints)
{
    m_current = Wrap(current);
    m_spawned = Wrap(spawned);
}

// The wrappers belong to m_bodies and the returned list only points at them. When m_bodies grows,
// its unique_ptrs move but the wrappers stay where they are, so a list returned earlier remains
// valid for the scene's life. An object found in both source lists gets two wrappers, so identity
// has to be compared through GetObject and not by wrapper address.
std::vector<AreaBody*> ObjectAreaScene::Wrap(const std::vector<Object*>& objects)
{
    std::vector<AreaBody*> bodies;
    bodies.reserve(objects.size());
    for (Object* object : objects)
    {
        // Null entries are dropped, so positions can shift against the source list: {a, null, b}
        // gives two bodies, with b at index 1.
        if (!object)
            continue;
        m_bodies.push_back(std::make_unique<ObjectAreaBody>(object));
        bodies.push_back(m_bodies.back().get());
    }
    return bodies;
}

int ObjectAreaScene::GetDrawingOrder(uint32_t blueprintHash) const
{
    return m_blueprints ? m_blueprints->GetDrawingOrder(static_cast<int>(blueprintHash)) : 0;
}
