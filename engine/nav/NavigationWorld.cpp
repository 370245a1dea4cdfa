/*
 * Turns a level's static colliders into a Detour navigation mesh and walks agents over it.
 * Colliders become outward-wound triangles; sceneLoaded() tries a baked mesh first, else runs the
 * Recast stages, and both ways end in adopt(). An agent's place is its corridor, filled by
 * place(), plan() and steer() in that order, since each needs what the one before left. In a step,
 * track() squares the corridor with the object, then advance() or the shared crowd picks a point
 * and moveTo() applies it. A new mesh voids the polygon references in corridors and crowd, so
 * build() clears the states and stepCrowd() makes a new crowd.
 */
#include "engine/nav/NavigationWorld.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Value.h"
#include "engine/nav/AgentCrowd.h"
#include "engine/Files.h"
#include "engine/nav/BakedMesh.h"
#include "engine/nav/NavAgentState.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsComponents.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#include <Recast.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace dt {

namespace {

using nav::kMaxCorners;
using nav::kMaxPath;
// Size of the query's node pool. A search that runs out of nodes still gives a path to the best
// node found, which plan() and findPath() treat like a goal out of reach.
constexpr int kMaxSearchNodes = 8192;
// A grid larger than this would take more memory than a level is worth; such settings are refused.
constexpr long long kMaxGridCells = 3000LL * 3000LL;
// build() sets this bit on the polygons to walk on, and the query filter lets through only
// polygons that carry it.
constexpr unsigned short kWalkableFlag = 1;

// Distance on the ground plane; height is left out, so points above one another count as 0 apart.
float distance2D(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
Vec3 toVec(const float* p) { return Vec3(p[0], p[1], p[2]); }

// One row of the settings table. check() and read() both go through it, so a value that is
// reported is also one that is not taken over.
struct Setting {
    const char* key;
    float NavMeshSettings::*member;
    float low;           // smallest allowed value
    // False makes the lower bound strict: a cellSize of 0 is refused because it is divided by,
    // while an agentRadius of 0 is allowed.
    bool lowIncluded;
    float high;          // largest allowed (infinity: none)
};

constexpr float kNoLimit = INFINITY;
// The order here is the order of the known names in check()'s message for an unknown key.
const std::array<Setting, 6> kSettings{{
    {"cellSize", &NavMeshSettings::cellSize, 0.0f, false, kNoLimit},
    {"cellHeight", &NavMeshSettings::cellHeight, 0.0f, false, kNoLimit},
    {"agentRadius", &NavMeshSettings::agentRadius, 0.0f, true, kNoLimit},
    {"agentHeight", &NavMeshSettings::agentHeight, 0.0f, false, kNoLimit},
    {"maxClimb", &NavMeshSettings::maxClimb, 0.0f, true, kNoLimit},
    {"maxSlope", &NavMeshSettings::maxSlope, 0.0f, true, 90.0f},
}};

// Why a value cannot be used for a setting, or "".
std::string problemOf(const Setting& s, const Json& v)
{
    if (!v.is_number()) return "expected a number, got " + codec::jsonTypeName(v);
    // Compared as a double before narrowing: 1e39 is finite as a double but would become infinity
    // in the float member.
    double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return "expected a finite number, got " + v.dump();
    // For cellSize 0 this tests 0 <= 0 and refuses; for agentRadius 0 it tests 0 < 0 and accepts.
    bool tooLow = s.lowIncluded ? d < s.low : d <= s.low;
    if (tooLow || d > s.high) {
        std::string range = std::string(s.lowIncluded ? "at least " : "more than ") + formatNumber(s.low);
        // Only a row with a finite upper limit gets the two-sided wording, so a maxSlope of 95 is
        // told the range from 0 to 90.
        if (std::isfinite(s.high)) range = "from " + formatNumber(s.low) + " to " + formatNumber(s.high);
        return "must be " + range + ", got " + formatNumber(d);
    }
    return "";
}

// The free function is part of the type, so the deleter holds no data, and each early return in
// build() gives back what Recast allocated so far.
template <class T, void (*Free)(T*)>
struct RcDeleter {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourPtr = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

} // namespace


// ---- settings ------------------------------------------------------------------------------------

void NavMeshSettings::check(const Json& navmesh, const std::function<void(const std::string&, const std::string&)>& report)
{
    const std::string base = "/settings/navmesh";
    // A scene without navmesh settings is in order and runs on the defaults.
    if (navmesh.is_null()) return;
    if (!navmesh.is_object()) {
        report(base, "expected an object of navmesh settings, got " + codec::jsonTypeName(navmesh));
        return;
    }
    // Goes on after a problem, so one pass reports each bad key and not just the first.
    for (auto it = navmesh.begin(); it != navmesh.end(); ++it) {
        auto s = std::find_if(kSettings.begin(), kSettings.end(), [&](const Setting& k) { return it.key() == k.key; });
        if (s == kSettings.end()) {
            std::string known;
            for (const auto& k : kSettings) known += (known.empty() ? "" : ", ") + std::string(k.key);
            report(base + "/" + it.key(), "unknown navmesh setting \"" + it.key() + "\" (known: " + known + ")");
            continue;
        }
        std::string why = problemOf(*s, it.value());
        if (!why.empty()) report(base + "/" + it.key(), why);
    }
    // read() puts defaults in place of bad values, so the combinations are judged on the numbers
    // that build() will really use.
    for (const auto& [key, why] : read(navmesh).combinationProblems()) {
        // At the setting the file gave: the size, else the cell it is measured in.
        const std::string cell = key == "agentRadius" ? "cellSize" : "cellHeight";
        // With only cellSize given and too small for the default agentRadius, the report points at
        // cellSize, since agentRadius does not appear in the file.
        report(navmesh.contains(key) ? base + "/" + key : navmesh.contains(cell) ? base + "/" + cell : base, why);
    }
}

// Finds values that are fine alone but not together. An agentRadius of 0.6 with a cellSize of
// 0.004 is 150 cells and is refused. The radius limit is about half the others because erosion
// counts two units a cell: 127 cells make 254, which still fits a byte.
std::vector<std::pair<std::string, std::string>> NavMeshSettings::combinationProblems() const
{
    // Recast keeps distances to walls and clearances in bytes.
    std::vector<std::pair<std::string, std::string>> out;
    auto cells = [](float size, float cell) { return static_cast<double>(size) / static_cast<double>(cell); };
    if (cells(agentRadius, cellSize) > 127.0)
        out.emplace_back("agentRadius", formatNumber(agentRadius) + " is more than 127 cells of cellSize " + formatNumber(cellSize));
    if (cells(agentHeight, cellHeight) > 255.0)
        out.emplace_back("agentHeight", formatNumber(agentHeight) + " is more than 255 cells of cellHeight " + formatNumber(cellHeight));
    if (cells(maxClimb, cellHeight) > 255.0)
        out.emplace_back("maxClimb", formatNumber(maxClimb) + " is more than 255 cells of cellHeight " + formatNumber(cellHeight));
    return out;
}

// Never fails: a missing, unknown or unusable value leaves the member at its default. Telling the
// user about it is check()'s part.
NavMeshSettings NavMeshSettings::read(const Json& navmesh)
{
    NavMeshSettings out;
    if (!navmesh.is_object()) return out;
    for (const auto& s : kSettings) {
        auto it = navmesh.find(s.key);
        if (it == navmesh.end() || !problemOf(s, *it).empty()) continue;
        out.*s.member = it->get<float>();
        // Set only for a usable value from the scene. sceneLoaded() treats a radius larger than
        // the level as a fault only when it was given, not when it is the default.
        if (s.member == &NavMeshSettings::agentRadius) out.radiusGiven = true;
    }
    return out;
}

// ---- geometry ------------------------------------------------------------------------------------

void NavGeometry::addTriangle(const Vec3& a, const Vec3& b, const Vec3& c)
{
    // The vertex array is flat, three floats a vertex, so its size over 3 is the index of the
    // first new vertex. Vertices are not shared between triangles: a box's 12 triangles store 36.
    int base = static_cast<int>(vertices.size() / 3);
    for (const Vec3* v : {&a, &b, &c}) {
        vertices.push_back(v->x);
        vertices.push_back(v->y);
        vertices.push_back(v->z);
    }
    triangles.push_back(base);
    triangles.push_back(base + 1);
    triangles.push_back(base + 2);
}

namespace {

// Adds a triangle of a convex shape wound so that Recast sees its outer side (normal away from the
// shape's centre), which is what decides whether its top counts as ground.
void addOutward(NavGeometry& g, const Vec3& centre, const Vec3& a, const Vec3& b, const Vec3& c)
{
    // Example with the centre at the origin and a top face of a=(0,1,0), b=(1,1,0), c=(0,1,1): the
    // normal is (0,-1,0), its dot product with the middle of the triangle is -1, so b and c are
    // swapped and the face looks up.
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, (a + b + c) / 3.0f - centre) >= 0) g.addTriangle(a, b, c);
    else g.addTriangle(a, c, b);
}

// Fills the inside of each convex solid with unwalkable spans, column by column: Recast sees only
// surfaces, and would take the ground inside a closed box for a floor under a high ceiling.
void fillSolids(rcContext& ctx, rcHeightfield& hf, const NavGeometry& g, int mergeThreshold)
{
    const float* v = g.vertices.data();
    auto vert = [&](int tri, int k) {
        // From triangle and corner to a vertex index, and from there to the first of its three
        // floats.
        const float* p = v + static_cast<std::size_t>(g.triangles[static_cast<std::size_t>(tri) * 3 + static_cast<std::size_t>(k)]) * 3;
        return Vec3(p[0], p[1], p[2]);
    };
    const float ics = 1.0f / hf.cs, ich = 1.0f / hf.ch;
    // Each entry is a half-open range of triangles that together enclose one convex solid.
    // Convexity is what allows a single span from entry to exit in each column.
    for (const auto& [first, end] : g.solids) {
        Vec3 lo(INFINITY), hi(-INFINITY);
        for (int t = first; t < end; ++t)
            for (int k = 0; k < 3; ++k) {
                lo = glm::min(lo, vert(t, k));
                hi = glm::max(hi, vert(t, k));
            }
        // The columns the solid's bounds touch, cut to the grid. With 0.3 m cells, a solid from
        // 1.0 to 2.0 m off the grid's edge covers columns 3 to 6. Bounding them matters because
        // each column tests all triangles of the solid.
        const int x0 = std::max(0, static_cast<int>(std::floor((lo.x - hf.bmin[0]) * ics)));
        const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((hi.x - hf.bmin[0]) * ics)));
        const int z0 = std::max(0, static_cast<int>(std::floor((lo.z - hf.bmin[2]) * ics)));
        const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((hi.z - hf.bmin[2]) * ics)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                // Where the vertical line through the cell's centre enters and leaves the solid.
                const float px = hf.bmin[0] + (static_cast<float>(x) + 0.5f) * hf.cs;
                const float pz = hf.bmin[2] + (static_cast<float>(z) + 0.5f) * hf.cs;
                float ymin = INFINITY, ymax = -INFINITY;
                for (int t = first; t < end; ++t) {
                    const Vec3 a = vert(t, 0), b = vert(t, 1), c = vert(t, 2);
                    // Twice the signed area of the triangle seen from above; near zero it stands
                    // upright and the division below would blow up.
                    const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
                    if (std::abs(d) < 1e-9f) continue;   // a wall seen edge on
                    // Barycentric weights of the column's centre in the triangle's x/z outline.
                    // They add up to 1, and the centre lies inside when none is negative.
                    const float l1 = ((b.z - c.z) * (px - c.x) + (c.x - b.x) * (pz - c.z)) / d;
                    const float l2 = ((c.z - a.z) * (px - c.x) + (a.x - c.x) * (pz - c.z)) / d;
                    const float l3 = 1.0f - l1 - l2;
                    // A little slack, so that a centre exactly on the diagonal between two
                    // triangles is not lost by both through rounding.
                    constexpr float kEdge = -1e-5f;
                    if (l1 < kEdge || l2 < kEdge || l3 < kEdge) continue;
                    // The same weights give the height at which the vertical line crosses the
                    // triangle.
                    const float y = l1 * a.y + l2 * b.y + l3 * c.y;
                    ymin = std::min(ymin, y);
                    ymax = std::max(ymax, y);
                }
                // Written as a negation to cover a column that hit nothing (infinity against minus
                // infinity) as well as a solid without thickness.
                if (!(ymin < ymax)) continue;
                // Rounded outward to whole cells: with 0.2 m cells, 0.05 to 0.45 m above the
                // grid's floor becomes span 0 to 3. The smin + 1 below keeps a very thin solid
                // from giving an empty span.
                const int smin = std::clamp(static_cast<int>(std::floor((ymin - hf.bmin[1]) * ich)), 0, RC_SPAN_MAX_HEIGHT);
                const int smax = std::clamp(static_cast<int>(std::ceil((ymax - hf.bmin[1]) * ich)), smin + 1, RC_SPAN_MAX_HEIGHT);
                // Where two merged spans have tops within mergeThreshold cells, Recast keeps the
                // higher area id. The null area is the lowest, so a walkable top that was
                // rasterized before stays walkable.
                rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax), RC_NULL_AREA,
                          mergeThreshold);
            }
    }
}

} // namespace

