/*
 * Moves a character along a list of nodes, one physics step at a time. Each step first moves
 * currentNode past a node that is gone or reached; otherwise it turns the character to the node
 * and sets the velocity of its body, or its position when it has none. stopBody takes the walking
 * speed off again at the end of the path and on disable.
 */
#include "platform/PathWalker.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsComponents.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace dt {

void PathWalker::describe(TypeBuilder<PathWalker>& t)
{
    t.summary("The pedestrian path walker: walks its character along the nodes at speed (through its body while "
              "that is not kinematic), facing the way, looping back to the first node when loop is set.");
    t.field("nodes", &PathWalker::nodes);
    t.field("speed", &PathWalker::speed);
    t.field("loop", &PathWalker::loop);
    t.field("currentNode", &PathWalker::currentNode);
    t.validate([](const PathWalker& w) {
        std::vector<std::pair<std::string, std::string>> problems;
        // Negated so that NaN, which fails every comparison, is rejected too.
        if (!(w.speed >= 0)) problems.emplace_back("speed", "must be at least 0");
        if (w.currentNode < 0) problems.emplace_back("currentNode", "must be 0 or more");
        return problems;
    });
}

void PathWalker::fixedUpdate()
{
    const int count = static_cast<int>(nodes.size());
    // Without loop, currentNode stays at count after the last node, so later steps end here with
    // the body held still.
    if (count == 0 || currentNode < 0 || currentNode >= count) return stopBody();
    Body* body = gameObject().getComponent<Body>();
    if (body && body->kinematic) return;
    GameObject* node = nodes[static_cast<std::size_t>(currentNode)].get();
    if (!node) {
        // A node that went away is passed over.
        ++currentNode;
        if (currentNode >= count && loop) currentNode = 0;
        return;
    }
    Vec3 d = node->transform().position() - transform().position();
    d.y = 0;
    const float dist = glm::length(d);
    if (dist <= kReachDistance) {
        ++currentNode;
        if (currentNode >= count) {
            if (loop) currentNode = 0;
            else stopBody();
        }
        return;
    }
    // dist is above kReachDistance here, so this never divides by zero.
    const Vec3 dir = d / dist;
    transform().setRotation(lookRotation(dir));
    const float step = static_cast<float>(Time::kFixedDeltaTime);
    // Never past the node within one step.
    const float v = std::min(speed, step > 0 ? dist / step : speed);
    if (body) {
        // Only x and z are driven; y stays as physics left it, so a fall goes on while walking.
        body->velocity.x = dir.x * v;
        body->velocity.z = dir.z * v;
    } else {
        transform().translate(dir * (v * step));
    }
}

void PathWalker::onDisable() { stopBody(); }

void PathWalker::stopBody()
{
    if (Body* body = gameObject().getComponent<Body>(); body && !body->kinematic) {
        body->velocity.x = 0;
        body->velocity.z = 0;
    }
}

} // namespace dt
