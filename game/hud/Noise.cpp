#include "game/hud/Noise.h"

#include "engine/Random.h"

#include <algorithm>

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

namespace dt {

float perlinNoise01(float x, float y)
{
    // stb's noise lies in about [-1, 1]; the clamp keeps its rare overshoot inside the range.
    return std::clamp((stb_perlin_noise3(x, y, 0.0f, 0, 0, 0) + 1.0f) * 0.5f, 0.0f, 1.0f);
}

Noise::Noise(Random& random, float speed) : speed(speed)
{
    seed.x = random.value();
    seed.y = random.value();
}

float Noise::Update(float dt)
{
    seed += Vec2(speed * dt);
    return 2.0f * perlinNoise01(seed.x, seed.y) - 1.0f;
}

} // namespace dt
