/*
 * Registers the camera's settings under the names scenes use, tying each to its member. Nothing is
 * computed here; a new setting needs its own t.field line to be registered.
 */
#include "engine/Camera.h"

namespace dt {

void Camera::describe(TypeBuilder<Camera>& t)
{
    t.summary("A camera; the main camera is the first active, enabled one tagged \"MainCamera\".");
    t.field("farClipPlane", &Camera::farClipPlane);
    t.field("nearClipPlane", &Camera::nearClipPlane);
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("orthographic", &Camera::orthographic);
    t.field("orthographicSize", &Camera::orthographicSize);
    t.field("depth", &Camera::depth);
    t.field("cullingLayers", &Camera::cullingLayers);
    t.field("targetTexture", &Camera::targetTexture);
}

} // namespace dt
