// Object random scopes: a process-wide nesting record keyed by object serial.
#include "object/ObjectRandomScope.h"

#include "object/Object.h"

#include <unordered_map>

namespace
{
struct Nesting
{
    Object* object;
    int count;
};

std::unordered_map<uint64_t, Nesting>& Records()
{
    static std::unordered_map<uint64_t, Nesting> records;
    return records;
}
} // namespace

ObjectRandomScope::ObjectRandomScope(Object* object)
    : m_mode(true), m_serial(object->GetSerial()),
      m_savedSeed(Random::GetSeed(VRIK_RANDOM_TAG("GET RANDOM_SEED")))
{
    auto [it, inserted] = Records().try_emplace(m_serial, Nesting{object, 1});
    if (inserted)
        Random::SetSeed(VRIK_RANDOM_TAG("SET RANDOM SEED"), object->GetSeed());
    else
        ++it->second.count;
}

ObjectRandomScope::~ObjectRandomScope()
{
    auto it = Records().find(m_serial);
    if (it == Records().end())
    {
        // The object was deleted inside its own scope: only the generator is restored.
        Random::SetSeed(VRIK_RANDOM_TAG("SET RANDOM SEED"), m_savedSeed);
        return;
    }
    if (--it->second.count > 0)
        return;
    Object* object = it->second.object;
    Records().erase(it);
    object->SetSeed(Random::GetSeed(VRIK_RANDOM_TAG("GET RANDOM_SEED")));
    Random::SetSeed(VRIK_RANDOM_TAG("SET RANDOM SEED"), m_savedSeed);
}

void ObjectRandomScope::Forget(const Object* object)
{
    Records().erase(object->GetSerial());
}

int ObjectRandomScope::GetDepth(const Object* object)
{
    auto it = Records().find(object->GetSerial());
    return it == Records().end() ? 0 : it->second.count;
}