void NavGeometry::addBox(const Vec3& centre, const Vec3& hx, const Vec3& hy, const Vec3& hz)
{
    // The half axes come already rotated and scaled, so a turned box needs nothing special. The
    // triangle count is taken before adding, as the start of this solid's range.
    const int first = static_cast<int>(triangles.size() / 3);
    // Each bit of the index picks the sign of one half axis: corner 5 is binary 101, so +hx, -hy,
    // +hz.
    auto corner = [&](int i) { return centre + ((i & 1) ? hx : -hx) + ((i & 2) ? hy : -hy) + ((i & 4) ? hz : -hz); };
    // Each face by its four corners (bit patterns), as two triangles.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    // The four corners go round the face, so both triangles share the diagonal from the first to
    // the third. Which way round does not matter, as addOutward() settles the winding.
    for (const auto& f : kFaces) {
        addOutward(*this, centre, corner(f[0]), corner(f[1]), corner(f[2]));
        addOutward(*this, centre, corner(f[0]), corner(f[2]), corner(f[3]));
    }
    // Must be recorded, or fillSolids() would leave the box hollow and its inside could pass for a
    // room.
    solids.emplace_back(first, static_cast<int>(triangles.size() / 3));
}

void NavGeometry::addCapsule(const Vec3& centre, const Vec3& axis, float halfLength, float radius)
{
    // Makes a faceted capsule of 6 rings of 8 points: 16 triangles at the poles and 80 between the
    // rings. A halfLength of 0 makes a sphere; the band between the two equators then has no area.
    const int first = static_cast<int>(triangles.size() / 3);
    constexpr int kSegments = 8;
    constexpr int kRings = 3;   // per cap, above the equator
    Vec3 a = glm::normalize(axis);
    // The cross product with the y axis shrinks towards zero for an upright axis and could not be
    // normalised, so such an axis takes x instead.
    Vec3 side = std::abs(a.y) < 0.9f ? glm::normalize(glm::cross(a, Vec3(0, 1, 0))) : Vec3(1, 0, 0);
    Vec3 other = glm::cross(a, side);
    // Rings from one pole to the other; each cap's equator sits at its end of the segment.
    std::vector<std::vector<Vec3>> rings;
    auto ring = [&](float along, float r) {
        std::vector<Vec3> pts;
        for (int i = 0; i < kSegments; ++i) {
            float t = 2.0f * 3.14159265f * static_cast<float>(i) / kSegments;
            pts.push_back(centre + a * along + (side * std::cos(t) + other * std::sin(t)) * r);
        }
        rings.push_back(std::move(pts));
    };
    // Counts down, so the rings run at 60, 30 and 0 degrees above the equator, starting next to
    // the bottom pole. The loop after it counts up again, which leaves neighbouring rings next to
    // each other for the stitching below.
    for (int k = kRings - 1; k >= 0; --k) {
        float phi = 1.5707963f * static_cast<float>(k) / kRings;
        ring(-halfLength - radius * std::sin(phi), radius * std::cos(phi));
    }
    for (int k = 0; k < kRings; ++k) {
        float phi = 1.5707963f * static_cast<float>(k) / kRings;
        ring(halfLength + radius * std::sin(phi), radius * std::cos(phi));
    }
    // The poles are single points outside the ring list; the fans in the next loop close the two
    // ends with them.
    Vec3 bottom = centre - a * (halfLength + radius), top = centre + a * (halfLength + radius);
    for (int i = 0; i < kSegments; ++i) {
        // Wraps from the last segment to the first, which closes the ring.
        int j = (i + 1) % kSegments;
        addOutward(*this, centre, bottom, rings.front()[i], rings.front()[j]);
        addOutward(*this, centre, top, rings.back()[i], rings.back()[j]);
        for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
            // The strip between two rings is made of four-cornered patches, each split into two
            // triangles along the same diagonal.
            addOutward(*this, centre, rings[r][i], rings[r][j], rings[r + 1][j]);
            addOutward(*this, centre, rings[r][i], rings[r + 1][j], rings[r + 1][i]);
        }
    }
    solids.emplace_back(first, static_cast<int>(triangles.size() / 3));
}

