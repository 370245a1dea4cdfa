#pragma once

// Inside the navigation code only: an agent's state on the mesh, in Detour's terms.

#include "engine/Math.h"

#include <DetourPathCorridor.h>

#include <array>

namespace dt::nav {

constexpr int kMaxPath = 512;     // polygons in an agent's corridor
constexpr int kMaxCorners = 64;   // corners looked at for the remaining distance

// An agent's place on the mesh and its corridor of polygons to the destination.
struct AgentState {
    AgentState() { corridor.init(kMaxPath); }
    AgentState& operator=(const AgentState&) = delete;
    // Forgets the place and the path, keeping the corridor's memory.
    void clear()
    {
        placed = false;
        hasPath = false;
        cornerCount = 0;
        tracked = false;
        crowded = false;
    }

    dtPathCorridor corridor;
    bool placed = false;
    bool hasPath = false;
    Vec3 plannedFor{0.0f};   // the destination of the last full search
    float offMesh = 0.0f;    // how far that destination lay from the mesh
    Vec3 end{0.0f};          // the point of the mesh walked to
    Vec3 written{0.0f};      // where its object was when last seen (a self-moving agent puts it there)
    std::array<float, kMaxCorners * 3> corners{};
    int cornerCount = 0;

    // Avoidance: the agent's slot in the crowd, kept while it walks on the same mesh.
    int crowdSlot = -1;
    int crowdGeneration = -1;
    bool crowded = false;    // stands because others already fill its goal
    bool tracked = false;    // lastSeen holds where it was one step ago
    Vec3 lastSeen{0.0f};
    Vec3 wanted{0.0f};       // the velocity its path asked the crowd for, in metres a second
};

} // namespace dt::nav
