/*
 * Draws skinned models in two steps, opaque parts first and see-through parts later. draw() drops
 * meshes no longer in use, uploads new ones, works out a palette of joint matrices for each model
 * and draws the opaque parts; drawSeeThrough() then reuses the same models, meshes and palettes,
 * so it has to follow draw() while those models still exist. Meshes are cached by asset and shared
 * by the models that use it, while palettes are made anew for each model at each draw. All but
 * drawnBy() needs the GL context to be current.
 */
#include "render/Skinned.h"

#include "engine/GameObject.h"
#include "engine/Model.h"
#include "render/Draw.h"
#include "render/RenderApi.h"


#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace dt {

namespace {

// Joint matrices go to the shader as three rows each; the last slot of a model is its object's own
// matrix, for the parts that hang from no joint.
constexpr std::size_t kSlots = 64;
// One slot is kept for the object's own matrix, so 63 joints fit. The 64 slots of three rows make
// the 192 vectors of the shader's palette, and the two sizes must change together.
constexpr std::size_t kMaxJoints = kSlots - 1;

// Joint 5 reads palette rows 15 to 17; the fourth row of such a matrix is always 0 0 0 1 and is
// left out. Positions carry w = 1 and normals w = 0, so a joint's translation moves the former and
// not the latter. SHADING, sunlit() and hazeAt() are not defined here: init() puts the text that
// supplies them in front.
constexpr const char* kVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in uvec4 joints;
layout(location = 3) in vec4 weights;
uniform vec4 palette[192];
uniform mat4 viewProjection;
uniform vec4 color;
SHADING out vec4 shade;
out float fog;
vec3 moved(uint joint, vec4 p) {
    int k = int(joint) * 3;
    return vec3(dot(palette[k], p), dot(palette[k + 1], p), dot(palette[k + 2], p));
}
void main() {
    vec4 p = vec4(position, 1.0), n = vec4(normal, 0.0);
    vec3 at = vec3(0.0), towards = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        if (weights[i] <= 0.0) continue;
        at += weights[i] * moved(joints[i], p);
        towards += weights[i] * moved(joints[i], n);
    }
    gl_Position = viewProjection * vec4(at, 1.0);
    shade = vec4(sunlit(color.rgb, towards), color.a);
    fog = hazeAt(at);
}
)";

// SHADING has to be the same word here as in the vertex shader, which init() ensures by giving
// both the same head.
constexpr const char* kFragment = R"(
SHADING in vec4 shade;
in float fog;
uniform vec3 fogColor;
out vec4 fragColor;
void main() { fragColor = vec4(mix(shade.rgb, fogColor, fog), shade.a); }
)";

// The layout is told to GL field by field at the end of mesh(). A byte is enough for a joint
// because slots stay below 64.
struct Vertex {
    float position[3];
    float normal[3];
    std::uint8_t joints[4];
    float weights[4];
};

// A face with no area has no direction, and normalising its zero vector would give NaN, so it gets
// straight up instead.
Vec3 faceNormal(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 n = glm::cross(b - a, c - a);
    return glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, 1, 0);
}

// A face whose three corners carry the same normal is flat; a primitive of such faces is drawn
// with one shade a face.
bool facesAreFlat(const ModelPrimitive& p, const std::vector<std::uint32_t>& indices)
{
    // Without normals, mesh() gives each face its own, which makes the primitive flat by
    // construction.
    if (p.normals.empty()) return true;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vec3& a = p.normals[indices[t]];
        // The small tolerance lets normals that differ only by rounding still count as equal.
        if (glm::length(p.normals[indices[t + 1]] - a) > 1e-3f || glm::length(p.normals[indices[t + 2]] - a) > 1e-3f) return false;
    }
    return true;
}

} // namespace

// Deletes GL objects, so the context they were made in must still be current.
SkinnedDrawer::~SkinnedDrawer()
{
    for (auto& [asset, m] : meshes_) release(m);
    for (GLuint p : programs_)
        if (p) glDeleteProgram(p);
}

