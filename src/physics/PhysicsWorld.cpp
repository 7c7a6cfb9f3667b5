// Physics world singleton.
#include "physics/PhysicsWorld.h"

PhysicsWorld* PhysicsWorld::s_instance = nullptr;

bool CreatePhysicsWorld()
{
    if (!PhysicsWorld::s_instance)
        PhysicsWorld::s_instance = new PhysicsWorld;
    return true;
}

bool DestroyPhysicsWorld()
{
    delete PhysicsWorld::s_instance;
    PhysicsWorld::s_instance = nullptr;
    return true;
}
