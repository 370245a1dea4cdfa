#pragma once

#include "engine/Component.h"

#include <array>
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

} // namespace dt
