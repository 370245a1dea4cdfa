#include "game/frontend/loading.h"

#include "engine/App.h"
#include "engine/GameObject.h"

namespace dt {

void loading::describe(TypeBuilder<loading>& t)
{
    t.summary("The main menu's start-up loading screen: sets the time scale to 1 as it wakes (before any first "
              "frame, so a consent dialog's pause holds) and starts st at its first frame; st waits 3 s and then "
              "10 s of scaled time, shows Mainmenu and hides its own object.");
    t.field("Mainmenu", &loading::Mainmenu);
    t.routine("st", &loading::st);
}

// Time runs again as the loading screen wakes, before any first frame of the scene: the consent
// dialog stops time at its first frame, and that stop must hold until it is answered wherever the
// dialog stands in the scene.
void loading::awake() { app().time().setTimeScale(1); }

void loading::start() { startRoutine("st", st()); }

Routine loading::st()
{
    co_await seconds(kFirstWait);
    co_await seconds(kSecondWait);
    if (GameObject* menu = Mainmenu.get()) menu->setActive(true);
    gameObject().setActive(false);
}

} // namespace dt
