// Looking up the extension classes of the list of kinds by name and by type id.
#include "object/ExtensionType.h"

const ExtensionClassInfo* FindExtensionClass(std::string_view name)
{
    for (const ExtensionClassInfo& info : ExtensionClasses)
        if (name == info.name)
            return &info;
    return nullptr;
}

const ExtensionClassInfo* FindExtensionClass(int type)
{
    for (const ExtensionClassInfo& info : ExtensionClasses)
        if (info.type == type)
            return &info;
    return nullptr;
}
