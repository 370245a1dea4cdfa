#pragma once

#include "engine/Component.h"

namespace dt {

// A camera: what the game asks of one is whether it is on, where it is and where it looks.
class Camera : public Component {
public:
    static constexpr std::string_view kTypeName = "Camera";
    static void describe(TypeBuilder<Camera>& t);

    float farClipPlane = 1000.0f;
    float nearClipPlane = 0.3f;
    float fieldOfView = 60.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    int depth = 0;
    std::vector<std::string> cullingLayers;   // empty: every layer
    std::string targetTexture;                // render texture name, empty for the screen
};

} // namespace dt
