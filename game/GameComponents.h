#pragma once

#include "engine/Registry.h"

namespace dt {

class Component;

// Adds every component type of the game, and of the platform packages it drives, to a registry,
// in one list.
void registerGameComponents(Registry& r);

// A script: a component of the game or of a platform package, as opposed to an engine part
// (bodies, colliders, renderers, audio, animators, widgets). Enabling "every script" of an object
// touches only these.
bool isScriptComponent(const Component& c);

} // namespace dt
