/*
 * Renders a frame of the game with OpenGL: the world seen by the main camera, then the render
 * textures placed on the screen, the floating texts, the UI and an optional caption, each over the
 * last. Drawer keeps its GL objects in Impl; init must succeed before draw is called, and a GL
 * context must be current for both and for the destructor. For each view, drawWorld turns the
 * scene's colliders, renderers and effects into lists of Shape, then draws them in passes: solid
 * shapes, models, sky, lines and see-through shapes. The passes share GL state such as the bound
 * program, depth writes and blending, so each restores or sets what the next one relies on. The
 * main view also leaves its matrix behind, which the floating texts use to find their place on the
 * screen.
 */
#include "render/Draw.h"

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/Animator.h"
#include "engine/Model.h"
#include "engine/ModelFile.h"
#include "engine/Scene.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "render/Font.h"
#include "render/Skinned.h"
#include "engine/UiLayout.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_set>
#include <unordered_map>
#include <vector>

namespace dt {

// Has no version line, since it is pasted between one and a vertex shader's own source. toLight
// must already have unit length; the normal is normalised here. Haze grows with the square of the
// way through fogRange: with a range of 300 to 1000, a point 650 away is halfway, so f is 0.5 and
// the haze 0.25.
const char* const kLitGlsl = R"(
uniform vec3 toLight;
uniform vec3 ambient;
uniform vec3 sun;
uniform vec3 eye;
uniform vec2 fogRange;
vec3 sunlit(vec3 rgb, vec3 normal) { return rgb * (ambient + sun * max(dot(normalize(normal), toLight), 0.0)); }
float hazeAt(vec3 world) {
    float f = clamp((distance(world, eye) - fogRange.x) / (fogRange.y - fogRange.x), 0.0, 1.0);
    return f * f;
}
)";

namespace {

// Not a whole shader: it needs the version line and kLitGlsl in front of it, which supply sunlit
// and hazeAt. With lit at 0 the colour passes through unshaded, though the haze still applies.
constexpr const char* kWorldVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 model;
uniform mat3 normalMatrix;
uniform mat4 viewProjection;
uniform vec4 color;
uniform int lit;
flat out vec4 shade;
out float fog;
void main() {
    vec4 world = model * vec4(position, 1.0);
    gl_Position = viewProjection * world;
    shade = lit == 1 ? vec4(sunlit(color.rgb, normalMatrix * normal), color.a) : color;
    fog = hazeAt(world.xyz);
}
)";

// Flat shading: one shade a face, worked out at its vertices, so each pixel costs next to nothing;
// only the haze towards the horizon is blended across a face.
constexpr const char* kWorldFragment = R"(#version 330 core
flat in vec4 shade;
in float fog;
uniform vec3 fogColor;
out vec4 fragColor;
void main() { fragColor = vec4(mix(shade.rgb, fogColor, fog), shade.a); }
)";

// The sky: a gradient from the haze at the horizon's row of pixels to the zenith's colour.
constexpr const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
void main() { gl_Position = vec4(position, 1.0, 1.0); }
)";

// The square root makes the colour leave the haze quickly near the horizon. With height 1000 and
// horizon 500 the gradient spans 600 rows, so row 650 gives t = 0.25 and an even mix of haze and
// zenith. A horizon far below the target clamps t to 1, which is plain zenith colour.
constexpr const char* kSkyFragment = R"(#version 330 core
uniform float horizon;
uniform float height;
uniform vec3 zenith;
uniform vec3 haze;
out vec4 fragColor;
void main() {
    float t = clamp((gl_FragCoord.y - horizon) / max(height * 0.6, 1.0), 0.0, 1.0);
    fragColor = vec4(mix(haze, zenith, sqrt(t)), 1.0);
}
)";

// Positions are in target pixels with the origin at the bottom left: 0 maps to -1 and the full
// width or height to 1.
constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
uniform vec2 target;
out vec2 texCoord;
void main() {
    texCoord = uv;
    gl_Position = vec4(position / target * 2.0 - 1.0, 0.0, 1.0);
}
)";

// textured picks the mode: 0 is flat colour, 1 takes the red channel as coverage for glyphs, and 2
// multiplies a full-colour texture, as used for render textures.
constexpr const char* kUiFragment = R"(#version 330 core
in vec2 texCoord;
uniform vec4 color;
uniform int textured;
uniform sampler2D glyphs;
out vec4 fragColor;
void main() {
    if (textured == 2) { fragColor = texture(glyphs, texCoord) * color; return; }
    float a = textured == 1 ? texture(glyphs, texCoord).r : 1.0;
    fragColor = vec4(color.rgb, color.a * a);
}
)";

