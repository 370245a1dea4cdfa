/*
 * Registers the punch button's two operations by name, so that bindings to them resolve although
 * both bodies are empty.
 */
#include "game/player/punchplayer.h"

namespace dt {

void punchplayer::describe(TypeBuilder<punchplayer>& t)
{
    t.summary("The punch button's press and release receiver; PunchDownPlayer and PunchUpPlayer do nothing (the "
              "punch runs through the animation data).");
    t.op("PunchDownPlayer", &punchplayer::PunchDownPlayer);
    t.op("PunchUpPlayer", &punchplayer::PunchUpPlayer);
}

} // namespace dt
