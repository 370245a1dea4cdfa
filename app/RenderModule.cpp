/*
 * Finds shared libraries beside the running executable, opens them and hands back the table that
 * each one's entry point returns.
 */
#include "app/RenderModule.h"

#include <dlfcn.h>

#include <filesystem>

namespace dt {

namespace {

std::filesystem::path programFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

} // namespace

const void* loadModuleEntry(const char* file, const char* symbol, const char* what, std::string& error)
{
    // Only the module that was built with this program, never one found on the search path.
    const std::string path = (programFolder() / file).string();
    // RTLD_NOW makes a missing symbol fail here instead of at some later call. The handle is not
    // closed, so the library stays mapped and the returned table stays usable.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = std::string(what) + " could not be loaded (" + (why ? why : path) + ")";
        return nullptr;
    }
    auto entry = reinterpret_cast<const void* (*)()>(dlsym(handle, symbol));
    if (!entry) {
        error = std::string(what) + " " + path + " has no entry point";
        return nullptr;
    }
    return entry();
}

// moduleApi keeps its statics per Api type, so RenderApi has its own table, failure text and
// single try.
const RenderApi* renderModule(std::string& error)
{
    return moduleApi<RenderApi>("libdowntown_render.so", kRenderApiSymbol, "the drawing module", kRenderApiVersion, error);
}

} // namespace dt
