/*
 * Drains a slider in steps on a repeating timer and fails the level once it is empty. The slider's
 * value is the only record of the time left, so raising it from elsewhere prolongs the count-down.
 */
#include "game/puzzles/slider_dec.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "game/core/LevelEnd.h"
#include "game/core/Names.h"
#include "game/core/Routines.h"
#include "game/level/GameManager.h"
#include "game/level/LevelHelpers.h"

#include <string>

namespace dt {

void slider_dec::describe(TypeBuilder<slider_dec>& t)
{
    t.summary("A count-down bar on the UI slider of its object (which must range from 0 up, not in whole numbers): from its first frame, sliderminus lowers the slider "
              "by 0.05 at 0.1 s and then every 4 s; the call that finds it at 0 stops the count-down and starts "
              "LevelFailed (2.5 s) on the object named \"GameManager\". Destroying the component ends the count-down.");
    t.field("slider", &slider_dec::slider);
    t.op("StartInvokeReapting", &slider_dec::StartInvokeReapting);
    t.op(std::string(routines::kSliderminus), &slider_dec::sliderminus);
}

// Replaces whatever the slider field held with the Slider found on this object.
void slider_dec::start()
{
    slider = gameObject().getComponent<Slider>();
    StartInvokeReapting();
}

void slider_dec::StartInvokeReapting()
{
    invokeRepeating(std::string(routines::kSliderminus), routines::kSliderminusFirstDelay, routines::kSliderminusPeriod);
}

// The exact test against 0 relies on the slider clamping at a minimum of 0. From 0.1 the calls
// leave 0.05, then 0, and the third fails the level, one period after the bar emptied.
void slider_dec::sliderminus()
{
    Slider* s = slider.get();
    if (!s) return;
    if (s->value() != 0) {
        s->setValue(s->value() - kStep);   // the slider stops it at its minimum
        return;
    }
    // Cancelled first, so the failure is requested only once.
    cancelInvoke(routines::kSliderminus);
    if (GameObject* gmObject = app().find(names::kGameManager))
        if (auto* gm = gmObject->getComponent<GameManager>())
            requestLevelEnd(gm, routines::kLevelFailed, levelend::kDelaySliderCountdownEnded,
                            levelend::Requester::SliderCountdownEnded);
}

} // namespace dt
