/*
 * Drives a car round a loop of waypoints by writing its heading and velocity directly, one physics
 * step at a time. A step sets the body's drag, picks the waypoint to head for, turns by a limited
 * angle, then corrects the speed along the new heading. That correction counts on the drag set at
 * the top of the same step. currentWaypoint carries the progress between steps, and the early
 * returns leave the velocity as it was.
 */
#include "platform/TrafficDriver.h"

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"

#include <algorithm>
#include <cmath>

namespace dt {

void TrafficDriver::describe(TypeBuilder<TrafficDriver>& t)
{
    t.summary("The traffic-car AI driver: while enabled, sets the car body's drag to drag (brakeDrag while "
              "braking) each physics step and drives round the waypoint loop at speed; creates the "
              "engine and skid sound children (named by engineSound and skidSound) with audio sources at start.");
    t.field("drag", &TrafficDriver::drag);
    t.field("waypoints", &TrafficDriver::waypoints);
    t.field("currentWaypoint", &TrafficDriver::currentWaypoint);
    t.field("speed", &TrafficDriver::speed);
    t.field("acceleration", &TrafficDriver::acceleration);
    t.field("turnRate", &TrafficDriver::turnRate);
    t.field("waypointRadius", &TrafficDriver::waypointRadius);
    t.field("braking", &TrafficDriver::braking);
    t.field("brakeDrag", &TrafficDriver::brakeDrag);
    t.field("engineSound", &TrafficDriver::engineSound);
    t.field("skidSound", &TrafficDriver::skidSound);
    t.op("SetBraking", &TrafficDriver::SetBraking);
}

void TrafficDriver::start()
{
    // An empty name makes no child, and a child already there under that name is kept as it is.
    for (const std::string& name : {engineSound, skidSound}) {
        if (name.empty() || gameObject().findChild(name)) continue;
        GameObject* child = app().createObject(name, &gameObject());
        child->addComponent<AudioSource>();
    }
}

void TrafficDriver::fixedUpdate()
{
    Body* body = gameObject().getComponent<Body>();
    if (!body) return;
    body->drag = braking ? brakeDrag : drag;
    if (braking || waypoints.empty()) return;

    const int count = static_cast<int>(waypoints.size());
    // The index is a public field, so a value outside the list starts the loop over.
    if (currentWaypoint < 0 || currentWaypoint >= count) currentWaypoint = 0;
    // Skips gone waypoints; a loop with none left leaves the car to coast.
    GameObject* next = nullptr;
    for (int tries = 0; tries < count && !next; ++tries) {
        next = waypoints[static_cast<std::size_t>(currentWaypoint)].get();
        if (!next) currentWaypoint = (currentWaypoint + 1) % count;
    }
    if (!next) return;

    const Vec3 here = transform().position();
    Vec3 to = next->transform().position() - here;
    to.y = 0;
    // The new target is taken up on the next step. With a single waypoint the index stays put, so
    // the car coasts while inside the radius.
    if (glm::length(to) < waypointRadius) {
        currentWaypoint = (currentWaypoint + 1) % count;
        return;
    }

    const float dt = app().time().fixedDeltaTime();
    const Vec3 e = transform().eulerAngles();
    const float wantedYaw = glm::degrees(std::atan2(to.x, to.z));
    // Takes the short way round: from yaw 170 to -170 the difference is -340, which becomes a turn
    // of +20.
    float gap = std::fmod(wantedYaw - e.y, 360.0f);
    if (gap > 180.0f) gap -= 360.0f;
    if (gap < -180.0f) gap += 360.0f;
    const float step = std::clamp(gap, -turnRate * dt, turnRate * dt);
    // Built from yaw alone, so any pitch or roll the body picked up is levelled out.
    const Quat heading = quatFromEuler(Vec3(0.0f, e.y + step, 0.0f));
    transform().setRotation(heading);

    // Holds `speed` along the heading against the drag it set; the body keeps 1 / (1 + drag × dt)
    // of its velocity each step, so cruising needs speed × drag of push.
    const Vec3 ahead = forwardOf(heading);
    const float along = glm::dot(body->velocity, ahead);
    const float change = std::clamp(speed - along, -acceleration * dt, acceleration * dt);
    Vec3 v = ahead * (along + change + speed * drag * dt);
    // Vertical speed stays the body's own; sideways speed is dropped, since v was rebuilt from the
    // heading.
    v.y = body->velocity.y;
    body->velocity = v;
    body->angularVelocity = Vec3(0.0f);
}

} // namespace dt
