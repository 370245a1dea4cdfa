/*
 * Loads the drawing library from the program's own folder on the first call and keeps the outcome
 * in function statics, so later calls return the same table, or the same reason, without a second
 * try.
 */
#include "app/RenderModule.h"

#include <dlfcn.h>

#include <filesystem>

namespace dt {

namespace {

constexpr const char* kModuleFile = "libdowntown_render.so";

std::filesystem::path programFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

} // namespace

// Writes error only on failure and leaves it untouched otherwise.
const RenderApi* renderModule(std::string& error)
{
    static const RenderApi* api = nullptr;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // Only the module that was built with this program, never one found on the search path.
        const std::string path = (programFolder() / kModuleFile).string();
        // RTLD_NOW resolves the module's functions here, so a missing one is a load failure rather
        // than a crash in mid-run. The handle is not closed, because the returned table must stay
        // usable.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            failure = std::string("the drawing module could not be loaded (") + (why ? why : path) + ")";
        } else if (auto entry = reinterpret_cast<const RenderApi* (*)()>(dlsym(handle, kRenderApiSymbol)); !entry) {
            failure = "the drawing module " + path + " has no entry point";
        } else if (const RenderApi* a = entry(); !a || a->version != kRenderApiVersion) {
            failure = "the drawing module " + path + " belongs to another build of the program";
        } else {
            api = a;
        }
    }
    if (!api) error = failure;
    return api;
}

} // namespace dt