namespace {

// A character's own capsule is no part of the level, body or not.
bool onCharacter(const Collider& c)
{
    // If such a capsule were baked in, the mesh would have a hole where the character stood at
    // load, and the agent could not be placed there.
    const GameObject& o = c.gameObject();
    return o.getComponentInParent<NavAgent>() || o.getComponentInParent<CharacterMover>();
}

// Declared ahead because the static geometry functions use it before its definition further down.
void addCollider(NavGeometry& g, Collider* c);

} // namespace

NavGeometry NavigationWorld::staticGeometry(App& app)
{
    // Gathers from the running app. The overload for a Scene and sizeProblems() repeat the same
    // choice (enabled, no trigger, no body, no character), so a change to what counts as static
    // belongs in all three.
    NavGeometry g;
    for (Collider* c : app.findObjectsOfType<Collider>())
        if (c->enabled() && !c->isTrigger && !c->attachedBody() && !onCharacter(*c)) addCollider(g, c);
    return g;
}

NavGeometry NavigationWorld::staticGeometry(const Scene& scene)
{
    NavGeometry g;
    for (const auto& o : scene.objects.objects()) {
        // Here the objects come straight from the scene's list, so inactive and destroyed ones
        // have to be skipped by hand.
        if (!o->activeInHierarchy() || o->isDestroyed()) continue;
        for (Collider* c : o->getComponents<Collider>())
            if (c->enabled() && !c->isTrigger && !o->getComponentInParent<Body>() && !onCharacter(*c)) addCollider(g, c);
    }
    return g;
}

std::vector<std::pair<const GameObject*, std::string>> NavigationWorld::sizeProblems(const Scene& scene)
{
    std::vector<std::pair<const GameObject*, std::string>> out;
    for (const auto& o : scene.objects.objects()) {
        if (!o->activeInHierarchy() || o->isDestroyed()) continue;
        for (Collider* c : o->getComponents<Collider>()) {
            if (!c->enabled() || c->isTrigger || o->getComponentInParent<Body>() || onCharacter(*c)) continue;
            // A fresh geometry for each collider, so that a problem can be told with the object
            // and collider type it comes from.
            NavGeometry g;
            addCollider(g, c);
            float reach = 0;
            for (float v : g.vertices) reach = std::isfinite(v) ? std::max(reach, std::abs(v)) : v;
            // The finite test comes first because a NaN reach would compare false with
            // kMaxWorldReach and pass unnoticed.
            if (!std::isfinite(reach))
                out.emplace_back(o.get(), "its " + std::string(c->typeName()) + " reaches no finite place: its size times its scale is beyond a float's range");
            else if (reach > kMaxWorldReach)
                out.emplace_back(o.get(), fmt::format("its {} reaches {} m from the origin, more than the {} m a level can hold",
                                                      c->typeName(), formatNumber(reach), formatNumber(kMaxWorldReach)));
        }
    }
    return out;
}

// The longer ground side of the bounds, without height: a level 20 m by 8 m and 5 m high gives 20.
float NavigationWorld::extentOf(const NavGeometry& g)
{
    // rcCalcBounds reads the first vertex without asking, so an empty geometry must not get that
    // far.
    if (g.empty()) return 0.0f;
    float bmin[3], bmax[3];
    rcCalcBounds(g.vertices.data(), static_cast<int>(g.vertices.size() / 3), bmin, bmax);
    return std::max(bmax[0] - bmin[0], bmax[2] - bmin[2]);
}

namespace {

void addCollider(NavGeometry& g, Collider* c)
{
    const Transform& t = c->gameObject().transform();
    const Mat4 m = t.localToWorld();
    // The centre goes through the full matrix, while the axes are its first three columns, which
    // hold rotation and scale but no position.
    const Vec3 centre = Vec3(m * Vec4(c->center, 1.0f));
    const Vec3 ax = Vec3(m[0]), ay = Vec3(m[1]), az = Vec3(m[2]);   // scaled axes
    // Boxes, spheres and capsules are turned into triangles; a collider of another type adds
    // nothing to the mesh.
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
        // The absolute value lets a negative size count by its magnitude. A size of 2 on an axis
        // scaled by 3 gives a half extent of 1 * 3 = 3.
        Vec3 h = glm::abs(box->size) * 0.5f;
        g.addBox(centre, ax * h.x, ay * h.y, az * h.z);
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
        // The largest axis scale is used, so a sphere under uneven scale stays round and is not
        // made too small.
        float s = std::max({glm::length(ax), glm::length(ay), glm::length(az)});
        float r = std::abs(sphere->radius) * s;
        if (r > 0) g.addCapsule(centre, Vec3(0, 1, 0), 0.0f, r);
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(c)) {
        const Vec3 axes[3] = {ax, ay, az};
        // An out-of-range direction is pulled to the nearest axis, since it indexes the array
        // above.
        int d = std::clamp(capsule->direction, 0, 2);
        float along = glm::length(axes[d]);
        // The two axes beside the capsule's own: for direction 1 these are (1+1)%3 = 2 and (1+2)%3
        // = 0.
        float across = std::max(glm::length(axes[(d + 1) % 3]), glm::length(axes[(d + 2) % 3]));
        float r = std::abs(capsule->radius) * across;
        // The height includes both caps: height 2 and radius 0.5 at scale 1 leave 2 * 0.5 - 0.5 =
        // 0.5 on each side of the centre. A height below the diameter gives 0, so a sphere.
        float half = std::max(0.0f, std::abs(capsule->height) * along * 0.5f - r);
        // An axis scaled to zero has no direction, and dividing by its length would put NaN into
        // the vertices.
        if (r > 0 && along > 0) g.addCapsule(centre, axes[d] / along, half, r);
    }
}

// An agent taking part in a crowd step.
struct CrowdWalker {
    NavAgent* agent;
    // Its object has a CharacterMover, so the step hands it a velocity to follow and does not move
    // it.
    bool mover;
    float perUnit;   // metres a second walked for each unit of desired velocity
    // Position on the mesh when the crowd was fed; a mover's velocity is worked out from the way
    // between this and the crowd's answer.
    Vec3 from;
    float radius;
    // Whether the crowd took it in for this step; the second pass of stepCrowd() asks for
    // neighbours only then.
    bool joined;
};

} // namespace

// ---- the mesh ------------------------------------------------------------------------------------

struct NavigationWorld::Impl {
    std::vector<CrowdWalker> walkers;   // kept between steps, so a step allocates nothing
    // Both are set together by adopt() and dropped together by clear(), so testing one of them is
    // enough.
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    Vec3 bmin{0.0f}, bmax{0.0f};
    std::size_t polygons = 0;
    std::uint64_t hash = 0;   // of the geometry and settings of the scene's load

