// The thirteen effect types (FXType names of effect files) as instances of BasicFX.
#pragma once

#include "fxengine/BasicFX.h"
#include "fxengine/OneShotSpawnPolicies.h"
#include "fxengine/PatternPolicies.h"
#include "fxengine/SpawnPolicies.h"

#include <map>
#include <memory>
#include <string>

using StaticFX = BasicFX<StaticSpawnPolicy, EmptyPatternPolicy>;
using SparkFX = BasicFX<RootSpawnPolicy, SparkPatternPolicy>;
using SpiralFX = BasicFX<RootSpawnPolicy, SpiralPatternPolicy>;
using ParentFX = BasicFX<ParentSpawnPolicy, EmptyPatternPolicy>;
using ExplosionFX = BasicFX<ExplosionSpawnPolicy, EmptyPatternPolicy>;
using FountainFX = BasicFX<FountainSpawnPolicy, EmptyPatternPolicy>;
using FollowFX = BasicFX<RootSpawnPolicy, FollowPatternPolicy>;
using TelekenesisFX = BasicFX<TelekenesisSpawnPolicy, EmptyPatternPolicy>;
using ScreenShakeFX = BasicFX<EmptySpawnPolicy, ScreenShakePatternPolicy>;
using GoalFX = BasicFX<GoalSpawnPolicy, EmptyPatternPolicy>;
using GoalShineFX = BasicFX<GoalShineSpawnPolicy, EmptyPatternPolicy>;
using BobExplosionFX = BasicFX<BobExplosionSpawnPolicy, EmptyPatternPolicy>;

// The "Bubble" type steps on the simulation timer while the simulation runs and on the
// interface timer otherwise (whatever "PlaysWhilePaused" says), and moves its one particle
// to the interface layer while its owner is hidden.
class BubbleFX : public BasicFX<RootSpawnPolicy, BubblePatternPolicy, BubbleFX>
{
public:
    using BasicFX::BasicFX;
    void RenderInto(int layer, float factor, FXSpriteBatch& batch) override;
    void Update(float dt) override;
    void UpdateWhilePaused(float dt) override;
};

namespace FX
{
// The prototypes by FXType name (case-sensitive), in registration order: Static, Spark,
// Spiral, Parent, Explosion, Fountain, Follow, Telekenesis, ScreenShake, Goal, GoalShine,
// BobExplosion, Bubble.
using TypeRegistry = std::map<std::string, std::unique_ptr<FXBase>>;
void RegisterTypes(TypeRegistry& registry);
} // namespace FX
