#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

#include <string>
#include <string_view>

namespace dt {

class Text;

// The result panel of a level, one design for both endings: each time it is shown it writes its
// title for the ending it is the panel of, the reason and the time taken that the level's
// EndingReasons kept, and hides the next-level button on the panel of a failed level.
class ResultPanel : public Component {
public:
    static constexpr std::string_view kTypeName = "ResultPanel";
    static void describe(TypeBuilder<ResultPanel>& t);

    bool complete = false;   // the panel of a completed level, else of a failed one
    Ref<Text> title;
    Ref<Text> reason;
    Ref<Text> time;
    Ref<GameObject> nextButton;
    std::string completeTitle = "Mission complete";
    std::string failedTitle = "Mission failed";
    Color completeColor{0.4f, 1.0f, 0.4f, 1.0f};
    Color failedColor{1.0f, 0.35f, 0.3f, 1.0f};
    std::string timeCaption = "Time taken";

    void onEnable() override;
};

} // namespace dt