bool SkinnedDrawer::init(std::string& error)
{
    // The same source is built twice, index 0 flat and index 1 smooth; parts() picks by the same
    // index. After a failure the program already built stays in programs_ for the destructor.
    for (int smooth = 0; smooth < 2; ++smooth) {
        const std::string head = std::string("#version 330 core\n#define SHADING ") + (smooth ? "smooth" : "flat") + "\n";
        programs_[smooth] = linkShaders((head + kLitGlsl + kVertex).c_str(), (head + kFragment).c_str(), error);
        if (!programs_[smooth]) return false;
    }
    return true;
}

void SkinnedDrawer::release(Mesh& m)
{
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    // Zeroes the names, so that a second release does nothing, and lets go of the asset.
    m = {};
}

const Model* SkinnedDrawer::drawnBy(const GameObject& o)
{
    // The climb goes from the object to the root, and `below` is the child it came up through. For
    // a hand under hips under a character, `below` is the hips when the character is reached, and
    // the model is returned if the hips are one of its root joints. An object hung on the
    // character under another name is not drawn by that model, and the search goes on upwards.
    const GameObject* below = nullptr;
    for (const GameObject* at = &o; at; below = at, at = at->parent()) {
        const Model* m = at->getComponent<Model>();
        // A model with nothing to draw leaves its colliders to show.
        if (!m || !m->enabled() || !m->asset() || m->asset()->primitives.empty()) continue;
        if (!below) return m;
        // The joints hang from the model's object by their root joints, named as in the file.
        for (const ModelJoint& j : m->asset()->joints)
            if (j.parent < 0 && j.name == below->name()) return m;
    }
    return nullptr;
}

const SkinnedDrawer::Mesh& SkinnedDrawer::mesh(const ModelRef& asset)
{
    auto it = meshes_.find(asset.get());
    if (it != meshes_.end()) return it->second;
    // Nodes of a std::map stay in place when others are added, so the pointers draw() keeps in
    // drawn_ survive later uploads in the same loop.
    Mesh& m = meshes_[asset.get()];
    m.asset = asset;
    const ModelAsset& a = *asset;
    m.skinned = a.joints.size() <= kMaxJoints;
    if (!m.skinned)
        std::fprintf(stderr, "downtown: %s has %zu joints, more than the %zu a model is drawn with; it is drawn in its bind pose\n",
                     a.file.c_str(), a.joints.size(), kMaxJoints);
    // The slot for vertices that follow no joint: with 20 joints it is slot 20, after theirs. In
    // the bind pose it is slot 0, the only one palette() then fills.
    const std::uint8_t own = static_cast<std::uint8_t>(m.skinned ? a.joints.size() : 0);
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    for (const ModelPrimitive& p : a.primitives) {
        std::vector<std::uint32_t> order = p.indices;
        if (order.empty())
            for (std::uint32_t i = 0; i < p.positions.size(); ++i) order.push_back(i);
        // Drops a last triangle that is not complete: 8 indices become 6.
        order.resize(order.size() - order.size() % 3);
        Part part;
        part.material = p.material;
        part.smooth = !facesAreFlat(p, order);
        part.first = indices.size();
        // Indices are kept relative to the part's first vertex, and this offset is added back when
        // the part is drawn.
        part.baseVertex = static_cast<GLint>(vertices.size());
        auto vertex = [&](std::uint32_t i, const Vec3& normal) {
            Vertex v{};
            for (int c = 0; c < 3; ++c) {
                v.position[c] = p.positions[i][c];
                v.normal[c] = normal[c];
            }
            const bool onJoints = m.skinned && i < p.joints.size() && i < p.weights.size();
            // A vertex with no joint data gets its whole weight on one slot, which below becomes
            // the object's own.
            const Vec4 w = onJoints ? p.weights[i] : Vec4(1, 0, 0, 0);
            const float sum = w.x + w.y + w.z + w.w;
            for (int c = 0; c < 4; ++c) {
                v.joints[c] = onJoints ? static_cast<std::uint8_t>(p.joints[i][c]) : own;
                // Weights are scaled to add up to 1, or the vertex would be pulled towards the
                // world's origin: 0.5 and 0.3 become 0.625 and 0.375. If they add up to nothing,
                // the first joint takes it all.
                v.weights[c] = sum > 0 ? w[c] / sum : (c == 0 ? 1.0f : 0.0f);
            }
            vertices.push_back(v);
        };
        if (p.normals.empty()) {
            // Without normals each face gets its own, on corners of its own.
            for (std::size_t t = 0; t < order.size(); t += 3) {
                const Vec3 n = faceNormal(p.positions[order[t]], p.positions[order[t + 1]], p.positions[order[t + 2]]);
                for (int k = 0; k < 3; ++k) {
                    // Taken before vertex() appends, so it is the number the new corner will have:
                    // with a base of 100 and 103 vertices so far, the index is 3.
                    indices.push_back(static_cast<std::uint32_t>(vertices.size()) - static_cast<std::uint32_t>(part.baseVertex));
                    vertex(order[t + k], n);
                }
            }
        } else {
            // Every vertex is copied once and in order, so the file's own indices still fit.
            for (std::uint32_t i = 0; i < p.positions.size(); ++i) vertex(i, p.normals[i]);
            indices.insert(indices.end(), order.begin(), order.end());
        }
        part.count = static_cast<GLsizei>(indices.size() - part.first);
        if (part.count > 0) m.parts.push_back(part);
    }
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    // The vertex array records the element buffer and the attribute layout set while it is bound,
    // so drawing later needs to bind nothing else.
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    // The integer form of the call, because the shader declares joints as uvec4; the plain one
    // would hand over floats.
    glVertexAttribIPointer(2, 4, GL_UNSIGNED_BYTE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, joints)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, weights)));
    glBindVertexArray(0);
    return m;
}

