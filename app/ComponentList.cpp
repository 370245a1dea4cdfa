#include "app/ComponentList.h"

#include "engine/EngineComponents.h"
#include "game/demo/DemoClock.h"

namespace dt {

std::shared_ptr<const Registry> makeRegistry()
{
    auto r = std::make_shared<Registry>();
    registerEngineComponents(*r);
    r->add<DemoClock>();
    return r;
}

} // namespace dt
