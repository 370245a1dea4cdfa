#pragma once

#include "engine/Ref.h"
#include "game/core/LevelEnd.h"

#include <string_view>
#include <vector>

namespace dt {

class App;
class GameManager;
class GameObject;

// The level's game manager, found by its object's name; null in a scene without one.
GameManager* findGameManager(App& app);

// Starts the game manager's ending routine `routine` with `delay` seconds; nothing without one.
// While the level has not ended, `who` is noted first as the one that ends it, for the result panel.
void requestLevelEnd(GameManager* gm, std::string_view routine, float delay, levelend::Requester who);

// Sets every listed object active or inactive, in list order; empty entries are passed over.
void setAllActive(const std::vector<Ref<GameObject>>& objects, bool on);

} // namespace dt