// Each joint's matrix takes a vertex from the bind pose to where the joint's object is now: its
// world pose after the file's inverse bind matrix. A joint that is gone stands in its rest pose.
void SkinnedDrawer::palette(Model& model, const Mesh& m, std::vector<float>& rows)
{
    const ModelAsset& a = *model.asset();
    GameObject& owner = model.gameObject();
    const Mat4 ownerWorld = owner.transform().localToWorld();
    // In the bind pose no joint slots are written, which leaves the owner's matrix alone in slot
    // 0, where mesh() pointed the vertices.
    const std::size_t joints = m.skinned ? a.joints.size() : 0;
    rows.resize((joints + 1) * 12);
    auto put = [&](std::size_t slot, const Mat4& s) {
        // glm stores columns, so s[c][r] is row r, column c; this writes the top three rows one
        // after another.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) rows[slot * 12 + r * 4 + c] = s[c][r];
    };
    world_.resize(joints);
    for (std::size_t i = 0; i < joints; ++i) {
        const ModelJoint& j = a.joints[i];
        // Reads a world matrix worked out earlier in this loop, so a parent must come before its
        // children in the asset's list.
        const Mat4& parentWorld = j.parent < 0 ? ownerWorld : world_[j.parent];
        const GameObject* o = model.joint(i);
        // The object this joint hangs from in the file. While it still hangs there, its local
        // matrix on top of the parent's world is enough; one moved elsewhere in the scene has its
        // world matrix worked out in full.
        const GameObject* expected = j.parent < 0 ? &owner : model.joint(static_cast<std::size_t>(j.parent));
        if (!o) world_[i] = parentWorld * poseMatrix(j.folded ? composePose(j.fold, j.rest) : j.rest);
        else if (expected && o->parent() == expected) world_[i] = parentWorld * o->transform().localMatrix();
        else world_[i] = o->transform().localToWorld();
        put(i, world_[i] * a.inverseBind[i]);
    }
    put(joints, ownerWorld);
}

