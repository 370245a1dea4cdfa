#include "engine/AnimationJobs.h"

#include <algorithm>
#include <cmath>

namespace dt {

namespace {

Vec3 vec3At(const std::vector<float>& v, std::size_t key) { return Vec3(v[3 * key], v[3 * key + 1], v[3 * key + 2]); }
Quat quatAt(const std::vector<float>& v, std::size_t key)
{
    return glm::normalize(Quat(v[4 * key + 3], v[4 * key], v[4 * key + 1], v[4 * key + 2]));
}

Quat shortSlerp(const Quat& a, Quat b, float w)
{
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(glm::slerp(a, b, w));
}

} // namespace

void sampleClip(const ModelClip& clip, float time, std::vector<JointPose>& pose)
{
    for (const ModelChannel& ch : clip.channels) {
        if (ch.joint < 0 || static_cast<std::size_t>(ch.joint) >= pose.size() || ch.times.empty()) continue;
        // The key at or before the time, and how far towards the next.
        const auto next = std::upper_bound(ch.times.begin(), ch.times.end(), time);
        std::size_t k1 = static_cast<std::size_t>(next - ch.times.begin());
        std::size_t k0 = k1 == 0 ? 0 : k1 - 1;
        if (k1 >= ch.times.size()) k1 = ch.times.size() - 1;
        float w = 0;
        if (!ch.step && k1 != k0) {
            const float span = ch.times[k1] - ch.times[k0];
            w = span > 0 ? std::clamp((time - ch.times[k0]) / span, 0.0f, 1.0f) : 0.0f;
        }
        JointPose& p = pose[ch.joint];
        switch (ch.path) {
        case ModelChannel::Path::Translation: p.t = glm::mix(vec3At(ch.values, k0), vec3At(ch.values, k1), w); break;
        case ModelChannel::Path::Scale: p.s = glm::mix(vec3At(ch.values, k0), vec3At(ch.values, k1), w); break;
        case ModelChannel::Path::Rotation: p.r = shortSlerp(quatAt(ch.values, k0), quatAt(ch.values, k1), w); break;
        }
    }
}

void blendPoses(const std::vector<JointPose>& a, const std::vector<JointPose>& b, float w, std::vector<JointPose>& out)
{
    const std::size_t n = std::min(a.size(), b.size());
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i].t = glm::mix(a[i].t, b[i].t, w);
        out[i].s = glm::mix(a[i].s, b[i].s, w);
        out[i].r = shortSlerp(a[i].r, b[i].r, w);
    }
}

BlendPoint blendPoint(const std::vector<float>& thresholds, float value)
{
    if (thresholds.empty()) return {};
    if (!(value > thresholds.front())) return {0, 0, 0};
    const std::size_t last = thresholds.size() - 1;
    if (value >= thresholds[last]) return {last, last, 0};
    std::size_t b = 1;
    while (b < last && thresholds[b] <= value) ++b;
    const float span = thresholds[b] - thresholds[b - 1];
    return {b - 1, b, span > 0 ? (value - thresholds[b - 1]) / span : 1.0f};
}

} // namespace dt
