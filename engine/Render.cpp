/*
 * Publishes the fields of five drawable component types to the registry and keeps the small amount
 * of state that drawing reads from them. Registry::add runs each describe once per type, and from
 * then on the field names given here are the keys of scene files. At run time a burst stamps its
 * start and seed when enabled, and age() measures from that stamp. Blows are written by struck()
 * and looked up by blowOn() in one list.
 */
#include "engine/Render.h"

#include "engine/App.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <cstring>

namespace dt {

void Renderer::describe(TypeBuilder<Renderer>& t)
{
    t.summary("Draws its object's mesh while enabled.");
    t.field("mesh", &Renderer::mesh);
    t.field("material", &Renderer::material);
    t.field("color", &Renderer::color);
}

// lightType loads from a name or an integer, so "Spot" and 2 give the same light.
void Light::describe(TypeBuilder<Light>& t)
{
    t.summary("A light: directional, point or spot.");
    // "type" names the component in a scene file, so the light's kind goes by another name.
    t.field("lightType", &Light::type);
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("range", &Light::range);
    t.field("spotAngle", &Light::spotAngle);
}

void LineRenderer::describe(TypeBuilder<LineRenderer>& t)
{
    t.summary("The line drawer: a line through its positions (aim lines).");
    t.field("positions", &LineRenderer::positions);
    // With a getter alone this is read-only: a scene sets the length by listing positions. Its
    // listed default is 0, though a new line has two points.
    t.property("positionCount", &LineRenderer::positionCount);
    t.field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.field("startWidth", &LineRenderer::startWidth);
    t.field("endWidth", &LineRenderer::endWidth);
    t.field("color", &LineRenderer::color);
}

// Points that remain keep their values: going from 2 to 4 appends two origins, going back to 1
// drops the tail.
void LineRenderer::setPositionCount(int n) { positions.resize(n > 0 ? static_cast<std::size_t>(n) : 0, Vec3(0)); }

void LineRenderer::SetPosition(int index, const Vec3& v)
{
    // The line never grows here: with 2 points, index 2 is ignored. The test precedes the cast
    // because a negative index would become a huge one.
    if (index >= 0 && index < positionCount()) positions[static_cast<std::size_t>(index)] = v;
}

Vec3 LineRenderer::GetPosition(int index) const
{
    if (index < 0 || index >= positionCount()) return Vec3(0);
    return positions[static_cast<std::size_t>(index)];
}

Vec3 LineRenderer::worldPosition(int index) const
{
    Vec3 p = GetPosition(index);
    return useWorldSpace ? p : transform().transformPoint(p);
}

void ParticleBurst::describe(TypeBuilder<ParticleBurst>& t)
{
    t.summary("A burst of particles (blood, sparks, spray) or a mark on a surface, drawn from the moment its object "
              "is shown for life seconds: count particles of size metres leave at speed along the object's up axis, "
              "within spread degrees of it, and fall with gravity. With mark, a flat mark of size metres across the "
              "up axis fades over life (a life of 0 keeps it). Drawing only: it changes nothing in the game.");
    t.field("color", &ParticleBurst::color);
    t.field("count", &ParticleBurst::count);
    t.field("speed", &ParticleBurst::speed);
    t.field("life", &ParticleBurst::life);
    t.field("size", &ParticleBurst::size);
    t.field("gravity", &ParticleBurst::gravity);
    t.field("spread", &ParticleBurst::spread);
    t.field("mark", &ParticleBurst::mark);
}

void ParticleBurst::onEnable()
{
    // Runs again at each enabling, so a reshown burst starts over at age 0 with a new seed.
    startTime_ = app().time().time();
    // From where and when it was shown, so that two bursts side by side differ and a replay matches.
    const Vec3 p = transform().position();
    // A 32-bit FNV-1a hash; unsigned multiplication wraps, as the hash needs.
    std::uint32_t h = 2166136261u;
    auto mix = [&h](const void* data, std::size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 16777619u;
    };
    const std::uint64_t frame = app().time().frame();
    // Raw bytes go in, position before frame; swapping the two calls would change every seed.
    mix(&p, sizeof p);
    mix(&frame, sizeof frame);
    seed_ = h;
}

double ParticleBurst::age() const { return app().time().time() - startTime_; }

void WorldText::describe(TypeBuilder<WorldText>& t)
{
    t.summary("A line of text drawn over its object in the world, offset metres above it, pixels high on a "
              "1080-pixel-high screen.");
    t.field("text", &WorldText::text);
    t.field("color", &WorldText::color);
    t.field("pixels", &WorldText::pixels);
    t.field("offset", &WorldText::offset);
}

void LookEvents::struck(GameObject& o, std::uint64_t frame, float share)
{
    // Forget the objects that are gone, so that the list stays as short as the scene's cast.
    std::erase_if(blows, [](const Blow& b) { return !b.object; });
    for (Blow& b : blows)
        if (b.object.get() == &o) {
            b.frame = frame;
            b.share = share;
            return;
        }
    // First blow on this object; later ones overwrite the entry, keeping one per object.
    blows.push_back({Ref<GameObject>(&o), frame, share});
}

const LookEvents::Blow* LookEvents::blowOn(const GameObject& o) const
{
    // The result points into blows, so a later struck() may move or erase it; use it at once.
    for (const Blow& b : blows)
        if (b.object.get() == &o) return &b;
    return nullptr;
}

LookEvents& lookEvents(App& app) { return app.shared<LookEvents>(); }

} // namespace dt
