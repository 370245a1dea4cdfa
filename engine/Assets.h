#pragma once

#include <memory>
#include <string>

namespace dt {

// Named assets a scene declares in its "assets" section. Fields hold shared handles, so a clip
// stays readable by an object that outlives its scene.
struct AudioClip {
    std::string name;
    float length = 0;   // seconds
};

struct Sprite {
    std::string name;
};

using ClipRef = std::shared_ptr<const AudioClip>;
using SpriteRef = std::shared_ptr<const Sprite>;

} // namespace dt
