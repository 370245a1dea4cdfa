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

// A module's table of entry points, loaded on first use and kept for the process (one try, so a
// module that failed once is not tried again each frame).
template <class Api>
const Api* moduleApi(const char* file, const char* symbol, const char* what, int version, std::string& error)
{
    static const Api* api = nullptr;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const auto* a = static_cast<const Api*>(loadModuleEntry(file, symbol, what, failure));
        if (!a && failure.empty()) failure = std::string(what) + " gave no entry points";
        else if (a && a->version != version) failure = std::string(what) + " belongs to another build of the program";
        else api = a;
    }
    if (!api) error = failure;
    return api;
}

} // namespace dt
