#pragma once

#include "engine/Assets.h"
#include "engine/Component.h"

#include <string_view>
#include <vector>

namespace dt {

class Image;

// The stay/follow button of the companion characters: each press holds them in place or lets them
// follow again, and the header picture shows which.
class playerstay : public Component {
public:
    static constexpr std::string_view kTypeName = "playerstay";
    static void describe(TypeBuilder<playerstay>& t);

    // Following speeds of the first three companions, in metres a second.
    static constexpr float kFollowSpeeds[] = {0.85f, 1.0f, 0.7f};

    std::vector<Ref<GameObject>> characterspeed;
    bool s_set = false;
    Ref<Image> headerchange;
    SpriteRef character1header;
    SpriteRef character2header;

    void speedset();
};

} // namespace dt
