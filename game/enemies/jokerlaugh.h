#pragma once

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Registry.h"

#include <string_view>

namespace dt {

class AudioSource;

// Plays its laugh on request, never over itself.
class jokerlaugh : public Component {
public:
    static constexpr std::string_view kTypeName = "jokerlaugh";
    static void describe(TypeBuilder<jokerlaugh>& t);

    ClipRef laugh;
    Ref<AudioSource> audio;

    void start() override;
    void jokerlaughs();
};

} // namespace dt
