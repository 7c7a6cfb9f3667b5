// Physics step cost: the reference terrain scene with 10, 100, 300, 500 and 1000 bodies, side by
// side with the same scene in Box2D (circles of the same size, the same step and gravity). 100
// and 300 bodies are the object counts of the full simulation step's benchmark, here without
// scripts and extensions.
//
// The cases run interleaved in random order, five times each, unless the command line says
// otherwise (later --benchmark_* flags override these defaults); episodes are timed in thread
// CPU time. At the end one line per body count gives the medians of the time per step and
// their ratio, for scripts to read:
//   physics_ratio bodies=300 ours_us_per_step=1234.5 box2d_us_per_step=1456.7 ratio=0.847 runs=5
// A ratio below 1 means our step is the faster one.
#include "scenes/TerrainScene.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace
{
// Steps per measured episode: bodies fall, bounce, pile up and settle over 10 s of game time.
constexpr int EpisodeSteps = 300;
constexpr int BodyCounts[] = {10, 100, 300, 500, 1000};

// The calling thread's CPU time in seconds: on a shared machine the time a case spends switched
// out belongs to other programs, so the episodes are timed by this rather than the wall clock.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Whether a body centre at (x, y) lies outside the walls or below the ground line.
bool IsOutsideBowl(double x, double y)
{
    if (x < 0 || x >= 1024)
        return true;
    return y > scenes::GroundTop(static_cast<int>(x));
}

void BM_VrikStep(benchmark::State& state)
{
    const int bodies = static_cast<int>(state.range(0));
    double total = 0;
    int steps = 0;
    for (auto _ : state)
    {
        scenes::TerrainScene scene(bodies);
        const double start = ThreadSeconds();
        for (int i = 0; i < EpisodeSteps; ++i)
            scene.Step();
        const double elapsed = ThreadSeconds() - start;
        state.SetIterationTime(elapsed);
        total += elapsed;
        steps += EpisodeSteps;
        benchmark::DoNotOptimize(scene.Hash());
        state.counters["at_rest"] = scene.CountAtRest();
        int escaped = 0;
        for (const auto& body : scene.Bodies())
            escaped +=
                IsOutsideBowl(body->GetPosition().x.ToDouble(), body->GetPosition().y.ToDouble());
        state.counters["escaped"] = escaped;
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
        // Continuous collision stays on, as Box2D sets it by default: our bodies never pass
        // through the ground (the terrain mask is solid below its surface and the contact
        // search walks back along the step to the first touch), and without it Box2D's
        // circles fall through the thin chain within the first second (most of them, at every
        // body count), leaving Box2D a cheaper, emptier scene. The `escaped` counters of both
        // cases show the bodies that left the bowl. Between bodies both engines work on overlaps
        // found at the end of the step (ours then backs the pair along its motion), so Box2D's
        // circles stay ordinary bodies, not bullets with a sweep against each other.
        m_world.SetContinuousPhysics(true);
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

    // Bodies below the ground line or outside the walls.
    int CountEscaped()
    {
        int escaped = 0;
        for (b2Body* b = m_world.GetBodyList(); b; b = b->GetNext())
        {
            if (b->GetType() != b2_dynamicBody)
                continue;
            const b2Vec2 p = b->GetPosition();
            escaped += IsOutsideBowl(p.x / Scale, p.y / Scale);
        }
        return escaped;
    }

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
        const double start = ThreadSeconds();
        for (int i = 0; i < EpisodeSteps; ++i)
            scene.Step();
        const double elapsed = ThreadSeconds() - start;
        state.SetIterationTime(elapsed);
        total += elapsed;
        steps += EpisodeSteps;
        state.counters["at_rest"] = bodies - scene.CountAwake();
        state.counters["escaped"] = scene.CountEscaped();
    }
    state.counters["us_per_step"] = total / steps * 1e6;
}

void BodyCountArgs(benchmark::internal::Benchmark* b)
{
    for (int n : BodyCounts)
        b->Arg(n);
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

// The console report as usual, and each repetition's time per step kept by case and body count.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const auto counter = run.counters.find("us_per_step");
            if (counter == run.counters.end())
                continue;
            const int bodies = std::stoi(run.run_name.args);
            auto& samples = run.run_name.function_name == "BM_VrikStep" ? m_ours : m_box2d;
            samples[bodies].push_back(counter->second.value);
        }
    }

    // One line per body count measured on both sides.
    void PrintRatios() const
    {
        for (const auto& [bodies, ours] : m_ours)
        {
            const auto box2d = m_box2d.find(bodies);
            if (box2d == m_box2d.end())
                continue;
            const double a = Median(ours), b = Median(box2d->second);
            std::printf("physics_ratio bodies=%d ours_us_per_step=%.1f box2d_us_per_step=%.1f "
                        "ratio=%.3f runs=%zu\n",
                        bodies, a, b, a / b, std::min(ours.size(), box2d->second.size()));
        }
        std::fflush(stdout);
    }

private:
    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::map<int, std::vector<double>> m_ours, m_box2d;
};
} // namespace

BENCHMARK(BM_VrikStep)->Apply(BodyCountArgs);
BENCHMARK(BM_Box2DStep)->Apply(BodyCountArgs);

int main(int argc, char** argv)
{
    // Interleaved repetitions by default; the caller's flags come after and win.
    std::vector<char*> args{argv[0]};
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string repetitions = "--benchmark_repetitions=5";
    args.push_back(interleave.data());
    args.push_back(repetitions.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
