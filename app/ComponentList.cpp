/*
 * Builds the registry of component types and installs the engine's systems on an app.
 */
#include "app/ComponentList.h"

#include "engine/EngineComponents.h"
#include "engine/SceneLoader.h"
#include "engine/nav/NavComponents.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/GameComponents.h"
#include "game/demo/DemoClock.h"

namespace dt {

// Each call builds a new registry. It is filled while still mutable and returned as const, so
// callers can share it but not add types.
std::shared_ptr<const Registry> makeRegistry()
{
    auto r = std::make_shared<Registry>();
    registerEngineComponents(*r);
    registerPhysicsComponents(*r);
    registerNavigationComponents(*r);
    registerGameComponents(*r);
    r->add<DemoClock>();
    return r;
}

void installEngineSystems(App& app)
{
    installSceneLoader(app);
    installPhysics(app);
    installNavigation(app);
}

} // namespace dt