    Impl()
    {
        // A polygon passes when it has one of the include flags and none of the exclude flags.
        filter.setIncludeFlags(kWalkableFlag);
        filter.setExcludeFlags(0);
    }
    ~Impl() { clear(); }
    std::size_t meshes = 0;   // counts the meshes let go: a crowd made on one is void after it

    void clear()
    {
        // Counted even when there was no mesh. stepCrowd() compares the number with the one its
        // crowd was made on; without it, the crowd would go on using a freed mesh.
        ++meshes;
        // The query refers to the mesh, so it goes first. Both free functions accept null.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
        polygons = 0;
    }

    // The polygon and point of the mesh nearest `p`: first among those close by, then ever wider.
    bool nearest(const Vec3& p, const NavMeshSettings& s, dtPolyRef& ref, Vec3& out) const
    {
        // Detour uses 0 as the reference to no polygon, so a zero here means not found.
        ref = 0;
        if (!query) return false;
        // Half extents that take in the whole mesh from `p`.
        auto reachOf = [&](int axis) { return std::max(std::abs(p[axis] - bmin[axis]), std::abs(p[axis] - bmax[axis])) + 1.0f; };
        const Vec3 reach(reachOf(0), reachOf(1), reachOf(2));
        const float up = std::max(s.agentHeight, 1.0f);
        // With an agentRadius of 0.4 and a reach of 50 m, the half widths tried are 1, 4 and 16 m.
        // The height stays at `up` meanwhile, so ground at the same level is preferred to another
        // storey, even when it is farther off sideways.
        for (float e = std::max(s.agentRadius * 2.0f, 1.0f); e < std::max(reach.x, reach.z); e *= 4.0f) {
            const float ext[3] = {e, up, e};
            query->findNearestPoly(&p.x, ext, &filter, &ref, &out.x);
            if (ref) return true;
        }
        // The last try opens the height too and takes in the whole mesh, so it fails only where
        // the query finds no polygon that passes the filter.
        const float ext[3] = {reach.x, std::max(reach.y, up), reach.z};
        query->findNearestPoly(&p.x, ext, &filter, &ref, &out.x);
        return ref != 0;
    }
};

NavigationWorld::NavigationWorld(App& app, const NavMeshSettings& settings, std::string sceneFile)
    : app_(app), settings_(settings), sceneFile_(std::move(sceneFile)), impl_(std::make_unique<Impl>())
{
}

NavigationWorld::~NavigationWorld()
{
    // Agents that survive the scene (on objects kept across loads) lose their place on this mesh.
    for (NavAgent* a : agents_) {
        // An agent can outlive this world, so its back pointer goes, and with it the polygon
        // references that belong to this mesh.
        a->world_ = nullptr;
        if (a->state_) a->state_->clear();
        a->clearSteering();
    }
}

bool NavigationWorld::hasMesh() const { return impl_->mesh != nullptr; }
std::size_t NavigationWorld::polygonCount() const { return impl_->polygons; }
const dtNavMesh* NavigationWorld::detourMesh() const { return impl_->mesh; }

// Null when no scene is loaded or the scene has no navigation system.
NavigationWorld* NavigationWorld::of(App& app)
{
    Scene* s = app.scene();
    return s ? s->system<NavigationWorld>() : nullptr;
}

// Runs the Recast stages over the geometry and hands the result to adopt(). False with an empty
// error means there is nothing to walk on, false with an error means a fault, and callers warn
// only for the latter. The old mesh is gone in either case. Agents are left without a place, so
// the caller has to place and plan them again.
bool NavigationWorld::build(const NavGeometry& geometry, std::string& error)
{
    impl_->clear();
    error.clear();
    for (NavAgent* a : agents_) {
        if (a->state_) a->state_->clear();
        a->clearSteering();
    }
    if (geometry.empty()) return false;
    const NavMeshSettings& s = settings_;
    // check() only reports, so a bad combination can still arrive here from a scene made by code.
    if (auto problems = s.combinationProblems(); !problems.empty()) {
        error = problems.front().second;
        return false;
    }
    const float* verts = geometry.vertices.data();
    const int nverts = static_cast<int>(geometry.vertices.size() / 3);
    const int ntris = static_cast<int>(geometry.triangles.size() / 3);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Converted to cells with rounding on the cautious side: height and radius up, climb down.
    // With a cellHeight of 0.2 and a cellSize of 0.3, a height of 1.7 becomes 9 cells, a climb of
    // 0.5 becomes 2, and a radius of 0.4 becomes 2.
    cfg.walkableHeight = std::max(1, static_cast<int>(std::ceil(s.agentHeight / s.cellHeight)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // Edges longer than 12 m are split, which is 48 cells at a cellSize of 0.25. The cap keeps a
    // tiny cellSize from going past the range of an int.
    cfg.maxEdgeLen = static_cast<int>(std::min(12.0f / s.cellSize, 1e6f));
    cfg.maxSimplificationError = 1.3f;
    // Both areas count cells, so they shrink on the ground along with cellSize: 64 cells of 0.25 m
    // are 4 square metres. Separate regions below that size are dropped.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour's own limit; it refuses mesh data with more vertices a polygon.
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // In metres, unlike the cell counts above: the detail mesh samples heights every six cells and
    // may be off by one cell height.
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    // Room above the highest roof for the agent to stand on it.
    cfg.bmax[1] += s.agentHeight;
    // A collider scaled past a float's range gives vertices of inf or NaN, and Recast a grid of
    // INT_MIN cells. NaN compares false (and the bounds may even skip it), so every vertex and
    // bound is tested itself.
    const bool finite = std::all_of(geometry.vertices.begin(), geometry.vertices.end(), [](float v) { return std::isfinite(v); });
    // Tests the difference as well: two finite bounds far enough apart can still give an infinite
    // size.
    for (int i = 0; i < 3; ++i)
        if (!finite || !std::isfinite(cfg.bmin[i]) || !std::isfinite(cfg.bmax[i]) || !std::isfinite(cfg.bmax[i] - cfg.bmin[i])) {
            error = "the static colliders reach no finite place (a size or scale beyond a float's range)";
            return false;
        }
    // Worked out in doubles, so a huge grid cannot overflow before it is refused. A level of 100 m
    // x 100 m at a cellSize of 0.03 needs 3334 x 3334, about 11.1 million cells, which is over the
    // limit of 9 million.
    const double gw = std::ceil((cfg.bmax[0] - cfg.bmin[0]) / s.cellSize), gh = std::ceil((cfg.bmax[2] - cfg.bmin[2]) / s.cellSize);
    if (!(gw * gh <= static_cast<double>(kMaxGridCells))) {
        error = fmt::format("cellSize {} makes a grid of {} x {} cells for a level of {} m x {} m, more than {} cells",
                            formatNumber(s.cellSize), gw, gh, formatNumber(cfg.bmax[0] - cfg.bmin[0]),
                            formatNumber(cfg.bmax[2] - cfg.bmin[2]), kMaxGridCells);
        return false;
    }
    // A span stores its heights in 13 bits, so 8191 cells is the most: 100 m at a cellHeight of
    // 0.01 would need 10000.
    if (!((cfg.bmax[1] - cfg.bmin[1]) / s.cellHeight <= static_cast<float>(RC_SPAN_MAX_HEIGHT))) {
        error = fmt::format("cellHeight {} makes more than {} cells for a level of {} m high", formatNumber(s.cellHeight),
                            RC_SPAN_MAX_HEIGHT, formatNumber(cfg.bmax[1] - cfg.bmin[1]));
        return false;
    }
    // Only now, after both limits have been tested, are the sizes turned into ints.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    // False switches Recast's own logging and timers off; faults are told through `error`.
    rcContext ctx(false);
    HeightfieldPtr solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "out of memory for the heightfield";
        return false;
    }
    // Triangles start out unwalkable, and the next call marks those that face up and are no
    // steeper than the slope limit.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, geometry.triangles.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, geometry.triangles.data(), areas.data(), ntris, *solid, cfg.walkableClimb)) {
        error = "could not rasterize the level";
        return false;
    }
    // Has to come after the surfaces are rasterized, whose walkable tops it keeps, and before the
    // filters, which look at the open space between spans and would take the inside of a box for
    // room.
    fillSolids(ctx, *solid, geometry, cfg.walkableClimb);
    // The first filter can make a low step walkable again, while the two after it only take away:
    // beside drops higher than the climb, and where the ceiling is too low. So it goes first.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        error = "out of memory for the compact heightfield";
        return false;
    }
    // The compact form holds what the later stages need, so this memory is given back before they
    // ask for more.
    solid.reset();
    // Erosion pulls the walkable area in by the agent's radius, so a path may run along the mesh's
    // edge without the body entering a wall. It must precede the distance field, from which the
    // regions are grown.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "could not build the walkable regions";
        return false;
    }
    ContourPtr cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "could not build the contours";
        return false;
    }
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "could not build the polygons";
        return false;
    }
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = "could not build the detail mesh";
        return false;
    }
    if (pmesh->npolys == 0) return false;   // nothing walkable: no mesh, and no fault
    // Recast leaves the flags at zero, and the query filter would then turn down all polygons.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These three are in metres again, unlike their namesakes in the Recast config.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The tree speeds up the box searches behind findNearestPoly.
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    // Detour numbers vertices with 16 bits and refuses 65535 or more; a larger cellSize makes
    // fewer.
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = fmt::format("the level has too many mesh vertices ({}) for cellSize {}", pmesh->nverts, formatNumber(s.cellSize));
        return false;
    }
    return adopt(data, size, error);
}

