/*
 * Gathers the drawing module's entry points into one constant table, which a loader reaches
 * through a single function with an unmangled C name. It also holds the PNG writer and compiles
 * the stb implementation.
 */
#include "render/RenderApi.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace dt {

std::unique_ptr<OffscreenRenderer> openOffscreen(int width, int height, const DrawOptions& options, std::string& error);
std::unique_ptr<GameWindow> openWindow(const WindowOptions& options, std::string& error);

namespace {

bool writePng(const std::string& file, const Picture& p, std::string& error)
{
    // The bytes must match the size exactly, 2x2 needing 16, because stb reads width * 4 bytes for
    // each row unchecked.
    if (p.width <= 0 || p.height <= 0 || p.rgba.size() != static_cast<std::size_t>(p.width) * p.height * 4) {
        error = "no picture to write";
        return false;
    }
    if (!stbi_write_png(file.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4)) {
        error = "could not write " + file;
        return false;
    }
    return true;
}

constexpr RenderApi kApi{kRenderApiVersion, &openOffscreen, &openWindow, &writePng};

} // namespace

} // namespace dt

extern "C" const dt::RenderApi* dt_render_api() { return &dt::kApi; }
