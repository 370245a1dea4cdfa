/*
 * Wraps glm's rotation and vector functions for callers that think in degrees, with +z as forward
 * and +y as up. The two Euler functions are inverses and must keep the same turn order.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>

namespace dt {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
}

Quat quatFromEuler(const Vec3& d)
{
    Quat qx = glm::angleAxis(d.x * kDeg, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(d.y * kDeg, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(d.z * kDeg, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

Vec3 eulerFromQuat(const Quat& qIn)
{
    Quat q = glm::normalize(qIn);
    // Inverse of yaw * pitch * roll.
    float sinPitch = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can push the value just past 1, where asin would return NaN.
    sinPitch = std::clamp(sinPitch, -1.0f, 1.0f);
    float pitch = std::asin(sinPitch);
    float yaw, roll;
    // The limit lies at a pitch of about 89.2 degrees. Beyond it the arguments of both atan2 calls
    // come close to zero, so yaw and roll can no longer be told apart.
    if (std::abs(sinPitch) < 0.9999f) {
        yaw = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        roll = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    } else {
        // Gimbal lock: fold roll into yaw.
        yaw = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        roll = 0.0f;
    }
    auto wrap = [](float deg) {
        float r = std::fmod(deg, 360.0f);
        if (r < 0) r += 360.0f;
        // Values that would print as 360 become 0: -90 gives 270, but 359.9997 gives 0.
        if (r >= 359.9995f) r = 0.0f;
        return r;
    };
    return Vec3(wrap(pitch / kDeg), wrap(yaw / kDeg), wrap(roll / kDeg));
}

Quat angleAxis(float degrees, const Vec3& axis)
{
    return glm::angleAxis(degrees * kDeg, glm::normalize(axis));
}

Quat lookRotation(const Vec3& forward, const Vec3& up)
{
    float len = glm::length(forward);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // With the default up, this catches looking straight up or down, where the cross product
    // vanishes.
    if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    // The columns are the images of x, y and z, so the rotation takes +z to f.
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

Vec3 moveTowards(const Vec3& from, const Vec3& to, float maxStep)
{
    Vec3 d = to - from;
    float len = glm::length(d);
    // Returning the target itself avoids overshooting: from 9 towards 10 with a step of 3 gives
    // 10, not 12.
    if (len <= maxStep || len < 1e-9f) return to;
    return from + d / len * maxStep;
}

float moveTowards(float from, float to, float maxStep)
{
    if (std::abs(to - from) <= maxStep) return to;
    return from + (to > from ? maxStep : -maxStep);
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis)
{
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-9f || lt < 1e-9f) return 0.0f;
    float c = std::clamp(glm::dot(from, to) / (lf * lt), -1.0f, 1.0f);
    float angle = std::acos(c) / kDeg;
    // The cross product supplies the sign that acos lacks: from +z to +x about +y gives +90, and
    // the reverse gives -90.
    float s = glm::dot(axis, glm::cross(from, to));
    return s < 0 ? -angle : angle;
}

} // namespace dt
