/*
 * Fills a level's result panel each time it is enabled. Title and colour follow from the panel's
 * own flag, while reason and time are read afresh from the EndingReasons on the game manager's
 * object, so the ending has to be noted there before the panel is shown.
 */
#include "game/level/ResultPanel.h"

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "game/level/EndingReasons.h"
#include "game/level/GameManager.h"
#include "game/level/LevelHelpers.h"

namespace dt {

void ResultPanel::describe(TypeBuilder<ResultPanel>& t)
{
    t.summary("A level's result panel: whenever it is shown, writes completeTitle or failedTitle (in its colour) to "
              "title, the text the level's EndingReasons gives the ending's requester to reason, and timeCaption "
              "with the time taken (\"Time taken 01:05\") to time; on the panel of a failed level (complete false) "
              "it hides nextButton.");
    t.field("complete", &ResultPanel::complete);
    t.field("title", &ResultPanel::title);
    t.field("reason", &ResultPanel::reason);
    t.field("time", &ResultPanel::time);
    t.field("nextButton", &ResultPanel::nextButton);
    t.field("completeTitle", &ResultPanel::completeTitle);
    t.field("failedTitle", &ResultPanel::failedTitle);
    t.field("completeColor", &ResultPanel::completeColor);
    t.field("failedColor", &ResultPanel::failedColor);
    t.field("timeCaption", &ResultPanel::timeCaption);
}

void ResultPanel::onEnable()
{
    if (Text* t = title.get()) {
        t->text = complete ? completeTitle : failedTitle;
        t->color = complete ? completeColor : failedColor;
    }
    // The button is switched off here but not on, so the panel of a completed level keeps the
    // state it already had.
    if (!complete)
        if (GameObject* next = nextButton.get()) next->setActive(false);
    GameManager* gm = findGameManager(app());
    // Without a manager or its EndingReasons both texts are emptied, so nothing from an earlier
    // showing remains.
    EndingReasons* ending = gm ? gm->gameObject().getComponent<EndingReasons>() : nullptr;
    if (Text* t = reason.get()) t->text = ending ? ending->reason() : std::string();
    if (Text* t = time.get()) t->text = ending ? timeCaption + " " + GameManager::clockText(ending->timeTaken()) : std::string();
}

} // namespace dt
