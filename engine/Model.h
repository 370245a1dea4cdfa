#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ModelFile.h"
#include "engine/Ref.h"
#include "engine/Registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace dt {

class Body;

// A colour that a scene gives one of the model's material slots ("skin", "shirt" …).
struct ModelMaterialColor {
    static constexpr const char* kRecordName = "ModelMaterial";
    static void describeRecord(RecordBuilder<ModelMaterialColor>& b);
    std::string slot;
    Color color;
};

// A character's or vehicle's glTF model. When the scene loads, the model's joints become child
// objects named as in the file (the root joint a direct child of this object); this component
// keeps them, in the model's joint order, and writes the poses the animator gives it.
class Model : public Component {
public:
    static constexpr std::string_view kTypeName = "Model";
    static void describe(TypeBuilder<Model>& t);

    std::string file;                          // under assets/: "models/humanoid.glb"
    std::vector<ModelMaterialColor> materials; // overrides of the file's colours

    // The loaded file, shared with every other user of it; null before the scene loader sets it.
    const ModelRef& asset() const { return asset_; }
    void setAsset(ModelRef asset);
    // The scene's colour for a slot, else the file's, else white.
    Color materialColor(std::string_view slot) const;

    std::size_t jointCount() const { return asset_ ? asset_->joints.size() : 0; }
    // The joint's object; null when it is gone (destroyed) or there is no such joint.
    GameObject* joint(std::size_t index);
    GameObject* joint(std::string_view name);

    // Sets every joint's local pose, the file's folded armature applied outside it. Joints whose
    // body is dynamic (a ragdoll's) belong to physics and are left alone; kinematic joint bodies
    // are told it is a move, so that the next physics step gives them its speed.
    void writePose(const std::vector<JointPose>& pose);

    void awake() override;

private:
    void bind();

    ModelRef asset_;
    std::vector<Ref<GameObject>> joints_;
    std::vector<Ref<Body>> bodies_;
    bool bound_ = false;
};

} // namespace dt
