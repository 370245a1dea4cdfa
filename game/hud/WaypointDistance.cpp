/*
 * Turns a waypoint arrow's current target into a distance label, once per frame. The arrow and the
 * text are looked up afresh on the shared object at each late update, so nothing is kept between
 * frames, and without a label there is no work to do.
 */
#include "game/hud/WaypointDistance.h"

#include "engine/GameObject.h"
#include "engine/Render.h"
#include "game/hud/LookAt.h"

#include <fmt/format.h>

#include <cmath>

namespace dt {

void WaypointDistance::describe(TypeBuilder<WaypointDistance>& t)
{
    t.summary("Writes the distance along the ground from `from` (or its own object) to the current target of the "
              "LookAt or LookAt2D on its object into the WorldText there, as \"42 m\"; empty while there is no "
              "target.");
    t.field("from", &WaypointDistance::from);
}

void WaypointDistance::lateUpdate()
{
    auto* label = gameObject().getComponent<WorldText>();
    if (!label) return;
    const WaypointArrow* arrow = gameObject().getComponent<LookAt>();
    if (!arrow) arrow = gameObject().getComponent<LookAt2D>();
    const GameObject* target = arrow ? arrow->currentTarget.get() : nullptr;
    if (!target) {
        label->text.clear();
        return;
    }
    const GameObject* origin = from ? from.get() : &gameObject();
    Vec3 d = target->transform().position() - origin->transform().position();
    // Height is dropped first: an offset of (3, 10, 4) becomes (3, 0, 4), length 5, shown as "5
    // m".
    d.y = 0;
    label->text = fmt::format("{} m", static_cast<long>(std::lround(glm::length(d))));
}

} // namespace dt
