/*
 * Components that change the scene after a wait in scaled time. Disablenew runs one sequence from
 * its first frame and ends by switching itself off; DisableMe takes its own object away after each
 * enabling and can hold back its camera meanwhile. Both have their wait checked by the same
 * validation.
 */
#include "game/level/TimedSwitches.h"

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "game/core/LevelEnd.h"
#include "game/core/Routines.h"
#include "game/level/LevelHelpers.h"

namespace dt {

namespace {
// A wait set in a scene must be a time, or the switch would fire at once or never.
std::vector<std::pair<std::string, std::string>> checkTime(float time)
{
    // Written as a negated comparison so that NaN is refused too: NaN >= 0 is false, whereas a
    // test for time < 0 would let it pass. 0 is accepted.
    if (!(time >= 0)) return {{"time", "must be 0 or more seconds"}};
    return {};
}
} // namespace

void Disablenew::describe(TypeBuilder<Disablenew>& t)
{
    t.summary("At its first frame plays \"wakeup\" on characteranim; after time seconds (scaled) completes the "
              "level with no delay when completecall is set, activates EnableAfter, deactivates DisableAfter, "
              "then deactivates its own object.");
    t.field("EnableAfter", &Disablenew::EnableAfter);
    t.field("DisableAfter", &Disablenew::DisableAfter);
    t.field("time", &Disablenew::time);
    t.field("completecall", &Disablenew::completecall);
    t.field("characteranim", &Disablenew::characteranim);
    t.routine("timeroff", &Disablenew::timeroff);
    t.validate([](const Disablenew& c) { return checkTime(c.time); });
}

void Disablenew::start()
{
    if (GameObject* character = characteranim.get())
        if (auto* anim = character->getComponent<Animator>()) anim->play("wakeup");
    startRoutine("timeroff");
}

Routine Disablenew::timeroff()
{
    co_await seconds(time);
    if (completecall)
        requestLevelEnd(findGameManager(app()), routines::kLevelComplete, levelend::kDelayDisablenewComplete,
                        levelend::Requester::DisablenewComplete);
    setAllActive(EnableAfter, true);
    // Follows the enabling, so an object named in both lists ends up inactive.
    setAllActive(DisableAfter, false);
    gameObject().setActive(false);
}

void DisableMe::describe(TypeBuilder<DisableMe>& t)
{
    t.summary("Each time it is enabled, waits time seconds (scaled) and then destroys its own object (destroy) or "
              "deactivates it; with startdelay its object's camera is off for the first 3 s.");
    t.field("destroy", &DisableMe::destroy);
    t.field("time", &DisableMe::time);
    t.field("startdelay", &DisableMe::startdelay);
    t.routine("Disable", &DisableMe::Disable);
    t.routine("cameraopen", &DisableMe::cameraopen);
    t.validate([](const DisableMe& c) { return checkTime(c.time); });
}

// Tied to enabling, so an object that Disable has deactivated gets a full new wait when it is
// shown again.
void DisableMe::onEnable() { startRoutine("Disable"); }

void DisableMe::start()
{
    if (!startdelay) return;
    // Switches off the component and not the object, which leaves the countdown in Disable
    // running.
    if (auto* cam = gameObject().getComponent<Camera>()) cam->setEnabled(false);
    startRoutine("cameraopen");
}

Routine DisableMe::Disable()
{
    co_await seconds(time);
    if (destroy) app().destroy(&gameObject());
    else gameObject().setActive(false);
}

Routine DisableMe::cameraopen()
{
    // Runs alongside the wait in Disable: with time at 5 the camera shows for about the last 2 s
    // before the object goes.
    co_await seconds(kCameraDelay);
    if (auto* cam = gameObject().getComponent<Camera>()) cam->setEnabled(true);
}

} // namespace dt
