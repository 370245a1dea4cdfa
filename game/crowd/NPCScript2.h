#pragma once

#include "engine/Assets.h"
#include "engine/Component.h"

#include <string_view>
#include <vector>

namespace dt {

// An ambient pedestrian: walks its path, joins the crowd panic, and dies at the first hit of any
// kind. `isDead` is set at its death; the panic skips it then.
class NPCScript2 : public Component {
public:
    static constexpr std::string_view kTypeName = "NPCScript2";
    static void describe(TypeBuilder<NPCScript2>& t);

    // The audio source, animation controller and this component outlive the death by this long, so
    // that the hit sound and the fall play out.
    static constexpr float kStripDelay = 2.0f;

    bool isDead = false;
    TemplateRef bloodParticle;
    std::vector<ClipRef> getHitAudio;
    bool IsTaser_Dead = false;
    bool failedcall = false;

    void OnDeath();

private:
    Routine StripAfterDeath();
};

} // namespace dt
