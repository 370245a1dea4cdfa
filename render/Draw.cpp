#include "render/Draw.h"

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/physics/PhysicsComponents.h"
#include "render/Font.h"
#include "engine/UiLayout.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace dt {

namespace {

constexpr const char* kWorldVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 model;
uniform mat3 normalMatrix;
uniform mat4 viewProjection;
uniform vec4 color;
uniform vec3 toLight;
uniform int lit;
flat out vec4 shade;
void main() {
    gl_Position = viewProjection * (model * vec4(position, 1.0));
    float d = lit == 1 ? max(dot(normalize(normalMatrix * normal), toLight), 0.0) : 1.0;
    shade = lit == 1 ? vec4(color.rgb * (0.35 + 0.65 * d), color.a) : color;
}
)";

// Flat shading: one shade a face, worked out at its vertices, so each pixel costs next to nothing.
constexpr const char* kWorldFragment = R"(#version 330 core
flat in vec4 shade;
out vec4 fragColor;
void main() { fragColor = shade; }
)";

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

GLuint link(const char* vertex, const char* fragment, std::string& error)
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

struct Mesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
    GLenum mode = GL_TRIANGLES;
};

// Each triangle carries its face's normal, turned away from the origin (every mesh here is convex
// about it); lines carry none.
Mesh upload(const std::vector<Vec3>& points, GLenum mode = GL_TRIANGLES)
{
    std::vector<Vec3> data;
    data.reserve(points.size() * 2);
    for (std::size_t i = 0; i < points.size(); ++i) {
        Vec3 n(0, 1, 0);
        if (mode == GL_TRIANGLES) {
            const std::size_t t = i - i % 3;
            const Vec3 &a = points[t], &b = points[t + 1], &c = points[t + 2];
            const Vec3 cross = glm::cross(b - a, c - a);
            if (glm::length(cross) > 0) n = glm::normalize(cross);
            if (glm::dot(n, a + b + c) < 0) n = -n;
        }
        data.push_back(points[i]);
        data.push_back(n);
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
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(Vec3), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(Vec3), reinterpret_cast<void*>(sizeof(Vec3)));
    glBindVertexArray(0);
    return m;
}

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
    auto at = [&](int ring, int seg) {
        const float theta = static_cast<float>(M_PI) * ring / rings;
        const float phi = 2.0f * static_cast<float>(M_PI) * seg / segments;
        Vec3 p(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        p.y += p.y >= 0 ? stretch : -stretch;
        return p;
    };
    std::vector<Vec3> out;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const Vec3 a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
            if (r > 0) out.insert(out.end(), {a, b, d});
            if (r < rings - 1) out.insert(out.end(), {b, c, d});
        }
    return out;
}

struct Shape {
    const Mesh* mesh;
    Mat4 model;
    Color color;
};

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

struct Drawer::Impl {
    GLuint world = 0, ui = 0;
    Mesh cube, sphere;
    std::unordered_map<int, Mesh> capsules;   // by stretch in hundredths of the radius
    GLuint uiVao = 0, uiVbo = 0;
    Font font;

