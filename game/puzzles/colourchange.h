#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

class Image;

// A pulsing colour for a UI image: from colorStart to colorEnd in `duration` seconds and back again,
// on the game's scaled clock. With `disable` it switches its object off `disableDelay` seconds after
// its first frame.
class colourchange : public Component {
public:
    static constexpr std::string_view kTypeName = "colourchange";
    static void describe(TypeBuilder<colourchange>& t);

    Color colorStart{1, 0, 0, 1};
    Color colorEnd{0, 1, 0, 1};
    float duration = 1;
    Ref<Image> image;
    bool disable = false;
    float disableDelay = 10;

    void start() override;
    void update() override;

    Routine Disable();

    // The colour at scaled time t: a ping-pong over `duration`, colorStart at even multiples of it
    // and colorEnd at odd ones.
    Color colourAt(double t) const;
};

} // namespace dt
