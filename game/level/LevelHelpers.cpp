/*
 * Small steps shared by level components, each passing over what is absent: finding the game
 * manager, starting its ending routines and switching lists of objects.
 */
#include "game/level/LevelHelpers.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "game/core/Names.h"
#include "game/level/EndingReasons.h"
#include "game/level/GameManager.h"

namespace dt {

GameManager* findGameManager(App& app)
{
    GameObject* o = app.find(names::kGameManager);
    return o ? o->getComponent<GameManager>() : nullptr;
}

void requestLevelEnd(GameManager* gm, std::string_view routine, float delay, levelend::Requester who)
{
    if (!gm) return;
    // An already ended level keeps the requester it has, though the routine is still started.
    if (!gm->ended)
        if (auto* reasons = gm->gameObject().getComponent<EndingReasons>()) reasons->noteRequester(who);
    gm->startRoutine(routine, Arg(delay));
}

void setAllActive(const std::vector<Ref<GameObject>>& objects, bool on)
{
    for (const auto& ref : objects)
        if (GameObject* o = ref.get()) o->setActive(on);
}

} // namespace dt
