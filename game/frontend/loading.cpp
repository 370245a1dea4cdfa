#include "game/frontend/loading.h"

#include "engine/App.h"
#include "engine/GameObject.h"

namespace dt {

void loading::describe(TypeBuilder<loading>& t)
{
    t.summary("The main menu's start-up loading screen: at its first frame starts st and sets the time scale to 1; "
              "st waits 3 s and then 10 s of scaled time, shows Mainmenu and hides its own object.");
    t.field("Mainmenu", &loading::Mainmenu);
    t.routine("st", &loading::st);
}

void loading::start()
{
    startRoutine("st", st());
    // First frames run in scene order: a consent dialog placed after this object stops time after
    // this, and its stop holds until it is answered.
    app().time().setTimeScale(1);
}

Routine loading::st()
{
    co_await seconds(kFirstWait);
    co_await seconds(kSecondWait);
    if (GameObject* menu = Mainmenu.get()) menu->setActive(true);
    gameObject().setActive(false);
}

} // namespace dt
