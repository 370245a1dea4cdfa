#pragma once

#include "engine/Math.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace dt {

class App;

// A joint's local pose: translation, rotation, scale.
struct JointPose {
    Vec3 t{0.0f};
    Quat r{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 s{1.0f};
    friend bool operator==(const JointPose&, const JointPose&) = default;
};

// `outer` applied to `inner`: the pose of a child in its grandparent's space.
JointPose composePose(const JointPose& outer, const JointPose& inner);
Mat4 poseMatrix(const JointPose& p);

struct ModelJoint {
    std::string name;     // exactly as the file names the node
    int parent = -1;      // index into the model's joints; -1 for a root (a child of the character)
    JointPose rest;       // the node's own pose in the file
    // The nodes the loader folded away between this joint and its parent joint (an armature root),
    // applied outside every pose of this joint; identity for most.
    JointPose fold;
    bool folded = false;
};

// One animated property of one joint. Keys are in seconds, ascending.
struct ModelChannel {
    enum class Path { Translation, Rotation, Scale };
    int joint = 0;
    Path path = Path::Translation;
    bool step = false;              // STEP: holds each key until the next; else LINEAR
    std::vector<float> times;
    std::vector<float> values;      // 3 per key (x, y, z), or 4 for a rotation (x, y, z, w) of unit length
};

struct ModelClip {
    std::string name;
    float length = 0;               // the last key's time
    std::vector<ModelChannel> channels;
};

// A drawable part: rigid skinning, each vertex on one joint (or blended by its weights).
struct ModelPrimitive {
    std::string material;           // the material's name: the colour slot
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;      // empty when the file has none
    std::vector<std::array<std::uint16_t, 4>> joints;   // indices into the model's joints
    std::vector<Vec4> weights;
    std::vector<std::uint32_t> indices;                 // triangles; empty: the vertices in order
};

struct ModelMaterial {
    std::string name;
    Vec4 baseColor{1.0f};
};

// A loaded glTF file: joints in an order where each parent comes before its children, their
// inverse bind matrices (identity where the file gives none), the meshes and the clips. Shared and
// never changed once loaded.
struct ModelAsset {
    std::string file;               // as it was found
    std::vector<ModelJoint> joints;
    std::vector<Mat4> inverseBind;  // one per joint
    std::vector<ModelMaterial> materials;
    std::vector<ModelPrimitive> primitives;
    std::vector<ModelClip> clips;

    int findJoint(std::string_view name) const;
    const ModelClip* findClip(std::string_view name) const;
    std::vector<JointPose> restPose() const;
};

using ModelRef = std::shared_ptr<const ModelAsset>;

// Reads a .gltf or .glb file. Every accessor the model uses is checked against its buffer before
// it is read. False with the reason (naming neither the file nor the place, which the caller
// knows) for a file that is missing, not glTF, truncated or inconsistent.
bool loadModelFile(const std::string& path, ModelAsset& out, std::string& reason);

// Models by path: a file is read once however many scenes and copies use
// it. A file that changed on disk since is read again.
class ModelCache {
public:
    ModelRef load(const std::string& path, std::string& reason);

    // The run's: the scenes read for their ids before a run and every scene it loads share it.
    static ModelCache& ofRun();

private:
    std::mutex mutex_;
    struct Entry {
        ModelRef model;
        std::int64_t stamp = 0;
        std::uintmax_t size = 0;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

ModelRef loadModel(App& app, const std::string& path, std::string& reason);

} // namespace dt
