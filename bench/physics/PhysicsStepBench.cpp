// Physics step cost against Box2D 2.4 on the two reference grounds (the terrain bowl of
// scenes/TerrainScene.h and the plain floor, walls and ramp of scenes/PlainScene.h) with 10, 100,
// 300, 500 and 1000 bodies: circles of the same size, the same step, gravity, restitution and
// friction, the ground the same solid pieces. 100 and 300 bodies are the object counts of the full
// simulation step's benchmark, here without scripts and extensions.
//
// Box2D runs twice: without its continuous collision pass (b2World::SetContinuousPhysics(false)),
// which is the like-for-like pair, since our step has no such pass (a body that ends a step in
// the ground is walked back along its motion instead), and with it, as Box2D sets it by default.
// Box2D's ground is made of solid convex pieces rather than a thin chain, so that its circles
// stay in the scene without the continuous pass too. A time says little unless both piles are
// solved as far, so beside each time the bench gives, for both engines at the episode's end: the
// bodies kept (centre between the walls and above the ground's surface), the pairs whose centres
// lie closer than half a diameter (a pile left deep in itself), the median distance from a body's
// centre to its nearest neighbour's (a diameter, 16, in a pile solved all the way) and the pile's
// top (the highest centre, world units, y grows downward).
//
// The cases run interleaved in random order, five times each, unless the command line says
// otherwise (later --benchmark_* flags override these defaults, and by default only the paired
// case runs); episodes are timed in thread CPU time. This machine's speed drifts by tens of percent
// over seconds, more than the engines differ, so the paired case steps the three (ours, Box2D
// without and with its continuous pass) in one episode, ten steps of each in turn with the first
// turn going round, and times each engine's share: all see the same drift. At the end one line per
// scene, body count and Box2D mode gives the paired runs' medians of the time per step and of the
// ratio, for scripts to read, the fair pair (continuous_off) first (one line, folded here):
//   physics_ratio scene=plain bodies=300 box2d=continuous_off ours_us_per_step=804.9
//       box2d_us_per_step=408.8 ratio=1.964 runs=5 ours_kept=300 box2d_kept=300
//       ours_deep_pairs=192 box2d_deep_pairs=0 ours_nn_median=4.9 box2d_nn_median=15.8
//       ours_top=548.1 box2d_top=453.3
// A ratio below 1 means our step is the faster one. The separate cases show each engine alone.
#include "scenes/PlainScene.h"
#include "scenes/TerrainScene.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// Steps per measured episode: bodies fall, bounce, pile up and settle over 10 s of game time.
constexpr int EpisodeSteps = 300;
constexpr int BodyCounts[] = {10, 100, 300, 500, 1000};

// The grounds by the benchmarks' first argument.
const scenes::Ground& GroundOf(int64_t index)
{
    return index == 0 ? scenes::Bowl() : scenes::Plain();
}

// The calling thread's CPU time in seconds: on a shared machine the time a case spends switched
// out belongs to other programs, so the episodes are timed by this rather than the wall clock.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// How far a pile is solved, from its bodies' centres in world units.
struct PileStats
{
    int kept = 0;
    int deepPairs = 0;
    double nearestMedian = 0;
    double top = 0;
};

PileStats StatsOf(const std::vector<std::array<double, 2>>& centres, const scenes::Ground& ground)
{
    PileStats stats;
    const size_t n = centres.size();
    std::vector<double> nearest(n, 1e30);
    const double deep = scenes::BodyRadius;
    stats.top = n ? centres[0][1] : 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double x = centres[i][0], y = centres[i][1];
        stats.kept += x >= 0 && x < 1024 && y <= ground.top(static_cast<int>(x));
        stats.top = std::min(stats.top, y);
        for (size_t j = i + 1; j < n; ++j)
        {
            const double d = std::hypot(centres[j][0] - x, centres[j][1] - y);
            stats.deepPairs += d < deep;
            nearest[i] = std::min(nearest[i], d);
            nearest[j] = std::min(nearest[j], d);
        }
    }
    if (n > 1)
    {
        std::nth_element(nearest.begin(), nearest.begin() + n / 2, nearest.end());
        stats.nearestMedian = nearest[n / 2];
    }
    return stats;
}

PileStats StatsOf(const scenes::TerrainScene& scene)
{
    std::vector<std::array<double, 2>> centres;
    for (const auto& body : scene.Bodies())
        centres.push_back({body->GetPosition().x.ToDouble(), body->GetPosition().y.ToDouble()});
    return StatsOf(centres, scene.GetGround());
}

void SetStatsCounters(benchmark::State& state, const std::string& prefix, const PileStats& s)
{
    state.counters[prefix + "kept"] = s.kept;
    state.counters[prefix + "deep_pairs"] = s.deepPairs;
    state.counters[prefix + "nn_median"] = s.nearestMedian;
    state.counters[prefix + "top"] = s.top;
}