// Returns 0 on failure, with the driver's log in error and nothing left to free; on success the
// caller owns the shader and error is untouched.
GLuint compile(GLenum kind, const char* source, std::string& error)
{
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("a shader did not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

// Returns a program the caller owns, or 0 with error filled. Each way out frees whatever was made
// before it, so a failure leaks no shader or program.
unsigned linkShaders(const char* vertex, const char* fragment, std::string& error)
{
    GLuint v = compile(GL_VERTEX_SHADER, vertex, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader deleted while attached is only marked; GL frees it along with the program, so
    // nothing needs to remember v and f.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("the shaders did not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

namespace {

GLuint link(const char* vertex, const char* fragment, std::string& error) { return linkShaders(vertex, fragment, error); }

// A plain handle that can be copied freely and frees nothing by itself. One holder has to call
// release, or the buffers stay allocated.
struct Mesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
    GLenum mode = GL_TRIANGLES;
};

// Stores position and normal side by side in one buffer, which is what locations 0 and 1 of the
// world shader read. A point without a matching normal gets one facing up, so a short or empty
// list of normals is allowed.
Mesh upload(const std::vector<Vec3>& points, const std::vector<Vec3>& normals, GLenum mode)
{
    std::vector<Vec3> data;
    data.reserve(points.size() * 2);
    for (std::size_t i = 0; i < points.size(); ++i) {
        data.push_back(points[i]);
        data.push_back(i < normals.size() ? normals[i] : Vec3(0, 1, 0));
    }
    Mesh m;
    m.count = static_cast<GLsizei>(points.size());
    m.mode = mode;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(Vec3)), data.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array remembers the buffer bound at this moment, so a later draw has to bind the
    // vertex array alone. The stride covers a position and a normal.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(Vec3), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(Vec3), reinterpret_cast<void*>(sizeof(Vec3)));
    glBindVertexArray(0);
    return m;
}

// Each triangle carries its face's normal, turned away from the origin (every mesh given here is
// convex about it); lines carry none.
Mesh upload(const std::vector<Vec3>& points, GLenum mode = GL_TRIANGLES)
{
    // Starting from an upward normal covers lines and any one or two points left over after the
    // last whole triangle.
    std::vector<Vec3> normals(points.size(), Vec3(0, 1, 0));
    if (mode == GL_TRIANGLES)
        for (std::size_t t = 0; t + 2 < points.size(); t += 3) {
            const Vec3 &a = points[t], &b = points[t + 1], &c = points[t + 2];
            const Vec3 cross = glm::cross(b - a, c - a);
            // A triangle without area has a zero cross product, and normalising that would give
            // NaNs, so it falls back to up.
            Vec3 n = glm::length(cross) > 0 ? glm::normalize(cross) : Vec3(0, 1, 0);
            // The sum of the corners points from the origin towards the face's middle. A normal
            // pointing against it faces inwards and is flipped, so the order in which a mesh lists
            // its corners does not affect its lighting.
            if (glm::dot(n, a + b + c) < 0) n = -n;
            normals[t] = normals[t + 1] = normals[t + 2] = n;
        }
    return upload(points, normals, mode);
}

// Resets the handles as well, so releasing the same Mesh twice, or one that was never uploaded,
// does nothing.
void release(Mesh& m)
{
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    m = {};
}

// A cube of side 1 about the origin.
std::vector<Vec3> cubePoints()
{
    const Vec3 c[8] = {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, .5f, -.5f}, {-.5f, .5f, -.5f},
                       {-.5f, -.5f, .5f},  {.5f, -.5f, .5f},  {.5f, .5f, .5f},  {-.5f, .5f, .5f}};
    // Each row lists a face's corners in order round its edge, so that corners 0, 1, 2 and 0, 2, 3
    // split it into two triangles; six faces give 36 points.
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    std::vector<Vec3> out;
    for (const auto& f : faces)
        for (int i : {0, 1, 2, 0, 2, 3}) out.push_back(c[f[i]]);
    return out;
}

// A sphere of radius 1; `stretch` moves the upper half up and the lower half down by that much,
// which makes a capsule's ends with the cylinder between them.
std::vector<Vec3> spherePoints(int rings, int segments, float stretch = 0)
{
    // Ring 0 is the top pole and the last ring the bottom one; seg goes round the y axis, and seg
    // equal to segments comes back to the start.
    auto at = [&](int ring, int seg) {
        const float theta = static_cast<float>(M_PI) * ring / rings;
        const float phi = 2.0f * static_cast<float>(M_PI) * seg / segments;
        Vec3 p(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        // The strip whose two rings fall on opposite sides of this test is pulled long and becomes
        // the capsule's straight wall. With a stretch of 1 the shape reaches from -2 to 2 in y.
        p.y += p.y >= 0 ? stretch : -stretch;
        return p;
    };
    std::vector<Vec3> out;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const Vec3 a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
            // At the top pole a and d are the same point, and at the bottom pole b and c are, so
            // one triangle of the quad would have no area there and is left out.
            if (r > 0) out.insert(out.end(), {a, b, d});
            if (r < rings - 1) out.insert(out.end(), {b, c, d});
        }
    return out;
}

// A flat disc of radius 1 in the xz plane, facing up; with `inner` above 0, a ring.
std::vector<Vec3> discPoints(int segments, float inner = 0)
{
    // Gives three points a segment for a disc and six for a ring. init sizes its lists of normals
    // by these counts.
    std::vector<Vec3> out;
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * static_cast<float>(M_PI) * i / segments, a1 = 2.0f * static_cast<float>(M_PI) * (i + 1) / segments;
        const Vec3 o0(std::cos(a0), 0, std::sin(a0)), o1(std::cos(a1), 0, std::sin(a1));
        if (inner <= 0) {
            // This order of corners makes the cross product in upload point up: the side test
            // against the origin says nothing about a flat mesh that passes through it.
            out.insert(out.end(), {Vec3(0), o1, o0});
        } else {
            out.insert(out.end(), {o0 * inner, o1, o0});
            out.insert(out.end(), {o0 * inner, o1 * inner, o1});
        }
    }
    return out;
}

// An arrow pointing along +z inside the unit cube: a shaft and a head, as thick as the cube.
void arrowPoints(std::vector<Vec3>& points, std::vector<Vec3>& normals)
{
    // The outline seen from above, going round with the inside on the left.
    const Vec2 outline[] = {{-0.18f, -0.5f}, {0.18f, -0.5f}, {0.18f, 0.05f}, {0.5f, 0.05f},
                            {0.0f, 0.5f},    {-0.5f, 0.05f}, {-0.18f, 0.05f}};
    // Must match the number of points in outline; at wraps round by it, so the last side joins
    // point 6 back to point 0.
    const int n = 7;
    auto at = [&](int i, float y) { return Vec3(outline[i % n].x, y, outline[i % n].y); };
    // The normals are given outright because the outline is not convex: the notches behind the
    // head would defeat a test against the origin.
    auto face = [&](const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& normal) {
        points.insert(points.end(), {a, b, c});
        normals.insert(normals.end(), {normal, normal, normal});
    };
    // Top and bottom: the shaft as a quad, the head as a triangle.
    for (float y : {0.5f, -0.5f}) {
        const Vec3 up(0, y > 0 ? 1 : -1, 0);
        // Points 0, 1, 2 and 6 are the shaft's corners and 3, 4 and 5 the head, whose back edge
        // lies on the same line, z = 0.05, as the shaft's front end.
        face(at(0, y), at(1, y), at(2, y), up);
        face(at(0, y), at(2, y), at(6, y), up);
        face(at(3, y), at(4, y), at(5, y), up);
    }
    for (int i = 0; i < n; ++i) {
        const Vec3 a = at(i, -0.5f), b = at(i + 1, -0.5f), c = at(i + 1, 0.5f), d = at(i, 0.5f);
        // For the first side, from (-0.18, -0.5) to (0.18, -0.5), the edge is (0.36, 0, 0) and the
        // outward normal below comes out as (0, 0, -1), the arrow's back.
        const Vec3 edge = b - a;
        // The inside is on the left of the way round, so the outside is to the right of the edge.
        const Vec3 outward = glm::normalize(Vec3(edge.z, 0, -edge.x));
        face(a, b, c, outward);
        face(a, c, d, outward);
    }
}

// One draw call's worth of work. The mesh is borrowed from the Impl and must outlive the list;
// capsule meshes do, because an unordered_map keeps its elements in place when it grows.
struct Shape {
    const Mesh* mesh;
    Mat4 model;
    Color color;
    bool lit = true;
};

// A small, well-mixed hash of a seed and a counter: the drawing's own numbers, never the game's.
float hashUnit(std::uint32_t seed, std::uint32_t n)
{
    // The same seed and counter give the same number each time, which lets an effect be worked out
    // afresh every frame without storing its particles.
    std::uint32_t x = seed ^ (n * 0x9e3779b9u);
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    // Keeps the low 24 bits, which a float holds exactly, so the result lies in 0 up to but not
    // including 1.
    return static_cast<float>(x & 0xffffffu) / 16777216.0f;
}

// t = 0 gives a and t = 1 gives b's colour, but the alpha stays a's, so a flash does not change
// how see-through something is.
Color mixColor(const Color& a, const Color& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

// The colour of an object that has no renderer to say otherwise; a tag not in the table gives
// light grey.
Color tagColor(const std::string& tag)
{
    static const std::unordered_map<std::string, Color> colours = {
        {"Player", {0.2f, 0.45f, 0.95f, 1}}, {"Enemy", {0.85f, 0.2f, 0.2f, 1}},   {"NPC", {0.95f, 0.8f, 0.3f, 1}},
        {"Pedestrian", {0.95f, 0.8f, 0.3f, 1}}, {"Target", {0.2f, 0.85f, 0.35f, 1}}, {"Water", {0.15f, 0.35f, 0.8f, 1}},
        {"Laser", {1.0f, 0.1f, 0.1f, 1}},     {"Car", {0.9f, 0.5f, 0.1f, 1}},       {"Runway", {0.3f, 0.3f, 0.32f, 1}},
    };
    auto it = colours.find(tag);
    return it != colours.end() ? it->second : Color{0.7f, 0.7f, 0.7f, 1};
}

} // namespace

// How the drawing answers the game's moments.
constexpr std::uint64_t kFlashFrames = 6;       // a struck character shows white this many frames
// The share of white mixed in: the enemy red of 0.85, 0.2, 0.2 becomes about 0.955, 0.76, 0.76.
constexpr float kFlashStrength = 0.7f;
constexpr std::uint64_t kShakeFrames = 18;      // the main camera shakes this long after a heavy blow
constexpr float kHeavyBlow = 0.25f;             // a blow taking this share of the player's health
// Scales the shake sideways; the up and down part is 0.7 of it, and both fade out over
// kShakeFrames.
constexpr float kShakeMetres = 0.12f;
// Used both for the sky's lower edge and as the fog colour of the world, so that far ground melts
// into the horizon without a seam.
constexpr Color kHaze{0.78f, 0.84f, 0.9f, 1};
constexpr Color kZenith{0.33f, 0.52f, 0.8f, 1};
constexpr Color kMapBorder{0.95f, 0.95f, 0.92f, 1};

// Frees nothing itself: Drawer's destructor releases the meshes, programs and targets held here,
// so a new GL handle added to this struct needs a line there too.
struct Drawer::Impl {
    GLuint world = 0, ui = 0, sky = 0;
    SkinnedDrawer skinned;
    Mesh cube, sphere, disc, ring, arrow;
    std::unordered_map<int, Mesh> capsules;   // by stretch in hundredths of the radius
    // One small streaming buffer shared by the UI quads, the sky and the render textures. Each of
    // them overwrites its contents just before drawing.
    GLuint uiVao = 0, uiVbo = 0;
    Font font;
    // Written by drawWorld for the main view and read by drawWorldTexts; mainSeen, cleared at the
    // start of each frame, says whether it belongs to this frame.
    Mat4 mainViewProjection{1};
    bool mainSeen = false;

    // Finds or builds a mesh in units of the radius, so the caller scales it by the radius. For
    // radius 0.5 and height 2 the stretch is (1 - 0.5) / 0.5 = 1, the mesh reaches from -2 to 2,
    // and scaling by 0.5 gives back a height of 2.
    const Mesh& capsule(float radius, float height)
    {
        // A height below twice the radius gives 0, a plain sphere; so does a radius of 0 or less,
        // which would otherwise divide by zero.
        const float stretch = radius > 0 ? std::max(0.0f, height * 0.5f - radius) / radius : 0.0f;
        // Rounding lets capsules of nearly the same proportions share a mesh. It is built from the
        // rounded key, not from stretch, so its shape does not depend on which capsule asked
        // first.
        const int key = static_cast<int>(std::lround(stretch * 100));
        auto it = capsules.find(key);
        if (it == capsules.end()) it = capsules.emplace(key, upload(spherePoints(12, 16, key / 100.0f))).first;
        return it->second;
    }

    // The minimap and other render textures, by name: a colour texture with its depth buffer.
    struct Target {
        GLuint fbo = 0, colour = 0, depth = 0;
        int w = 0, h = 0;
    };
    // Kept from frame to frame and remade when the wanted size changes; entries live until the
    // Drawer is destroyed.
    std::unordered_map<std::string, Target> targets;

    // solid goes to the opaque pass and ghosts to the blended one after it; models are drawn
    // separately by skinned. All three lists are added to, not cleared.
    void collect(App& app, const Camera* cam, const DrawOptions& options, std::vector<Shape>& solid, std::vector<Shape>& ghosts,
                 std::vector<Model*>& models);
    void collectLooks(App& app, std::vector<Shape>& overlays);
    void drawSky(int w, int h, const Mat4& viewProjection, const Vec3& eye, const Vec3& forward, float farPlane);
    void drawWorld(App& app, const Camera* cam, int w, int h, const DrawOptions& options);
    void drawScreenTextures(App& app, int w, int h, const DrawOptions& options, GLint screenFbo);
    Target& target(const std::string& name, int w, int h);
    void drawWorldTexts(App& app, int w, int h);
    void drawUi(App& app, int w, int h);
    void drawCaption(const std::string& text, int w, int h);
    void beginUiPass(int w, int h);
    void drawText(const std::string& text, float pixels, float centreX, float centreY, const Color& colour);
    void quad(float x, float y, float w, float h, float u0 = 0, float v0 = 0, float u1 = 0, float v1 = 0);
};

namespace {

// How white a struck object shows now: from the latest blow on it or on the character it belongs to.
float flashOf(App& app, const GameObject& o)
{
    const LookEvents& events = lookEvents(app);
    if (events.blows.empty()) return 0;
    // Blows are compared with the frame before the counter's present value, held at 0 at the very
    // start. With the counter at 101, a blow of frame 95 is 5 frames old and still flashes, while
    // one of frame 94 is 6 old and does not.
    const std::uint64_t drawn = app.time().frame() > 0 ? app.time().frame() - 1 : 0;
    // Looks at the object and at most three of its ancestors, so that a limb or a held item
    // flashes with its character. The nearest one with a recorded blow decides, even if that blow
    // is too old to show.
    int depth = 0;
    for (const GameObject* p = &o; p && depth < 4; p = p->parent(), ++depth)
        if (const LookEvents::Blow* b = events.blowOn(*p)) return drawn - b->frame < kFlashFrames ? kFlashStrength : 0;
    return 0;
}

// The height of what stands below a point: the first solid collider under it that is not `self`'s
// nor a character's (a blood spray starts inside the struck one), or `fallback`.
float groundBelow(App& app, const Vec3& from, const GameObject* self, float fallback)
{
    PhysicsWorld* world = PhysicsWorld::of(app);
    // Without a physics world there is nothing to cast against, so the caller's own guess stands.
    if (!world) return fallback;
    CastFilter filter;
    filter.ignoreTriggers = true;
    filter.ignoreObject = self;
    filter.ignoreBody = self ? self->getComponent<Body>() : nullptr;
    // A capsule counts as a character: it is put on the ignore list and the ray is cast again from
    // the same start. After three capsules, or with nothing within 60 units, the fallback is
    // returned.
    for (int tries = 0; tries < 3; ++tries) {
        RaycastHit hit;
        if (!world->raycast(from, Vec3(0, -1, 0), 60, hit, filter)) return fallback;
        if (!dynamic_cast<const CapsuleCollider*>(hit.collider)) return hit.point.y;
        filter.ignoreObject = hit.gameObject;
        filter.ignoreBody = hit.body;
    }
    return fallback;
}

} // namespace

void Drawer::Impl::collect(App& app, const Camera* cam, const DrawOptions& options, std::vector<Shape>& solid,
                           std::vector<Shape>& ghosts, std::vector<Model*>& models)
{
    // Objects on the UI layer are left out of the world; drawUi draws the interface from its own
    // layout.
    const int uiLayer = app.layerNamed("UI");
    // No camera draws the layer that the radar parks its unused blips on.
    const int invisible = app.layerNamed("Invisible");
    // A camera with culling layers sees only those.
    std::vector<int> seen;
    if (cam)
        for (const std::string& name : cam->cullingLayers) seen.push_back(app.layerNamed(name));
    // Without a camera, or with an empty list of culling layers, every layer but the invisible one
    // is seen.
    auto culled = [&](const GameObject& o) {
        return o.layer() == invisible || (!seen.empty() && std::find(seen.begin(), seen.end(), o.layer()) == seen.end());
    };
    auto colourOf = [&](const GameObject& o) {
        // A renderer gives its colour even while disabled; whether the object shows at all is for
        // hidden to decide.
        const Renderer* r = o.getComponent<Renderer>();
        const Color c = r ? r->color : tagColor(o.tag());
        const float flash = options.looks ? flashOf(app, o) : 0;
        return flash > 0 ? mixColor(c, Color{1, 1, 1, 1}, flash) : c;
    };
    // A disabled renderer hides the object, but a missing one does not: a bare collider is still
    // drawn, in its tag's colour.
    auto hidden = [&](const GameObject& o) {
        const Renderer* r = o.getComponent<Renderer>();
        return o.layer() == uiLayer || culled(o) || (r && !r->enabled());
    };
    // A model stands for its object's colliders and its limb volumes; what hangs from a joint with
    // a renderer of its own (a gun in the hand) still shows. Debug drawing shows them see-through.
    auto modelled = [&](const GameObject& o) {
        // With models switched off nothing counts as modelled, so the characters come back as
        // their collider shapes.
        if (!options.models) return false;
        const Model* by = SkinnedDrawer::drawnBy(o);
        const Renderer* r = o.getComponent<Renderer>();
        return by && (&by->gameObject() == &o || !(r && r->enabled()));
    };
    if (options.models)
        for (Model* m : app.findObjectsOfType<Model>())
            if (m->enabled() && m->asset() && !m->asset()->primitives.empty() && !hidden(m->gameObject())) models.push_back(m);
    // Draws a collider as mesh, with local turning and sizing the mesh before it is moved to the
    // collider's centre and then by the object's own transform. That order keeps the centre's
    // offset from being scaled by the collider's size.
    auto place = [&](const Collider& c, const Mesh& mesh, const Mat4& local) {
        const GameObject& o = c.gameObject();
        if (!c.isActiveAndEnabled() || hidden(o)) return;
        // A trigger volume shows only with a renderer of its own (a laser beam), or when debugging.
        const Renderer* r = o.getComponent<Renderer>();
        if (c.isTrigger && !options.debugDraw && !(r && r->enabled())) return;
        const bool standsFor = modelled(o);
        if (standsFor && !options.debugDraw) return;
        Shape s{&mesh, o.transform().localToWorld() * glm::translate(Mat4(1), c.center) * local, colourOf(o)};
        // Both cases get this far only in debug drawing: colliders that a model stands for, and
        // triggers without a visible renderer. They go to the blended list at a quarter of full
        // strength, so that what lies behind them can still be seen.
        if (standsFor || (c.isTrigger && !(r && r->enabled()))) {
            s.color.a = 0.25f;
            ghosts.push_back(s);
        } else {
            solid.push_back(s);
        }
    };
    // The shared meshes have unit size, side 1 for the cube and radius 1 for the sphere, so the
    // collider's own measures serve directly as the scale.
    for (BoxCollider* b : app.findObjectsOfType<BoxCollider>()) place(*b, cube, glm::scale(Mat4(1), b->size));
    for (SphereCollider* s : app.findObjectsOfType<SphereCollider>()) place(*s, sphere, glm::scale(Mat4(1), Vec3(s->radius)));
    for (CapsuleCollider* c : app.findObjectsOfType<CapsuleCollider>()) {
        const GameObject& o = c->gameObject();
        // A character knocked out lets go of its capsule: it lies where it fell until the game
        // takes it away.
        if (!c->enabled() && o.getComponent<Animator>() && !hidden(o) && !modelled(o)) {
            const Transform& t = o.transform();
            const Vec3 scale = t.lossyScale();
            // The collider's radius in world units, widened by the larger of the two horizontal
            // scales, because the matrix below does not use the object's own transform.
            const float radius = c->radius * std::max(scale.x, scale.z);
            // The heading about the y axis: facing +z gives 0 and facing +x a quarter turn. Any
            // tilt of the object is dropped.
            const float yaw = std::atan2(t.forward().x, t.forward().z);
            Color dim = colourOf(o);
            dim = {dim.r * 0.75f, dim.g * 0.75f, dim.b * 0.75f, dim.a};
            // Read from right to left: scale to size, tip the upright capsule onto the z axis,
            // turn it to the heading, then raise it by one radius so that it rests on the object's
            // height instead of sinking halfway in.
            solid.push_back({&capsule(c->radius, c->height),
                             glm::translate(Mat4(1), t.position() + Vec3(0, radius, 0)) * glm::rotate(Mat4(1), yaw, Vec3(0, 1, 0)) *
                                 glm::rotate(Mat4(1), glm::radians(90.0f), Vec3(1, 0, 0)) * glm::scale(Mat4(1), Vec3(radius)),
                             dim});
            continue;
        }
        // The mesh stands along y. Direction 0 lays it along x and 2 along z; any other value
        // leaves it upright.
        Mat4 turn(1);
        if (c->direction == 0) turn = glm::rotate(Mat4(1), glm::radians(90.0f), Vec3(0, 0, 1));
        if (c->direction == 2) turn = glm::rotate(Mat4(1), glm::radians(90.0f), Vec3(1, 0, 0));
        place(*c, capsule(c->radius, c->height), turn * glm::scale(Mat4(1), Vec3(c->radius)));
    }
    // A renderer on an object without a collider shows its mesh at the object's own size.
    for (Renderer* r : app.findObjectsOfType<Renderer>()) {
        const GameObject& o = r->gameObject();
        // An object with a collider was dealt with above, so drawing it here as well would put a
        // second shape in the same place.
        if (!r->enabled() || o.layer() == uiLayer || culled(o) || o.getComponent<Collider>()) continue;
        if (modelled(o)) continue;
        // Any mesh name not listed below is drawn as the unit cube.
        const Mesh* mesh = &cube;
        Mat4 local(1);
        if (r->mesh == "Sphere") {
            mesh = &sphere;
            // Halves the radius of 1, so a sphere fills a unit cube and matches the cube's size at
            // the same scale.
            local = glm::scale(Mat4(1), Vec3(0.5f));
        } else if (r->mesh == "Capsule") {
            mesh = &capsule(0.5f, 2.0f);
            local = glm::scale(Mat4(1), Vec3(0.5f));
        } else if (r->mesh == "Plane") {
            // A plane is the cube flattened to a slab of 10 by 10 and a hundredth thick.
            local = glm::scale(Mat4(1), Vec3(10, 0.01f, 10));
        } else if (r->mesh == "Arrow") {
            mesh = &arrow;
        }
        solid.push_back({mesh, o.transform().localToWorld() * local, colourOf(o)});
    }
}

// What the main view adds to the scene's own shapes: shadows on the ground, the ring round the
// enemy the player touched, and the effects' particles and marks.
void Drawer::Impl::collectLooks(App& app, std::vector<Shape>& overlays)
{
    // Lays a dark disc on the ground under an object. bottom is the world height of its lowest
    // point, and halfX and halfZ are the disc's half widths along the object's own sides.
    auto shadow = [&](const GameObject& o, float bottom, float halfX, float halfZ) {
        const Transform& t = o.transform();
        const Vec3 p = t.position();
        // The ray starts half a unit above the object's bottom, so that feet resting on the floor
        // or slightly in it still find that floor.
        const float ground = groundBelow(app, Vec3(p.x, bottom + 0.5f, p.z), &o, bottom);
        const float height = bottom - ground;
        if (height < -0.5f) return;
        // Strongest on the ground and gone at 8 units up: at a height of 4 the alpha is 0.225. A
        // bottom slightly under the ground is clamped to full strength.
        const float alpha = 0.45f * std::clamp(1.0f - height / 8.0f, 0.0f, 1.0f);
        if (alpha <= 0) return;
        const float yaw = std::atan2(t.forward().x, t.forward().z);
        // Lifted a little off the ground so that it does not fight with the surface for the same
        // depth; only the heading is followed, so the disc stays level when the object tilts.
        overlays.push_back({&disc,
                            glm::translate(Mat4(1), Vec3(p.x, ground + 0.035f, p.z)) * glm::rotate(Mat4(1), yaw, Vec3(0, 1, 0)) *
                                glm::scale(Mat4(1), Vec3(halfX, 1, halfZ)),
                            {0.02f, 0.02f, 0.04f, alpha}, false});
    };
    for (CapsuleCollider* c : app.findObjectsOfType<CapsuleCollider>()) {
        if (!c->isActiveAndEnabled() || c->isTrigger) continue;
        const GameObject& o = c->gameObject();
        const Vec3 scale = o.transform().lossyScale();
        const Vec3 centre = Vec3(o.transform().localToWorld() * Vec4(c->center, 1));
        // Half as wide again as the capsule, so the shadow shows round the feet instead of hiding
        // under the body.
        const float r = c->radius * std::max(scale.x, scale.z) * 1.5f;
        shadow(o, centre.y - c->height * 0.5f * scale.y, r, r);
    }
    for (Body* b : app.findObjectsOfType<Body>()) {
        const GameObject& o = b->gameObject();
        const BoxCollider* box = o.getComponent<BoxCollider>();
        if (!b->enabled() || !box || !box->enabled() || box->isTrigger) continue;
        const Vec3 scale = o.transform().lossyScale();
        const Vec3 size = box->size * scale;
        // Very large boxes and very small ones get no shadow, judged by the longer of their two
        // horizontal sides.
        if (std::max(size.x, size.z) > 40 || std::max(size.x, size.z) < 0.15f) continue;
        const Vec3 centre = Vec3(o.transform().localToWorld() * Vec4(box->center, 1));
        // 0.6 of each side is 1.2 times the half width, so the shadow peeps out all round the box.
        shadow(o, centre.y - size.y * 0.5f, size.x * 0.6f, size.z * 0.6f);
    }

    const LookEvents& events = lookEvents(app);
    // The tapped object is looked up afresh each frame, and the ring shows only while it is active
    // and tagged as an enemy.
    if (const GameObject* t = events.tapped.get(); t && t->activeInHierarchy() && t->tag() == "Enemy") {
        const Vec3 p = t->transform().position();
        float r = 0.5f;
        if (const auto* c = t->getComponent<CapsuleCollider>()) r = c->radius * std::max(t->transform().lossyScale().x, 1e-3f);
        // Makes the ring breathe by 8 per cent either way, driven by the clock of realTime and not
        // by the frame count.
        const float pulse = 1.0f + 0.08f * std::sin(static_cast<float>(app.time().realTime()) * 8.0f);
        const float ground = groundBelow(app, p + Vec3(0, 0.5f, 0), t, p.y);
        // Sits at 0.045 above the ground, just over the shadow's 0.035, so that the ring is not
        // lost in the shadow of the same enemy.
        overlays.push_back({&ring, glm::translate(Mat4(1), Vec3(p.x, ground + 0.045f, p.z)) * glm::scale(Mat4(1), Vec3(r * 2.2f * pulse, 1, r * 2.2f * pulse)),
                            {1.0f, 0.8f, 0.15f, 0.9f}, false});
    }

    const int invisible = app.layerNamed("Invisible");
    for (ParticleBurst* burst : app.findObjectsOfType<ParticleBurst>()) {
        const GameObject& o = burst->gameObject();
        if (!burst->enabled() || o.layer() == invisible) continue;
        const float age = static_cast<float>(burst->age());
        // Skips bursts that have not begun or have outlived their life. A life of 0 or less means
        // a mark stays for good, at full strength, while particles with no life are not drawn.
        if (age < 0 || (burst->life > 0 && age > burst->life) || (!burst->mark && burst->life <= 0)) continue;
        const float along = burst->life > 0 ? age / burst->life : 0;
        const Transform& t = o.transform();
        const Vec3 origin = t.position();
        const Quat turn = t.rotation();
        if (burst->mark) {
            // Full strength for its first half, then fading.
            const float alpha = burst->color.a * std::clamp(2.0f - 2.0f * along, 0.0f, 1.0f);
            const float r = burst->size * 0.5f;
            // A mark follows the object's full rotation and is lifted along its own up axis, so it
            // lies flat on walls and slopes too. size is its diameter.
            overlays.push_back({&disc, glm::translate(Mat4(1), origin + upOf(turn) * 0.012f) * glm::mat4_cast(turn) * glm::scale(Mat4(1), Vec3(r, 1, r)),
                                {burst->color.r, burst->color.g, burst->color.b, alpha}, false});
            continue;
        }
        // One cast serves the whole burst, so its particles share a single floor level; with
        // nothing found below, it is about two units under the origin.
        const float floor = groundBelow(app, origin + Vec3(0, 0.05f, 0), nullptr, origin.y - 2.0f) + 0.02f;
        const float cosSpread = std::cos(glm::radians(std::clamp(burst->spread, 0.0f, 180.0f)));
        // Fades slowly at first and quickly at the end: halfway through its life a particle still
        // has three quarters of its alpha.
        const float alpha = burst->color.a * (1.0f - along * along);
        for (int i = 0; i < std::clamp(burst->count, 0, 400); ++i) {
            // Gives each particle its own block of eight counters, of which six are used, so no
            // two particles share a random number. Place, size and spin follow from seed, index
            // and age alone, and nothing is kept between frames.
            const auto n = static_cast<std::uint32_t>(i) * 8u;
            const float u1 = hashUnit(burst->seed(), n), u2 = hashUnit(burst->seed(), n + 1), u3 = hashUnit(burst->seed(), n + 2);
            const float u4 = hashUnit(burst->seed(), n + 3), u5 = hashUnit(burst->seed(), n + 4), u6 = hashUnit(burst->seed(), n + 5);
            // Evenly over the cap of the sphere within the spread of the up axis.
            const float cosT = 1.0f - u1 * (1.0f - cosSpread), sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
            const float phi = 2.0f * static_cast<float>(M_PI) * u2;
            const Vec3 dir = turn * Vec3(sinT * std::cos(phi), cosT, sinT * std::sin(phi));
            // Between 45 and 100 per cent of the burst's speed, so that the particles spread out
            // in depth and do not form a shell.
            const float speed = burst->speed * (0.45f + 0.55f * u3);
            // The path under constant gravity in closed form: distance from speed and age, less
            // half of gravity times age squared. Being exact for any age, it does not depend on
            // the frame rate.
            Vec3 p = origin + dir * speed * age - Vec3(0, 0.5f * burst->gravity * age * age, 0);
            // Particles that would have fallen through the ground stop at its height, though their
            // sideways motion goes on.
            p.y = std::max(p.y, floor);
            // From 0.6 to 1.4 times the burst's size, shrinking to half of that by the end of its
            // life.
            const float side = burst->size * (0.6f + 0.8f * u4) * (1.0f - 0.5f * along);
            const float shade = 0.8f + 0.4f * u5;
            // Each cube starts at its own angle and keeps turning. The axis has a fixed y part of
            // 0.7, so it can never be zero when normalised.
            overlays.push_back({&cube,
                                glm::translate(Mat4(1), p) * glm::rotate(Mat4(1), 6.2832f * u6 + age * 6.0f, glm::normalize(Vec3(u1 - 0.5f, 0.7f, u2 - 0.5f))) *
                                    glm::scale(Mat4(1), Vec3(side)),
                                {std::min(1.0f, burst->color.r * shade), std::min(1.0f, burst->color.g * shade), std::min(1.0f, burst->color.b * shade), alpha},
                                false});
        }
    }
}

void Drawer::Impl::drawSky(int w, int h, const Mat4& viewProjection, const Vec3& eye, const Vec3& forward, float farPlane)
{
    // The horizon is where a point far ahead at the eye's height lands; looking straight down there is none.
    Vec3 flat(forward.x, 0, forward.z);
    // Far below the screen, so that a view without a horizon is painted in the zenith's colour
    // throughout.
    float horizon = -1e6f;
    if (glm::length(flat) > 1e-3f) {
        // The far point is kept at 0.9 of the far plane. Clip y from -1 to 1 becomes a row from 0
        // to h, so a level camera puts the horizon at h / 2; a point with w of 0 or less lies
        // behind the eye and has no row.
        const Vec4 clip = viewProjection * Vec4(eye + glm::normalize(flat) * farPlane * 0.9f, 1);
        if (clip.w > 0) horizon = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(h);
    }
    // The sky's depth is exactly 1, the same as a cleared pixel, so GL_LESS would reject all of
    // it; less or equal lets it fill the pixels nothing has covered. Depth writes are off because
    // the sky should hide nothing.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(sky);
    glUniform1f(glGetUniformLocation(sky, "horizon"), horizon);
    glUniform1f(glGetUniformLocation(sky, "height"), static_cast<float>(h));
    glUniform3f(glGetUniformLocation(sky, "zenith"), kZenith.r, kZenith.g, kZenith.b);
    glUniform3f(glGetUniformLocation(sky, "haze"), kHaze.r, kHaze.g, kHaze.b);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    // Two triangles over the whole target, already in clip space. The two zeros after each
    // position stand in for the texture coordinates that the layout of uiVao expects.
    const float data[] = {-1, -1, 0, 0, 1, -1, 0, 0, 1, 1, 0, 0, -1, -1, 0, 0, 1, 1, 0, 0, -1, 1, 0, 0};
    glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    // The lines and see-through shapes drawn next count on the usual depth test and depth writes.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    (void)w;
}

void Drawer::Impl::drawWorld(App& app, const Camera* cam, int w, int h, const DrawOptions& options)
{
    // The view used when there is no camera: from above and behind the origin, looking forward and
    // down.
    Vec3 eye(0, 10, -15), forward = glm::normalize(Vec3(0, -0.5f, 1)), up(0, 1, 0);
    float fov = 60, nearPlane = 0.3f, farPlane = 1000;
    bool ortho = false;
    float orthoSize = 5;
    if (cam) {
        const Transform& t = cam->gameObject().transform();
        eye = t.position();
        forward = t.forward();
        up = t.up();
        fov = cam->fieldOfView;
        nearPlane = cam->nearClipPlane;
        farPlane = cam->farClipPlane;
        ortho = cam->orthographic;
        orthoSize = cam->orthographicSize;
    }
    // A camera with a target texture is a side view such as a map; shake, haze, shadows and
    // effects are kept out of it.
    const bool mainView = !cam || cam->targetTexture.empty();
    if (mainView && options.looks) {
        // A heavy blow on the player shakes the view a little; the camera itself stays where the
        // game put it, since aiming and touches go by it.
        if (const GameObject* player = app.findWithTag("Player"))
            if (const LookEvents::Blow* b = lookEvents(app).blowOn(*player); b && b->share >= kHeavyBlow) {
                const std::uint64_t drawn = app.time().frame() > 0 ? app.time().frame() - 1 : 0;
                if (drawn - b->frame < kShakeFrames) {
                    // Falls from 1 to 0 over the shake, so 9 frames after the blow it is at half
                    // strength and it ends without a jump.
                    const float fade = 1.0f - static_cast<float>(drawn - b->frame) / kShakeFrames;
                    const float k = static_cast<float>(drawn - b->frame);
                    const Vec3 right = glm::normalize(glm::cross(up, forward));
                    // The two waves run at different speeds, so the eye wanders instead of moving
                    // along a line. The look-at target below is taken from the moved eye, so the
                    // view slides without turning.
                    eye += (right * std::sin(k * 2.1f) + up * std::cos(k * 2.9f) * 0.7f) * kShakeMetres * fade;
                }
            }
    }
    const float aspect = h > 0 ? static_cast<float>(w) / h : 1.0f;
    // Left-handed, with +z ahead, while the NO projections give the clip depth of -1 to 1 that GL
    // expects by default. View and projection must agree in handedness.
    const Mat4 view = glm::lookAtLH(eye, eye + forward, up);
    const Mat4 projection = ortho ? glm::orthoLH_NO(-orthoSize * aspect, orthoSize * aspect, -orthoSize, orthoSize, nearPlane, farPlane)
                                  : glm::perspectiveLH_NO(glm::radians(fov), aspect, nearPlane, farPlane);
    const Mat4 vp = projection * view;
    // Haze only where the view reaches the horizon.
    const bool hazy = options.looks && mainView && !ortho;
    // Side views leave the saved matrix alone, so drawing a map after the main view does not move
    // the floating texts.
    if (mainView) {
        mainViewProjection = vp;
        mainSeen = true;
    }

    Vec3 toLight = glm::normalize(Vec3(-0.4f, 1.0f, -0.3f));
    Vec3 sunColour(0.65f);
    // The first enabled directional light wins and the others are ignored. Without one, the
    // slanting white light above is used.
    for (Light* l : app.findObjectsOfType<Light>())
        if (l->enabled() && l->type == LightType::Directional) {
            toLight = -l->gameObject().transform().forward();
            sunColour = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity * 0.65f;
            break;
        }
    // Faces away from the sun keep some light of their own, so that a dim scene still reads.
    Vec3 ambient(0.27f);
    // A scene light of 0.2 gives 0.15 + 0.12 = 0.27, the same as having no scene; even a black one
    // leaves 0.15.
    if (const Scene* scene = app.scene())
        ambient = Vec3(0.15f) + Vec3(scene->ambientLight.r, scene->ambientLight.g, scene->ambientLight.b) * 0.6f;

    std::vector<Shape> solid, ghosts, overlays;
    std::vector<Model*> models;
    collect(app, cam, options, solid, ghosts, models);
    if (mainView && options.looks) collectLooks(app, overlays);

    // What the world and the models share: the view, the light and the haze.
    auto useLit = [&](GLuint program) {
        // Also handed to skinned, so that its programs get the same light and view. It binds the
        // program first because glUniform calls act on the bound one; a uniform a program lacks
        // has location -1, which GL ignores.
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "viewProjection"), 1, GL_FALSE, glm::value_ptr(vp));
        glUniform3fv(glGetUniformLocation(program, "toLight"), 1, glm::value_ptr(toLight));
        glUniform3fv(glGetUniformLocation(program, "ambient"), 1, glm::value_ptr(ambient));
        glUniform3fv(glGetUniformLocation(program, "sun"), 1, glm::value_ptr(sunColour));
        glUniform3fv(glGetUniformLocation(program, "eye"), 1, glm::value_ptr(eye));
        glUniform3f(glGetUniformLocation(program, "fogColor"), kHaze.r, kHaze.g, kHaze.b);
        // The haze begins at 30 per cent of the far plane and is full at it. Without haze the
        // range starts so far off that hazeAt clamps to 0, which saves having a second shader.
        if (hazy) glUniform2f(glGetUniformLocation(program, "fogRange"), farPlane * 0.3f, farPlane);
        else glUniform2f(glGetUniformLocation(program, "fogRange"), 1e9f, 2e9f);
    };
    useLit(world);
    const GLint modelAt = glGetUniformLocation(world, "model"), colorAt = glGetUniformLocation(world, "color"),
                litAt = glGetUniformLocation(world, "lit"), normalAt = glGetUniformLocation(world, "normalMatrix");
    auto drawShape = [&](const Shape& s) {
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(s.model));
        // The inverse transpose keeps normals at right angles to their faces under uneven scaling,
        // such as that of the flattened plane; the shader brings them back to unit length.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(s.model)));
        glUniformMatrix3fv(normalAt, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform4f(colorAt, s.color.r, s.color.g, s.color.b, s.color.a);
        glUniform1i(litAt, s.lit ? 1 : 0);
        glBindVertexArray(s.mesh->vao);
        glDrawArrays(s.mesh->mode, 0, s.mesh->count);
    };
    // Has to be set for every view, since the UI passes and the drawing of render textures switch
    // it off.
    glEnable(GL_DEPTH_TEST);
    for (const Shape& s : solid) drawShape(s);
    // Runs parallel to models: entry i is the flash of model i.
    std::vector<float> flashes;
    for (const Model* m : models) flashes.push_back(options.looks ? flashOf(app, m->gameObject()) : 0);
    skinned.draw(models, flashes, useLit, options.stats);
    // The models are drawn with programs of their own, so the world program has to be bound again
    // before its uniforms are set.
    glUseProgram(world);
    // The sky after the solid shapes, at the far plane: only the pixels they left bare pay for it.
    if (hazy) {
        drawSky(w, h, vp, eye, forward, farPlane);
        glUseProgram(world);
    }

    // Lines, unlit, in world space.
    glUniform1i(litAt, 0);
    const Mat4 identity(1);
    // The points of a line are already in world space, so the last shape's matrix must be cleared
    // away.
    glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(identity));
    for (LineRenderer* lr : app.findObjectsOfType<LineRenderer>()) {
        if (!lr->isActiveAndEnabled() || lr->positionCount() < 2) continue;
        std::vector<Vec3> points;
        for (int i = 0; i < lr->positionCount(); ++i) points.push_back(lr->worldPosition(i));
        // Uploaded and released within the frame, as the points may differ in the next one. A line
        // of fewer than two points has nothing to draw and was skipped.
        Mesh m = upload(points, GL_LINE_STRIP);
        glUniform4f(colorAt, lr->color.r, lr->color.g, lr->color.b, lr->color.a);
        glBindVertexArray(m.vao);
        glDrawArrays(GL_LINE_STRIP, 0, m.count);
        release(m);
    }

    if (!overlays.empty() || !ghosts.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // See-through shapes are still hidden by solid ones but write no depth, so they cannot cut
        // holes in one another.
        glDepthMask(GL_FALSE);
        // Shadows and marks lie on the ground: pulled towards the eye so that they win its depth.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
        for (const Shape& s : overlays) drawShape(s);
        glDisable(GL_POLYGON_OFFSET_FILL);
        for (const Shape& s : ghosts) drawShape(s);
        // Must be turned on again: glClear obeys the depth mask too, so the next clear would leave
        // old depths in place.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // After the sky, which would otherwise cover what of them is seen against it.
    skinned.drawSeeThrough(useLit, options.stats);
    glBindVertexArray(0);
}

