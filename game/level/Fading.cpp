/*
 * Flips the linked tween once at the start; a further FadeInOut call flips it again, and an empty
 * link does nothing.
 */
#include "game/level/Fading.h"

#include "platform/PanelTween.h"

namespace dt {

void Fading::describe(TypeBuilder<Fading>& t)
{
    t.summary("Calls FadeInOut at its first frame: toggles the open/close animation of its fade tween.");
    t.field("fade", &Fading::fade);
    t.op("FadeInOut", &Fading::FadeInOut);
}

void Fading::start() { FadeInOut(); }

void Fading::FadeInOut()
{
    if (PanelTween* tween = fade.get()) tween->Toggle();
}

} // namespace dt
