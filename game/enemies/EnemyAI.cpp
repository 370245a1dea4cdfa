#include "game/enemies/EnemyAI.h"

namespace dt {

void EnemyAI::describe(TypeBuilder<EnemyAI>& t)
{
    t.summary("A hostile character's fighting AI; playerDetected false keeps a waiting enemy out of the fight "
              "until it is alerted.");
    t.field("playerDetected", &EnemyAI::playerDetected);
}

} // namespace dt
