#pragma once

#include "engine/Component.h"

#include <string_view>
#include <vector>

namespace dt {

// A cutscene timer with a skip button: sets its own time scale for the cutscene and switches the
// listed objects when the cutscene time runs out or at each skip.
class EndCutscene : public Component {
public:
    static constexpr std::string_view kTypeName = "EndCutscene";
    static void describe(TypeBuilder<EndCutscene>& t);

    static constexpr std::string_view kTimerRoutine = "CutsceneTimer";

    float timeScaleAtStart = 1;
    std::vector<Ref<GameObject>> DisableBeforeCutscene;
    std::vector<Ref<GameObject>> EnableAfterCutscene;
    std::vector<Ref<GameObject>> DisableAfterCutscene;
    float cutsceneTime = 0;
    float setTimeScale = 1;

    // Closed at least once, by the timer or a skip.
    bool finished() const { return finished_; }

    void start() override;
    Routine CutsceneTimer();
    void Clicked();

private:
    void closeCutscene();

    bool finished_ = false;
};

} // namespace dt
