/*
 * Gathers the module's three entry points, for an offscreen renderer, a window and a PNG writer,
 * into one constant table handed out by a single C function.
 */
#include "render/RenderApi.h"

#include "engine/Files.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace dt {

std::unique_ptr<OffscreenRenderer> openOffscreen(int width, int height, const DrawOptions& options, std::string& error);
std::unique_ptr<GameWindow> openWindow(const WindowOptions& options, std::string& error);

namespace {

bool writePng(const std::string& file, const Picture& p, std::string& error)
{
    // The buffer must match the size exactly: a 2x2 picture needs 16 bytes.
    if (p.width <= 0 || p.height <= 0 || p.rgba.size() != static_cast<std::size_t>(p.width) * p.height * 4) {
        error = "no picture to write";
        return false;
    }
    // Encoded in memory, so that every write of the file is checked (the library's own writer
    // checks none).
    int length = 0;
    unsigned char* png = stbi_write_png_to_mem(p.rgba.data(), p.width * 4, p.width, p.height, 4, &length);
    if (!png) {
        error = "could not encode the picture for " + file;
        return false;
    }
    const bool ok = writeWholeFile(file, std::string_view(reinterpret_cast<const char*>(png), static_cast<std::size_t>(length)), error);
    // The encoder's buffer belongs to this function, so it is freed whether or not the file was
    // written.
    STBIW_FREE(png);
    return ok;
}

constexpr RenderApi kApi{kRenderApiVersion, &openOffscreen, &openWindow, &writePng};

} // namespace

} // namespace dt

// C linkage keeps the name unmangled, so it can be looked up as kRenderApiSymbol.
extern "C" const dt::RenderApi* dt_render_api() { return &dt::kApi; }
