#pragma once

// Local avoidance for the navigation agents, on Detour's crowd. The crowd plans no paths here: each
// step every agent asks it for the velocity its own path wants, and the crowd bends that velocity
// around the agents nearby (obstacle avoidance, separation) and pushes overlapping agents apart.

#include "engine/Math.h"
#include "engine/nav/Avoidance.h"

#include <DetourNavMesh.h>

#include <vector>

class dtCrowd;

namespace dt {

class NavAgent;

namespace nav {

// One agent's part in a step of the crowd.
struct CrowdMember {
    NavAgent* agent = nullptr;
    Vec3 position{0.0f};   // on the mesh
    dtPolyRef poly = 0;    // the polygon it stands on
    Vec3 velocity{0.0f};   // as it moved in the last step
    Vec3 wanted{0.0f};     // what its path asks for; zero stands it, an obstacle to the others
    float radius = 0.5f;
    float height = 2.0f;
    float maxSpeed = 0.0f;
};

class AgentCrowd {
public:
    explicit AgentCrowd(AvoidanceQuality quality);
    ~AgentCrowd();
    AgentCrowd(const AgentCrowd&) = delete;
    AgentCrowd& operator=(const AgentCrowd&) = delete;

    // Before the members join a step: a crowd for this mesh with room for that many agents. A new
    // crowd voids every slot; false when none could be made.
    bool prepare(dtNavMesh* mesh, int agents);
    // Puts the member into this step, in its slot (kept from step to step as slot and generation;
    // a void one is given a new slot). False when there is no room.
    bool join(int& slot, int& generation, const CrowdMember& m);
    // Takes an agent out (disabled, lost, gone).
    void leave(const NavAgent* agent, int slot, int generation);
    void update(float dt);

    Vec3 position(int slot) const;
    // The agents within reach of the slot's at the last update, nearest first.
    int neighbourCount(int slot) const;
    NavAgent* neighbour(int slot, int k) const;
    // Made anew (so every slot is void) when the mesh changes or more agents walk than it holds.
    int generation() const { return generation_; }

private:
    bool make(dtNavMesh* mesh, int capacity);

    AvoidanceQuality quality_;
    dtCrowd* crowd_ = nullptr;
    const dtNavMesh* mesh_ = nullptr;
    int capacity_ = 0;
    int generation_ = 0;
    std::vector<NavAgent*> owners_;   // by slot
};

} // namespace nav
} // namespace dt
