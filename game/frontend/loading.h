#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// The start-up loading screen of the main menu: shows the menu panels after its timed wait.
class loading : public Component {
public:
    static constexpr std::string_view kTypeName = "loading";
    static void describe(TypeBuilder<loading>& t);

    // The two parts of the wait, in scaled seconds.
    static constexpr float kFirstWait = 3.0f;
    static constexpr float kSecondWait = 10.0f;

    Ref<GameObject> Mainmenu;

    void awake() override;
    void start() override;
    Routine st();
};

} // namespace dt
