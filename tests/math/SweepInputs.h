// Reproducible generated inputs for the sweeps: uniform raw values, values of every magnitude
// and the edges where fixed-point arithmetic wraps.
#pragma once

#include <cstdint>
#include <vector>

namespace sweep
{
class Inputs
{
public:
    explicit Inputs(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Any 64-bit raw value.
    std::int64_t Uniform() { return static_cast<std::int64_t>(Next()); }
    // A magnitude of 0..63 bits, equally likely for each length, with a random sign.
    std::int64_t AnyMagnitude()
    {
        const int bits = static_cast<int>(Next() % 64);
        const std::uint64_t mask = bits == 0 ? 0 : (~std::uint64_t(0) >> (64 - bits));
        const std::int64_t v = static_cast<std::int64_t>(Next() & mask);
        return (Next() & 1) ? -v : v;
    }
    // One of the values where arithmetic wraps, truncates or divides by zero.
    std::int64_t Edge()
    {
        static const std::vector<std::int64_t> edges = {0,
                                                        1,
                                                        -1,
                                                        2,
                                                        -2,
                                                        INT64_MAX,
                                                        INT64_MIN,
                                                        INT64_MIN + 1,
                                                        INT64_MAX - 1,
                                                        std::int64_t(1) << 32,
                                                        -(std::int64_t(1) << 32),
                                                        (std::int64_t(1) << 31),
                                                        -(std::int64_t(1) << 31),
                                                        (std::int64_t(1) << 32) - 1,
                                                        (std::int64_t(1) << 62),
                                                        -(std::int64_t(1) << 62),
                                                        (std::int64_t(1) << 47),
                                                        (std::int64_t(32768) << 32) - 1,
                                                        std::int64_t(32768) << 32,
                                                        std::int64_t(0x7FFFFFFF) << 32,
                                                        (std::int64_t(0x7FFFFFFF) << 32) - 1,
                                                        3,
                                                        -3,
                                                        0xFFFFFFFF};
        return edges[Next() % edges.size()];
    }
    // A mix: half any magnitude, a third uniform, the rest edges.
    std::int64_t Mixed()
    {
        const std::uint64_t pick = Next() % 6;
        if (pick < 3)
            return AnyMagnitude();
        if (pick < 5)
            return Uniform();
        return Edge();
    }

private:
    std::uint64_t state_;
};
} // namespace sweep