void SkinnedDrawer::draw(const std::vector<Model*>& models, const std::vector<float>& flashes, const std::function<void(GLuint)>& useLit,
                         DrawStats* stats)
{
    // A file no longer loaded anywhere (a scene reloaded after it changed) gives its buffers back.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // A count of one means that only this cache still holds the asset.
        if (it->second.asset.use_count() == 1) {
            release(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    // Stored before the early return, so that with no models drawSeeThrough() finds an empty list
    // and not the last frame's.
    models_ = models;
    flashes_ = flashes;
    if (models.empty()) return;
    using Clock = std::chrono::steady_clock;
    // Measured, the GPU is waited for on both sides, so that the time is the models' own and not
    // that of the shapes drawn before them.
    if (stats) glFinish();
    const auto start = Clock::now();
    drawn_.resize(models.size());
    palettes_.resize(models.size());
    for (std::size_t k = 0; k < models.size(); ++k) {
        drawn_[k] = &mesh(models[k]->asset());
        palette(*models[k], *drawn_[k], palettes_[k]);
    }
    // Processor time only, and it includes uploading any file met for the first time. The same
    // span is counted again in `models`, which runs from the same start.
    if (stats) stats->skinning += std::chrono::duration<double>(Clock::now() - start).count();
    glEnable(GL_DEPTH_TEST);
    parts(false, useLit);
    if (stats) {
        glFinish();
        stats->models += std::chrono::duration<double>(Clock::now() - start).count();
    }
}

void SkinnedDrawer::drawSeeThrough(const std::function<void(GLuint)>& useLit, DrawStats* stats)
{
    if (models_.empty()) return;
    using Clock = std::chrono::steady_clock;
    if (stats) glFinish();
    const auto start = Clock::now();
    // Over what is behind without hiding it from what is drawn after.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is still tested, so solid things in front hide these parts. Writing must be switched
    // on again afterwards, since the mask also stops a depth clear.
    glDepthMask(GL_FALSE);
    parts(true, useLit);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (stats) {
        glFinish();
        stats->models += std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The pointers are not kept past the pass, and a second call draws nothing.
    models_.clear();
}

void SkinnedDrawer::parts(bool seeThrough, const std::function<void(GLuint)>& useLit)
{
    for (int smooth = 0; smooth < 2; ++smooth) {
        const GLuint program = programs_[smooth];
        // The uniforms below go to whichever program is in use, so useLit has to leave this one
        // current.
        useLit(program);
        const GLint paletteAt = glGetUniformLocation(program, "palette"), colorAt = glGetUniformLocation(program, "color");
        for (std::size_t k = 0; k < models_.size(); ++k) {
            // The palette and vertex array are set only once a model proves to have a part for
            // this pass and shading.
            bool bound = false;
            for (const Part& part : drawn_[k]->parts) {
                if (part.smooth != (smooth == 1)) continue;
                Color c = models_[k]->materialColor(part.material);
                // Each part falls into one pass at most: alpha 1 is drawn with the opaque ones,
                // 0.4 with the see-through ones, and 0 in neither.
                if (c.a <= 0 || (c.a < 1) != seeThrough) continue;
                // Moves each channel towards white by the share f: 0.2 at f = 0.5 becomes 0.6.
                // Alpha is kept, so a flash does not move a part to the other pass.
                if (const float f = k < flashes_.size() ? flashes_[k] : 0; f > 0)
                    c = {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a};
                if (!bound) {
                    bound = true;
                    // The count is in vectors of four: 20 joints and the owner make 21 slots, 252
                    // floats, 63 vectors.
                    glUniform4fv(paletteAt, static_cast<GLsizei>(palettes_[k].size() / 4), palettes_[k].data());
                    glBindVertexArray(drawn_[k]->vao);
                }
                glUniform4f(colorAt, c.r, c.g, c.b, c.a);
                glDrawElementsBaseVertex(GL_TRIANGLES, part.count, GL_UNSIGNED_INT,
                                         reinterpret_cast<void*>(part.first * sizeof(std::uint32_t)), part.baseVertex);
            }
        }
    }
    glBindVertexArray(0);
}

} // namespace dt
