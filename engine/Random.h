#pragma once

#include <cstdint>

namespace dt {

// The one random source of an app. Our own generator (PCG32), so that a seed gives the same draws
// in every build and on every standard library.
class Random {
public:
    explicit Random(std::uint64_t seed = 0) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint32_t next();
    // [0, 1)
    float value();
    // [min, max]
    float range(float min, float max);
    // [min, max): max excluded, as for picking an index
    int range(int min, int max);

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

} // namespace dt
