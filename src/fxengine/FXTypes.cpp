// The type registry and the Bubble type's own operations.
#include "fxengine/FXTypes.h"

#include "object/LevelRunning.h"

// Redirects the particle between two passes. The foreground pass finds the owner hidden, moves the
// particle to FXL_GUIForeground and draws nothing; the pass for that layer then draws it. With no
// owner the particle is drawn in the foreground as usual.
void BubbleFX::RenderInto(int layer, float factor, FXSpriteBatch& batch)
{
    if (m_particles.size() != 1)
        return;
    FXParticle& particle = *m_particles.front();
    if (layer != particle.GetLayer())
        return;
    const Object* owner = GetOwner();
    if (layer == FXL_Foreground && owner && !owner->GetVisibility())
    {
        particle.SetLayer(FXL_GUIForeground);
        return;
    }
    particle.Render(layer, GetFlipped(), factor, &batch);
    // Putting the layer back after the draw makes the next foreground pass check the owner's
    // visibility afresh.
    if (layer == FXL_GUIForeground)
        particle.SetLayer(FXL_Foreground);
}

void BubbleFX::Update(float dt)
{
    if (IsLevelRunning())
    {
        // UpdateWhilePaused leaves its own factor in the pattern, so the normal one has to be set
        // again before each step.
        m_pattern.SetTimeFactor(1.0f);
        UpdateSpawn(dt);
    }
    for (ParticlePtr& particle : m_particles)
        particle->StoreRenderPrevious();
}

// Tests the opposite condition to Update, so for a given level state just one of the two advances
// the spawn.
void BubbleFX::UpdateWhilePaused(float dt)
{
    if (IsLevelRunning())
        return;
    m_pattern.SetTimeFactor(FX::kBubblePausedTimeFactor);
    UpdateSpawn(dt);
}

namespace FX
{
void RegisterTypes(TypeRegistry& registry)
{
    // The keys must match the effect files letter for letter, "Telekenesis" included. Registering
    // again replaces the earlier prototypes.
    registry["Static"] = std::make_unique<StaticFX>(FXBase::kStatic);
    registry["Spark"] = std::make_unique<SparkFX>(FXBase::kSpark);
    registry["Spiral"] = std::make_unique<SpiralFX>(FXBase::kSpiral);
    registry["Parent"] = std::make_unique<ParentFX>(FXBase::kParent);
    registry["Explosion"] = std::make_unique<ExplosionFX>(FXBase::kExplosion);
    registry["Fountain"] = std::make_unique<FountainFX>(FXBase::kFountain);
    registry["Follow"] = std::make_unique<FollowFX>(FXBase::kFollow);
    registry["Telekenesis"] = std::make_unique<TelekenesisFX>(FXBase::kTelekenesis);
    registry["ScreenShake"] = std::make_unique<ScreenShakeFX>(FXBase::kScreenShake);
    registry["Goal"] = std::make_unique<GoalFX>(FXBase::kGoal);
    registry["GoalShine"] = std::make_unique<GoalShineFX>(FXBase::kGoalShine);
    registry["BobExplosion"] = std::make_unique<BobExplosionFX>(FXBase::kBobExplosion);
    registry["Bubble"] = std::make_unique<BubbleFX>(FXBase::kBubble);
}
} // namespace FX
