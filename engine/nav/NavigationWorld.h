#pragma once

#include "engine/Math.h"
#include "engine/Registry.h"
#include "engine/Scene.h"
#include "engine/nav/Avoidance.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class dtNavMesh;

namespace dt {

class App;
class NavAgent;

namespace nav {
class AgentCrowd;
} // namespace nav

// The navigation settings of a scene, from `settings["navmesh"]` of its file.
struct NavMeshSettings {
    float cellSize = 0.2f;      // horizontal size of a voxel, metres
    float cellHeight = 0.1f;    // vertical size of a voxel
    float agentRadius = 0.5f;   // the mesh keeps this far from walls
    float agentHeight = 2.0f;   // clearance under overhangs
    float maxClimb = 0.4f;      // highest step an agent walks up
    float maxSlope = 45.0f;     // steepest walkable ground, degrees
    bool radiusGiven = false;   // the scene file set agentRadius itself

    // Problems of a `navmesh` settings object, each reported with its JSON pointer below
    // "/settings/navmesh". The loader runs this through the registry's settings checks.
    static void check(const Json& navmesh, const std::function<void(const std::string&, const std::string&)>& report);
    // Reads a checked `navmesh` object (may be null); what is missing keeps its default.
    static NavMeshSettings read(const Json& navmesh);
    // Sizes that are each fine but together beyond what the voxels can hold, as {setting, reason}.
    std::vector<std::pair<std::string, std::string>> combinationProblems() const;
};

// Triangles in world space, as the mesh is built from them.
struct NavGeometry {
    std::vector<float> vertices;   // x, y, z per vertex
    std::vector<int> triangles;    // three vertex indices per triangle
    // Ranges [first, end) of triangles that close a convex solid: its inside is filled, so that a
    // building's floor is no ground.
    std::vector<std::pair<int, int>> solids;

    void addTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
    // The 12 triangles of a box given by its centre, its three half axes (scaled and rotated).
    void addBox(const Vec3& centre, const Vec3& halfX, const Vec3& halfY, const Vec3& halfZ);
    // A coarse hull of a capsule (a sphere when halfLength is 0) along the unit axis.
    void addCapsule(const Vec3& centre, const Vec3& axis, float halfLength, float radius);
    bool empty() const { return triangles.empty(); }
};

// The scene's navigation mesh and the agents walking on it. The mesh is built once, when the scene
// has loaded, from every enabled solid collider of an active object that moves with no body (and is
// no character: nothing under an agent or a character mover); agents
// then move in the fixed step, in the order they were enabled. Without walkable ground there is no
// mesh and agents stand still.
class NavigationWorld : public SceneSystem {
public:
    NavigationWorld(App& app, const NavMeshSettings& settings, std::string sceneFile = {});
    ~NavigationWorld() override;
    NavigationWorld(const NavigationWorld&) = delete;
    NavigationWorld& operator=(const NavigationWorld&) = delete;

    void sceneLoaded() override;
    void fixedStep(double dt) override;

    // Builds the mesh again from the scene's static colliders now (after a level changed by code).
    bool rebuild();
    // Builds the mesh from the given triangles; false (and no mesh) when nothing is walkable or the
    // settings cannot make a mesh of it, with the reason in `error`.
    bool build(const NavGeometry& geometry, std::string& error);
    static NavGeometry staticGeometry(App& app);
    // The same for a scene that has not woken yet (its colliders are not in a physics world).
    static NavGeometry staticGeometry(const Scene& scene);
    // How far from the origin a static collider may reach. Beyond it a float holds no more than
    // a few centimetres, and the mesh's grid could not be made.
    static constexpr float kMaxWorldReach = 1e6f;
    // The static colliders of a scene that reach beyond kMaxWorldReach or to no finite place (a
    // scale of 3e19 squares past a float's range): the object, and the reason.
    static std::vector<std::pair<const GameObject*, std::string>> sizeProblems(const Scene& scene);
    // The horizontal extent of the geometry, 0 when there is none.
    static float extentOf(const NavGeometry& g);

    // The scene's baked mesh, written beside its file (see BakedMesh.h); false with the reason.
    bool writeBaked(std::string& error) const;
    // The mesh of this load came from the baked file, not from building.
    bool meshFromBakedFile() const { return fromBaked_; }

    bool hasMesh() const;
    const NavMeshSettings& settings() const { return settings_; }
    std::size_t polygonCount() const;
    std::size_t agentCount() const { return agents_.size(); }
    // Full path searches made for agents so far (a goal that barely moved needs none).
    std::size_t pathSearches() const { return searches_; }
    // The Detour mesh underneath (null without a mesh), for tools and measurements.
    const dtNavMesh* detourMesh() const;

    // The nearest point of the mesh to `p`; false without a mesh.
    bool nearestPoint(const Vec3& p, Vec3& out) const;
    // The corners of the shortest path from `from` to the point of the mesh nearest `to` (both ends
    // included); false when there is no mesh or no point of it near `from`. A goal that cannot be
    // reached gives the path to the reachable point nearest to it.
    bool findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;
    static float pathLength(const std::vector<Vec3>& corners);

    // How agents steer round each other; off, each walks its own path as if alone.
    AvoidanceQuality avoidance() const { return avoidance_; }
    void setAvoidance(AvoidanceQuality q);

    // The current scene's navigation, or null.
    static NavigationWorld* of(App& app);

    // Registration, by the agents themselves.
    void add(NavAgent& agent);
    void remove(NavAgent& agent);

    struct Impl;

private:
    friend class NavAgent;
    // Puts an agent on the mesh at its object's position; false when there is no mesh near it.
    bool place(NavAgent& agent);
    // Searches or adjusts the agent's path to its destination.
    void plan(NavAgent& agent);
    // Position, corners, remaining distance and desired velocity, after the agent moved.
    void steer(NavAgent& agent);
    void stepAgent(NavAgent& agent, float dt);
    // The agent's place from where its object is now, and its steering from there; false when
    // it has no place on the mesh.
    bool track(NavAgent& agent);
    // A self-moving agent walks its corners for one step.
    void advance(NavAgent& agent, float dt);
    // Puts a self-moving agent's object at a point of the mesh, facing the way it went.
    void moveTo(NavAgent& agent, const Vec3& p);
    // Every agent's step with avoidance: the crowd bends what their paths want.
    bool stepCrowd(float dt);
    // Whether an agent touches another that stands on (or beside one that stands on) the same goal.
    bool crowdedOut(NavAgent& agent, float radius) const;
    // Whether another agent comes within reach of this one's way to its goal, on their present
    // courses.
    bool inTheWay(NavAgent& agent, float radius) const;
    // Takes over Detour tile data (built or baked) as the mesh, with its path search.
    bool adopt(unsigned char* data, int size, std::string& error);
    // The baked file of the scene when it fits `geometry`; false, with the reason in `error` when
    // there is a file that does not fit or cannot be read, and an empty one when there is none.
    bool loadBaked(const NavGeometry& geometry, std::string& error);

    App& app_;
    NavMeshSettings settings_;
    std::string sceneFile_;
    std::unique_ptr<Impl> impl_;
    std::vector<NavAgent*> agents_;
    std::size_t searches_ = 0;
    AvoidanceQuality avoidance_ = AvoidanceSettings{}.quality;
    std::unique_ptr<nav::AgentCrowd> crowd_;
    std::size_t crowdMesh_ = 0;   // the mesh the crowd was made for
    bool fromBaked_ = false;
};

// Makes every newly installed scene get its navigation from its settings.
void installNavigation(App& app);

} // namespace dt
