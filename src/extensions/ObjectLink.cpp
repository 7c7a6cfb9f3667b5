// Links between objects by checked GUID.
#include "extensions/ObjectLink.h"

#include "object/Object.h"
#include "object/ObjectStore.h"

void ObjectLink::Set(const Object* object)
{
    // Null writes zero to both fields, which leaves the link as Reset() does.
    m_guid = object ? object->GetID() : 0;
    m_serial = object ? object->GetSerial() : 0;
}

Object* ObjectLink::Get() const
{
    if (m_guid == 0)
        return nullptr;
    Object* object = ObjectStore::FindLiveByGUID(m_guid);
    return object && object->GetSerial() == m_serial ? object : nullptr;
}

bool ObjectLink::Is(const Object* object) const
{
    // Compares the stored numbers directly, without the store search Get() makes; the zero check
    // keeps an empty link from matching.
    return object && m_guid != 0 && object->GetID() == m_guid && object->GetSerial() == m_serial;
}
