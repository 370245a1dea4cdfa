#pragma once

#include <cmath>

namespace dt {

// The share of a gap closed over dt at `rate` per second: after t seconds e^(-rate t) of it is left,
// at any frame rate. A rate of 0 or less closes it at once.
inline float closing(float rate, float dt)
{
    if (rate <= 0) return 1.0f;
    return 1.0f - std::exp(-rate * dt);
}

// The turn from heading `from` to heading `to` the short way round, in degrees, in (-180, 180].
inline float shortestTurn(float from, float to)
{
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

} // namespace dt
