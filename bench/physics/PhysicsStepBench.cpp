// Physics step cost: the reference terrain scene with 10, 100, 300 and 500 bodies, side by side
// with the same scene in Box2D (circles of the same size, the same step and gravity). 100 and
// 300 bodies are the object counts of the full simulation step's benchmark, here without scripts
// and extensions. Run with --benchmark_enable_random_interleaving=true and repetitions on a busy
// machine; --benchmark_format=json gives the us_per_step counters in machine-readable form.
#include "scenes/TerrainScene.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <chrono>
#include <vector>

namespace
{
// Steps per measured episode: bodies fall, bounce, pile up and settle over 10 s of game time.
constexpr int EpisodeSteps = 300;

void BM_VrikStep(benchmark::State& state)
{
    const int bodies = static_cast<int>(state.range(0));
    double total = 0;
    int steps = 0;
    for (auto _ : state)
    {
        scenes::TerrainScene scene(bodies);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < EpisodeSteps; ++i)
            scene.Step();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        total += elapsed.count();
        steps += EpisodeSteps;
        benchmark::DoNotOptimize(scene.Hash());
        state.counters["at_rest"] = scene.CountAtRest();
    }
    state.counters["us_per_step"] = total / steps * 1e6;
}

// Box2D works best with bodies around a metre: one metre is 16 world units here.
constexpr float Scale = 1.0f / 16.0f;

class Box2DScene
{
public:
    explicit Box2DScene(int bodies) : m_world(b2Vec2(0.0f, 500.0f * Scale))
    {
        b2BodyDef groundDef;
        b2Body* ground = m_world.CreateBody(&groundDef);
        // The terrain's surface as a chain: wall tops, the bowl and the ledge.
        std::vector<b2Vec2> points;
        const auto add = [&](int x, int y) { points.emplace_back(x * Scale, y * Scale); };
        add(0, 0);
        for (int x = 0; x < 1024; x += 8)
        {
            if (x == 600)
            {
                add(600, scenes::GroundTop(600));
                add(600, scenes::GroundTop(600) - 40);
                add(616, scenes::GroundTop(616) - 40);
                add(616, scenes::GroundTop(616));
                continue;
            }
            if (x > 600 && x <= 616)
                continue;
            add(x, scenes::GroundTop(x));
        }
        add(1023, scenes::GroundTop(1023));
        add(1023, 0);
        b2ChainShape chain;
        chain.CreateChain(points.data(), static_cast<int>(points.size()), points.front(),
                          points.back());
        ground->CreateFixture(&chain, 0.0f);

        b2CircleShape circle;
        circle.m_radius = scenes::BodyRadius * Scale;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = 1.0f;
        fixture.friction = 0.4f;
        fixture.restitution = 0.25f;
        for (const Vector2F& p : scenes::TerrainScene::GridPositions(bodies))
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(p.x.ToFloat() * Scale, p.y.ToFloat() * Scale);
            m_world.CreateBody(&def)->CreateFixture(&fixture);
        }
    }

    void Step() { m_world.Step(1.0f / 30.0f, 8, 3); }

    int CountAwake()
    {
        int awake = 0;
        for (b2Body* b = m_world.GetBodyList(); b; b = b->GetNext())
            awake += b->GetType() == b2_dynamicBody && b->IsAwake();
        return awake;
    }

private:
    b2World m_world;
};

void BM_Box2DStep(benchmark::State& state)
{
    const int bodies = static_cast<int>(state.range(0));
    double total = 0;
    int steps = 0;
    for (auto _ : state)
    {
        Box2DScene scene(bodies);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < EpisodeSteps; ++i)
            scene.Step();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        total += elapsed.count();
        steps += EpisodeSteps;
        state.counters["at_rest"] = bodies - scene.CountAwake();
    }
    state.counters["us_per_step"] = total / steps * 1e6;
}
} // namespace

BENCHMARK(BM_VrikStep)
    ->Arg(10)
    ->Arg(100)
    ->Arg(300)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2DStep)
    ->Arg(10)
    ->Arg(100)
    ->Arg(300)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
