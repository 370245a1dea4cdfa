#include "engine/AnimationJobs.h"

#include <algorithm>
#include <cmath>

namespace dt {

namespace {

Vec3 vec3At(const std::vector<float>& v, std::size_t key) { return Vec3(v[3 * key], v[3 * key + 1], v[3 * key + 2]); }
Quat quatAt(const std::vector<float>& v, std::size_t key) { return Quat(v[4 * key + 3], v[4 * key], v[4 * key + 1], v[4 * key + 2]); }

// A slerp of two keys by a normalised lerp whose weight is bent towards the slerp's (a polynomial fit
// in the keys' cosine): within a tenth of a degree for keys up to a half turn apart, and no
// trigonometry in the step's innermost loop.
Quat keySlerp(const Quat& a, Quat b, float w)
{
    float d = glm::dot(a, b);
    if (d < 0) {
        b = -b;
        d = -d;
    }
    const float A = 1.0904f + d * (-3.2452f + d * (3.55645f - d * 1.43519f));
    const float B = 0.848013f + d * (-1.06021f + d * 0.215638f);
    const float k = A * (w - 0.5f) * (w - 0.5f) + B;
    const float bent = w + w * (w - 0.5f) * (w - 1.0f) * k;
    return glm::normalize(a * (1.0f - bent) + b * bent);
}

// The first key after `time`, as upper_bound finds it in the ascending times, walked to from `hint`.
std::size_t keyAfter(const std::vector<float>& times, float time, std::uint32_t& hint)
{
    std::size_t k = std::min<std::size_t>(hint, times.size());
    if (k < times.size() && !(time < times[k]))
        while (k < times.size() && !(time < times[k])) ++k;
    else
        while (k > 0 && time < times[k - 1]) --k;
    hint = static_cast<std::uint32_t>(k);
    return k;
}

} // namespace

void sampleClip(const ModelClip& clip, float time, std::vector<JointPose>& pose, KeyCursors* cursors)
{
    if (cursors && cursors->size() != clip.channels.size()) cursors->assign(clip.channels.size(), 0);
    for (std::size_t c = 0; c < clip.channels.size(); ++c) {
        const ModelChannel& ch = clip.channels[c];
        if (ch.joint < 0 || static_cast<std::size_t>(ch.joint) >= pose.size() || ch.times.empty()) continue;
        // The key at or before the time, and how far towards the next.
        std::size_t k1 = cursors ? keyAfter(ch.times, time, (*cursors)[c])
                                 : static_cast<std::size_t>(std::upper_bound(ch.times.begin(), ch.times.end(), time) - ch.times.begin());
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
        case ModelChannel::Path::Rotation: p.r = w > 0 ? keySlerp(quatAt(ch.values, k0), quatAt(ch.values, k1), w) : quatAt(ch.values, k0); break;
        }
    }
}

// Normalised linear blending of rotations: for the angles between two poses of one character it
// differs from a slerp by a fraction of a degree, is exact halfway, and costs no trigonometry.
void blendPoses(const std::vector<JointPose>& a, const std::vector<JointPose>& b, float w, std::vector<JointPose>& out)
{
    const std::size_t n = std::min(a.size(), b.size());
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i].t = glm::mix(a[i].t, b[i].t, w);
        out[i].s = glm::mix(a[i].s, b[i].s, w);
        const Quat q = glm::dot(a[i].r, b[i].r) < 0 ? -b[i].r : b[i].r;
        out[i].r = glm::normalize(a[i].r * (1.0f - w) + q * w);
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