// Draws one rectangle with (x, y) as its bottom left corner. v1 goes to the bottom and v0 to the
// top, as the glyphs need. It writes to whatever array buffer is bound, so uiVao and uiVbo must be
// bound and the colour and mode set first.
void Drawer::Impl::quad(float x, float y, float w, float h, float u0, float v0, float u1, float v1)
{
    const float data[] = {x, y, u0, v1, x + w, y, u1, v1, x + w, y + h, u1, v0,
                          x, y, u0, v1, x + w, y + h, u1, v0, x, y + h, u0, v0};
    glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

// Flat and textured quads in target pixels over what is drawn, blended, with the font bound.
void Drawer::Impl::beginUiPass(int w, int h)
{
    // Depth testing stays off after the pass and drawWorld turns it on again; blending is for the
    // caller to switch off when done.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui);
    glUniform2f(glGetUniformLocation(ui, "target"), static_cast<float>(w), static_cast<float>(h));
    glBindVertexArray(uiVao);
    // Needed besides the vertex array, which does not record this binding: quad's glBufferData
    // goes to the buffer bound here.
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font.texture());
}

// Draws text centred on a point. It sets only colours, so the caller must have begun the UI pass
// and put textured at 1.
void Drawer::Impl::drawText(const std::string& text, float pixels, float centreX, float centreY, const Color& colour)
{
    const float width = font.width(text, pixels);
    // The baseline sits about a third of the text's size below the centre, which places the
    // letters' bodies around it.
    const float baseline = centreY - pixels * 0.35f;
    // A dark copy a little down and right keeps the text readable on any ground.
    const float shadowStep = std::max(1.0f, pixels / 14.0f);
    glUniform4f(glGetUniformLocation(ui, "color"), 0, 0, 0, colour.a * 0.8f);
    for (const Glyph& g : font.layout(text, pixels, centreX - width * 0.5f + shadowStep, baseline - shadowStep))
        quad(g.x, g.y, g.w, g.h, g.u0, g.v0, g.u1, g.v1);
    glUniform4f(glGetUniformLocation(ui, "color"), colour.r, colour.g, colour.b, colour.a);
    for (const Glyph& g : font.layout(text, pixels, centreX - width * 0.5f, baseline))
        quad(g.x, g.y, g.w, g.h, g.u0, g.v0, g.u1, g.v1);
}