// Makes a mesh of one tile and its search from finished data, for build() and loadBaked() alike.
// Once init succeeds the mesh owns the data and frees it. The members are set only after mesh and
// query both stand, so a failure leaves hasMesh() false.
bool NavigationWorld::adopt(unsigned char* data, int size, std::string& error)
{
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        if (mesh) dtFreeNavMesh(mesh);
        else dtFree(data);
        error = "could not make the navigation mesh";
        return false;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, kMaxSearchNodes))) {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        error = "could not make the path search";
        return false;
    }
    impl_->mesh = mesh;
    impl_->query = query;
    // The cast picks the const overload of getTile. Tile 0 is the whole level, so its header gives
    // the bounds and polygon count.
    const dtMeshHeader& header = *static_cast<const dtNavMesh*>(mesh)->getTile(0)->header;
    impl_->bmin = toVec(header.bmin);
    impl_->bmax = toVec(header.bmax);
    impl_->polygons = static_cast<std::size_t>(header.polyCount);
    return true;
}

// False with an empty error means there is no baked file; with an error, the file cannot be used.
// Either way sceneLoaded() goes on to build the mesh.
bool NavigationWorld::loadBaked(const NavGeometry& geometry, std::string& error)
{
    impl_->clear();
    error.clear();
    std::ifstream in(baked::pathFor(sceneFile_), std::ios::binary);
    if (!in) return false;   // none baked: built as a scene made by code is
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unsigned char* data = nullptr;
    int size = 0;
    // The hash is of the geometry and settings as they are now, so a bake can be told from one
    // made for another state of the level. The mesh frees the buffer with dtFree, so decode() has
    // to allocate it to match.
    if (in.bad() || !baked::decode(bytes, baked::hashOf(geometry, settings_), data, size, error)) {
        // A failed read skips decode(), which then leaves no reason behind.
        if (error.empty()) error = "cannot be read";
        return false;
    }
    return adopt(data, size, error);
}

bool NavigationWorld::writeBaked(std::string& error) const
{
    const dtNavMesh* mesh = impl_->mesh;
    // The comma expression sets the message and returns false in one statement.
    if (!mesh) return error = "the scene has no navigation mesh to bake", false;
    // The mesh has a single tile, so its raw data is all there is to write.
    const dtMeshTile* tile = mesh->getTile(0);
    std::string path = baked::pathFor(sceneFile_);
    return writeWholeFile(path, baked::encode(impl_->hash, tile->data, tile->dataSize), error);
}

// Builds from the objects as they stand now. build() takes each agent's place away, so all are
// placed, planned and steered again; one with no mesh in range stays unplaced, and track() tries
// it again each step.
bool NavigationWorld::rebuild()
{
    std::string error;
    bool ok = build(staticGeometry(app_), error);
    if (!error.empty()) app_.trace().warning((sceneFile_.empty() ? std::string("scene") : sceneFile_) + ": navmesh: " + error);
    for (NavAgent* a : agents_) {
        if (!place(*a)) continue;
        if (a->hasDestination_) plan(*a);
        steer(*a);
    }
    return ok;
}

void NavigationWorld::sceneLoaded()
{
    NavGeometry g = staticGeometry(app_);
    // Without a given radius this is passed over: a default too wide for a tiny level just leaves
    // nothing walkable.
    if (settings_.radiusGiven && !g.empty()) {
        // Settings that leave no room at all are a fault of the scene file, not an empty level. The
        // loader refuses such a file; a scene made by code can still get here.
        float extent = extentOf(g);
        if (settings_.agentRadius > extent) {
            app_.fail(fmt::format("{}: /settings/navmesh/agentRadius: {} is larger than the level ({} m across)",
                                  sceneFile_.empty() ? std::string("scene") : sceneFile_, formatNumber(settings_.agentRadius),
                                  formatNumber(extent)));
            return;
        }
    }
    // Agents on objects kept from the scene before join this mesh.
    for (NavAgent* a : app_.findObjectsOfType<NavAgent>())
        if (a->isActiveAndEnabled() && !a->world_) add(*a);
    std::string error;
    // Kept even when the mesh is built here, because writeBaked() stores it beside the mesh data.
    impl_->hash = baked::hashOf(g, settings_);
    // A scene made by code has no file name and so no bake to look for.
    fromBaked_ = !sceneFile_.empty() && !g.empty() && loadBaked(g, error);
    if (!error.empty())
        app_.trace().warning(fmt::format("{}: {}; the navigation mesh is built from the scene instead (downtown bake writes it again)",
                                         baked::pathFor(sceneFile_), error));
    // Stays quiet when the level simply has no walkable ground, since build() then leaves the
    // error empty.
    if (!fromBaked_ && !build(g, error) && !error.empty())
        app_.trace().warning((sceneFile_.empty() ? std::string("scene") : sceneFile_) + ": navmesh: " + error);
    for (NavAgent* a : agents_) {
        if (!place(*a)) continue;
        if (a->hasDestination_) plan(*a);
        steer(*a);
    }
}

void NavigationWorld::add(NavAgent& agent)
{
    // Adding twice does not list the agent twice. Without a mesh it is only listed, and
    // sceneLoaded() or rebuild() places it once there is one.
    if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
    agent.world_ = this;
    if (!hasMesh()) return;
    if (!place(agent)) return;
    if (agent.hasDestination_) plan(agent);
    steer(agent);
}

void NavigationWorld::remove(NavAgent& agent)
{
    // The generation goes along with the slot, so that a number handed out by an earlier crowd can
    // be told from a slot in use in this one.
    if (crowd_) crowd_->leave(&agent, agent.state_->crowdSlot, agent.state_->crowdGeneration);
    agent.state_->crowdSlot = -1;
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
    // The agent may have joined another world in the meantime, and that link must survive.
    if (agent.world_ == this) agent.world_ = nullptr;
}

// ---- agents --------------------------------------------------------------------------------------

bool NavigationWorld::place(NavAgent& agent)
{
    // Puts the agent on the mesh close to its object. Unlike Impl::nearest(), the search does not
    // widen: with a radius of 0.6 it reaches 2.4 m sideways, and an agent beyond that stays
    // unplaced.
    nav::AgentState& st = *agent.state_;
    st.clear();
    if (!impl_->query) return false;
    const Vec3 pos = agent.transform().position();
    const float e = std::max(settings_.agentRadius * 4.0f, 2.0f);
    const float ext[3] = {e, std::max(settings_.agentHeight, 2.0f), e};
    dtPolyRef ref = 0;
    Vec3 on(0.0f);
    impl_->query->findNearestPoly(&pos.x, ext, &impl_->filter, &ref, &on.x);
    if (!ref) return false;
    st.corridor.reset(ref, &on.x);
    st.placed = true;
    // The object's own position, not the point on the mesh. Otherwise track() would take the gap
    // between the two for a move by someone else.
    st.written = pos;
    return true;
}

