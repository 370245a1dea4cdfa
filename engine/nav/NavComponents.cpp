/*
 * Makes objects walk on the navigation mesh, alone or after a target. An agent keeps a destination
 * and the steering state that its navigation world works on; a follower sets that destination from
 * its target every frame and, every physics step, passes the agent's velocity on to the character
 * mover. aimed_ links the two halves of the follower: it tells whether the current target has
 * already been handed to the agent. The last part registers both components and the checks of the
 * scenes' settings.
 */
#include "engine/nav/NavComponents.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Value.h"
#include "engine/nav/NavAgentState.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsComponents.h"

#include <cmath>

namespace dt {

// ---- NavAgent ------------------------------------------------------------------------------------

void NavAgent::describe(TypeBuilder<NavAgent>& t)
{
    t.field("speed", &NavAgent::speed);
    t.field("stoppingDistance", &NavAgent::stoppingDistance);
    t.property("destination", &NavAgent::destination, &NavAgent::setDestination);
    t.property("remainingDistance", &NavAgent::remainingDistance);
    t.property("desiredVelocity", &NavAgent::desiredVelocity);
    t.property("hasPath", &NavAgent::hasPath);
    t.property("isOnNavMesh", &NavAgent::isOnNavMesh);
    t.op("ResetPath", &NavAgent::resetPath);
    t.validate([](const NavAgent& a) {
        std::vector<std::pair<std::string, std::string>> out;
        auto nonNegative = [&](const char* field, float v) {
            // NaN needs the isfinite test, since it compares false with everything and would pass
            // v < 0.
            if (!std::isfinite(v) || v < 0) out.emplace_back(field, "must be zero or more, got " + formatNumber(v));
        };
        nonNegative("speed", a.speed);
        nonNegative("stoppingDistance", a.stoppingDistance);
        return out;
    });
    t.summary("Walks its object along the navigation mesh to its destination, or steers the character mover on it.");
}

NavAgent::NavAgent() : state_(std::make_unique<nav::AgentState>()) {}
NavAgent::~NavAgent()
{
    // Covers an agent that dies while still in a world, whether or not onDisable or onDestroy ran
    // before.
    if (world_) world_->remove(*this);
}

// Without a path this is the point last asked for, even after resetPath, which leaves destination_
// as it was.
Vec3 NavAgent::destination() const { return state_->hasPath ? state_->end : destination_; }

void NavAgent::setDestination(Vec3 p)
{
    // A point with NaN or infinity is dropped whole: the earlier destination and path stay in
    // force.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    destination_ = p;
    hasDestination_ = true;
    // Only an agent placed on the mesh has a start to plan from; for others the destination is
    // just kept.
    if (world_ && state_->placed) {
        world_->plan(*this);
        world_->steer(*this);
    }
}

bool NavAgent::hasPath() const { return state_->hasPath && hasDestination_; }
bool NavAgent::isOnNavMesh() const { return world_ && state_->placed; }

void NavAgent::resetPath()
{
    // The place on the mesh is kept, unlike in onDisable, so a later setDestination can plan at
    // once.
    hasDestination_ = false;
    state_->hasPath = false;
    clearSteering();
}

void NavAgent::clearSteering()
{
    remaining_ = 0.0f;
    desired_ = Vec3(0.0f);
    // Without this desiredVelocity would go on returning the crowd's last answer instead of the
    // zero just set.
    avoiding_ = false;
    state_->cornerCount = 0;
}

void NavAgent::onEnable()
{
    if (NavigationWorld* w = NavigationWorld::of(app())) w->add(*this);
}

void NavAgent::onDisable()
{
    if (world_) world_->remove(*this);
    // hasDestination_ is not touched, so the destination outlasts being disabled; only the place
    // and the path are forgotten.
    state_->clear();
    clearSteering();
}

void NavAgent::onDestroy()
{
    if (world_) world_->remove(*this);
}

// ---- NavFollower ---------------------------------------------------------------------------------

void NavFollower::describe(TypeBuilder<NavFollower>& t)
{
    t.field("target", &NavFollower::target);
    t.op("SetTarget", &NavFollower::SetTarget);
    t.summary("Walks its object's agent to the target object, driving the character mover on the same object; stopped within reach, turns it to face the target.");
}

namespace {

// A move this short turns a character without walking it (a millimetre a second).
constexpr float kTurnOnly = 1e-3f;
// Up to this far beyond its stopping distance a character may stand where others hold it back: it
// faces the target there too.
constexpr float kFaceWithin = 1.0f;

GameObject* liveTarget(const Ref<GameObject>& t)
{
    GameObject* o = t.get();
    // A reference can still lead to an object already marked as destroyed, which counts as no
    // target.
    return o && !o->isDestroyed() ? o : nullptr;
}

} // namespace

void NavFollower::update()
{
    GameObject* t = liveTarget(target);
    NavAgent* agent = gameObject().getComponent<NavAgent>();
    // A lost target is left to fixedUpdate, which resets the path and stops the mover.
    if (!t || !agent) return;
    agent->setDestination(t->transform().position());
    aimed_ = t;
}

void NavFollower::fixedUpdate()
{
    NavAgent* agent = gameObject().getComponent<NavAgent>();
    CharacterMover* mover = gameObject().getComponent<CharacterMover>();
    GameObject* t = liveTarget(target);
    if (!t) {
        // Reset only if this follower aimed the agent, so a destination set by other code is left
        // alone when there never was a target.
        if (agent && aimed_) agent->resetPath();
        aimed_ = nullptr;
        if (mover) mover->move(Vec3(0.0f), false, false);
        return;
    }
    // A physics step may come before the next update; without this the agent would spend it
    // walking to the old target.
    if (agent && aimed_.get() != t) {
        agent->setDestination(t->transform().position());
        aimed_ = t;
    }
    // A disabled agent counts as standing, so the mover is still told to stop.
    Vec3 v = agent && agent->isActiveAndEnabled() ? agent->desiredVelocity() : Vec3(0.0f);
    // A zero velocity alone does not mean arrival, so the distance is tested too: with a
    // stoppingDistance of 0.5 the character turns at up to 1.5 m of remaining path.
    if (mover && v == Vec3(0.0f) && agent && agent->hasPath() && agent->remainingDistance() <= agent->stoppingDistance + kFaceWithin) {
        // Stopped within reach: turn to the target, which others may have made it come at sideways.
        // The move is too short to walk any way.
        Vec3 to = t->transform().position() - transform().position();
        to.y = 0.0f;
        // Height is left out so that it turns on the level. A target straight above or below gives
        // no direction, and normalizing a zero vector would give NaN. An offset of (3, 0, 4)
        // becomes (0.0006, 0, 0.0008).
        if (glm::length(to) > 1e-3f) v = glm::normalize(to) * kTurnOnly;
    }
    if (mover) mover->move(v, false, false);
}

void NavFollower::onDisable()
{
    // Stand: whatever the mover was last told to walk stops with the follower.
    if (NavAgent* agent = gameObject().getComponent<NavAgent>(); agent && aimed_) agent->resetPath();
    aimed_ = nullptr;
    if (CharacterMover* mover = gameObject().getComponent<CharacterMover>()) {
        // Set directly, as no further fixedUpdate will come to send the mover a zero move.
        mover->forwardAmount = 0.0f;
        mover->turnAmount = 0.0f;
        if (Body* b = gameObject().getComponent<Body>(); b && !b->kinematic) {
            // Only the horizontal speed is cleared, so a character in the air goes on falling. A
            // kinematic body is left as it is.
            b->velocity.x = 0.0f;
            b->velocity.z = 0.0f;
        }
    }
}

// ---- registration --------------------------------------------------------------------------------

void registerNavigationComponents(Registry& registry)
{
    registry.add<NavAgent>();
    registry.add<NavFollower>();
    registry.addSettingsCheck([](const Json& settings, const std::function<void(const std::string&, const std::string&)>& report) {
        if (!settings.is_object()) return;
        // A setting that is absent is not checked at all, so a scene may leave out either.
        if (auto it = settings.find("navmesh"); it != settings.end()) NavMeshSettings::check(*it, report);
        if (auto it = settings.find("avoidance"); it != settings.end()) AvoidanceSettings::check(*it, report);
    });
    // A static collider beyond any usable size would give the mesh's grid no finite bounds.
    registry.addSceneCheck([](const Scene& scene, const std::function<void(const std::string&, const std::string&)>& report) {
        for (const auto& [object, reason] : NavigationWorld::sizeProblems(scene)) {
            // The id names the object if it has one, otherwise its name does. The path reported is
            // empty, as the problem belongs to no single setting.
            const std::string name = object->id().empty() ? "object " + inQuotes(object->name()) : "object " + inQuotes(object->id());
            report("", name + ": " + reason);
        }
    });
    // Whether the agents fit the level is known once its colliders are loaded.
    registry.addSceneCheck([](const Scene& scene, const std::function<void(const std::string&, const std::string&)>& report) {
        auto it = scene.settings.find("navmesh");
        if (it == scene.settings.end()) return;
        NavMeshSettings s = NavMeshSettings::read(*it);
        // Only a radius the scene states itself is held against the level; a default one is not
        // reported.
        if (!s.radiusGiven) return;
        float extent = NavigationWorld::extentOf(NavigationWorld::staticGeometry(scene));
        // An extent of 0 leaves nothing to compare with, so it passes. A radius of 5 in a level 4
        // m across is reported.
        if (extent > 0 && s.agentRadius > extent)
            report("/settings/navmesh/agentRadius",
                   formatNumber(s.agentRadius) + " is larger than the level (" + formatNumber(extent) + " m across)");
    });
}

} // namespace dt
