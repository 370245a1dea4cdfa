#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Registry.h"

#include <memory>
#include <string_view>

namespace dt {

class NavigationWorld;

namespace nav {
struct AgentState;
} // namespace nav

// Walks its object along the navigation mesh to a destination. A destination off the mesh stands
// for the nearest point of it. With a character mover on the object the agent only steers (its
// desired velocity is for whoever drives the mover, such as a NavFollower) and follows where the
// object went; without one it moves its object itself, at `speed`, facing the way it walks.
class NavAgent : public Component {
public:
    static constexpr std::string_view kTypeName = "NavAgent";
    static void describe(TypeBuilder<NavAgent>& t);

    float speed = 3.5f;              // metres a second; 0 stands still
    float stoppingDistance = 0.0f;   // stops this far from the destination, along the path

    NavAgent();
    ~NavAgent() override;

    // The point walked to: the nearest point of the mesh once a path is known.
    Vec3 destination() const;
    void setDestination(Vec3 p);
    // Along the path, not the straight line; 0 without a destination.
    float remainingDistance() const { return remaining_; }
    // Towards the next corner at `speed`, bent round the agents nearby when avoidance is on; zero
    // once within the stopping distance.
    Vec3 desiredVelocity() const { return avoiding_ ? avoided_ : desired_; }
    bool hasPath() const;
    bool isOnNavMesh() const;
    // Forgets the destination: the agent stands.
    void resetPath();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class NavigationWorld;
    void clearSteering();

    NavigationWorld* world_ = nullptr;
    std::unique_ptr<nav::AgentState> state_;
    Vec3 destination_{0.0f};
    bool hasDestination_ = false;
    float remaining_ = 0.0f;
    Vec3 desired_{0.0f};   // what the path alone asks for
    // What the last step of the crowd made of it; kept until the next, whatever the path says
    // in between (a follower sets its destination every frame).
    bool avoiding_ = false;
    Vec3 avoided_{0.0f};
};

// Walks its object's agent to the target object: each frame the agent's destination becomes the
// target's position, and each physics step the agent's desired velocity goes to the character mover
// of the same object; stopped within reach of the target, the character turns to face it. With no
// target, or disabled, the character stands still.
class NavFollower : public Component {
public:
    static constexpr std::string_view kTypeName = "NavFollower";
    static void describe(TypeBuilder<NavFollower>& t);

    Ref<GameObject> target;

    void SetTarget(GameObject* t) { target = t; }

    void update() override;
    void fixedUpdate() override;
    void onDisable() override;

private:
    // The target the agent's destination was last set for: a new one takes effect at the next step.
    Ref<GameObject> aimed_;
};

// Every navigation component type, in one list, and the check of the scenes' navmesh settings.
void registerNavigationComponents(Registry& registry);

} // namespace dt
