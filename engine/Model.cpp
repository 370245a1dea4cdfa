/*
 * Connects a loaded model to the scene objects that stand for its joints, and writes poses onto
 * them. The bind step looks the objects up by name once per asset and keeps two lists, objects and
 * bodies, that run parallel to the asset's joints. Joint lookups by index and pose writes go
 * through those lists, and setAsset makes the next use rebuild them.
 */
#include "engine/Model.h"

#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"

namespace dt {

void ModelMaterialColor::describeRecord(RecordBuilder<ModelMaterialColor>& b)
{
    b.field("slot", &ModelMaterialColor::slot);
    b.field("color", &ModelMaterialColor::color);
}

void Model::describe(TypeBuilder<Model>& t)
{
    t.summary("A glTF model under assets/ (\"models/humanoid.glb\"). Its joints become child objects named as in the file, "
              "given colliders and components by the object's \"joints\"; an Animator's clips play on them.");
    t.field("file", &Model::file);
    t.field("materials", &Model::materials);
}

void Model::setAsset(ModelRef asset)
{
    asset_ = std::move(asset);
    bound_ = false;
}

Color Model::materialColor(std::string_view slot) const
{
    for (const auto& m : materials)
        if (m.slot == slot) return m.color;
    if (asset_)
        for (const auto& m : asset_->materials)
            if (m.name == slot) return Color{m.baseColor.r, m.baseColor.g, m.baseColor.b, m.baseColor.a};
    return Color{};
}

void Model::awake()
{
    bind();
    if (asset_) writePose(asset_->restPose());
}

// The joints were laid out by the scene loader as children named after them, and no other child
// of a joint's parent may share a joint's name, so the names find them.
void Model::bind()
{
    if (bound_) return;
    // Set before the asset check, so a model without an asset is not tried again until setAsset
    // resets the flag.
    bound_ = true;
    joints_.clear();
    bodies_.clear();
    if (!asset_) return;
    for (const ModelJoint& j : asset_->joints) {
        // The asset lists a parent before its children, so this entry is already filled.
        GameObject* parent = j.parent < 0 ? &gameObject() : joints_[j.parent].get();
        GameObject* o = parent ? parent->findChild(j.name) : nullptr;
        joints_.emplace_back(o);
        // Null entries are stored too, so that index i means the same joint in both lists and in
        // the asset.
        bodies_.emplace_back(o ? o->getComponent<Body>() : nullptr);
    }
}

GameObject* Model::joint(std::size_t index)
{
    bind();
    if (index >= joints_.size()) return nullptr;
    GameObject* o = joints_[index].get();
    return o && !o->isDestroyed() ? o : nullptr;
}

GameObject* Model::joint(std::string_view name)
{
    // An unknown name gives -1, which becomes the largest size_t and is turned away by the range
    // check in the index overload.
    return asset_ ? joint(static_cast<std::size_t>(asset_->findJoint(name))) : nullptr;
}

void Model::writePose(const std::vector<JointPose>& pose)
{
    bind();
    if (!asset_) return;
    const std::size_t n = std::min(pose.size(), joints_.size());
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* o = joints_[i].get();
        if (!o) continue;
        Body* body = bodies_[i].get();
        if (body && !body->kinematic) continue;
        const ModelJoint& j = asset_->joints[i];
        const JointPose p = j.folded ? composePose(j.fold, pose[i]) : pose[i];
        Transform& t = o->transform();
        t.localPosition = p.t;
        t.localRotation = p.r;
        t.localScale = p.s;
    }
    // A separate pass, so that the bodies are told of the move after every local transform of this
    // pose is in place.
    for (std::size_t i = 0; i < n; ++i)
        if (Body* body = bodies_[i].get(); body && body->kinematic && joints_[i]) body->moveToOwnPose();
}

} // namespace dt
