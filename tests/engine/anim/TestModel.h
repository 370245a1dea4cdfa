#pragma once

#include "engine/Math.h"

#include <string>
#include <vector>

namespace dt::test {

// A model written by the tests themselves, through the glTF library's writer.
struct TestJoint {
    std::string name;
    std::string parent;     // "" under the armature root
    Vec3 t{0.0f};
    Quat r{1.0f, 0.0f, 0.0f, 0.0f};
};

struct TestChannel {
    std::string joint;
    std::string path;       // "translation", "rotation" or "scale"
    std::string interpolation = "LINEAR";
    std::vector<float> times;
    std::vector<float> values;   // 3 per key, or 4 (x, y, z, w) for a rotation
};

struct TestClip {
    std::string name;
    std::vector<TestChannel> channels;
};

struct TestModel {
    std::vector<TestJoint> joints;
    std::vector<TestClip> clips;
    Vec3 armatureOffset{0.0f};   // the armature root's translation, folded into the root joint
    bool mesh = true;            // a small skinned box on every joint
    int overrunAccessor = -1;    // this accessor claims 1000 elements more than its buffer holds
};

// The humanoid of the shared conventions: 22 "mixamorig:" joints, hips 0.95 m up, facing +z, the
// right arm along +x. Clips:
// - "Idle", "Walk", "Run": loops of 1, 1 and 0.5 s holding the spine at 0°, 10° and 30° about x;
// - "Punch" (0.6 s): the right arm turns from +x to straight ahead (+z) by 0.2 s, holds to 0.4 s,
//   and is back at 0.6 s;
// - "Wave" (1 s): the right hand's translation (0.25, 0, 0) → (0.25, 0.2, 0) at 0.5 s →
//   (0.25, 0, 0.1) at 1 s, linear; the left hand's steps from (-0.25, 0, 0) to (-0.25, 0.3, 0) at 0.5 s.
TestModel humanoid();
// The right arm's rotation in "Punch" at time t (the file's keys, interpolated as the file says).
Quat punchArm(float t);

std::vector<unsigned char> writeGlb(const TestModel& m);
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);
void writeFile(const std::string& path, const std::string& text);

} // namespace dt::test
