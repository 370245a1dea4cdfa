/*
 * Binds the drawing components' fields to the names used in scene files and keeps access to the
 * line's points within bounds. The describe functions hand member pointers to the type builder,
 * while the line methods all work on one vector, whose size is the point count.
 */
#include "engine/Render.h"

#include "engine/GameObject.h"

namespace dt {

void Renderer::describe(TypeBuilder<Renderer>& t)
{
    t.summary("Draws its object's mesh while enabled.");
    t.field("mesh", &Renderer::mesh);
    t.field("material", &Renderer::material);
    t.field("color", &Renderer::color);
}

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
    t.property("positionCount", &LineRenderer::positionCount);
    t.field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.field("startWidth", &LineRenderer::startWidth);
    t.field("endWidth", &LineRenderer::endWidth);
    t.field("color", &LineRenderer::color);
}

// The sign is tested before the cast, since a negative int turned into size_t would ask for a huge
// vector. Going from 2 to 4 keeps both points and adds two at the origin.
void LineRenderer::setPositionCount(int n) { positions.resize(n > 0 ? static_cast<std::size_t>(n) : 0, Vec3(0)); }

void LineRenderer::SetPosition(int index, const Vec3& v)
{
    if (index >= 0 && index < positionCount()) positions[static_cast<std::size_t>(index)] = v;
}

Vec3 LineRenderer::GetPosition(int index) const
{
    if (index < 0 || index >= positionCount()) return Vec3(0);
    return positions[static_cast<std::size_t>(index)];
}

Vec3 LineRenderer::worldPosition(int index) const
{
    // A bad index gives the origin, which is still transformed when useWorldSpace is off.
    Vec3 p = GetPosition(index);
    return useWorldSpace ? p : transform().transformPoint(p);
}

} // namespace dt
