#pragma once

#include "engine/ModelFile.h"

#include <cstdint>
#include <vector>

namespace dt {

// The animation step's pieces, each a plain function of plain inputs, so that a test drives it with
// a table of times.

// Where each channel of a clip found its keys last time: a clip played on is sampled a key or so
// further on, so starting there saves the search. Only a hint; any value gives the same pose.
using KeyCursors = std::vector<std::uint32_t>;

// The clip at `time` seconds (held at its ends) into `pose`, one entry per joint of the model; the
// joints the clip does not animate keep what `pose` held.
void sampleClip(const ModelClip& clip, float time, std::vector<JointPose>& pose, KeyCursors* cursors = nullptr);

// Joint by joint, `a` towards `b` by `w` (0 is a, 1 is b); rotations by the shorter way round.
void blendPoses(const std::vector<JointPose>& a, const std::vector<JointPose>& b, float w, std::vector<JointPose>& out);

// Where a one-dimensional blend stands for a parameter value: the two entries of `thresholds`
// (ascending) around it and the weight of the second; at or past either end, that end alone.
struct BlendPoint {
    std::size_t a = 0, b = 0;
    float w = 0;
};
BlendPoint blendPoint(const std::vector<float>& thresholds, float value);

} // namespace dt
