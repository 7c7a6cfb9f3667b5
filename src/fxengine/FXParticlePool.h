// Recycled storage of particles: live particles and templates come from here and go back here.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class FXParticle;

namespace FX
{
// Returns a particle to the pool instead of freeing it.
struct ParticleReturn
{
    void operator()(FXParticle* particle) const;
};
} // namespace FX

// The owner of one particle (an effect's list, a policy's template). Destroying it gives the
// particle back to the pool, which keeps up to kMaxFree particles for reuse.
using ParticlePtr = std::unique_ptr<FXParticle, FX::ParticleReturn>;
using ParticleList = std::vector<ParticlePtr>;

// Main thread only. The pool lives for the whole process, so particles may be released from
// any destructor, static ones included.
class FXParticlePool
{
public:
    static constexpr size_t kMaxFree = 16384;

    // A particle in its initial state (a recycled one when there is any).
    static ParticlePtr Acquire();
    // Particles waiting for reuse, and particles handed out and not yet returned.
    static size_t GetFreeCount();
    static size_t GetOutstandingCount();
    // Frees every waiting particle (tests, memory pressure).
    static void Trim();

private:
    friend struct FX::ParticleReturn;
    static FXParticlePool& Instance();
    void Release(FXParticle* particle);

    std::vector<std::unique_ptr<FXParticle>> m_free;
    size_t m_outstanding = 0;
};
