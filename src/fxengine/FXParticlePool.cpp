// The particle pool: a free list of particles reset for reuse.
#include "fxengine/FXParticlePool.h"

#include "fxengine/FXParticle.h"

namespace FX
{
void ParticleReturn::operator()(FXParticle* particle) const
{
    if (particle)
        FXParticlePool::Instance().Release(particle);
}
} // namespace FX

FXParticlePool& FXParticlePool::Instance()
{
    // Never destroyed: effects and templates may be released after static destructors ran.
    static FXParticlePool* pool = new FXParticlePool();
    return *pool;
}

ParticlePtr FXParticlePool::Acquire()
{
    FXParticlePool& pool = Instance();
    ++pool.m_outstanding;
    if (pool.m_free.empty())
        return ParticlePtr(new FXParticle());
    ParticlePtr particle(pool.m_free.back().release());
    pool.m_free.pop_back();
    return particle;
}

void FXParticlePool::Release(FXParticle* particle)
{
    std::unique_ptr<FXParticle> owned(particle);
    --m_outstanding;
    if (m_free.size() >= kMaxFree)
        return;
    owned->Recycle();
    m_free.push_back(std::move(owned));
}

size_t FXParticlePool::GetFreeCount()
{
    return Instance().m_free.size();
}

size_t FXParticlePool::GetOutstandingCount()
{
    return Instance().m_outstanding;
}

void FXParticlePool::Trim()
{
    Instance().m_free.clear();
}
