#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

class AudioSource;

// A warning-light pair with a siren: while `show` is on, the two lights take turns every 0.3 s and
// the siren keeps playing; while it is off, both lights are off and the siren is silent.
class Lightmanagescript : public Component {
public:
    static constexpr std::string_view kTypeName = "Lightmanagescript";
    static void describe(TypeBuilder<Lightmanagescript>& t);

    // Inversions of the other light per step; an odd count leaves it inverted once.
    static constexpr int kInversionsPerStep = 5;

    Ref<GameObject> light1;
    Ref<GameObject> light2;
    bool show = false;
    Ref<AudioSource> siren;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void Sirenshow();
    void ToggleLight();

private:
    void startSteps();
};

} // namespace dt
