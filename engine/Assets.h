#pragma once

#include <memory>
#include <string>
#include <utility>

namespace dt {

// Named assets a scene declares in its "assets" section. Fields hold shared handles, so a clip
// stays readable by an object that outlives its scene.
// A clip is a sound file (its length is the file's) or, with no file, a silent timeline of a
// declared length (an animation's clip, a test's).
struct AudioClip {
    AudioClip(std::string n = {}, float len = 0, std::string f = {}, bool m = false)
        : name(std::move(n)), length(len), file(std::move(f)), music(m) {}

    std::string name;
    float length = 0;   // seconds
    std::string file;   // as found from the working folder; "" for a silent clip
    bool music = false; // heard at the music volume rather than the effects volume
};

struct Sprite {
    std::string name;
};

using ClipRef = std::shared_ptr<const AudioClip>;
using SpriteRef = std::shared_ptr<const Sprite>;

} // namespace dt
