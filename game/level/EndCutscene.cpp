/*
 * Plays out a timed cutscene that can be cut short. The first frame sets the opening time scale
 * and starts the timer routine; the timer and the skip button then meet in one closing step, which
 * switches the objects, marks the cutscene finished and sets the later time scale. A skip cancels
 * the timer before it closes.
 */
#include "game/level/EndCutscene.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "game/level/LevelHelpers.h"

#include <utility>

namespace dt {

void EndCutscene::describe(TypeBuilder<EndCutscene>& t)
{
    t.summary("At its first frame sets the time scale to timeScaleAtStart and deactivates DisableBeforeCutscene; "
              "after cutsceneTime seconds (scaled), or at once on Clicked (the skip button), activates "
              "EnableAfterCutscene, deactivates DisableAfterCutscene and sets the time scale to setTimeScale; "
              "each skip stops the timer and closes again.");
    t.field("timeScaleAtStart", &EndCutscene::timeScaleAtStart);
    t.field("DisableBeforeCutscene", &EndCutscene::DisableBeforeCutscene);
    t.field("EnableAfterCutscene", &EndCutscene::EnableAfterCutscene);
    t.field("DisableAfterCutscene", &EndCutscene::DisableAfterCutscene);
    t.field("cutsceneTime", &EndCutscene::cutsceneTime);
    t.field("setTimeScale", &EndCutscene::setTimeScale);
    t.property("finished", &EndCutscene::finished);
    t.routine(std::string(kTimerRoutine), &EndCutscene::CutsceneTimer);
    t.op("Clicked", &EndCutscene::Clicked);
    // The checks are written as !(x >= 0) rather than x < 0 so that NaN is reported too.
    t.validate([](const EndCutscene& c) {
        std::vector<std::pair<std::string, std::string>> problems;
        if (!(c.cutsceneTime >= 0)) problems.emplace_back("cutsceneTime", "must be 0 or more seconds");
        if (!(c.timeScaleAtStart >= 0)) problems.emplace_back("timeScaleAtStart", "must be 0 or more");
        if (!(c.setTimeScale >= 0)) problems.emplace_back("setTimeScale", "must be 0 or more");
        return problems;
    });
}

void EndCutscene::start()
{
    app().time().setTimeScale(timeScaleAtStart);
    setAllActive(DisableBeforeCutscene, false);
    startRoutine(kTimerRoutine);
}

Routine EndCutscene::CutsceneTimer()
{
    co_await seconds(cutsceneTime);
    closeCutscene();
}

// Every skip closes: the button is the scene's to hide once the cutscene is over.
void EndCutscene::Clicked()
{
    // A timer left running would close a second time later and set the time scale again, undoing
    // whatever had been set since the skip.
    stopRoutine(kTimerRoutine);
    closeCutscene();
}

void EndCutscene::closeCutscene()
{
    finished_ = true;
    // Enabling comes before disabling, so an object in both lists ends up inactive.
    setAllActive(EnableAfterCutscene, true);
    setAllActive(DisableAfterCutscene, false);
    app().time().setTimeScale(setTimeScale);
}

} // namespace dt
