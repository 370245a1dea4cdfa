#pragma once

#include "engine/Component.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dt {

// Draws its object's mesh while enabled; the game shows and hides things through `enabled`.
class Renderer : public Component {
public:
    static constexpr std::string_view kTypeName = "Renderer";
    static void describe(TypeBuilder<Renderer>& t);

    std::string mesh;
    std::string material;
    Color color;   // the material's colour
};

enum class LightType { Directional, Point, Spot };
inline constexpr std::array<EnumName<LightType>, 3> enumNames(LightType)
{
    return {{{LightType::Directional, "Directional"}, {LightType::Point, "Point"}, {LightType::Spot, "Spot"}}};
}

class Light : public Component {
public:
    static constexpr std::string_view kTypeName = "Light";
    static void describe(TypeBuilder<Light>& t);

    LightType type = LightType::Point;
    Color color;
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;
};

// The line drawer: a polyline through its points, in world space or in its object's own space.
class LineRenderer : public Component {
public:
    static constexpr std::string_view kTypeName = "LineRenderer";
    static void describe(TypeBuilder<LineRenderer>& t);

    std::vector<Vec3> positions{Vec3(0, 0, 0), Vec3(0, 0, 1)};
    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color color;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // New points start at the origin; a negative count empties the line.
    void setPositionCount(int n);
    // An index outside the line is ignored (and reads as the origin).
    void SetPosition(int index, const Vec3& v);
    Vec3 GetPosition(int index) const;
    // The point in world space, whichever space the line is in.
    Vec3 worldPosition(int index) const;
};

// A short burst of particles, or a mark on a surface, drawn from the moment its object is shown (a
// spawned copy, or an object made active again) for `life` seconds of game time. Drawing state only:
// each particle's path is a formula of its age and the burst's seed, with no physics body and no draw
// from the game's random numbers, so it never changes what the game does.
class ParticleBurst : public Component {
public:
    static constexpr std::string_view kTypeName = "ParticleBurst";
    static void describe(TypeBuilder<ParticleBurst>& t);

    Color color{1, 1, 1, 1};
    int count = 12;
    float speed = 2;        // metres a second at the start
    float life = 0.6f;      // seconds; a mark with 0 stays
    float size = 0.08f;     // a particle's side, or a mark's width, in metres
    float gravity = 9.81f;  // metres a second squared, downwards
    float spread = 70;      // degrees about the object's up axis; 180 for every direction
    bool mark = false;      // a flat mark across the object's up axis instead of particles

    // When it was last shown, in game seconds, and the seed of its paths.
    double startTime() const { return startTime_; }
    std::uint32_t seed() const { return seed_; }
    // Seconds since it was shown.
    double age() const;

    void onEnable() override;

private:
    double startTime_ = 0;
    std::uint32_t seed_ = 0;
};

// A line of text over its object in the world (a waypoint's distance), drawn at `pixels` high.
class WorldText : public Component {
public:
    static constexpr std::string_view kTypeName = "WorldText";
    static void describe(TypeBuilder<WorldText>& t);

    std::string text;
    Color color{1, 1, 1, 1};
    float pixels = 28;   // on a 1080-pixel-high screen
    Vec3 offset{0, 0.6f, 0};
};

// What the drawing shows of the game's moments and never feeds back: which objects were struck and
// when, and the object the player touched last.
struct LookEvents {
    struct Blow {
        Ref<GameObject> object;
        std::uint64_t frame = 0;
        float share = 0;   // of the struck one's most health
    };
    std::vector<Blow> blows;   // the latest blow of each object still in the scene
    Ref<GameObject> tapped;

    void struck(GameObject& o, std::uint64_t frame, float share);
    // The latest blow on `o`, or null.
    const Blow* blowOn(const GameObject& o) const;
};

LookEvents& lookEvents(App& app);

} // namespace dt
