// Particle templates of the spawn policies.
#include "fxengine/ParticleTemplate.h"

#include "script/LuaTable.h"
#include "util/BrevException.h"

// Loads templates from script tables and copies them by value. Each holder owns its own particle,
// so assignment reuses or acquires one from the pool and copies the contents; an empty source
// empties the target.
ParticleTemplate& ParticleTemplate::operator=(const ParticleTemplate& other)
{
    if (&other == this)
        return *this;
    if (!other.m_particle)
        m_particle.reset();
    else
    {
        if (!m_particle)
            m_particle = FXParticlePool::Acquire();
        m_particle->CopyFrom(*other.m_particle);
    }
    return *this;
}

bool ParticleTemplate::Read(LuaTable& table, const char* name)
{
    if (!table.PushTable(name))
        return false;
    // FromTable reads the current table, so it must run between the push and the pop.
    m_particle = FXParticle::FromTable(table);
    table.PopTable();
    return true;
}

void ParticleTemplate::Require(LuaTable& table, const char* name)
{
    if (!Read(table, name))
        throw Util::BrevException("No Particles table! Old version?");
}
