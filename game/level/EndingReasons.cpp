/*
 * Records who ended the level and when, to be read back later. The end is noted either by a
 * requester as it asks or by the per-frame look at the GameManager's ended flag, whichever comes
 * first; an end time of 0 or more then closes the record. The reason text is looked up in the
 * scene's list at each read.
 */
#include "game/level/EndingReasons.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "game/level/GameManager.h"

#include <set>

namespace dt {

void EndingReason::describeRecord(RecordBuilder<EndingReason>& b)
{
    b.field("requester", &EndingReason::requester);
    b.field("text", &EndingReason::text);
}

void EndingReasons::describe(TypeBuilder<EndingReasons>& t)
{
    t.summary("Beside the GameManager: the first requester of the level's ending (requester, one of the names "
              "its type lists), its text from reasons, a list of {\"requester\": name, \"text\": …} (reason, empty "
              "for a requester the scene gives none), and the scaled seconds from the level's first frame to the "
              "ending (timeTaken), for the result panel.");
    t.field("reasons", &EndingReasons::reasons);
    t.property("requester", &EndingReasons::requester);
    t.property("reason", &EndingReasons::reason);
    t.property("timeTaken", &EndingReasons::timeTaken);
    t.validate([](const EndingReasons& c) {
        std::vector<std::pair<std::string, std::string>> problems;
        std::set<levelend::Requester> seen;
        for (std::size_t i = 0; i < c.reasons.size(); ++i) {
            const levelend::Requester who = c.reasons[i].requester;
            // An entry without a requester never reaches the set, so two of them are both reported
            // as unnamed, not as duplicates.
            if (who == levelend::Requester::None)
                problems.emplace_back("reasons", "entry " + std::to_string(i) + " names no requester");
            else if (!seen.insert(who).second)
                problems.emplace_back("reasons", "entry " + std::to_string(i) + " gives a second text to its requester");
        }
        return problems;
    });
}

std::string EndingReasons::reason() const
{
    if (requester_ == levelend::Requester::None) return {};
    for (const EndingReason& r : reasons)
        if (r.requester == requester_) return r.text;
    return {};
}

float EndingReasons::timeTaken() const
{
    // While the level runs, the current time stands in for the end. Started at 2.0 and ended at
    // 65.5 gives 63.5, subtracted in double before narrowing.
    const double end = endedAt_ >= 0 ? endedAt_ : app().time().time();
    return static_cast<float>(end - startedAt_);
}

void EndingReasons::start() { startedAt_ = app().time().time(); }

// An ending started by its routine's name alone (a binding, a script) names no requester, but
// still has its time.
void EndingReasons::update()
{
    if (endedAt_ >= 0) return;
    if (auto* gm = gameObject().getComponent<GameManager>(); gm && gm->ended) noteEnd();
}

void EndingReasons::noteRequester(levelend::Requester who)
{
    // Once update has noted an ending without a requester, this also keeps a late requester out,
    // so the reason stays empty.
    if (endedAt_ >= 0) return;
    requester_ = who;
    noteEnd();
}

void EndingReasons::noteEnd() { endedAt_ = app().time().time(); }

} // namespace dt
