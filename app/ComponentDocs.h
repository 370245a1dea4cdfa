#pragma once

#include "engine/Registry.h"

#include <string>

namespace dt {

// The component reference, docs/components.md: every registered type with its summary, its
// fields (type and default), its operations and its routines (with the argument each takes).
std::string componentReference(const Registry& registry);

} // namespace dt
