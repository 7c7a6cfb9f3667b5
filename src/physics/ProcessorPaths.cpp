// Detecting the processor's instructions once, when the program loads.
#include "physics/ProcessorPaths.h"

namespace processorpaths
{
namespace
{
enum class Feature
{
    PopCount,
    Avx512,
    Avx512PopCount
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
bool Detect(Feature feature)
{
    __builtin_cpu_init();
    switch (feature)
    {
    case Feature::PopCount:
        return __builtin_cpu_supports("popcnt");
    case Feature::Avx512:
        return __builtin_cpu_supports("avx512f");
    case Feature::Avx512PopCount:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq");
    }
    return false;
}
#else
bool Detect(Feature)
{
    return false;
}
#endif

// Constant-initialised to the portable paths, so code run by another file's start-up before
// the detection below still gives the same bits.
bool g_popCount = false;
bool g_avx512 = false;
bool g_avx512PopCount = false;
[[maybe_unused]] const bool g_detected =
    (g_popCount = Detect(Feature::PopCount), g_avx512 = Detect(Feature::Avx512),
     g_avx512PopCount = Detect(Feature::Avx512PopCount), true);
} // namespace

bool HasPopCount()
{
    return Detect(Feature::PopCount);
}

bool HasAvx512()
{
    return Detect(Feature::Avx512);
}

bool HasAvx512PopCount()
{
    return Detect(Feature::Avx512PopCount);
}

bool UsePopCount()
{
    return g_popCount;
}

bool UseAvx512()
{
    return g_avx512;
}

bool UseAvx512PopCount()
{
    return g_avx512PopCount;
}

bool ForcePortable(bool portable)
{
    const bool was = !g_popCount && !g_avx512 && !g_avx512PopCount &&
                     (HasPopCount() || HasAvx512() || HasAvx512PopCount());
    g_popCount = !portable && HasPopCount();
    g_avx512 = !portable && HasAvx512();
    g_avx512PopCount = !portable && HasAvx512PopCount();
    return was;
}
} // namespace processorpaths
