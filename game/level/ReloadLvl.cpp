/*
 * Polls six number keys and loads the scene index paired with the first match in its table.
 */
#include "game/level/ReloadLvl.h"

#include "engine/App.h"
#include "engine/Input.h"

#include <array>
#include <utility>

namespace dt {

void ReloadLvl::describe(TypeBuilder<ReloadLvl>& t)
{
    t.summary("Every frame loads the scene of the first of the keys \"0\" (main menu), \"9\", \"8\", \"7\", \"6\", "
              "\"5\" (levels 1 to 5) pressed down in that frame.");
}

void ReloadLvl::update()
{
    static constexpr std::array<std::pair<std::string_view, int>, 6> kKeys{
        {{"0", 0}, {"9", 1}, {"8", 2}, {"7", 3}, {"6", 4}, {"5", 5}}};
    // Table order decides: with "0" and "9" pressed in the same frame, scene 0 loads and the
    // return prevents a second load.
    for (const auto& [key, scene] : kKeys) {
        if (app().input().getKeyDown(key)) {
            app().loadScene(scene);
            return;
        }
    }
}

} // namespace dt
