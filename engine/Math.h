#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace dt {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// Euler angles in degrees: pitch about x, yaw about y, roll about z, applied roll first, then
// pitch, then yaw, so that a yaw of θ turns forward (0, 0, 1) to (sin θ, 0, cos θ).
Quat quatFromEuler(const Vec3& degrees);
Vec3 eulerFromQuat(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);

inline Vec3 forwardOf(const Quat& q) { return q * Vec3(0, 0, 1); }
inline Vec3 rightOf(const Quat& q) { return q * Vec3(1, 0, 0); }
inline Vec3 upOf(const Quat& q) { return q * Vec3(0, 1, 0); }

Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
float distance(const Vec3& a, const Vec3& b);
Vec3 moveTowards(const Vec3& from, const Vec3& to, float maxStep);
float moveTowards(float from, float to, float maxStep);
float lerp(float a, float b, float t);       // t clamped to [0, 1]
float clamp01(float v);
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis); // degrees

} // namespace dt
