/*
 * Drives a craft by rewriting its body's velocity and heading in each physics step. A single
 * downward ray feeds the cushion, which changes only the vertical speed; thrust, drag and grip
 * then act on the horizontal part, split along and across the new heading. yaw_ carries the
 * heading from step to step, starting from the scene's.
 */
#include "platform/Hovercraft.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace dt {

void Hovercraft::describe(TypeBuilder<Hovercraft>& t)
{
    t.summary("The hovercraft drive: a sprung cushion holds the craft hoverHeight over solid ground; the "
              "joystick's thrust axis pushes it along its heading, the turn axis turns it; it glides, gripping "
              "little sideways.");
    t.field("thrustAxis", &Hovercraft::thrustAxis);
    t.field("turnAxis", &Hovercraft::turnAxis);
    t.field("hoverHeight", &Hovercraft::hoverHeight);
    t.field("cushion", &Hovercraft::cushion);
    t.field("cushionDamping", &Hovercraft::cushionDamping);
    t.field("thrust", &Hovercraft::thrust);
    t.field("turnRate", &Hovercraft::turnRate);
    t.field("glideDrag", &Hovercraft::glideDrag);
    t.field("sideGrip", &Hovercraft::sideGrip);
    t.validate([](const Hovercraft& h) {
        std::vector<std::pair<std::string, std::string>> problems;
        if (!(h.hoverHeight > 0)) problems.emplace_back("hoverHeight", "must be more than 0");
        return problems;
    });
    t.property("hovering", &Hovercraft::hovering);
}

void Hovercraft::start()
{
    // Only the yaw is kept: the first step rebuilds the rotation from it, so any tilt from the
    // scene is lost.
    yaw_ = transform().eulerAngles().y;
    if (Body* b = gameObject().getComponent<Body>()) b->freezeRotation = true;
}

void Hovercraft::fixedUpdate()
{
    Body* b = gameObject().getComponent<Body>();
    if (!b) return;
    const float dt = app().time().fixedDeltaTime();
    const float push = std::clamp(app().input().joystickAxis(thrustAxis), -1.0f, 1.0f);
    const float turn = std::clamp(app().input().joystickAxis(turnAxis), -1.0f, 1.0f);
    Vec3 v = b->velocity;

    hovering_ = false;
    if (PhysicsWorld* world = PhysicsWorld::of(app())) {
        CastFilter filter;
        filter.ignoreBody = b;
        filter.ignoreTriggers = true;
        RaycastHit hit;
        // The ray reaches twice the hover height, so the damper brakes a falling craft before the
        // spring takes hold.
        if (world->raycast(transform().position(), Vec3(0, -1, 0), hoverHeight * 2.0f, hit, filter)) {
            hovering_ = true;
            const float below = hoverHeight - hit.distance;
            // At 0.8 m with the defaults the spring gives 40 * 0.2 = 8 m/s². Under gravity 9.81
            // the craft therefore settles about 0.25 m below hoverHeight.
            const float up = (below > 0 ? cushion * below : 0.0f) - cushionDamping * v.y;
            // The cushion pushes and never pulls the craft down.
            v.y += std::max(up, 0.0f) * dt;
        }
    }

    yaw_ = std::fmod(yaw_ + turn * turnRate * dt, 360.0f);
    const Quat heading = quatFromEuler(Vec3(0.0f, yaw_, 0.0f));
    const Vec3 ahead = forwardOf(heading);
    const Vec3 side = rightOf(heading);
    // Thrust and turning don't depend on hovering_, so they work in the air too.
    v += ahead * (push * thrust * dt);
    // Drag grows with speed and so sets the top speed: 8 / 0.3, about 27 m/s at full stick. The
    // cap at 1 keeps a long step from reversing the motion.
    v -= ahead * (glm::dot(v, ahead) * std::min(1.0f, glideDrag * dt));
    v -= side * (glm::dot(v, side) * std::min(1.0f, sideGrip * dt));

    b->velocity = v;
    b->angularVelocity = Vec3(0.0f);
    transform().setRotation(heading);
}

} // namespace dt
