/*
 * Counts down once a second into a label, while button presses, a blinking light and die rolls run
 * beside it. start() fills the counter and launches CountDown, which redraws through show() and,
 * at zero, closes the button and stops the repeated Blink call.
 */
#include "game/demo/DemoClock.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SettingsStore.h"

#include <string>

namespace dt {

void DemoClock::describe(TypeBuilder<DemoClock>& t)
{
    t.summary("The demo's count-down clock: ticks once a second into a Text, counts its button's presses in the "
              "settings store, blinks a light and rolls a die.");
    t.field("display", &DemoClock::display);
    t.field("button", &DemoClock::button);
    t.field("light", &DemoClock::light);
    t.field("countFrom", &DemoClock::countFrom);
    t.field("blinkPeriod", &DemoClock::blinkPeriod);
    t.field("remaining", &DemoClock::remaining);
    t.field("presses", &DemoClock::presses);
    t.field("blinks", &DemoClock::blinks);
    t.field("lastRoll", &DemoClock::lastRoll);
    t.op("Press", &DemoClock::Press);
    t.op("Blink", &DemoClock::Blink);
    t.op("Roll", &DemoClock::Roll);
    t.routine("CountDown", &DemoClock::CountDown);
}

void DemoClock::start()
{
    // What an earlier run left in the store.
    app().log("last run: " + std::to_string(app().prefs().getInt(kPressesKey, 0)) + " presses");
    remaining = countFrom;
    show();
    startRoutine("CountDown");
    if (blinkPeriod > 0) invokeRepeating("Blink", blinkPeriod, blinkPeriod);
}

Routine DemoClock::CountDown()
{
    // The wait comes before the decrement: countFrom = 10 shows 10 at once and 0 after ten
    // seconds. A value of 0 or less skips the loop, so time is up immediately.
    while (remaining > 0) {
        co_await seconds(1);
        --remaining;
        show();
    }
    app().log("time is up");
    if (button) button->interactable = false;
    cancelInvoke("Blink");
}

void DemoClock::Press()
{
    // Counting goes on from the field, not from the stored number, so the first press replaces the
    // earlier run's total.
    ++presses;
    app().prefs().setInt(kPressesKey, presses);
    app().log("pressed " + std::to_string(presses) + (presses == 1 ? " time" : " times"));
}

void DemoClock::Blink()
{
    ++blinks;
    if (light) light->setActive(!light->activeSelf());
}

void DemoClock::Roll()
{
    lastRoll = app().random().range(1, 7);
    app().log("rolled " + std::to_string(lastRoll));
}

void DemoClock::show()
{
    if (display) display->text = std::to_string(remaining);
}

} // namespace dt