void NavigationWorld::plan(NavAgent& agent)
{
    // Finds the way to the destination, either by shifting the end of the present corridor or by a
    // full search. It needs a placed agent and sets up the path only; steer() turns it into
    // corners and a velocity.
    nav::AgentState& st = *agent.state_;
    if (!st.placed || !agent.hasDestination_) return;
    dtNavMeshQuery* q = impl_->query;
    const Vec3 goal = agent.destination_;
    const Vec3 pos = toVec(st.corridor.getPos());

    // A goal that barely moved since the last search moves the corridor's end along the surface;
    // only a goal gone far, or behind a wall, is searched again.
    const float replan = std::max(std::max(settings_.agentRadius * 2.0f, 0.5f), 0.1f * distance2D(pos, goal));
    if (st.hasPath && glm::length(goal - st.plannedFor) < replan) {
        if (st.corridor.moveTargetPosition(&goal.x, q, &impl_->filter)) {
            Vec3 got = toVec(st.corridor.getTarget());
            // The end slides along the surface and stops at walls. It counts as arrived when it is
            // about as near to the goal as the last search got; otherwise the full search below
            // replaces the corridor.
            if (distance2D(got, goal) <= st.offMesh + 0.25f) {
                // The slide does not correct the height, so it is read from the detail mesh. If
                // that fails, h keeps the height it started with.
                float h = got.y;
                q->getPolyHeight(st.corridor.getLastPoly(), &got.x, &h);
                got.y = h;
                st.end = got;
                return;
            }
        }
    }

    dtPolyRef endRef = 0;
    Vec3 endPos(0.0f);
    if (!impl_->nearest(goal, settings_, endRef, endPos)) {
        st.hasPath = false;
        return;
    }
    dtPolyRef path[kMaxPath];
    int n = 0;
    // Counts full searches only; shifting the corridor's end above does not add to it.
    ++searches_;
    // A chain of polygons, not yet corners. A way longer than kMaxPath is cut off, and the check
    // on the last polygon below then handles it like a goal out of reach.
    q->findPath(st.corridor.getFirstPoly(), endRef, &pos.x, &endPos.x, &impl_->filter, path, &n, kMaxPath);
    if (n == 0) {
        st.hasPath = false;
        return;
    }
    // Out of reach: walk to the reachable point nearest to it.
    if (path[n - 1] != endRef) q->closestPointOnPoly(path[n - 1], &goal.x, &endPos.x, nullptr);
    st.corridor.setCorridor(&endPos.x, path, n);
    st.plannedFor = goal;
    // How far the goal lies off the reachable mesh; the shortcut above allows for it when the goal
    // moves.
    st.offMesh = distance2D(goal, endPos);
    st.end = endPos;
    st.hasPath = true;
}

// Works out the next corners, the distance left and the desired velocity from the corridor. It
// must run again after each change to position, path, speed or stopping distance, since advance()
// relies on all three results.
void NavigationWorld::steer(NavAgent& agent)
{
    nav::AgentState& st = *agent.state_;
    // Cleared before the early return, so that advance() finds no stale corners to walk along.
    st.cornerCount = 0;
    if (!st.placed || !st.hasPath || !agent.hasDestination_) {
        agent.clearSteering();
        return;
    }
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    int n = st.corridor.findCorners(st.corners.data(), flags, polys, kMaxCorners, impl_->query, &impl_->filter);
    // The corridor's target may still have an uncorrected height, so the final corner takes the
    // one plan() worked out.
    if (n > 0 && (flags[n - 1] & DT_STRAIGHTPATH_END)) st.corners[static_cast<std::size_t>(n - 1) * 3 + 1] = st.end.y;
    st.cornerCount = n;
    const Vec3 pos = toVec(st.corridor.getPos());
    float remaining = 0.0f;
    Vec3 prev = pos;
    for (int i = 0; i < n; ++i) {
        Vec3 c = toVec(&st.corners[static_cast<std::size_t>(i) * 3]);
        remaining += glm::length(c - prev);
        prev = c;
    }
    // When the corner buffer is full the rest of the way is unknown. The straight line to the end
    // stands in for it, so `remaining` is then a lower bound.
    if (n == kMaxCorners && !(flags[n - 1] & DT_STRAIGHTPATH_END)) remaining += glm::length(st.end - prev);
    agent.remaining_ = remaining;
    // A NaN, infinite or negative speed counts as standing still.
    const float speed = std::isfinite(agent.speed) ? std::max(0.0f, agent.speed) : 0.0f;
    constexpr float kArrived = 1e-3f;
    if (n == 0 || speed <= 0.0f || remaining <= std::max(agent.stoppingDistance, 0.0f) + kArrived) {
        agent.desired_ = Vec3(0.0f);
        return;
    }
    Vec3 to = toVec(st.corners.data()) - pos;
    float len = glm::length(to);
    // Heads for the nearest corner at full speed. The length test avoids dividing by zero when the
    // agent stands on that corner.
    agent.desired_ = len > 1e-6f ? to / len * speed : Vec3(0.0f);
}

// Brings the corridor in line with where the object really is and steers again. False means the
// agent has no place on the mesh, and the caller must not move it.
bool NavigationWorld::track(NavAgent& agent)
{
    nav::AgentState& st = *agent.state_;
    // Tried again at each step, so an agent that gets back near the mesh takes up its destination
    // by itself.
    if (!st.placed) {
        if (!place(agent)) {
            agent.clearSteering();
            return false;
        }
        if (agent.hasDestination_) plan(agent);
    }
    GameObject& o = agent.gameObject();
    const Vec3 objectPos = o.transform().position();
    // Farther than this from its place on the mesh, the object was put somewhere else.
    const float lost = std::max(settings_.agentRadius * 2.0f, 1.0f);
    if (o.getComponent<CharacterMover>()) {
        // The mover walks the object; the agent follows it on the mesh.
        st.corridor.movePosition(&objectPos.x, impl_->query, &impl_->filter);
        // The corridor only slides along the surface, so a jump over a gap or wall leaves it
        // behind; then the agent is placed afresh and its way searched again.
        if (distance2D(toVec(st.corridor.getPos()), objectPos) > lost) {
            if (!place(agent)) {
                agent.clearSteering();
                return false;
            }
            if (agent.hasDestination_) plan(agent);
        }
        steer(agent);
        return true;
    }

    // The small tolerance keeps rounding in the transform from passing for a move and costing a
    // search each step.
    if (glm::length(objectPos - st.written) > 1e-4f) {
        // Moved by someone else since the last step: walk on from there.
        st.corridor.movePosition(&objectPos.x, impl_->query, &impl_->filter);
        if (distance2D(toVec(st.corridor.getPos()), objectPos) > lost) {
            if (!place(agent)) {
                agent.clearSteering();
                return false;
            }
        }
        // Without this the same move would be found again at the next step.
        st.written = objectPos;
        // The corridor still starts where the agent was: search the way again from here.
        st.hasPath = false;
        if (agent.hasDestination_) plan(agent);
    }
    // Speed and stopping distance may have changed since the last step.
    steer(agent);
    return true;
}

// Walks along the corners that steer() left, so it has to follow track() in the same step. Agents
// with a CharacterMover are not sent through here.
void NavigationWorld::advance(NavAgent& agent, float dt)
{
    nav::AgentState& st = *agent.state_;
    const float speed = std::isfinite(agent.speed) ? std::max(0.0f, agent.speed) : 0.0f;
    if (glm::length(agent.desired_) <= 0.0f || st.cornerCount == 0) return;
    // Along the corners, never past the stopping distance.
    float budget = std::min(speed * dt, agent.remaining_ - std::max(agent.stoppingDistance, 0.0f));
    if (budget <= 0.0f) return;
    Vec3 p = toVec(st.corridor.getPos());
    for (int i = 0; i < st.cornerCount && budget > 0.0f; ++i) {
        Vec3 c = toVec(&st.corners[static_cast<std::size_t>(i) * 3]);
        float d = glm::length(c - p);
        // The budget is above zero here, so d is too and the division holds. In the other case the
        // corner is reached and the rest goes to the next leg.
        if (d >= budget) {
            p += (c - p) * (budget / d);
            budget = 0.0f;
        } else {
            p = c;
            budget -= d;
        }
    }
    moveTo(agent, p);
}

