#pragma once

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Ref.h"

#include <string_view>
#include <vector>

namespace dt {

// Pictures for an Image's sprites, which are drawn only as the Image's colour rectangle: every
// frame the object of `pictures` at the index of the Image's current sprite in `sprites` is shown
// and the others hidden (a portrait that changes with the character is a coloured card with a name
// for each). An Image with a sprite that is not listed, or none, shows none of them.
class SpritePictures : public Component {
public:
    static constexpr std::string_view kTypeName = "SpritePictures";
    static void describe(TypeBuilder<SpritePictures>& t);

    std::vector<SpriteRef> sprites;
    std::vector<Ref<GameObject>> pictures;

    void lateUpdate() override;
};

} // namespace dt
