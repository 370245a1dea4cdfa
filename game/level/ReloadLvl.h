#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// Developer keys: "0" loads the main menu, "9" to "5" the levels 1 to 5.
class ReloadLvl : public Component {
public:
    static constexpr std::string_view kTypeName = "ReloadLvl";
    static void describe(TypeBuilder<ReloadLvl>& t);

    void update() override;
};

} // namespace dt
