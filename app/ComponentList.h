#pragma once

#include "engine/Registry.h"

#include <memory>

namespace dt {

class App;

// Every component type of the game, engine and platform pieces included.
std::shared_ptr<const Registry> makeRegistry();

// What every app of the game runs with: scene loading, then per scene the physics world and the
// navigation mesh (navigation builds on the static colliders, so it comes after physics).
void installEngineSystems(App& app);

} // namespace dt
