#pragma once

// What the model generator writes: a model as plain data (materials, a joint tree, rigid-skinned
// triangles, keyframed clips), turned into a glTF binary by writeGlb.

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace models {

// Colours are linear RGBA, as glTF's baseColorFactor.
struct Material {
    std::string name;   // the slot a scene's Model.materials names
    glm::vec4 color{1};
    float metallic = 0;
    float roughness = 0.9f;
};

// A joint of the tree under "Armature"; parent −1 is a child of "Armature" itself. Bind rotations
// are all identity, so a clip's rotation of a joint is its turn away from the bind pose.
struct Joint {
    std::string name;
    int parent = -1;
    glm::vec3 offset{0};   // from the parent, in the bind pose
};

// Every vertex follows one joint at weight 1 (-1: a model without joints).
struct Vertex {
    glm::vec3 position{0};   // in the model's space, bind pose
    glm::vec3 normal{0};
    int joint = -1;
};

// The triangles of one material.
struct Primitive {
    int material = 0;
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
};

// A joint's pose in a key: Euler angles in degrees as the engine reads them (pitch about x, yaw
// about y, roll about z; the rotation is yaw · pitch · roll) and a shift from its bind offset.
struct JointPose {
    glm::vec3 euler{0};
    glm::vec3 shift{0};
};

// A whole or partial pose, by joint name.
using Pose = std::map<std::string, JointPose>;

struct Key {
    float time = 0;
    Pose pose;
};

// How the pose moves between keys when the clip is baked: eased in and out at every key (strikes,
// falls), on a smooth curve through the keys (cycles), or at an even rate (a spinning propeller).
enum class Easing { EaseInOut, Smooth, Linear };

// A clip has a rotation channel for every joint any key names, and a translation channel for each
// of those that any key shifts. A joint a key leaves out is at its bind pose in that key.
struct Clip {
    std::string name;
    float length = 1;    // seconds
    bool loop = false;   // a loop comes back to its first key at `length`, unless a key is there
    Easing easing = Easing::EaseInOut;
    std::vector<Key> keys;   // by time, the first at 0
    // Applied to the pose at every baked sample (feet kept on the ground); may be empty.
    std::function<void(float time, Pose& pose)> adjust;
};

struct Model {
    std::string name;   // the mesh's node; a prop without joints is only this node
    std::vector<Material> materials;
    std::vector<Joint> joints;
    std::vector<Primitive> primitives;
    std::vector<Clip> clips;

    int joint(const std::string& name) const;   // -1 when there is none
};

// The glTF 2.0 binary of a model: same model, same bytes. Models are made with their left at +x,
// as glTF has it; the file is mirrored into the engine's axes, where x is right (a character's
// "mixamorig:RightArm" reaches out along +x, a car's "DoorL" is at −x).
std::vector<unsigned char> writeGlb(const Model& model);

// The models the game uses, each named as its file (without ".glb").
Model humanoid();
std::vector<Model> vehicles();
std::vector<Model> props();

// The outfits as a JSON text: outfit name → list of { "slot", "color" }.
std::string outfitsJson();

} // namespace models
