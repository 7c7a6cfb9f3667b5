// Physics step cost: the reference terrain scene with 10, 100, 300, 500 and 1000 bodies, side by
// side with the same scene in Box2D (circles of the same size, the same step and gravity). 100
// and 300 bodies are the object counts of the full simulation step's benchmark, here without
// scripts and extensions.
//
// The cases run interleaved in random order, five times each, unless the command line says
// otherwise (later --benchmark_* flags override these defaults); episodes are timed in thread
// CPU time. This machine's speed drifts by tens of percent over seconds, more than the two
// engines differ, so the paired case steps both scenes in the same episode, ten steps of one
// and then ten of the other, and times each engine's share: both see the same drift. At the end
// one line per body count gives the paired runs' medians of the time per step and of the ratio,
// for scripts to read, ending with the bodies each engine kept in the bowl to the episode's end
// (one line, folded here):
//   physics_ratio bodies=300 ours_us_per_step=1234.5 box2d_us_per_step=1456.7 ratio=0.847 runs=5
//       ours_kept=300 box2d_kept=300
// A body is kept while its centre lies between the walls and above the ground line: a centre
// below it means the body has sunk more than half into the ground or fallen out of the world. A
// ratio below 1 means our step is the faster one; it compares like with like only while both
// keep every body. The separate cases show each engine alone.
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

// Our bodies whose centres lie inside the bowl.
int CountKept(const scenes::TerrainScene& scene)
{
    int kept = 0;
    for (const auto& body : scene.Bodies())
        kept += !IsOutsideBowl(body->GetPosition().x.ToDouble(), body->GetPosition().y.ToDouble());
    return kept;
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
        state.counters["kept"] = CountKept(scene);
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
        // Continuous collision stays on, as Box2D sets it by default: our bodies are not to pass
        // through the ground (the terrain mask is solid below its surface and the contact
        // search walks back along the step to the first touch), and without it Box2D's
        // circles fall through the thin chain within the first second (most of them, at every
        // body count), leaving Box2D a cheaper, emptier scene. The `kept` counters of both
        // cases show the bodies that stayed in the bowl. Between bodies both engines work on
        // overlaps found at the end of the step (ours then backs the pair along its motion), so
        // Box2D's circles stay ordinary bodies, not bullets with a sweep against each other.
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

    // Bodies whose centres lie inside the bowl.
    int CountKept()
    {
        int kept = 0;
        for (b2Body* b = m_world.GetBodyList(); b; b = b->GetNext())
        {
            if (b->GetType() != b2_dynamicBody)
                continue;
            const b2Vec2 p = b->GetPosition();
            kept += !IsOutsideBowl(p.x / Scale, p.y / Scale);
        }
        return kept;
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
        state.counters["kept"] = scene.CountKept();
    }
    state.counters["us_per_step"] = total / steps * 1e6;
}

// Both scenes in one episode, stepped in turns of ten steps (which engine goes first alternates
// from turn to turn); each engine's time is its own turns' CPU time.
void BM_PairedStep(benchmark::State& state)
{
    constexpr int Turn = 10;
    const int bodies = static_cast<int>(state.range(0));
    double oursTotal = 0, box2dTotal = 0;
    int episodes = 0;
    for (auto _ : state)
    {
        scenes::TerrainScene ours(bodies);
        Box2DScene box2d(bodies);
        double oursTime = 0, box2dTime = 0;
        for (int done = 0; done < EpisodeSteps; done += Turn)
        {
            const auto timed = [](auto& scene)
            {
                const double start = ThreadSeconds();
                for (int i = 0; i < Turn; ++i)
                    scene.Step();
                return ThreadSeconds() - start;
            };
            if ((done / Turn) % 2 == 0)
                oursTime += timed(ours), box2dTime += timed(box2d);
            else
                box2dTime += timed(box2d), oursTime += timed(ours);
        }
        benchmark::DoNotOptimize(ours.Hash());
        state.counters["ours_kept"] = CountKept(ours);
        state.counters["box2d_kept"] = box2d.CountKept();
        state.SetIterationTime(oursTime + box2dTime);
        oursTotal += oursTime, box2dTotal += box2dTime;
        ++episodes;
    }
    const double steps = static_cast<double>(episodes) * EpisodeSteps;
    state.counters["ours_us_per_step"] = oursTotal / steps * 1e6;
    state.counters["box2d_us_per_step"] = box2dTotal / steps * 1e6;
    state.counters["ratio"] = oursTotal / box2dTotal;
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
            if (run.run_type != Run::RT_Iteration || run.error_occurred ||
                run.run_name.function_name != "BM_PairedStep")
                continue;
            Samples& samples = m_samples[std::stoi(run.run_name.args)];
            samples.ours.push_back(run.counters.at("ours_us_per_step").value);
            samples.box2d.push_back(run.counters.at("box2d_us_per_step").value);
            samples.ratio.push_back(run.counters.at("ratio").value);
            samples.oursKept = run.counters.at("ours_kept").value;
            samples.box2dKept = run.counters.at("box2d_kept").value;
        }
    }

    // One line per body count of the paired case.
    void PrintRatios() const
    {
        for (const auto& [bodies, samples] : m_samples)
            std::printf("physics_ratio bodies=%d ours_us_per_step=%.1f box2d_us_per_step=%.1f "
                        "ratio=%.3f runs=%zu ours_kept=%.0f box2d_kept=%.0f\n",
                        bodies, Median(samples.ours), Median(samples.box2d), Median(samples.ratio),
                        samples.ratio.size(), samples.oursKept, samples.box2dKept);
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
        std::vector<double> ours, box2d, ratio;
        // Both engines are deterministic: every episode ends with the same bodies kept.
        double oursKept = 0, box2dKept = 0;
    };
    std::map<int, Samples> m_samples;
};
} // namespace

BENCHMARK(BM_VrikStep)->Apply(BodyCountArgs);
BENCHMARK(BM_Box2DStep)->Apply(BodyCountArgs);
BENCHMARK(BM_PairedStep)->Apply(BodyCountArgs);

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
