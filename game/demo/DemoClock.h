#pragma once

#include "engine/Component.h"
#include "engine/UI.h"

#include <string_view>

namespace dt {

// The demo scene's clock: counts down once a second into a Text, keeps the number of presses of
// its button in the settings store, blinks a light on a repeated call, and rolls a die from the
// app's random source. When the time is up the button stops taking clicks.
class DemoClock : public Component {
public:
    static constexpr std::string_view kTypeName = "DemoClock";
    static constexpr std::string_view kPressesKey = "DemoPresses";
    static void describe(TypeBuilder<DemoClock>& t);

    Ref<Text> display;
    Ref<Button> button;
    Ref<GameObject> light;
    int countFrom = 10;
    float blinkPeriod = 0.5f;

    // What the run has done so far.
    int remaining = 0;
    int presses = 0;
    int blinks = 0;
    int lastRoll = 0;

    void start() override;

    Routine CountDown();
    void Press();
    void Blink();
    void Roll();

private:
    void show();
};

} // namespace dt