// Slides the corridor towards p and puts the object where the corridor ends up, so the mesh has
// the last word on the position.
void NavigationWorld::moveTo(NavAgent& agent, const Vec3& p)
{
    nav::AgentState& st = *agent.state_;
    GameObject& o = agent.gameObject();
    const Vec3 from = toVec(st.corridor.getPos());
    st.corridor.movePosition(&p.x, impl_->query, &impl_->filter);
    const Vec3 now = toVec(st.corridor.getPos());
    Body* body = o.getComponent<Body>();
    // A kinematic body walks with the speed of its steps; anything else is put there.
    const bool walker = body && body->kinematic;
    if (walker) body->movePosition(now);
    else o.transform().setPosition(now);
    // Marks the move as the agent's own; track() would otherwise drop the path and search again.
    st.written = now;
    // Height is dropped so the character stays upright on slopes. A step of almost nothing keeps
    // the old facing, as it gives no direction to normalise.
    Vec3 walked = now - from;
    walked.y = 0.0f;
    if (glm::length(walked) > 1e-5f) {
        const Quat facing = lookRotation(glm::normalize(walked));
        if (walker) body->moveRotation(facing);
        else o.transform().setRotation(facing);
    }
    // A dynamic body was put in place, so speed it had gathered must not carry it on from there.
    if (body && !body->kinematic) body->velocity = Vec3(0.0f);
    // The corners and distance left were measured from the old position.
    steer(agent);
}

// One agent's step without avoidance. With a CharacterMover it is only tracked, since the mover
// does the walking.
void NavigationWorld::stepAgent(NavAgent& agent, float dt)
{
    if (!track(agent)) return;
    if (!agent.gameObject().getComponent<CharacterMover>()) advance(agent, dt);
}

namespace {

// A character keeps others as far as its capsule reaches; without one, as far as the mesh keeps it
// from walls.
float radiusOf(const NavAgent& a, const NavMeshSettings& s)
{
    // Kept between 0.1 and 1.0, whatever the collider says; a radius that is not finite falls back
    // to the mesh's.
    const CapsuleCollider* c = a.gameObject().getComponent<CapsuleCollider>();
    const float r = c ? std::abs(c->radius) : s.agentRadius;
    return std::clamp(std::isfinite(r) ? r : s.agentRadius, 0.1f, 1.0f);
}

float heightOf(const NavAgent& a, const NavMeshSettings& s)
{
    // A height that is not finite or no more than 0.1 falls back to the one the mesh was built
    // for.
    const CapsuleCollider* c = a.gameObject().getComponent<CapsuleCollider>();
    const float h = c ? std::abs(c->height) : s.agentHeight;
    return std::isfinite(h) && h > 0.1f ? h : s.agentHeight;
}

// Kept by the crowd's pushes, which leave overlaps of a few millimetres, and avoidance's margins.
constexpr float kTouching = 0.1f;
// How far ahead, in seconds, an agent looks for others coming its way.
constexpr float kLookAhead = 2.0f;

} // namespace

// Tells whether the agent should stop because others with the same goal already stand in its
// place. Without it, latecomers would keep pushing against those who arrived.
bool NavigationWorld::crowdedOut(NavAgent& agent, float radius) const
{
    const nav::AgentState& st = *agent.state_;
    // The crowd may have been made anew since this slot was given out. The generation shows that,
    // and such a slot must not be used to ask for neighbours.
    if (!agent.hasDestination_ || !st.hasPath || st.crowdSlot < 0 || st.crowdGeneration != crowd_->generation()) return false;
    const Vec3 me = agent.transform().position();
    const float mine = distance2D(me, st.end);
    for (int k = 0; k < crowd_->neighbourCount(st.crowdSlot); ++k) {
        const NavAgent* n = crowd_->neighbour(st.crowdSlot, k);
        if (!n || n == &agent || n->world_ != this || !n->hasDestination_ || !n->state_->hasPath) continue;
        const nav::AgentState& ns = *n->state_;
        if (distance2D(ns.end, st.end) > radius) continue;   // another goal
        const float rn = radiusOf(*n, settings_);
        const Vec3 there = n->transform().position();
        if (distance2D(there, me) > radius + rn + kTouching) continue;
        const float theirs = distance2D(there, st.end);
        // Only someone nearer to the goal can hold this one back; the centimetre covers near ties.
        if (theirs > mine + 0.01f) continue;
        // It stands where this one would have to be, or is itself held back by one that does.
        if (theirs <= radius + rn || ns.crowded) return true;
    }
    return false;
}

// Tells whether another agent, keeping its present velocity, would come too close within the time
// looked ahead. It reads the `lastSeen` and `wanted` of others, so it may run only after the first
// pass of stepCrowd().
bool NavigationWorld::inTheWay(NavAgent& agent, float radius) const
{
    const nav::AgentState& st = *agent.state_;
    const float speed = glm::length(st.wanted);
    // Also guards the division by speed in the next statement.
    if (speed <= 0.0f) return false;
    // Looking ahead no farther than the goal: one standing beside it is no obstacle.
    const float ahead = std::min(kLookAhead, std::max(0.0f, agent.remaining_ - std::max(agent.stoppingDistance, 0.0f)) / speed);
    for (int k = 0; k < crowd_->neighbourCount(st.crowdSlot); ++k) {
        const NavAgent* n = crowd_->neighbour(st.crowdSlot, k);
        if (!n || n == &agent || n->world_ != this) continue;
        const nav::AgentState& ns = *n->state_;
        Vec3 gap = ns.lastSeen - st.lastSeen;
        Vec3 closing = ns.wanted - st.wanted;
        gap.y = closing.y = 0.0f;
        const float c2 = glm::dot(closing, closing);
        // Time of closest approach: a gap of 4 m closing at 2 m/s gives 8 / 4 = 2 seconds. With
        // equal velocities the gap never changes, so the present one is judged.
        const float t = c2 > 1e-8f ? std::clamp(-glm::dot(gap, closing) / c2, 0.0f, ahead) : 0.0f;
        if (glm::length(gap + closing * t) < radius + radiusOf(*n, settings_) + kTouching) return true;
    }
    return false;
}

