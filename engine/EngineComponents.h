#pragma once

#include "engine/Registry.h"

namespace dt {

// Adds every component type of the engine layer to a registry, in one list.
void registerEngineComponents(Registry& r);

} // namespace dt
