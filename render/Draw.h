#pragma once

#include "render/RenderApi.h"

#include <memory>
#include <string>

namespace dt {

class App;

// Draws an app's current frame into the bound framebuffer with the current GL context: the world as
// lit, flat-shaded primitives seen from the main camera, the line drawer's lines, then the UI.
class Drawer {
public:
    Drawer();
    ~Drawer();
    Drawer(const Drawer&) = delete;
    Drawer& operator=(const Drawer&) = delete;

    // Compiles the shaders, makes the meshes and loads the font; false with the reason.
    bool init(std::string& error);
    void draw(App& app, int width, int height, const DrawOptions& options);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The sun, the ambient light and the haze, declared for a vertex shader as the world's shapes and
// the models share them: sunlit(rgb, normal) and hazeAt(world position).
extern const char* const kLitGlsl;

// A shader program of these two stages with the current GL context; 0 with the reason.
unsigned linkShaders(const char* vertex, const char* fragment, std::string& error);

} // namespace dt
