#pragma once

#include "engine/Component.h"

#include <string_view>
#include <vector>

namespace dt {

// The pedestrian path package's walker: walks its character from node to node of `nodes` at `speed`,
// turning to face the way, and starts over at the first node after the last when `loop` is set.
// It walks through the character's physics body and stands still while that body is kinematic (a
// pedestrian frozen out of its zone, or ducking); a character without a body is moved directly.
class PathWalker : public Component {
public:
    static constexpr std::string_view kTypeName = "PathWalker";
    static void describe(TypeBuilder<PathWalker>& t);

    // A node counts as reached this close to it, on the ground plane.
    static constexpr float kReachDistance = 0.1f;

    std::vector<Ref<GameObject>> nodes;
    float speed = 1.0f;
    bool loop = true;
    int currentNode = 0;   // the node being walked to

    void fixedUpdate() override;
    void onDisable() override;

private:
    void stopBody();
};

} // namespace dt
