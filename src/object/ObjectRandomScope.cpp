// Object random scopes: a process-wide nesting record keyed by object serial.
#include "object/ObjectRandomScope.h"

#include "object/Object.h"

#include <vector>

namespace
{
struct Nesting
{
    uint64_t serial;
    Object* object;
    int count;
};

// The objects with a scope open, in the order their outermost scopes opened. Scopes live on the
// stack, so this holds a few entries at most and the one to drop is nearly always the last; a
// scope opens and closes for every object several times a step, so it takes no allocation.
std::vector<Nesting>& Records()
{
    static std::vector<Nesting> records;
    return records;
}

Nesting* Find(uint64_t serial)
{
    std::vector<Nesting>& records = Records();
    for (size_t i = records.size(); i-- > 0;)
        if (records[i].serial == serial)
            return &records[i];
    return nullptr;
}

void Drop(Nesting* record)
{
    std::vector<Nesting>& records = Records();
    records.erase(records.begin() + (record - records.data()));
}
} // namespace

ObjectRandomScope::ObjectRandomScope(Object* object)
    : m_mode(true), m_serial(object->GetSerial()),
      m_savedSeed(Random::GetSeed(VRIK_RANDOM_TAG("GET RANDOM_SEED")))
{
    if (Nesting* record = Find(m_serial))
    {
        ++record->count;
        return;
    }
    Records().push_back({m_serial, object, 1});
    Random::SetSeed(VRIK_RANDOM_TAG("SET RANDOM SEED"), object->GetSeed());
}

ObjectRandomScope::~ObjectRandomScope()
{
    Nesting* record = Find(m_serial);
    if (!record)
    {
        // The object was deleted inside its own scope: only the generator is restored.
        Random::SetSeed(VRIK_RANDOM_TAG("SET RANDOM SEED"), m_savedSeed);
        return;
    }
    if (--record->count > 0)
        return;
    Object* object = record->object;
    Drop(record);
    object->SetSeed(Random::GetSeed(VRIK_RANDOM_TAG("GET RANDOM_SEED")));
    Random::SetSeed(VRIK_RANDOM_TAG("SET RANDOM SEED"), m_savedSeed);
}

void ObjectRandomScope::Forget(const Object* object)
{
    if (Nesting* record = Find(object->GetSerial()))
        Drop(record);
}

int ObjectRandomScope::GetDepth(const Object* object)
{
    const Nesting* record = Find(object->GetSerial());
    return record ? record->count : 0;
}