void Drawer::Impl::drawWorldTexts(App& app, int w, int h)
{
    // Without a main view this frame the matrix would be an old one.
    if (!mainSeen) return;
    const std::vector<WorldText*> texts = app.findObjectsOfType<WorldText>();
    if (texts.empty()) return;
    beginUiPass(w, h);
    glUniform1i(glGetUniformLocation(ui, "textured"), 1);
    for (const WorldText* t : texts) {
        if (!t->enabled() || t->text.empty()) continue;
        const Vec4 clip = mainViewProjection * Vec4(t->gameObject().transform().position() + t->offset, 1);
        // A point behind the eye has to go before the division, which would mirror it onto the
        // screen.
        if (clip.w <= 0) continue;
        const Vec3 ndc = Vec3(clip) / clip.w;
        // The margin beyond 1 keeps a text whose centre has just left the screen while part of it
        // may still show.
        if (std::abs(ndc.x) > 1.2f || std::abs(ndc.y) > 1.2f) continue;
        // Sizes are given for a target 1080 pixels high, so at 540 a text is drawn half as large
        // and keeps its share of the picture. An ndc.x of 0.5 lands at three quarters of the
        // width.
        drawText(t->text, t->pixels * static_cast<float>(h) / 1080.0f, (ndc.x * 0.5f + 0.5f) * w, (ndc.y * 0.5f + 0.5f) * h, t->color);
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

void Drawer::Impl::drawUi(App& app, int w, int h)
{
    // Items are drawn in the order the layout gives them, with no depth test, so a later one
    // covers an earlier one.
    const std::vector<UiItem> items = layoutUi(app, w, h);
    if (items.empty()) return;
    beginUiPass(w, h);
    const GLint colorAt = glGetUniformLocation(ui, "color"), texturedAt = glGetUniformLocation(ui, "textured");
    for (const UiItem& it : items) {
        const UiRect& r = it.rect;
        switch (it.kind) {
        case UiItem::Kind::Panel:
        case UiItem::Kind::Button:
            if (it.color.a <= 0) break;
            glUniform1i(texturedAt, 0);
            glUniform4f(colorAt, it.color.r, it.color.g, it.color.b, it.color.a);
            // A panel can be partly filled from the left, as a bar: 200 wide with a fill of 0.25
            // draws 50 pixels. A button ignores fill.
            quad(r.x, r.y, r.w * (it.kind == UiItem::Kind::Panel ? it.fill : 1.0f), r.h);
            break;
        case UiItem::Kind::Slider:
            glUniform1i(texturedAt, 0);
            // The grey track goes first at full width, and the filled part is painted over it.
            glUniform4f(colorAt, 0.25f, 0.25f, 0.25f, 1);
            quad(r.x, r.y, r.w, r.h);
            glUniform4f(colorAt, it.color.r, it.color.g, it.color.b, it.color.a);
            quad(r.x, r.y, r.w * it.fill, r.h);
            break;
        case UiItem::Kind::Text: {
            glUniform1i(texturedAt, 1);
            glUniform4f(colorAt, it.color.r, it.color.g, it.color.b, it.color.a);
            const float width = font.width(it.text, it.fontPixels);
            // Centres the text in its rectangle. A text wider than that sticks out equally at both
            // ends, as nothing is clipped or wrapped.
            float penX = r.x + (r.w - width) * 0.5f;
            const float baseline = r.y + r.h * 0.5f - it.fontPixels * 0.35f;
            for (const Glyph& g : font.layout(it.text, it.fontPixels, penX, baseline))
                quad(g.x, g.y, g.w, g.h, g.u0, g.v0, g.u1, g.v1);
            break;
        }
        }
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

void Drawer::Impl::drawCaption(const std::string& text, int w, int h)
{
    // An eighteenth of the height but at least 12 pixels: at 720 the text is 40 high, in a box 60
    // high at the bottom left.
    const float pixels = std::max(12.0f, h / 18.0f);
    const float width = font.width(text, pixels);
    beginUiPass(w, h);
    glUniform1i(glGetUniformLocation(ui, "textured"), 0);
    glUniform4f(glGetUniformLocation(ui, "color"), 0, 0, 0, 0.75f);
    quad(0, 0, width + pixels, pixels * 1.5f);
    glUniform1i(glGetUniformLocation(ui, "textured"), 1);
    // The box is one text size wider than the text, so centring leaves half of that free at each
    // side.
    drawText(text, pixels, (width + pixels) * 0.5f, pixels * 0.75f, Color{1, 1, 1, 1});
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

Drawer::Drawer() : impl_(std::make_unique<Impl>()) {}

// Works after a failed init too, since handles that were not made are still 0 and are skipped or
// ignored by GL.
Drawer::~Drawer()
{
    Impl& d = *impl_;
    release(d.cube);
    release(d.sphere);
    release(d.disc);
    release(d.ring);
    release(d.arrow);
    for (auto& [k, m] : d.capsules) release(m);
    if (d.uiVbo) glDeleteBuffers(1, &d.uiVbo);
    if (d.uiVao) glDeleteVertexArrays(1, &d.uiVao);
    for (auto& [name, t] : d.targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.colour);
        glDeleteRenderbuffers(1, &t.depth);
    }
    if (d.world) glDeleteProgram(d.world);
    if (d.ui) glDeleteProgram(d.ui);
    if (d.sky) glDeleteProgram(d.sky);
}

// Stops at the first step that fails and returns false with the reason in error. What was made by
// then stays in the Impl for the destructor to free.
bool Drawer::init(std::string& error)
{
    Impl& d = *impl_;
    // GLSL wants the version line first, so the shared lighting code can only go in after it.
    d.world = link((std::string("#version 330 core\n") + kLitGlsl + kWorldVertex).c_str(), kWorldFragment, error);
    if (!d.world) return false;
    d.ui = link(kUiVertex, kUiFragment, error);
    if (!d.ui) return false;
    d.sky = link(kSkyVertex, kSkyFragment, error);
    if (!d.sky) return false;
    if (!d.skinned.init(error)) return false;
    if (!d.font.load(error)) return false;
    d.cube = upload(cubePoints());
    d.sphere = upload(spherePoints(12, 16));
    // The counts match discPoints: 24 segments of three points here and 32 of six for the ring
    // below.
    d.disc = upload(discPoints(24), std::vector<Vec3>(24 * 3, Vec3(0, 1, 0)), GL_TRIANGLES);
    d.ring = upload(discPoints(32, 0.78f), std::vector<Vec3>(32 * 6, Vec3(0, 1, 0)), GL_TRIANGLES);
    std::vector<Vec3> arrowAt, arrowNormals;
    arrowPoints(arrowAt, arrowNormals);
    d.arrow = upload(arrowAt, arrowNormals, GL_TRIANGLES);
    glGenVertexArrays(1, &d.uiVao);
    glGenBuffers(1, &d.uiVbo);
    glBindVertexArray(d.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
    glEnableVertexAttribArray(0);
    // Each vertex is four floats, two for the position and two for the texture coordinate, as quad
    // and drawSky write them.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    glUseProgram(d.ui);
    // Setting the sampler once is enough, because a program keeps its uniform values; users of
    // this program bind their texture to unit 0.
    glUniform1i(glGetUniformLocation(d.ui, "glyphs"), 0);
    return true;
}

void Drawer::draw(App& app, int width, int height, const DrawOptions& options)
{
    // The caller's framebuffer need not be 0, so it is remembered here for drawScreenTextures to
    // return to after drawing into its own.
    GLint screen = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
    glViewport(0, 0, width, height);
    glClearColor(0.55f, 0.7f, 0.85f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    impl_->mainSeen = false;
    // The order is what stacks the picture: each step paints over the ones before it, and
    // drawWorldTexts needs the matrix that this call saves.
    impl_->drawWorld(app, app.mainCamera(), width, height, options);
    impl_->drawScreenTextures(app, width, height, options, screen);
    impl_->drawWorldTexts(app, width, height);
    impl_->drawUi(app, width, height);
    if (!options.caption.empty()) impl_->drawCaption(options.caption, width, height);
}

// Returns the target of that name at the given size, made on first use and remade on a change of
// size. When it has to make one it leaves its framebuffer bound, so the caller binds what it needs
// either way.
Drawer::Impl::Target& Drawer::Impl::target(const std::string& name, int w, int h)
{
    Target& t = targets[name];
    if (t.fbo && t.w == w && t.h == h) return t;
    if (t.fbo) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.colour);
        glDeleteRenderbuffers(1, &t.depth);
    }
    t.w = w;
    t.h = h;
    glGenTextures(1, &t.colour);
    glBindTexture(GL_TEXTURE_2D, t.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and a texture without them would count as
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    return t;
}

void Drawer::Impl::drawScreenTextures(App& app, int w, int h, const DrawOptions& options, GLint screenFbo)
{
    if (!options.screenTextures) return;
    const std::vector<ScreenTexture> draws = options.screenTextures(app);
    if (draws.empty()) return;
    // The game gives these rectangles as shares of its screen, so they keep their share of this
    // one whatever its shape (on a narrower screen than the game's, a map fitted by height alone
    // would be cut off at the left).
    const float sx = app.screenWidth() > 0 ? static_cast<float>(w) / app.screenWidth() : 1.0f;
    const float sy = app.screenHeight() > 0 ? static_cast<float>(h) / app.screenHeight() : 1.0f;
    // Serves only the frame's thickness, which should be equal on all four sides even when the two
    // scales differ.
    const float scale = std::min(sx, sy);
    for (const ScreenTexture& d : draws) {
        const Camera* source = nullptr;
        for (Camera* c : app.findObjectsOfType<Camera>())
            if (c->isActiveAndEnabled() && c->targetTexture == d.texture) {
                source = c;
                break;
            }
        // The texture gets as many pixels as the rectangle covers on this target, so it is shown
        // at its own size: a width of 200 at sx = 2 gives 400. At least 1 keeps a thin rectangle
        // from asking for an empty texture.
        const int tw = std::max(1, static_cast<int>(std::lround(d.width * sx)));
        const int th = std::max(1, static_cast<int>(std::lround(d.height * sy)));
        // A texture that no active camera draws to, or a rectangle without area, is skipped.
        if (!source || d.width <= 0 || d.height <= 0) continue;
        Target& t = target(d.texture, tw, th);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glViewport(0, 0, tw, th);
        glClearColor(0.12f, 0.14f, 0.16f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawWorld(app, source, tw, th, options);
        // Back to the caller's framebuffer and full viewport before painting, or the texture would
        // be drawn into itself.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFbo));
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(ui);
        glUniform2f(glGetUniformLocation(ui, "target"), static_cast<float>(w), static_cast<float>(h));
        glUniform4f(glGetUniformLocation(ui, "color"), 1, 1, 1, 1);
        glUniform1i(glGetUniformLocation(ui, "textured"), 2);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, t.colour);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        // Game rectangles run top down; the target bottom up. The texture's rows are bottom up too.
        const float x = d.x * sx, y = h - (d.y + d.height) * sy, rw = d.width * sx, rh = d.height * sy;
        // Passes 1 as v0 and 0 as v1, the reverse of the glyphs, so that the texture's bottom row
        // lands at the bottom. For the flip of y above: on a target 1000 high at scale 1, a
        // rectangle at 20 from the top and 200 high starts at 1000 - 220 = 780.
        quad(x, y, rw, rh, 0, 1, 1, 0);
        // A frame round it, so the map reads as a map and not a hole in the street.
        const float edge = std::max(2.0f, std::round(4.0f * scale));
        glUniform1i(glGetUniformLocation(ui, "textured"), 0);
        glUniform4f(glGetUniformLocation(ui, "color"), kMapBorder.r, kMapBorder.g, kMapBorder.b, kMapBorder.a);
        // The bottom and top strips run the full width with the corners, and the side strips fit
        // between them, so no part of the frame is painted twice.
        quad(x - edge, y - edge, rw + 2 * edge, edge);
        quad(x - edge, y + rh, rw + 2 * edge, edge);
        quad(x - edge, y, edge, rh);
        quad(x + rw, y, edge, rh);
        glBindVertexArray(0);
    }
}

} // namespace dt
