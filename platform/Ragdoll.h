#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// The ragdoll switcher on a character's root. Ragdolled, the character's animation is off and the
// bodies of its parts (every body below the root with a solid collider on its own object; a model's
// joints when the scene gives them bodies) fall under physics, from rest, from the pose they are in;
// not ragdolled, the parts are kinematic again and the animation drives them.
class Ragdoll : public Component {
public:
    static constexpr std::string_view kTypeName = "Ragdoll";
    static void describe(TypeBuilder<Ragdoll>& t);

    bool ragdolled() const { return ragdolled_; }
    // Takes effect at once on a started switcher, else at its first frame.
    void setRagdolled(bool on);
    void SetRagdolled(bool on) { setRagdolled(on); }

    void start() override;

private:
    void apply();

    bool ragdolled_ = false;
};

} // namespace dt
