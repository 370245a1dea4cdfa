#pragma once

#include "engine/Math.h"
#include "engine/ModelFile.h"

#include <epoxy/gl.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dt {

class GameObject;
class Model;
struct DrawStats;

// Draws the objects that have a Model from their glTF meshes, skinned in the vertex shader: each
// file's meshes are uploaded once, and each object's joint matrices every frame. A material's
// colour is the scene's for its slot over the file's; a material whose faces each carry one normal
// (or none) is shaded flat, one with normals shared across faces smooth. They are lit and hazed as
// the world is, by the same uniforms.
class SkinnedDrawer {
public:
    SkinnedDrawer() = default;
    ~SkinnedDrawer();
    SkinnedDrawer(const SkinnedDrawer&) = delete;
    SkinnedDrawer& operator=(const SkinnedDrawer&) = delete;

    // Compiles the shaders; false with the reason.
    bool init(std::string& error);

    // The Model that draws this object in place of its collider shapes: its own, or the one of the
    // character whose joints it is on or hangs from (limb volumes). Null for none.
    static const Model* drawnBy(const GameObject& o);

    // Draws the opaque parts of these models, each whitened by its share in `flashes` (a struck
    // character); `useLit` sets a program's view, light and haze as the world's. With `stats`, adds
    // what they cost to it.
    void draw(const std::vector<Model*>& models, const std::vector<float>& flashes, const std::function<void(GLuint)>& useLit,
              DrawStats* stats = nullptr);
    // Then, once the sky and everything else solid is drawn, their see-through parts over it.
    void drawSeeThrough(const std::function<void(GLuint)>& useLit, DrawStats* stats = nullptr);

private:
    struct Part {
        std::string material;
        GLsizei count = 0;       // indices
        std::size_t first = 0;   // into the file's index buffer, in indices
        GLint baseVertex = 0;
        bool smooth = false;
    };
    struct Mesh {
        ModelRef asset;          // held, so that its address names no other file while cached
        GLuint vao = 0, vbo = 0, ebo = 0;
        std::vector<Part> parts;
        bool skinned = true;     // false: too many joints, drawn in the bind pose
    };
    const Mesh& mesh(const ModelRef& asset);
    static void release(Mesh& m);
    void palette(Model& model, const Mesh& mesh, std::vector<float>& rows);
    void parts(bool seeThrough, const std::function<void(GLuint)>& useLit);

    GLuint programs_[2] = {0, 0};   // flat, smooth
    std::map<const ModelAsset*, Mesh> meshes_;
    // This pass's models, kept from their opaque parts to their see-through ones.
    std::vector<Model*> models_;
    std::vector<float> flashes_;
    std::vector<const Mesh*> drawn_;
    std::vector<std::vector<float>> palettes_;
    std::vector<Mat4> world_;
};

} // namespace dt
