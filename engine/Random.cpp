/*
 * Produces repeatable random numbers: reseed() sets the state, next() advances it and scrambles
 * the old value, and the other draws scale that result.
 */
#include "engine/Random.h"

namespace dt {

void Random::reseed(std::uint64_t seed)
{
    state_ = 0;
    // The low bit makes the increment odd, which the generator needs for its full period.
    inc_ = (seed << 1u) | 1u;
    next();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    next();
}

std::uint32_t Random::next()
{
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask avoids an undefined shift by 32 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::value() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

float Random::range(float min, float max)
{
    // 24 bits, with both ends reachable.
    float t = static_cast<float>(next() >> 8) * (1.0f / 16777215.0f);
    return min + (max - min) * t;
}

int Random::range(int min, int max)
{
    if (max <= min) return min;
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // For 10 to 15 and a draw of 2^31: 5 * 2^31 >> 32 is 2, giving 12.
    return static_cast<int>(min + static_cast<std::int64_t>((static_cast<std::uint64_t>(next()) * span) >> 32));
}

} // namespace dt
