// A particle template held by a policy: read from a "Particles" table, copied deeply with the
// policy.
#pragma once

#include "fxengine/FXParticle.h"

class LuaTable;

class ParticleTemplate
{
public:
    ParticleTemplate() = default;
    ParticleTemplate(const ParticleTemplate& other) { *this = other; }
    ParticleTemplate& operator=(const ParticleTemplate& other);
    ParticleTemplate(ParticleTemplate&&) = default;
    ParticleTemplate& operator=(ParticleTemplate&&) = default;

    // Reads the sub-table `name` of the current table, replacing any earlier template. False,
    // with nothing changed, when there is no such table.
    [[nodiscard]] bool Read(LuaTable& table, const char* name);
    // Read, throwing Util::BrevException "No Particles table! Old version?" when it fails.
    void Require(LuaTable& table, const char* name = "Particles");

    FXParticle* Get() const { return m_particle.get(); }
    FXParticle* operator->() const { return m_particle.get(); }
    explicit operator bool() const { return m_particle != nullptr; }
    // Hands the template itself over (the Static policy's single particle).
    ParticlePtr Release() { return std::move(m_particle); }

private:
    ParticlePtr m_particle;
};
