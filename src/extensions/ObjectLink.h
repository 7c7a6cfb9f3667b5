// A link from one object to another that lasts across simulation steps.
#pragma once

#include <cstdint>

class Object;

// Keeps the other object's GUID and checks it on every use: Get() looks the GUID up among the
// live objects of every store (ObjectStore::FindLiveByGUID) and answers null when none has it,
// or when the GUID now belongs to an object made after the linked one was deleted (the object's
// serial number, never reused, tells them apart). No pointer to the other object is kept.
class ObjectLink
{
public:
    ObjectLink() = default;
    explicit ObjectLink(const Object* object) { Set(object); }

    void Set(const Object* object);
    void Reset() { *this = ObjectLink(); }
    // The linked object while it lives; null otherwise.
    Object* Get() const;
    // The GUID the link names (0 for none), whether or not the object still lives.
    int GetID() const { return m_guid; }
    bool IsSet() const { return m_guid != 0; }
    // Whether the link names this object (which must be live).
    bool Is(const Object* object) const;

private:
    int m_guid = 0;
    uint64_t m_serial = 0;
};
