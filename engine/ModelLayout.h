#pragma once

#include "engine/ModelFile.h"
#include "engine/Registry.h"
#include "engine/physics/PhysicsWorld.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace dt {

// Lays out the joints of models in scene descriptions, before anything is built: each object with
// a `Model` component gets its model's joints as child object descriptions (the root joint a direct
// child, the armature folded away), named as in the file, with ids made of the object's id, "/" and
// the joint's name, on the "Ignore Raycast" layer. The object's "joints" key gives joints tags,
// layers, components and children by name; a joint with a collider and no body gets a kinematic one
// (and so does what hangs from it), so that its contacts are the limb's and not the character's.
// It also checks what the object's Animator asks of the model (clips, event times).
class ModelLayout {
public:
    // Loads a model by its `file` as a scene writes it; null with a reason when it cannot.
    using Load = std::function<ModelRef(const std::string& file, std::string& reason)>;
    using Report = std::function<void(const std::string& where, const std::string& reason)>;

    ModelLayout(Load load, Report report) : load_(std::move(load)), report_(std::move(report)) {}

    // `desc` at place `where`, and its children.
    void layOut(Json& desc, const std::string& where);

    // The model of each Model component, by the component's place.
    const std::map<std::string, ModelRef, std::less<>>& models() const { return models_; }
    // Each laid-out joint's place, and the place (in the same laid-out description) of the
    // "joints" entry it was written from, for messages.
    const std::map<std::string, std::string, std::less<>>& jointPlaces() const { return joints_; }
    bool isJoint(const std::string& where) const { return joints_.count(where) > 0; }

    // The layer joints and what hangs from them are on unless their entry says otherwise: casts
    // and taps pass through it, so a shot at a character hits the character, not its arm.
    static constexpr int kJointLayer = kIgnoreRaycastLayer;

private:
    Json jointDesc(const ModelAsset& m, int joint, const std::vector<std::vector<int>>& kids, const std::string& ownerId,
                   Json& entries, const std::string& entriesAt, const std::string& out);
    void checkAnimator(const Json& desc, const std::string& where, const ModelAsset* model, const std::string& file);

    Load load_;
    Report report_;
    std::map<std::string, ModelRef, std::less<>> models_;
    std::map<std::string, std::string, std::less<>> joints_;
};

} // namespace dt
