// The Verlet physics world: particles, constraints, forces and collision.
#pragma once

class PhysicsWorld
{
public:
    static PhysicsWorld* GetInstance() { return s_instance; }

private:
    static PhysicsWorld* s_instance;
    friend bool CreatePhysicsWorld();
    friend bool DestroyPhysicsWorld();
};

bool CreatePhysicsWorld();
bool DestroyPhysicsWorld();
