#pragma once

#include "engine/Math.h"
#include "engine/Registry.h"

namespace dt {

class Random;

// Two-dimensional Perlin noise at (x, y), in [0, 1]; a smooth field, 0.5 on the integer lattice.
float perlinNoise01(float x, float y);

// A smooth one-dimensional noise source: walks the two-dimensional noise field from a random start
// at `speed` per second.
class Noise {
public:
    static constexpr const char* kRecordName = "Noise";
    static void describeRecord(RecordBuilder<Noise>& b)
    {
        b.field("seed", &Noise::seed);
        b.field("speed", &Noise::speed);
    }

    Noise() = default;
    // The start is drawn from the app's random source, so a run's seed repeats it.
    Noise(Random& random, float speed);

    Vec2 seed{0.0f};
    float speed = 0;

    // Advances by speed × dt and returns the noise there, in [-1, 1].
    float Update(float dt);
};

} // namespace dt
