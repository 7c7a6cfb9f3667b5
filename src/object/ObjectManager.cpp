// Object manager singleton.
#include "object/ObjectManager.h"

ObjectManager* ObjectManager::s_instance = nullptr;

bool ObjectManager::LoadDrawingOrder(const char*)
{
    return true;
}

void CreateObjectManager()
{
    if (!ObjectManager::s_instance)
        ObjectManager::s_instance = new ObjectManager;
}

void DestroyObjectManager()
{
    delete ObjectManager::s_instance;
    ObjectManager::s_instance = nullptr;
}