void BM_VrikStep(benchmark::State& state)
{
    const scenes::Ground& ground = GroundOf(state.range(0));
    const int bodies = static_cast<int>(state.range(1));
    double total = 0;
    int steps = 0;
    for (auto _ : state)
    {
        scenes::TerrainScene scene(bodies, ground);
        const double start = ThreadSeconds();
        for (int i = 0; i < EpisodeSteps; ++i)
            scene.Step();
        const double elapsed = ThreadSeconds() - start;
        state.SetIterationTime(elapsed);
        total += elapsed;
        steps += EpisodeSteps;
        benchmark::DoNotOptimize(scene.Hash());
        state.counters["at_rest"] = scene.CountAtRest();
        SetStatsCounters(state, "", StatsOf(scene));
    }
    state.counters["us_per_step"] = total / steps * 1e6;
}

// Box2D works best with bodies around a metre: one metre is 16 world units here.
constexpr float Scale = 1.0f / 16.0f;
// Box2D's bench material: the circles' and the ground's friction, the circles' restitution.
constexpr float Friction = 0.4f;
constexpr float Restitution = 0.25f;

class Box2DScene
{
public:
    Box2DScene(int bodies, const scenes::Ground& ground, bool continuous)
        : m_ground(ground), m_world(b2Vec2(0.0f, 500.0f * Scale))
    {
        m_world.SetContinuousPhysics(continuous);
        b2BodyDef groundDef;
        b2Body* solid = m_world.CreateBody(&groundDef);
        for (const scenes::GroundPiece& piece : ground.pieces)
        {
            std::vector<b2Vec2> points;
            for (const scenes::GroundPoint& p : piece)
                points.emplace_back(p.x * Scale, p.y * Scale);
            b2PolygonShape polygon;
            polygon.Set(points.data(), static_cast<int>(points.size()));
            b2FixtureDef fixture;
            fixture.shape = &polygon;
            fixture.friction = Friction;
            solid->CreateFixture(&fixture);
        }

        b2CircleShape circle;
        circle.m_radius = scenes::BodyRadius * Scale;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = 1.0f;
        fixture.friction = Friction;
        fixture.restitution = Restitution;
        for (const Vector2F& p : scenes::TerrainScene::GridPositions(bodies))
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(p.x.ToFloat() * Scale, p.y.ToFloat() * Scale);
            m_world.CreateBody(&def)->CreateFixture(&fixture);
        }
    }

    void Step() { m_world.Step(1.0f / 30.0f, 8, 3); }

    PileStats Stats()
    {
        std::vector<std::array<double, 2>> centres;
        for (b2Body* b = m_world.GetBodyList(); b; b = b->GetNext())
            if (b->GetType() == b2_dynamicBody)
                centres.push_back({b->GetPosition().x / Scale, b->GetPosition().y / Scale});
        return StatsOf(centres, m_ground);
    }

    int CountAwake()
    {
        int awake = 0;
        for (b2Body* b = m_world.GetBodyList(); b; b = b->GetNext())
            awake += b->GetType() == b2_dynamicBody && b->IsAwake();
        return awake;
    }

private:
    const scenes::Ground& m_ground;
    b2World m_world;
};

void BM_Box2DStep(benchmark::State& state)
{
    const scenes::Ground& ground = GroundOf(state.range(0));
    const int bodies = static_cast<int>(state.range(1));
    const bool continuous = state.range(2) != 0;
    double total = 0;
    int steps = 0;
    for (auto _ : state)
    {
        Box2DScene scene(bodies, ground, continuous);
        const double start = ThreadSeconds();
        for (int i = 0; i < EpisodeSteps; ++i)
            scene.Step();
        const double elapsed = ThreadSeconds() - start;
        state.SetIterationTime(elapsed);
        total += elapsed;
        steps += EpisodeSteps;
        state.counters["at_rest"] = bodies - scene.CountAwake();
        SetStatsCounters(state, "", scene.Stats());
    }
    state.counters["us_per_step"] = total / steps * 1e6;
}

// Our scene and Box2D's without and with its continuous pass in one episode, stepped in turns of
// ten steps (the engine that goes first goes round from turn to turn); each engine's time is its
// own turns' CPU time.
void BM_PairedStep(benchmark::State& state)
{
    constexpr int Turn = 10;
    const scenes::Ground& ground = GroundOf(state.range(0));
    const int bodies = static_cast<int>(state.range(1));
    std::array<double, 3> totals{};
    int episodes = 0;
    for (auto _ : state)
    {
        scenes::TerrainScene ours(bodies, ground);
        Box2DScene discrete(bodies, ground, false);
        Box2DScene continuous(bodies, ground, true);
        std::array<double, 3> times{};
        const auto timed = [](auto& scene)
        {
            const double start = ThreadSeconds();
            for (int i = 0; i < Turn; ++i)
                scene.Step();
            return ThreadSeconds() - start;
        };
        for (int done = 0; done < EpisodeSteps; done += Turn)
            for (int k = 0; k < 3; ++k)
                switch ((done / Turn + k) % 3)
                {
                case 0:
                    times[0] += timed(ours);
                    break;
                case 1:
                    times[1] += timed(discrete);
                    break;
                default:
                    times[2] += timed(continuous);
                    break;
                }
        benchmark::DoNotOptimize(ours.Hash());
        SetStatsCounters(state, "ours_", StatsOf(ours));
        SetStatsCounters(state, "off_", discrete.Stats());
        SetStatsCounters(state, "on_", continuous.Stats());
        state.SetIterationTime(times[0] + times[1] + times[2]);
        for (int k = 0; k < 3; ++k)
            totals[k] += times[k];
        ++episodes;
    }
    const double steps = static_cast<double>(episodes) * EpisodeSteps;
    state.counters["ours_us_per_step"] = totals[0] / steps * 1e6;
    state.counters["off_us_per_step"] = totals[1] / steps * 1e6;
    state.counters["on_us_per_step"] = totals[2] / steps * 1e6;
    state.counters["ratio_off"] = totals[0] / totals[1];
    state.counters["ratio_on"] = totals[0] / totals[2];
}

void SceneArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"scene", "bodies"});
    for (int scene : {0, 1})
        for (int n : BodyCounts)
            b->Args({scene, n});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void Box2DArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"scene", "bodies", "continuous"});
    for (int scene : {0, 1})
        for (int n : BodyCounts)
            for (int continuous : {0, 1})
                b->Args({scene, n, continuous});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

// The console report as usual, and each repetition of the paired case kept by scene and body
// count.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred ||
                run.run_name.function_name != "BM_PairedStep")
                continue;
            int scene = 0, bodies = 0;
            if (std::sscanf(run.run_name.args.c_str(), "scene:%d/bodies:%d", &scene, &bodies) != 2)
                continue;
            Samples& samples = m_samples[{scene, bodies}];
            const auto value = [&](const std::string& name) { return run.counters.at(name).value; };
            samples.ours.push_back(value("ours_us_per_step"));
            for (int mode = 0; mode < 2; ++mode)
            {
                const std::string prefix = mode == 0 ? "off_" : "on_";
                samples.box2d[mode].push_back(value(prefix + "us_per_step"));
                samples.ratio[mode].push_back(value(mode == 0 ? "ratio_off" : "ratio_on"));
            }
            for (int engine = 0; engine < 3; ++engine)
            {
                const std::string prefix = engine == 0 ? "ours_" : engine == 1 ? "off_" : "on_";
                PileStats& s = samples.stats[engine];
                s.kept = static_cast<int>(value(prefix + "kept"));
                s.deepPairs = static_cast<int>(value(prefix + "deep_pairs"));
                s.nearestMedian = value(prefix + "nn_median");
                s.top = value(prefix + "top");
            }
        }
    }

    // One line per scene, body count and Box2D mode of the paired case, the fair pair first.
    void PrintRatios() const
    {
        for (int mode = 0; mode < 2; ++mode)
        {
            std::printf("# Box2D %s its continuous pass%s\n", mode == 0 ? "without" : "with",
                        mode == 0 ? " (the like-for-like pair, the headline)" : "");
            for (const auto& [key, samples] : m_samples)
            {
                const PileStats& o = samples.stats[0];
                const PileStats& b = samples.stats[1 + mode];
                std::printf("physics_ratio scene=%s bodies=%d box2d=%s ours_us_per_step=%.1f "
                            "box2d_us_per_step=%.1f ratio=%.3f runs=%zu ours_kept=%d box2d_kept=%d "
                            "ours_deep_pairs=%d box2d_deep_pairs=%d ours_nn_median=%.1f "
                            "box2d_nn_median=%.1f ours_top=%.1f box2d_top=%.1f\n",
                            GroundOf(std::get<0>(key)).name, std::get<1>(key),
                            mode == 0 ? "continuous_off" : "continuous_on", Median(samples.ours),
                            Median(samples.box2d[mode]), Median(samples.ratio[mode]),
                            samples.ours.size(), o.kept, b.kept, o.deepPairs, b.deepPairs,
                            o.nearestMedian, b.nearestMedian, o.top, b.top);
            }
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

    struct Samples
    {
        std::vector<double> ours;
        std::array<std::vector<double>, 2> box2d, ratio;
        // The engines are deterministic: every episode ends with the same piles.
        std::array<PileStats, 3> stats;
    };
    std::map<std::tuple<int, int>, Samples> m_samples;
};
} // namespace

BENCHMARK(BM_VrikStep)->Apply(SceneArgs);
BENCHMARK(BM_Box2DStep)->Apply(Box2DArgs);
BENCHMARK(BM_PairedStep)->Apply(SceneArgs);

int main(int argc, char** argv)
{
    // Interleaved repetitions of the paired case by default; the caller's flags come after and
    // win.
    std::vector<char*> args{argv[0]};
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string repetitions = "--benchmark_repetitions=5";
    std::string filter = "--benchmark_filter=BM_PairedStep";
    args.push_back(interleave.data());
    args.push_back(repetitions.data());
    args.push_back(filter.data());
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
