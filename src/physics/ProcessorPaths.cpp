// Detecting the processor's instructions once, when the program loads.
#include "physics/ProcessorPaths.h"

namespace processorpaths
{
namespace
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
bool Detect(bool avx512)
{
    __builtin_cpu_init();
    return avx512 ? __builtin_cpu_supports("avx512f") : __builtin_cpu_supports("popcnt");
}
#else
bool Detect(bool)
{
    return false;
}
#endif

// Constant-initialised to the portable paths, so code run by another file's start-up before
// the detection below still gives the same bits.
bool g_popCount = false;
bool g_avx512 = false;
[[maybe_unused]] const bool g_detected =
    (g_popCount = Detect(false), g_avx512 = Detect(true), true);
} // namespace

bool HasPopCount()
{
    return Detect(false);
}

bool HasAvx512()
{
    return Detect(true);
}

bool UsePopCount()
{
    return g_popCount;
}

bool UseAvx512()
{
    return g_avx512;
}

bool ForcePortable(bool portable)
{
    const bool was = !g_popCount && !g_avx512 && (HasPopCount() || HasAvx512());
    g_popCount = !portable && HasPopCount();
    g_avx512 = !portable && HasAvx512();
    return was;
}
} // namespace processorpaths
