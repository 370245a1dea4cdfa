/*
 * Builds flat-shaded convex solids into a Model. A taper or prism is a ring of corners at each
 * end, both closed by face() and joined by four-cornered sides; a box is a taper with equal ends.
 * Faces of one material collect in one primitive, whatever their joint, so the materials must be
 * in the model before the first shape. Because face() works out normal and winding from a point
 * inside the solid, callers may list corners either way round.
 */
#include "tools/models/Shapes.h"

#include <cassert>
#include <cmath>

namespace models {

namespace {

// The two unit vectors across an axis, in x, y, z order.
struct Across {
    glm::vec3 u, v;
};

// u cross v is +x for X and +z for Z but -y for Y; face() evens out the difference in winding.
Across across(Axis axis)
{
    if (axis == Axis::X) {
        return {{0, 1, 0}, {0, 0, 1}};
    }
    if (axis == Axis::Y) {
        return {{1, 0, 0}, {0, 0, 1}};
    }
    return {{1, 0, 0}, {0, 1, 0}};
}

} // namespace

int Model::joint(const std::string& name) const
{
    for (std::size_t i = 0; i < joints.size(); ++i) {
        if (joints[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Finish with the reference before asking for another material, since adding a primitive may move
// the earlier ones.
Primitive& Shapes::primitive(int material)
{
    assert(material >= 0 && material < static_cast<int>(model_.materials.size()));
    for (Primitive& p : model_.primitives) {
        if (p.material == material) {
            return p;
        }
    }
    model_.primitives.push_back({material, {}, {}});
    return model_.primitives.back();
}

void Shapes::face(Primitive& p, int joint, const std::vector<glm::vec3>& corners, glm::vec3 inside)
{
    glm::vec3 centre(0);
    for (const glm::vec3& c : corners) {
        centre += c;
    }
    centre /= static_cast<float>(corners.size());
    // The first three corners must not lie on one line, or the normal has no length to divide by;
    // a shape of zero thickness breaks this.
    glm::vec3 n = glm::normalize(glm::cross(corners[1] - corners[0], corners[2] - corners[0]));
    // At a box's low x end the ring gives n = +x while centre - inside points to -x, so the face
    // is flipped.
    const bool flip = glm::dot(n, centre - inside) < 0;
    if (flip) {
        n = -n;
    }
    // Indices are 16-bit, and the limit counts all shapes of one material together.
    assert(p.vertices.size() + corners.size() < 65536);
    const auto first = static_cast<std::uint16_t>(p.vertices.size());
    for (const glm::vec3& c : corners) {
        p.vertices.push_back({c, n, joint});
    }
    // A fan, counter-clockwise seen from outside.
    for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
        const auto b = static_cast<std::uint16_t>(first + i);
        const auto c = static_cast<std::uint16_t>(first + i + 1);
        p.indices.push_back(first);
        p.indices.push_back(flip ? c : b);
        p.indices.push_back(flip ? b : c);
    }
}

void Shapes::box(int joint, int material, glm::vec3 lo, glm::vec3 hi)
{
    const glm::vec3 mid = (lo + hi) * 0.5f;
    // These are the full y and z sizes; the call below halves them.
    const glm::vec2 half(hi.y - lo.y, hi.z - lo.z);
    taper(joint, material, Axis::X, {lo.x, mid.y, mid.z}, {hi.x, mid.y, mid.z}, half * 0.5f, half * 0.5f);
}

void Shapes::taper(int joint, int material, Axis axis, glm::vec3 from, glm::vec3 to, glm::vec2 halfFrom,
                   glm::vec2 halfTo)
{
    const auto [u, v] = across(axis);
    auto ring = [&](glm::vec3 c, glm::vec2 h) {
        return std::vector<glm::vec3>{c - u * h.x - v * h.y, c + u * h.x - v * h.y, c + u * h.x + v * h.y,
                                      c - u * h.x + v * h.y};
    };
    const std::vector<glm::vec3> a = ring(from, halfFrom);
    const std::vector<glm::vec3> b = ring(to, halfTo);
    const glm::vec3 inside = (from + to) * 0.5f;
    Primitive& p = primitive(material);
    face(p, joint, a, inside);
    face(p, joint, b, inside);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        // Edges a[i]a[j] and b[i]b[j] are parallel, so the side stays flat even when the ends
        // differ in size.
        face(p, joint, {a[i], a[j], b[j], b[i]}, inside);
    }
}

void Shapes::prism(int joint, int material, Axis axis, glm::vec3 from, glm::vec3 to, float radius, int sides)
{
    const auto [u, v] = across(axis);
    std::vector<glm::vec3> a, b;
    const double pi = 3.14159265358979323846;
    // Corners lie further out than the flats: radius 0.34 with 8 sides puts them at about 0.368.
    // It takes at least three sides.
    const double corner = radius / std::cos(pi / sides);
    for (int i = 0; i < sides; ++i) {
        // Half a step round, so that a wheel stands on a flat face rather than a corner.
        const double t = (i + 0.5) * 2.0 * pi / sides;
        const glm::vec3 r = u * static_cast<float>(std::cos(t) * corner) + v * static_cast<float>(std::sin(t) * corner);
        a.push_back(from + r);
        b.push_back(to + r);
    }
    const glm::vec3 inside = (from + to) * 0.5f;
    Primitive& p = primitive(material);
    face(p, joint, a, inside);
    face(p, joint, b, inside);
    for (int i = 0; i < sides; ++i) {
        const int j = (i + 1) % sides;
        face(p, joint, {a[i], a[j], b[j], b[i]}, inside);
    }
}

} // namespace models
