#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

class Slider;

// A count-down bar: from its first frame it lowers its slider by 0.05 every 4 seconds, and the
// call that finds it empty fails the level. Destroying the component ends the count-down.
class slider_dec : public Component {
public:
    static constexpr std::string_view kTypeName = "slider_dec";
    static void describe(TypeBuilder<slider_dec>& t);

    static constexpr float kStep = 0.05f;

    Ref<Slider> slider;

    void start() override;

    void StartInvokeReapting();
    void sliderminus();
};

} // namespace dt
