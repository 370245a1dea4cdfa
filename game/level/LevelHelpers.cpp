/*
 * Null-tolerant steps shared by the level scripts: finding the manager, starting an ending on it
 * by routine name, and switching a list of objects.
 */
#include "game/level/LevelHelpers.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "game/core/Names.h"
#include "game/level/GameManager.h"

namespace dt {

GameManager* findGameManager(App& app)
{
    GameObject* o = app.find(names::kGameManager);
    // Null also when the named object lacks the component.
    return o ? o->getComponent<GameManager>() : nullptr;
}

void requestLevelEnd(GameManager* gm, std::string_view routine, float delay)
{
    if (gm) gm->startRoutine(routine, Arg(delay));
}

void setAllActive(const std::vector<Ref<GameObject>>& objects, bool on)
{
    for (const auto& ref : objects)
        if (GameObject* o = ref.get()) o->setActive(on);
}

} // namespace dt
