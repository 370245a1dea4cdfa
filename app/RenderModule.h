#pragma once

#include "render/RenderApi.h"

#include <string>

namespace dt {

// The drawing module beside the program (libdowntown_render.so), loaded on first use; null with
// the reason when it cannot be loaded.
const RenderApi* renderModule(std::string& error);

} // namespace dt
