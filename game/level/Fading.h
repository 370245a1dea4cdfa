#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

class PanelTween;

// A fade played at the start of the scene.
class Fading : public Component {
public:
    static constexpr std::string_view kTypeName = "Fading";
    static void describe(TypeBuilder<Fading>& t);

    Ref<PanelTween> fade;

    void start() override;
    void FadeInOut();
};

} // namespace dt