    const Mesh& capsule(float radius, float height)
    {
        const float stretch = radius > 0 ? std::max(0.0f, height * 0.5f - radius) / radius : 0.0f;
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
    std::unordered_map<std::string, Target> targets;

    void collect(App& app, const Camera* cam, const DrawOptions& options, std::vector<Shape>& solid, std::vector<Shape>& ghosts);
    void drawWorld(App& app, const Camera* cam, int w, int h, const DrawOptions& options);
    void drawScreenTextures(App& app, int w, int h, const DrawOptions& options, GLint screenFbo);
    Target& target(const std::string& name, int w, int h);
    void drawUi(App& app, int w, int h);
    void quad(float x, float y, float w, float h, float u0 = 0, float v0 = 0, float u1 = 0, float v1 = 0);
};

void Drawer::Impl::collect(App& app, const Camera* cam, const DrawOptions& options, std::vector<Shape>& solid,
                           std::vector<Shape>& ghosts)
{
    const int uiLayer = app.layerNamed("UI");
    // A camera with culling layers sees only those.
    std::vector<int> seen;
    if (cam)
        for (const std::string& name : cam->cullingLayers) seen.push_back(app.layerNamed(name));
    auto culled = [&](const GameObject& o) {
        return !seen.empty() && std::find(seen.begin(), seen.end(), o.layer()) == seen.end();
    };
    auto colourOf = [](const GameObject& o) {
        const Renderer* r = o.getComponent<Renderer>();
        return r ? r->color : tagColor(o.tag());
    };
    auto hidden = [&](const GameObject& o) {
        const Renderer* r = o.getComponent<Renderer>();
        return o.layer() == uiLayer || culled(o) || (r && !r->enabled());
    };
    auto place = [&](const Collider& c, const Mesh& mesh, const Mat4& local) {
        const GameObject& o = c.gameObject();
        if (!c.isActiveAndEnabled() || hidden(o)) return;
        // A trigger volume shows only with a renderer of its own (a laser beam), or when debugging.
        const Renderer* r = o.getComponent<Renderer>();
        if (c.isTrigger && !options.debugDraw && !(r && r->enabled())) return;
        Shape s{&mesh, o.transform().localToWorld() * glm::translate(Mat4(1), c.center) * local, colourOf(o)};
        if (c.isTrigger && !(r && r->enabled())) {
            s.color.a = 0.25f;
            ghosts.push_back(s);
        } else {
            solid.push_back(s);
        }
    };
    for (BoxCollider* b : app.findObjectsOfType<BoxCollider>()) place(*b, cube, glm::scale(Mat4(1), b->size));
    for (SphereCollider* s : app.findObjectsOfType<SphereCollider>()) place(*s, sphere, glm::scale(Mat4(1), Vec3(s->radius)));
    for (CapsuleCollider* c : app.findObjectsOfType<CapsuleCollider>()) {
        Mat4 turn(1);
        if (c->direction == 0) turn = glm::rotate(Mat4(1), glm::radians(90.0f), Vec3(0, 0, 1));
        if (c->direction == 2) turn = glm::rotate(Mat4(1), glm::radians(90.0f), Vec3(1, 0, 0));
        place(*c, capsule(c->radius, c->height), turn * glm::scale(Mat4(1), Vec3(c->radius)));
    }
    // A renderer on an object without a collider shows its mesh at the object's own size.
    for (Renderer* r : app.findObjectsOfType<Renderer>()) {
        const GameObject& o = r->gameObject();
        if (!r->enabled() || o.layer() == uiLayer || culled(o) || o.getComponent<Collider>()) continue;
        const Mesh* mesh = &cube;
        Mat4 local(1);
        if (r->mesh == "Sphere") {
            mesh = &sphere;
            local = glm::scale(Mat4(1), Vec3(0.5f));
        } else if (r->mesh == "Capsule") {
            mesh = &capsule(0.5f, 2.0f);
            local = glm::scale(Mat4(1), Vec3(0.5f));
        } else if (r->mesh == "Plane") {
            local = glm::scale(Mat4(1), Vec3(10, 0.01f, 10));
        }
        solid.push_back({mesh, o.transform().localToWorld() * local, r->color});
    }
}

void Drawer::Impl::drawWorld(App& app, const Camera* cam, int w, int h, const DrawOptions& options)
{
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
    const float aspect = h > 0 ? static_cast<float>(w) / h : 1.0f;
    const Mat4 view = glm::lookAtLH(eye, eye + forward, up);
    const Mat4 projection = ortho ? glm::orthoLH_NO(-orthoSize * aspect, orthoSize * aspect, -orthoSize, orthoSize, nearPlane, farPlane)
                                  : glm::perspectiveLH_NO(glm::radians(fov), aspect, nearPlane, farPlane);
    const Mat4 vp = projection * view;

    Vec3 toLight = glm::normalize(Vec3(-0.4f, 1.0f, -0.3f));
    for (Light* l : app.findObjectsOfType<Light>())
        if (l->enabled() && l->type == LightType::Directional) {
            toLight = -l->gameObject().transform().forward();
            break;
        }

    std::vector<Shape> solid, ghosts;
    collect(app, cam, options, solid, ghosts);

    glUseProgram(world);
    glUniformMatrix4fv(glGetUniformLocation(world, "viewProjection"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3fv(glGetUniformLocation(world, "toLight"), 1, glm::value_ptr(toLight));
    const GLint modelAt = glGetUniformLocation(world, "model"), colorAt = glGetUniformLocation(world, "color"),
                litAt = glGetUniformLocation(world, "lit"), normalAt = glGetUniformLocation(world, "normalMatrix");
    auto drawShape = [&](const Shape& s) {
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(s.model));
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(s.model)));
        glUniformMatrix3fv(normalAt, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform4f(colorAt, s.color.r, s.color.g, s.color.b, s.color.a);
        glBindVertexArray(s.mesh->vao);
        glDrawArrays(s.mesh->mode, 0, s.mesh->count);
    };
    glEnable(GL_DEPTH_TEST);
    glUniform1i(litAt, 1);
    for (const Shape& s : solid) drawShape(s);

    // Lines, unlit, in world space.
    glUniform1i(litAt, 0);
    const Mat4 identity(1);
    glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(identity));
    for (LineRenderer* lr : app.findObjectsOfType<LineRenderer>()) {
        if (!lr->isActiveAndEnabled() || lr->positionCount() < 2) continue;
        std::vector<Vec3> points;
        for (int i = 0; i < lr->positionCount(); ++i) points.push_back(lr->worldPosition(i));
        Mesh m = upload(points, GL_LINE_STRIP);
        glUniform4f(colorAt, lr->color.r, lr->color.g, lr->color.b, lr->color.a);
        glBindVertexArray(m.vao);
        glDrawArrays(GL_LINE_STRIP, 0, m.count);
        release(m);
    }

