#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// A pedestrian that joins the crowd panic. `isDead` is set at its death; the panic skips it then.
class NPCScript2 : public Component {
public:
    static constexpr std::string_view kTypeName = "NPCScript2";
    static void describe(TypeBuilder<NPCScript2>& t);

    bool isDead = false;
};

} // namespace dt
