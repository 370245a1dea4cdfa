#pragma once

#include "render/RenderApi.h"

#include <string>

namespace dt {

// The drawing module beside the program (libdowntown_render.so), loaded on first use; null with
// the reason when it cannot be loaded.
const RenderApi* renderModule(std::string& error);

// Opens a module built with this program, beside it, and calls its entry point; null with the reason
// (naming the module as `what`) when it cannot be loaded.
const void* loadModuleEntry(const char* file, const char* symbol, const char* what, std::string& error);

} // namespace dt
