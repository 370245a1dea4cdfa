#include "game/crowd/NPCScript2.h"

namespace dt {

void NPCScript2::describe(TypeBuilder<NPCScript2>& t)
{
    t.summary("A pedestrian that panics or ducks with the crowd; isDead, set at its death, keeps it out of the "
              "panic.");
    t.field("isDead", &NPCScript2::isDead);
}

} // namespace dt
