#pragma once

// Low-poly shapes for the model generator: boxes, boxes that taper along an axis, and prisms,
// flat-shaded, each part following one joint.

#include "tools/models/Model.h"

namespace models {

enum class Axis { X, Y, Z };

class Shapes {
public:
    explicit Shapes(Model& model) : model_(model) {}

    // An axis-aligned box.
    void box(int joint, int material, glm::vec3 lo, glm::vec3 hi);
    // A box from the centre `from` to the centre `to` along `axis`, whose half sizes across it (the
    // other two axes in x, y, z order) go from `halfFrom` to `halfTo`.
    void taper(int joint, int material, Axis axis, glm::vec3 from, glm::vec3 to, glm::vec2 halfFrom,
               glm::vec2 halfTo);
    // A prism of `sides` faces around `axis` (a wheel, a lamp post), from `from` to `to`; each face
    // is `radius` from the axis, so that a wheel stands on one at its radius.
    void prism(int joint, int material, Axis axis, glm::vec3 from, glm::vec3 to, float radius, int sides);

private:
    Primitive& primitive(int material);
    // One flat face from corners in order around it; turned to face away from `inside`.
    void face(Primitive& p, int joint, const std::vector<glm::vec3>& corners, glm::vec3 inside);

    Model& model_;
};

} // namespace models
