#pragma once

#include "engine/Component.h"
#include "game/hud/Noise.h"

#include <string_view>

namespace dt {

// Shakes its object around the world position it had at the shake's first frame: a large, slow
// wobble and a small, fast jitter along world x and y, from smooth noise on scaled time.
class CameraShake : public Component {
public:
    static constexpr std::string_view kTypeName = "CameraShake";
    static void describe(TypeBuilder<CameraShake>& t);

    Ref<GameObject> myTransform;
    Vec3 initPos{0.0f};
    float bigRadius = 3;
    float bigSpeed = 0.5f;
    float smallRadius = 0.5f;
    float smallSpeed = 2;
    Noise noiseBigX, noiseBigY, noiseSmallX, noiseSmallY;

    void start() override;
    void update() override;
};

// The same shake, only while `shake` is set (by the scene or an animation). When it clears, the
// object stays where the last shake left it.
class CameraShakeManual : public Component {
public:
    static constexpr std::string_view kTypeName = "CameraShakeManual";
    static void describe(TypeBuilder<CameraShakeManual>& t);

    Ref<GameObject> myTransform;
    Vec3 initPos{0.0f};
    float bigRadius = 3;
    float bigSpeed = 0.5f;
    float smallRadius = 0.5f;
    float smallSpeed = 2;
    bool shake = false;
    Noise noiseBigX, noiseBigY, noiseSmallX, noiseSmallY;

    void start() override;
    void update() override;
};

} // namespace dt