    if (!ghosts.empty()) {
        glUniform1i(litAt, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Shape& s : ghosts) drawShape(s);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
}

void Drawer::Impl::quad(float x, float y, float w, float h, float u0, float v0, float u1, float v1)
{
    const float data[] = {x, y, u0, v1, x + w, y, u1, v1, x + w, y + h, u1, v0,
                          x, y, u0, v1, x + w, y + h, u1, v0, x, y + h, u0, v0};
    glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void Drawer::Impl::drawUi(App& app, int w, int h)
{
    const std::vector<UiItem> items = layoutUi(app, w, h);
    if (items.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui);
    glUniform2f(glGetUniformLocation(ui, "target"), static_cast<float>(w), static_cast<float>(h));
    const GLint colorAt = glGetUniformLocation(ui, "color"), texturedAt = glGetUniformLocation(ui, "textured");
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font.texture());
    for (const UiItem& it : items) {
        const UiRect& r = it.rect;
        switch (it.kind) {
        case UiItem::Kind::Panel:
        case UiItem::Kind::Button:
            if (it.color.a <= 0) break;
            glUniform1i(texturedAt, 0);
            glUniform4f(colorAt, it.color.r, it.color.g, it.color.b, it.color.a);
            quad(r.x, r.y, r.w * (it.kind == UiItem::Kind::Panel ? it.fill : 1.0f), r.h);
            break;
        case UiItem::Kind::Slider:
            glUniform1i(texturedAt, 0);
            glUniform4f(colorAt, 0.25f, 0.25f, 0.25f, 1);
            quad(r.x, r.y, r.w, r.h);
            glUniform4f(colorAt, it.color.r, it.color.g, it.color.b, it.color.a);
            quad(r.x, r.y, r.w * it.fill, r.h);
            break;
        case UiItem::Kind::Text: {
            glUniform1i(texturedAt, 1);
            glUniform4f(colorAt, it.color.r, it.color.g, it.color.b, it.color.a);
            const float width = font.width(it.text, it.fontPixels);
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

Drawer::Drawer() : impl_(std::make_unique<Impl>()) {}

Drawer::~Drawer()
{
    Impl& d = *impl_;
    release(d.cube);
    release(d.sphere);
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
}

bool Drawer::init(std::string& error)
{
    Impl& d = *impl_;
    d.world = link(kWorldVertex, kWorldFragment, error);
    if (!d.world) return false;
    d.ui = link(kUiVertex, kUiFragment, error);
    if (!d.ui) return false;
    if (!d.font.load(error)) return false;
    d.cube = upload(cubePoints());
    d.sphere = upload(spherePoints(12, 16));
    glGenVertexArrays(1, &d.uiVao);
    glGenBuffers(1, &d.uiVbo);
    glBindVertexArray(d.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    glUseProgram(d.ui);
    glUniform1i(glGetUniformLocation(d.ui, "glyphs"), 0);
    return true;
}

void Drawer::draw(App& app, int width, int height, const DrawOptions& options)
{
    GLint screen = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
    glViewport(0, 0, width, height);
    glClearColor(0.55f, 0.7f, 0.85f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    impl_->drawWorld(app, app.mainCamera(), width, height, options);
    impl_->drawScreenTextures(app, width, height, options, screen);
    impl_->drawUi(app, width, height);
}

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
    // The game's screen fitted to the target's height, as the UI is.
    const float scale = app.screenHeight() > 0 ? static_cast<float>(h) / app.screenHeight() : 1.0f;
    const float left = w * 0.5f - app.screenWidth() * 0.5f * scale;
    for (const ScreenTexture& d : draws) {
        const Camera* source = nullptr;
        for (Camera* c : app.findObjectsOfType<Camera>())
            if (c->isActiveAndEnabled() && c->targetTexture == d.texture) {
                source = c;
                break;
            }
        const int tw = std::max(1, static_cast<int>(std::lround(d.width * scale)));
        const int th = std::max(1, static_cast<int>(std::lround(d.height * scale)));
        if (!source || d.width <= 0 || d.height <= 0) continue;
        Target& t = target(d.texture, tw, th);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glViewport(0, 0, tw, th);
        glClearColor(0.12f, 0.14f, 0.16f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawWorld(app, source, tw, th, options);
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
        quad(left + d.x * scale, h - (d.y + d.height) * scale, d.width * scale, d.height * scale, 0, 1, 1, 0);
        glBindVertexArray(0);
    }
}

} // namespace dt