// Steps all agents together: the first pass tells the crowd where each is and wants to go, one
// update solves for all, and the second pass applies the answers. False means the crowd could not
// be prepared and nothing has moved, so fixedStep() walks them singly.
bool NavigationWorld::stepCrowd(float dt)
{
    if (!crowd_ || crowdMesh_ != impl_->meshes) crowd_ = std::make_unique<nav::AgentCrowd>(avoidance_);
    crowdMesh_ = impl_->meshes;
    if (!crowd_->prepare(impl_->mesh, static_cast<int>(agents_.size()))) return false;
    std::vector<CrowdWalker>& walkers = impl_->walkers;
    walkers.clear();
    for (NavAgent* a : agents_) {
        nav::AgentState& st = *a->state_;
        a->avoiding_ = false;
        // track() comes last, so it runs only for live agents. Those left out give up their slot
        // and no longer count as obstacles.
        if (!a->isActiveAndEnabled() || a->isDestroyed() || !track(*a)) {
            crowd_->leave(a, st.crowdSlot, st.crowdGeneration);
            st.crowdSlot = -1;
            continue;
        }
        const Vec3 pos = toVec(st.corridor.getPos());
        // The velocity really covered, measured on the mesh; an agent not seen before has nothing
        // to compare with and starts at zero.
        const Vec3 velocity = st.tracked ? (pos - st.lastSeen) / dt : Vec3(0.0f);
        st.lastSeen = pos;
        st.tracked = true;
        // A mover walks at its own speed, whatever the agent's: the crowd is told the real one.
        const CharacterMover* mover = a->gameObject().getComponent<CharacterMover>();
        float perUnit = 1.0f;
        if (mover) {
            const float walk = (std::isfinite(mover->moveSpeed) ? std::max(0.0f, mover->moveSpeed) : 0.0f) * (mover->crouching ? 0.5f : 1.0f);
            // For a walk of 4 and a desired speed of 3 this is 4/3, so 4 m/s are wanted; for a
            // desired speed of 0.5 it is 4, so 2 m/s. The max(1, ...) also keeps a zero velocity
            // from being divided by.
            perUnit = walk / std::max(1.0f, glm::length(a->desired_));
        }
        const float radius = radiusOf(*a, settings_);
        Vec3 wanted = a->desired_ * perUnit;
        wanted.y = 0.0f;
        // Slowing down for the last steps, as the crowd's own agents do: at full speed the
        // avoidance of a neighbour beside the goal would carry it past and round again.
        const float left = a->remaining_ - std::max(a->stoppingDistance, 0.0f);
        // With a radius of 0.4 the slowing starts 0.8 m before the stop, and 0.2 m before it the
        // speed is a quarter. The floor of a tenth lets it still arrive.
        if (left < 2.0f * radius) wanted *= std::max(0.1f, left / (2.0f * radius));
        st.crowded = false;
        if (glm::length(wanted) > 1e-6f && crowdedOut(*a, radius)) {
            st.crowded = true;
            a->avoiding_ = true;
            a->avoided_ = Vec3(0.0f);
        }
        // Set to exactly zero, because the second pass compares with zero to tell who is standing.
        if (st.crowded || !(glm::length(wanted) > 1e-6f)) wanted = Vec3(0.0f);
        st.wanted = wanted;
        nav::CrowdMember m;
        m.agent = a;
        m.position = pos;
        m.poly = st.corridor.getFirstPoly();
        m.velocity = velocity;
        m.wanted = wanted;
        m.radius = radius;
        m.height = heightOf(*a, settings_);
        // Avoidance may turn or slow the agent but not make it faster than it meant to go.
        m.maxSpeed = glm::length(wanted);
        const bool joined = crowd_->join(st.crowdSlot, st.crowdGeneration, m);
        walkers.push_back({a, mover != nullptr, perUnit, pos, radius, joined});
    }
    // Once for all, after the last join; updating inside the loop would work with half the
    // positions out of date.
    crowd_->update(dt);
    for (const CrowdWalker& w : walkers) {
        NavAgent& a = *w.agent;
        nav::AgentState& st = *a.state_;
        // With others about, what the crowd decided holds until its next step: a follower that
        // sets its destination in between would otherwise walk its bare path into them.
        const bool others = w.joined && crowd_->neighbourCount(st.crowdSlot) > 0;
        if (others && !a.avoiding_) {
            a.avoiding_ = true;
            // One standing is told to stay put; one walking starts from its own path, and the code
            // below replaces that if someone is in the way.
            a.avoided_ = st.wanted == Vec3(0.0f) ? Vec3(0.0f) : a.desired_;
        }
        if (st.wanted == Vec3(0.0f)) continue;   // standing: an obstacle to the others
        // With no one in its way, it walks its own path exactly as it would without avoidance.
        if (!others || !inTheWay(a, w.radius)) {
            if (!w.mover) advance(a, dt);
            continue;
        }
        // Where the crowd would have the agent. moveTo() still passes it through the corridor, and
        // the next step feeds the corridor's position back to the crowd.
        const Vec3 p = crowd_->position(st.crowdSlot);
        if (!w.mover) {
            moveTo(a, p);
            continue;
        }
        // The mover needs a velocity, not a place. Going 0.08 m in 0.02 s is 4 m/s, and divided by
        // a perUnit of 4/3 it is 3, back in the units of the desired velocity.
        Vec3 went = (p - w.from) / dt;
        went.y = 0.0f;
        a.avoiding_ = true;
        a.avoided_ = w.perUnit > 0.0f ? went / w.perUnit : Vec3(0.0f);
    }
    return true;
}

// Drops the crowd, so the next step makes one with the new quality. Slots that agents still hold
// then belong to an older generation.
void NavigationWorld::setAvoidance(AvoidanceQuality q)
{
    avoidance_ = q;
    crowd_.reset();
}

void NavigationWorld::fixedStep(double dt)
{
    // The loop below runs when avoidance is off, when there is no mesh, and when the crowd could
    // not be prepared.
    if (hasMesh() && avoidance_ != AvoidanceQuality::Off && stepCrowd(static_cast<float>(dt))) return;
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavAgent* a = agents_[i];
        if (!a->isActiveAndEnabled() || a->isDestroyed()) continue;
        // Clears a velocity left from an earlier mesh, which a follower might otherwise keep
        // walking by.
        if (!hasMesh()) {
            a->clearSteering();
            continue;
        }
        stepAgent(*a, static_cast<float>(dt));
    }
}

// The result means something only when true is returned, and that needs a mesh.
bool NavigationWorld::nearestPoint(const Vec3& p, Vec3& out) const
{
    dtPolyRef ref = 0;
    return impl_->nearest(p, settings_, ref, out);
}

// Answers a path question without touching an agent. Both ends are first moved onto the mesh. True
// does not promise that `to` is reached: if no way leads there, the last corner is the point
// nearest to it on the last polygon found.
bool NavigationWorld::findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const
{
    corners.clear();
    dtPolyRef startRef = 0, endRef = 0;
    Vec3 start(0.0f), end(0.0f);
    if (!impl_->nearest(from, settings_, startRef, start) || !impl_->nearest(to, settings_, endRef, end)) return false;
    std::vector<dtPolyRef> path(kMaxPath);
    int n = 0;
    impl_->query->findPath(startRef, endRef, &start.x, &end.x, &impl_->filter, path.data(), &n, kMaxPath);
    if (n == 0) return false;
    const dtPolyRef last = path[static_cast<std::size_t>(n - 1)];
    if (last != endRef) impl_->query->closestPointOnPoly(last, &to.x, &end.x, nullptr);
    std::vector<float> pts(kMaxPath * 3);
    int count = 0;
    // Pulls the chain of polygons tight into corners, start and end included.
    impl_->query->findStraightPath(&start.x, &end.x, path.data(), n, pts.data(), nullptr, nullptr, &count, kMaxPath);
    for (int i = 0; i < count; ++i) corners.push_back(toVec(&pts[static_cast<std::size_t>(i) * 3]));
    return count > 0;
}

// Gives 0 for an empty list or a single corner.
float NavigationWorld::pathLength(const std::vector<Vec3>& corners)
{
    float total = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) total += glm::length(corners[i] - corners[i - 1]);
    return total;
}

void installNavigation(App& app)
{
    // Runs for each scene made, so a scene without navmesh settings gets a world too.
    app.systemFactories.push_back([](App& a, Scene& scene) {
        // The null value standing for missing settings passes check() without a report and makes
        // read() return the defaults.
        Json navmesh = scene.settings.is_object() && scene.settings.contains("navmesh") ? scene.settings["navmesh"] : Json();
        // Scenes from files were checked by the loader; one made by code gets its problems told.
        const std::string label = scene.file.empty() ? std::string("scene") : scene.file;
        NavMeshSettings::check(navmesh, [&](const std::string& where, const std::string& reason) {
            a.trace().warning(label + ": " + where + ": " + reason);
        });
        // read() leaves out the values check() has just warned about, so the scene still gets a
        // world.
        auto world = std::make_unique<NavigationWorld>(a, NavMeshSettings::read(navmesh), scene.file);
        if (scene.settings.is_object() && scene.settings.contains("avoidance")) {
            const Json& avoidance = scene.settings["avoidance"];
            AvoidanceSettings::check(avoidance, [&](const std::string& where, const std::string& reason) {
                a.trace().warning(label + ": " + where + ": " + reason);
            });
            world->setAvoidance(AvoidanceSettings::read(avoidance).quality);
        }
        scene.systems.push_back(std::move(world));
    });
}

} // namespace dt
