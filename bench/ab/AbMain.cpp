// The A/B harness's driver: loads two builds of the physics or of the Simulator (shared
// libraries made by bench/ab_compare.sh), runs the same scene or level in both within one
// process, a few steps of one and then of the other with the first side going round, and times
// each side's own turns in thread CPU time. Whatever the machine's load does to its speed falls on
// both alike, so their ratio holds to a percent or two where separate runs of the benches differ by
// ten. At the end of each episode it compares the two sides' states: builds that mean to compute
// the same must end equal.
//   ab_main physics <a.so> <b.so> <bodies> <plain 0|1> [episodes] [steps]
//   ab_main simulator <a.so> <b.so> <objects> [episodes] [steps]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace
{
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void* Symbol(void* library, const std::string& name)
{
    void* symbol = dlsym(library, name.c_str());
    if (!symbol)
    {
        std::fprintf(stderr, "ab_main: %s\n", dlerror());
        std::exit(1);
    }
    return symbol;
}

// One build: its episode made, stepped, fingerprinted and ended through the library's functions.
struct Side
{
    bool physics = true;
    void* (*physicsMake)(int, int) = nullptr;
    void (*physicsSteps)(void*, int) = nullptr;
    uint64_t (*physicsHash)(void*) = nullptr;
    void (*physicsDrop)(void*) = nullptr;
    void (*simulatorMake)(int) = nullptr;
    void (*simulatorSteps)(int) = nullptr;
    uint64_t (*simulatorHash)() = nullptr;
    void (*simulatorStop)() = nullptr;
    void (*simulatorEnd)() = nullptr;
    void* scene = nullptr;

    Side(const char* path, bool isPhysics) : physics(isPhysics)
    {
        void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!library)
        {
            std::fprintf(stderr, "ab_main: %s\n", dlerror());
            std::exit(1);
        }
        if (physics)
        {
            physicsMake = reinterpret_cast<void* (*)(int, int)>(Symbol(library, "ab_physics_make"));
            physicsSteps =
                reinterpret_cast<void (*)(void*, int)>(Symbol(library, "ab_physics_steps"));
            physicsHash = reinterpret_cast<uint64_t (*)(void*)>(Symbol(library, "ab_physics_hash"));
            physicsDrop = reinterpret_cast<void (*)(void*)>(Symbol(library, "ab_physics_drop"));
            return;
        }
        simulatorMake = reinterpret_cast<void (*)(int)>(Symbol(library, "ab_simulator_make"));
        simulatorSteps = reinterpret_cast<void (*)(int)>(Symbol(library, "ab_simulator_steps"));
        simulatorHash = reinterpret_cast<uint64_t (*)()>(Symbol(library, "ab_simulator_hash"));
        simulatorStop = reinterpret_cast<void (*)()>(Symbol(library, "ab_simulator_stop"));
        simulatorEnd = reinterpret_cast<void (*)()>(Symbol(library, "ab_simulator_end"));
    }
    void Make(int count, bool plain)
    {
        if (physics)
            scene = physicsMake(count, plain ? 1 : 0);
        else
            simulatorMake(count);
    }
    void Steps(int steps) { physics ? physicsSteps(scene, steps) : simulatorSteps(steps); }
    uint64_t Hash() { return physics ? physicsHash(scene) : simulatorHash(); }
    void Drop() { physics ? physicsDrop(scene) : simulatorStop(); }
    void End()
    {
        if (!physics)
            simulatorEnd();
    }
};
} // namespace

int main(int argc, char** argv)
{
    const bool physics = argc > 1 && std::strcmp(argv[1], "physics") == 0;
    const int fixedArgs = physics ? 6 : 5;
    if (argc < fixedArgs || (!physics && std::strcmp(argv[1], "simulator") != 0))
    {
        std::fprintf(stderr,
                     "usage: ab_main physics <a.so> <b.so> <bodies> <plain 0|1> "
                     "[episodes] [steps]\n"
                     "       ab_main simulator <a.so> <b.so> <objects> [episodes] [steps]\n");
        return 2;
    }
    Side a(argv[2], physics), b(argv[3], physics);
    const int count = std::atoi(argv[4]);
    const bool plain = physics && std::atoi(argv[5]) != 0;
    const int episodes = argc > fixedArgs ? std::atoi(argv[fixedArgs]) : 5;
    const int steps = argc > fixedArgs + 1 ? std::atoi(argv[fixedArgs + 1]) : (physics ? 300 : 200);
    constexpr int Turn = 5;
    std::vector<double> ratios;
    double totalA = 0, totalB = 0;
    bool equal = true;
    for (int episode = 0; episode < episodes; ++episode)
    {
        a.Make(count, plain);
        b.Make(count, plain);
        double timeA = 0, timeB = 0;
        for (int done = 0; done < steps; done += Turn)
            for (int k = 0; k < 2; ++k)
            {
                Side& side = (k == 0) == ((done / Turn) % 2 == 0) ? a : b;
                const double start = ThreadSeconds();
                side.Steps(Turn);
                (&side == &a ? timeA : timeB) += ThreadSeconds() - start;
            }
        equal = equal && a.Hash() == b.Hash();
        a.Drop();
        b.Drop();
        ratios.push_back(timeB / timeA);
        totalA += timeA, totalB += timeB;
    }
    a.End();
    b.End();
    std::sort(ratios.begin(), ratios.end());
    const double perStep = 1e6 / episodes / steps;
    std::printf("ab %s count=%d%s a_us_per_step=%.1f b_us_per_step=%.1f ratio=%.3f min=%.3f "
                "max=%.3f episodes=%d states=%s\n",
                physics ? "physics" : "simulator", count,
                physics ? (plain ? " scene=plain" : " scene=terrain") : "", totalA * perStep,
                totalB * perStep, ratios[ratios.size() / 2], ratios.front(), ratios.back(),
                episodes, equal ? "equal" : "differ");
    return equal ? 0 : 1;
}
