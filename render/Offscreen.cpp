/*
 * Renders frames of an app into memory through EGL, with no window or display server.
 * openOffscreen() builds the renderer and open() makes the context, the framebuffer, the drawer
 * and, if asked for, the inspector; each draw() then renders into that framebuffer and copies the
 * pixels out. The size is fixed when the renderer is made, and of the options only the caption
 * changes afterwards. The GL objects live in one context, which has to be current whenever they
 * are used or freed.
 */
#include "render/Draw.h"
#include "render/InspectorView.h"
#include "render/RenderApi.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstring>

namespace dt {

namespace {

// A GL 3.3 core context with no display at all (Mesa's surfaceless platform, software rendering
// when there is no GPU), drawing into a framebuffer of its own.
class EglOffscreen : public OffscreenRenderer {
public:
    EglOffscreen(int w, int h, const DrawOptions& options) : width_(w), height_(h), options_(options) {}

    ~EglOffscreen() override
    {
        // No display means that open() never got as far as a context, so there is nothing to give
        // back.
        if (display_ == EGL_NO_DISPLAY) return;
        if (context_ != EGL_NO_CONTEXT) {
            // GL deletes act on the current context, so this one is made current first, and
            // whatever owns GL objects goes before the context does.
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
            drawer_.reset();
            inspector_.reset();
            if (fbo_) glDeleteFramebuffers(1, &fbo_);
            if (colour_) glDeleteRenderbuffers(1, &colour_);
            if (depth_) glDeleteRenderbuffers(1, &depth_);
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display_, context_);
        }
        // The display is left initialised: terminating it unloads the GL driver, which is of no use
        // at exit and hides the driver's own allocations from the leak checker's suppressions.
    }

    bool open(std::string& error)
    {
        // Asked of EGL itself, before any display exists, because the answer decides whether the
        // platform call below may be made.
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
            error = "no offscreen GL: EGL has no surfaceless platform (install libegl-mesa0 and libgl1-mesa-dri)";
            return false;
        }
        display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
            // Reset so that the destructor does not take a display that failed to initialise for a
            // usable one.
            display_ = EGL_NO_DISPLAY;
            error = "no offscreen GL: the EGL display could not be opened";
            return false;
        }
        if (!eglBindAPI(EGL_OPENGL_API)) {
            error = "no offscreen GL: EGL offers no desktop OpenGL";
            return false;
        }
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        // The context needs no config because it is never bound to an EGL surface: it is made
        // current with none, and all drawing goes to the framebuffer below.
        context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (context_ == EGL_NO_CONTEXT || !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            error = "no offscreen GL: no OpenGL 3.3 core context could be made";
            return false;
        }
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        // Also catches a size the driver cannot give storage for, which is why the message names
        // it.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "no offscreen GL: a framebuffer of " + std::to_string(width_) + "x" + std::to_string(height_) + " could not be made";
            return false;
        }
        drawer_ = std::make_unique<Drawer>();
        if (!drawer_->init(error)) return false;
        // inspector_ exists only if options_.inspector was set, and that pointer stays as it was,
        // so draw() can dereference it whenever inspector_ is set.
        if (options_.inspector) {
            inspector_ = std::make_unique<InspectorView>();
            if (!inspector_->init(nullptr, nullptr, error)) return false;
        }
        return true;
    }

    bool draw(App& app, Picture& out, std::string& error) override
    {
        // Another renderer or window may have made its own context current on this thread since
        // the last picture.
        if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            error = "the offscreen GL context was lost";
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        drawer_->draw(app, width_, height_, options_);
        if (inspector_) inspector_->draw(app, *options_.inspector, width_, height_);
        out.width = width_;
        out.height = height_;
        out.rgba.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
        std::vector<std::uint8_t> rows(out.rgba.size());
        // Rows are read with no padding between them, as the stride of the copy below expects.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        // GL reads bottom up; pictures run top down.
        const std::size_t stride = static_cast<std::size_t>(width_) * 4;
        // With a height of 3, picture row 0 comes from GL row 2, row 1 from row 1 and row 2 from
        // row 0.
        for (int y = 0; y < height_; ++y)
            std::memcpy(out.rgba.data() + y * stride, rows.data() + (height_ - 1 - y) * stride, stride);
        return true;
    }

    void setCaption(const std::string& text) override { options_.caption = text; }

private:
    int width_, height_;
    DrawOptions options_;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    std::unique_ptr<Drawer> drawer_;
    std::unique_ptr<InspectorView> inspector_;
};

} // namespace

std::unique_ptr<OffscreenRenderer> openOffscreen(int width, int height, const DrawOptions& options, std::string& error)
{
    auto r = std::make_unique<EglOffscreen>(width, height, options);
    // On failure the half-opened renderer is destroyed here, and its destructor frees whatever
    // open() had made.
    if (!r->open(error)) return nullptr;
    return r;
}

} // namespace dt
