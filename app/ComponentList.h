#pragma once

#include "engine/Registry.h"

#include <memory>

namespace dt {

// Every component type of the game, engine and platform pieces included.
std::shared_ptr<const Registry> makeRegistry();

} // namespace dt
