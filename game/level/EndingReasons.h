#pragma once

#include "engine/Component.h"
#include "game/core/LevelEnd.h"

#include <string>
#include <string_view>
#include <vector>

namespace dt {

// One requester of a level's ending and what the result panel says when it ends the level.
struct EndingReason {
    static constexpr const char* kRecordName = "EndingReason";
    static void describeRecord(RecordBuilder<EndingReason>& b);

    levelend::Requester requester = levelend::Requester::None;
    std::string text;
};

// Beside the game manager: which request ended the level, and when. The ending routines take only
// a delay, so the requesters note themselves here as they ask; the first one wins, as the ending
// does. The scene gives each requester its level's own text.
class EndingReasons : public Component {
public:
    static constexpr std::string_view kTypeName = "EndingReasons";
    static void describe(TypeBuilder<EndingReasons>& t);

    std::vector<EndingReason> reasons;

    levelend::Requester requester() const { return requester_; }
    // The requester's text, or nothing for one the scene gives none.
    std::string reason() const;
    // Scaled seconds from the level's first frame to its ending (so far, while it runs).
    float timeTaken() const;

    void start() override;
    void update() override;

    // Keeps the first requester and the time it asked; later ones change nothing.
    void noteRequester(levelend::Requester who);

private:
    void noteEnd();

    levelend::Requester requester_ = levelend::Requester::None;
    double startedAt_ = 0;
    double endedAt_ = -1;   // below 0 while the level runs
};

} // namespace dt
