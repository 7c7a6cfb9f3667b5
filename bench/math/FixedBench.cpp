// Speed of the fixed-point core: each operation against its slow step-by-step definition and
// against the plain int64 or double operation it has to compete with.
#include "ReferenceArithmetic.h"
#include "SweepInputs.h"
#include "math/FixedMath.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
// Each case hands RunBatch a small lambda that applies one operation to operand pair i, and
// RunBatch times whole passes over 1024 such pairs. The fixed-point, reference and plain versions
// of an operation read the same table, so their rates compare directly. The table is built once,
// on first use, and is only read after that.
constexpr int kBatch = 1024;
using Raw = Fixed::Raw;

// Operands of simulation size: values up to a few thousand units, nonzero divisors from 1/16 up.
struct Operands
{
    std::vector<Raw> a, b;
    std::vector<double> da, db;
    Operands()
    {
        sweep::Inputs in(42);
        for (int i = 0; i < kBatch; ++i)
        {
            // The shift brings a 64-bit raw value down to at most 2^43 in size; with 32 fraction
            // bits that is 2048 units.
            a.push_back(in.AnyMagnitude() >> 20);
            Raw d = (in.AnyMagnitude() >> 20);
            // Divisors closer to zero than 1/16 (2^28 raw) are pushed outward with their sign
            // kept: 0 becomes 2^28 and -5 becomes -(2^28 + 5). No divisor is zero, and a quotient
            // stays within 2048 * 16 = 32768 units.
            if (d >= 0 && d < (Raw(1) << 28))
                d += Raw(1) << 28;
            else if (d < 0 && d > -(Raw(1) << 28))
                d -= Raw(1) << 28;
            b.push_back(d);
            da.push_back(Fixed::FromRaw(a.back()).ToDouble());
            db.push_back(Fixed::FromRaw(b.back()).ToDouble());
        }
    }
};

const Operands& Ops()
{
    static const Operands ops;
    return ops;
}

template <typename F> void RunBatch(benchmark::State& state, F op)
{
    // Fetched before the timed loop, so building the table on the first call is not measured.
    const Operands& o = Ops();
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(op(o, i));
    }
    // Counts operations rather than passes, so the report shows single operations per second.
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_Multiply_Fixed(benchmark::State& s)
{
    RunBatch(s, [](const Operands& o, int i)
             { return Fixed::Multiply(Fixed::FromRaw(o.a[i]), Fixed::FromRaw(o.b[i])); });
}
void BM_Multiply_Reference(benchmark::State& s)
{
    RunBatch(s, [](const Operands& o, int i) { return reference::FixedMultiply(o.a[i], o.b[i]); });
}
void BM_Multiply_PlainInt64(benchmark::State& s)
{
    RunBatch(s, [](const Operands& o, int i) { return o.a[i] * o.b[i]; });
}

void BM_Divide_Fixed(benchmark::State& s)
{
    RunBatch(s, [](const Operands& o, int i)
             { return Fixed::Divide(Fixed::FromRaw(o.a[i]), Fixed::FromRaw(o.b[i])); });
}
void BM_Divide_Reference(benchmark::State& s)
{
    RunBatch(s, [](const Operands& o, int i) { return reference::FixedDivide(o.a[i], o.b[i]); });
}
void BM_Divide_PlainInt64(benchmark::State& s)
{
    // The 2^32 scale cancels here: raw 3.0 / 2.0 gives the integer 1, not 1.5. Only the cost of
    // the divide matters.
    RunBatch(s, [](const Operands& o, int i) { return o.a[i] / o.b[i]; });
}

Raw Positive(Raw v)
{
    // Negating the smallest int64 would overflow, but the table's values stop at 2^43 in size.
    return v < 0 ? -v : v;
}

void BM_Sqrt_Fixed(benchmark::State& s)
{
    RunBatch(s, [](const Operands& o, int i)
             { return fixed_math::sqrt(Fixed::FromRaw(Positive(o.a[i]))); });
}
void BM_Sqrt_Reference(benchmark::State& s)
{
    RunBatch(s, [](const Operands& o, int i) { return reference::FixedSqrt(Positive(o.a[i])); });
}
void BM_Sqrt_PlainDouble(benchmark::State& s)
{
    RunBatch(s, [](const Operands& o, int i) { return std::sqrt(std::fabs(o.da[i])); });
}

void BM_Sin_Fixed(benchmark::State& s)
{
    RunBatch(s, [](const Operands& o, int i) { return fixed_math::sin(Fixed::FromRaw(o.a[i])); });
}
void BM_Sin_Reference(benchmark::State& s)
{
    RunBatch(s, [](const Operands& o, int i) { return reference::FixedSin(o.a[i]); });
}
void BM_Sin_PlainDouble(benchmark::State& s)
{
    // Angles reach 2048 radians, about 326 turns, so reducing the argument is part of the measured
    // cost.
    RunBatch(s, [](const Operands& o, int i) { return std::sin(o.da[i]); });
}

void BM_Atan2_Fixed(benchmark::State& s)
{
    RunBatch(s, [](const Operands& o, int i)
             { return fixed_math::atan2(Fixed::FromRaw(o.a[i]), Fixed::FromRaw(o.b[i])); });
}
void BM_Atan2_Reference(benchmark::State& s)
{
    RunBatch(s, [](const Operands& o, int i) { return reference::FixedAtan2(o.a[i], o.b[i]); });
}
void BM_Atan2_PlainDouble(benchmark::State& s)
{
    RunBatch(s, [](const Operands& o, int i) { return std::atan2(o.da[i], o.db[i]); });
}
} // namespace

BENCHMARK(BM_Multiply_Fixed);
BENCHMARK(BM_Multiply_Reference);
BENCHMARK(BM_Multiply_PlainInt64);
BENCHMARK(BM_Divide_Fixed);
BENCHMARK(BM_Divide_Reference);
BENCHMARK(BM_Divide_PlainInt64);
BENCHMARK(BM_Sqrt_Fixed);
BENCHMARK(BM_Sqrt_Reference);
BENCHMARK(BM_Sqrt_PlainDouble);
BENCHMARK(BM_Sin_Fixed);
BENCHMARK(BM_Sin_Reference);
BENCHMARK(BM_Sin_PlainDouble);
BENCHMARK(BM_Atan2_Fixed);
BENCHMARK(BM_Atan2_Reference);
BENCHMARK(BM_Atan2_PlainDouble);
BENCHMARK_MAIN();
