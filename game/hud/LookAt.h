#pragma once

#include "engine/Component.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dt {

// What the two waypoint arrows share: an ordered route of targets and the step to the next one.
class WaypointArrow : public Component {
public:
    Ref<GameObject> currentTarget;
    std::vector<Ref<GameObject>> targets;   // an entry may be empty
    bool disableIfTargetsEnded = true;
    int currentTargetNumber = 0;
    bool useArrow = false;                  // shown again when advanced onto a target

    void start() override;
    // On to the next entry of the route: an empty one hides the arrow, a set one shows it when
    // useArrow. Past the last entry the arrow hides when disableIfTargetsEnded.
    void IncrementTarget();
    // Back one entry; the arrow stays shown or hidden as it is.
    void DecrementTarget();
    // Points at that object; the route position stays.
    void SetCurrentTarget(GameObject* target);
    // Jumps to that entry of the route; a number outside the route moves nothing.
    void SetCurrentTargetNumber(int n);

    void update() override;

protected:
    // Where the arrow faces when pointing at that position.
    virtual Vec3 aimPoint(const Vec3& target) const = 0;

    // Set once anything points the arrow before its first frame (an objective done while the arrow
    // was still hidden): the first frame then keeps that target instead of going back to the first.
    bool pointed_ = false;

    template <class C>
    static void describeArrow(TypeBuilder<C>& t)
    {
        t.field("currentTarget", static_cast<Ref<GameObject> C::*>(&C::currentTarget));
        t.field("targets", static_cast<std::vector<Ref<GameObject>> C::*>(&C::targets));
        t.field("disableIfTargetsEnded", static_cast<bool C::*>(&C::disableIfTargetsEnded));
        t.field("currentTargetNumber", static_cast<int C::*>(&C::currentTargetNumber));
        t.field("useArrow", static_cast<bool C::*>(&C::useArrow));
        t.op("IncrementTarget", static_cast<void (C::*)()>(&C::IncrementTarget));
        t.op("DecrementTarget", static_cast<void (C::*)()>(&C::DecrementTarget));
        t.op("SetCurrentTarget", static_cast<void (C::*)(GameObject*)>(&C::SetCurrentTarget));
        t.op("SetCurrentTargetNumber", static_cast<void (C::*)(int)>(&C::SetCurrentTargetNumber));
        t.validate([](const C& c) {
            std::vector<std::pair<std::string, std::string>> out;
            if (c.currentTargetNumber < 0) out.emplace_back("currentTargetNumber", "must be 0 or more");
            return out;
        });
    }
};

// The 3D waypoint arrow.
class LookAt : public WaypointArrow {
public:
    static constexpr std::string_view kTypeName = "LookAt";
    static void describe(TypeBuilder<LookAt>& t);

protected:
    // Faces the target fully, up and down included.
    Vec3 aimPoint(const Vec3& target) const override { return target; }
};

// The flat waypoint arrow; shown again by default when it reaches a target.
class LookAt2D : public WaypointArrow {
public:
    static constexpr std::string_view kTypeName = "LookAt2D";
    static void describe(TypeBuilder<LookAt2D>& t);

    LookAt2D() { useArrow = true; }

protected:
    // Faces the target at its own height, so it only turns about the vertical axis.
    Vec3 aimPoint(const Vec3& target) const override;
};

} // namespace dt
