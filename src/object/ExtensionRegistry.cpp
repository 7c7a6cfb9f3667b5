// Extension registry singleton.
#include "object/ExtensionRegistry.h"

ExtensionRegistry* ExtensionRegistry::s_instance = nullptr;

bool CreateExtensionRegistry()
{
    if (!ExtensionRegistry::s_instance)
        ExtensionRegistry::s_instance = new ExtensionRegistry;
    return true;
}

bool DestroyExtensionRegistry()
{
    delete ExtensionRegistry::s_instance;
    ExtensionRegistry::s_instance = nullptr;
    return true;
}
