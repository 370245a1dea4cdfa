// The generated models: the committed files are what the generator makes, they load, the humanoid
// has every joint and clip the game and its scenes name, and its clips put the body where their
// descriptions say.

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "app/ComponentList.h"
#include "engine/AnimationJobs.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Model.h"
#include "engine/SceneLoader.h"
#include "engine/ModelFile.h"
#include "game/core/Names.h"
#include "tests/app/AppTestSupport.h"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Both constants are initialised in the order they stand, so kModels has to stay below kSource,
// which it is built from.
const fs::path kSource = DT_SOURCE_DIR;
const fs::path kModels = kSource / "assets" / "models";

// Binary mode keeps line ends untranslated, which a byte for byte comparison needs. A file that
// cannot be opened reads as an empty string, so a missing file shows up as a difference and not as
// an exception.
std::string readBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives bare names in a sorted set, so two folders compare equal whatever order the file system
// lists them in. Subfolders are listed by name but not entered.
std::set<std::string> filesIn(const fs::path& dir)
{
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        out.insert(e.path().filename().string());
    }
    return out;
}

TEST(Models, TheCommittedFilesAreWhatTheGeneratorMakesOnEveryRun)
{
    // Two runs into separate folders tell two failures apart: a generator that varies from run to
    // run, and committed files that have fallen behind it.
    const dt::test::TempFolder first, second;
    for (const dt::test::TempFolder* d : {&first, &second}) {
        // The quotes keep paths with spaces in one piece for the shell.
        const std::string command = std::string("\"") + DT_MAKE_MODELS + "\" --out \"" + d->path() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const fs::path one = first.path(), two = second.path();
    const std::set<std::string> made = filesIn(one);
    EXPECT_EQ(made, filesIn(two));
    EXPECT_EQ(made, filesIn(kModels)) << "assets/models/ holds other files than make_models writes";
    // The name sets above are checked with EXPECT, so this loop runs even when they differ; a file
    // absent from one folder then fails here too, by name.
    for (const std::string& f : made) {
        const std::string bytes = readBytes(one / f);
        EXPECT_EQ(bytes, readBytes(two / f)) << f << " differs between two runs";
        EXPECT_EQ(bytes, readBytes(kModels / f)) << f << " is not what make_models makes: run it and commit";
    }
}

// Covers an unknown option and an option whose value is missing. Each has to give a non-zero exit
// status and print the usage text on the error stream, which the shell redirects into a file so
// that it can be read back.
TEST(Models, RefusesABadCommandLineWithAMessage)
{
    const dt::test::TempFolder folder;
    for (const char* args : {"--bogus", "--out"}) {
        const std::string err = folder.path() + "/err.txt";
        const std::string command = std::string("\"") + DT_MAKE_MODELS + "\" " + args + " 2>\"" + err + "\"";
        EXPECT_NE(std::system(command.c_str()), 0) << args;
        EXPECT_NE(readBytes(err).find("usage: make_models"), std::string::npos) << args;
    }
}

// ---- Reading the files back, through the engine ---------------------------------------------

dt::ModelAsset load(const std::string& file)
{
    // Returns a value, so it cannot use ASSERT, which needs a void function. A failed load is
    // recorded with its reason and the caller carries on with whatever the asset holds.
    dt::ModelAsset m;
    std::string reason;
    EXPECT_TRUE(dt::loadModelFile((kModels / file).string(), m, reason)) << file << ": " << reason;
    return m;
}

// The model's joints in the model's space with a clip sampled at time t by the engine's sampler
// (none: the bind pose).
class Posed {
public:
    // Keeps a reference to the asset, so the asset must outlive the Posed. The joint transforms
    // are worked out once here, and at, skin and bounds read them afterwards.
    Posed(const dt::ModelAsset& m, const dt::ModelClip* clip, float t) : m_(m)
    {
        // Sampling starts from the rest pose, which is also the whole answer when no clip is
        // given.
        std::vector<dt::JointPose> pose = m.restPose();
        if (clip) {
            dt::sampleClip(*clip, t, pose);
        }
        // Each joint's sampled pose is set inside its fold, then inside its parent's finished
        // transform. This needs parents to come before their children in the list: a joint with
        // parent 0 reads world_[0], which must already be there.
        for (std::size_t i = 0; i < m.joints.size(); ++i) {
            const dt::ModelJoint& joint = m.joints[i];
            const dt::JointPose local = dt::composePose(joint.fold, pose[i]);
            world_.push_back(joint.parent < 0 ? local : dt::composePose(world_[joint.parent], local));
        }
    }

    glm::vec3 at(const std::string& name) const
    {
        // An unknown name fails the test and yields the origin, so that a negative index never
        // reaches world_.
        const int n = m_.findJoint(name);
        EXPECT_GE(n, 0) << "no joint " << name;
        return n < 0 ? glm::vec3(0) : world_[n].t;
    }
    // Where a vertex of joint n's part has moved (the file's inverse bind matrix, then the pose).
    glm::vec3 skin(int n, glm::vec3 v) const { return glm::vec3(dt::poseMatrix(world_[n]) * m_.inverseBind[n] * glm::vec4(v, 1)); }
    // The lowest and highest points of joint n's part.
    std::pair<glm::vec3, glm::vec3> bounds(int n) const
    {
        // The limits start inside out, so the first vertex replaces both. A joint that carries no
        // vertices returns them unchanged, with a lowest point of 1e9 and a highest of -1e9.
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const dt::ModelPrimitive& p : m_.primitives) {
            for (std::size_t v = 0; v < p.positions.size(); ++v) {
                // Looks at the first joint slot of each vertex and ignores the weights, which is
                // right for rigid skinning, where one joint carries the vertex whole.
                if (p.joints[v][0] == n) {
                    // The minimum and maximum are taken per axis, so the results are the corners
                    // of a box and need not be points on the mesh.
                    lo = glm::min(lo, skin(n, p.positions[v]));
                    hi = glm::max(hi, skin(n, p.positions[v]));
                }
            }
        }
        return {lo, hi};
    }

private:
    const dt::ModelAsset& m_;
    std::vector<dt::JointPose> world_;
};

// ---- What the game and its scenes ask of the humanoid -----------------------------------------

const char* const kJoints[] = {
    "Hips",         "Spine",        "Spine1",       "Spine2",       "Neck",      "Head",       "LeftShoulder",
    "LeftArm",      "LeftForeArm",  "LeftHand",     "RightShoulder", "RightArm", "RightForeArm", "RightHand",
    "LeftUpLeg",    "LeftLeg",      "LeftFoot",     "LeftToeBase",  "RightUpLeg", "RightLeg",  "RightFoot",
    "RightToeBase"};

// Every clip the characters' animation graphs play.
const char* const kClips[] = {"Idle",      "Walk",     "Run",       "Jump",        "Crouch",    "FightStance",
                              "Punch",     "Punch2",   "Kick",      "HitStick",    "GetHit",    "Dead",
                              "DeadTease", "Talking",  "PanicAfraid", "Panic",     "Duck",      "Throw",
                              "RifleAim",  "RifleFire", "PistolAim", "PistolFire", "Drive",
                              "Smoking",   "Leaning",  "Guarding",  "Kneel"};

// Searches the subfolders of scenes/ too. The schema is left out because it describes scenes and
// is not one; sorting makes the order of failures the same on each machine.
std::vector<fs::path> sceneFiles()
{
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(kSource / "scenes")) {
        if (e.path().extension() == ".json" && e.path().filename() != "scene.schema.json") {
            out.push_back(e.path());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// What the scenes ask of their models: each object's model file (a scene's Model.file, the
// humanoid when it has none), the clips its Animator's states and blends name, and the joints the
// scenes name.
struct Wanted {
    // Keyed by the bare file name, while files below keeps the path as the scene wrote it:
    // "models/car.glb" becomes the key "car.glb" here and stays "models/car.glb" there. The first
    // is looked up in assets/models/, the second under assets/.
    std::map<std::string, std::set<std::string>> clips;   // model file → clip → …
    std::set<std::string> joints;                          // on the humanoid
    std::set<std::string> files;
};

// Adds the clip a state plays itself and the clips its blend mixes. A state may have either, both
// or neither; a clip that is not a string is passed over, as is a states value that is not an
// array.
void collectStates(const nlohmann::json& states, const std::string& file, Wanted& w)
{
    if (!states.is_array()) {
        return;
    }
    for (const nlohmann::json& s : states) {
        if (s.contains("clip") && s["clip"].is_string()) {
            w.clips[file].insert(s["clip"].get<std::string>());
        }
        for (const nlohmann::json& b : s.value("blend", nlohmann::json::array())) {
            if (b.contains("clip") && b["clip"].is_string()) {
                w.clips[file].insert(b["clip"].get<std::string>());
            }
        }
    }
}

// An object's own components, or a prefab instance's overrides ("Animator.states", "Model.file").
void collect(const nlohmann::json& j, Wanted& w)
{
    // Walks the whole document, since objects, components and overrides can nest at any depth.
    // Each JSON object is looked at in its own right and then its values are visited in turn.
    if (j.is_array()) {
        for (const nlohmann::json& e : j) {
            collect(e, w);
        }
        return;
    }
    if (!j.is_object()) {
        return;
    }
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    if (j.contains("name") && j["name"].is_string() && j["name"].get<std::string>().rfind("mixamorig:", 0) == 0) {
        w.joints.insert(j["name"].get<std::string>());
    }
    // Here the keys are the joint names. They are taken as they stand, without the prefix test, so
    // a misspelt one fails the joint test instead of slipping by.
    if (j.contains("joints") && j["joints"].is_object()) {
        for (const auto& [name, joint] : j["joints"].items()) {
            w.joints.insert(name);
        }
    }
    // The default is set afresh for each JSON object, so a nested object without a Model counts as
    // a humanoid and does not take over the file of the object around it.
    std::string file = "humanoid.glb";
    auto useFile = [&](const nlohmann::json& f) {
        if (f.is_string()) {
            file = fs::path(f.get<std::string>()).filename().string();
            w.files.insert(f.get<std::string>());
        }
    };
    const nlohmann::json components = j.value("components", nlohmann::json::array());
    const nlohmann::json overrides = j.value("overrides", nlohmann::json::object());
    // The model file is settled in a pass of its own before any Animator is read. In a single
    // pass, an Animator listed ahead of its Model would have its clips booked under humanoid.glb.
    for (const nlohmann::json& c : components) {
        if (c.is_object() && c.value("type", "") == "Model" && c.contains("file")) {
            useFile(c["file"]);
        }
    }
    // Read after the components, so an override replaces the file they named.
    if (overrides.is_object() && overrides.contains("Model.file")) {
        useFile(overrides["Model.file"]);
    }
    for (const nlohmann::json& c : components) {
        if (c.is_object() && c.value("type", "") == "Animator" && c.contains("states")) {
            collectStates(c["states"], file, w);
        }
    }
    if (overrides.is_object()) {
        for (const auto& [key, value] : overrides.items()) {
            // Tests for the ending "Animator.states", which is 15 characters long, so a key with
            // something in front of it counts as well. The length check comes first because size()
            // - 15 would wrap round on a shorter key.
            if (key.size() >= 15 && key.compare(key.size() - 15, 15, "Animator.states") == 0) {
                collectStates(value, file, w);
            }
        }
    }
    // This also goes back over the components already read above. That does no harm, as the
    // results are sets and a repeated name adds nothing.
    for (const auto& [key, value] : j.items()) {
        collect(value, w);
    }
}

// Gathers joint names from three places, the scenes, the game's constants and the list above, and
// asks the model for each of them.
TEST(Humanoid, HasEveryJointTheGameAndTheScenesLookFor)
{
    const dt::ModelAsset m = load("humanoid.glb");
    Wanted w;
    for (const fs::path& f : sceneFiles()) {
        collect(nlohmann::json::parse(readBytes(f)), w);
    }
    // Has to come before the inserts below, which would fill the set and hide that nothing was
    // found in the scenes.
    EXPECT_FALSE(w.joints.empty()) << "the scenes name no joint: this test reads them from the scenes";
    w.joints.insert(std::string(dt::names::kEnemyRightForeArm));
    w.joints.insert(std::string(dt::children::kHips));
    for (const char* j : kJoints) {
        w.joints.insert(std::string("mixamorig:") + j);
    }
    for (const std::string& j : w.joints) {
        EXPECT_GE(m.findJoint(j), 0) << "humanoid.glb has no joint " << j;
    }
    // "Armature" folds away: the hips are the one root, the rest nests under them.
    EXPECT_EQ(m.joints.size(), std::size(kJoints));
    for (const dt::ModelJoint& joint : m.joints) {
        // Compares two truth values, so it fails both ways: when another joint is a root, and when
        // the hips have a parent.
        EXPECT_EQ(joint.parent < 0, joint.name == "mixamorig:Hips") << joint.name;
    }
    EXPECT_EQ(m.joints[m.findJoint("mixamorig:RightForeArm")].parent, m.findJoint("mixamorig:RightArm"));
    EXPECT_EQ(m.joints[m.findJoint("mixamorig:Head")].parent, m.findJoint("mixamorig:Neck"));
}

// Clips are checked against the model of the object that plays them, so a vehicle's clip is looked
// for in the vehicle's file. The graphs' own clips are added to the humanoid's set first.
TEST(Humanoid, HasEveryClipTheGraphsAndTheScenesName)
{
    Wanted w;
    for (const fs::path& f : sceneFiles()) {
        collect(nlohmann::json::parse(readBytes(f)), w);
    }
    for (const char* c : kClips) {
        w.clips["humanoid.glb"].insert(c);
    }
    for (const auto& [file, clips] : w.clips) {
        // Checked before loading, so that a wrong file name is reported as such and not as a load
        // failure.
        ASSERT_TRUE(fs::exists(kModels / file)) << "a scene's model " << file << " is not in assets/models/";
        const dt::ModelAsset m = load(file);
        for (const std::string& c : clips) {
            EXPECT_NE(m.findClip(c), nullptr) << file << " has no clip " << c;
        }
    }
    for (const std::string& f : w.files) {
        EXPECT_TRUE(fs::exists(kSource / "assets" / f)) << "a scene names the model " << f << ", which is not there";
    }
}

// Checks the mesh in its bind pose, which the clip tests build on: the material slots, one joint
// for each vertex, and the body's size and direction in metres.
TEST(Humanoid, IsRigidSkinnedWithTheSlotsAsMaterialsAndStandsInTheEnginesAxes)
{
    const dt::ModelAsset m = load("humanoid.glb");
    std::set<std::string> slots;
    for (const dt::ModelMaterial& mat : m.materials) {
        slots.insert(mat.name);
    }
    // The sets must match exactly, so a new slot in the model fails here as much as a missing one
    // does.
    EXPECT_EQ(slots, (std::set<std::string>{"skin", "shirt", "trousers", "shoes", "hair", "hat"}));
    std::set<int> used;
    float lowest = 1;
    for (const dt::ModelPrimitive& p : m.primitives) {
        // The three arrays run in parallel and are indexed together below, so unequal lengths have
        // to stop the test first.
        ASSERT_EQ(p.joints.size(), p.positions.size());
        ASSERT_EQ(p.weights.size(), p.positions.size());
        for (std::size_t v = 0; v < p.positions.size(); ++v) {
            // The whole weight on the first slot is what lets bounds and the set below read
            // joints[v][0] alone.
            EXPECT_EQ(p.weights[v], dt::Vec4(1, 0, 0, 0)) << "vertex " << v << " of " << p.material;
            used.insert(p.joints[v][0]);
            lowest = std::min(lowest, p.positions[v].y);
        }
    }
    // Head, torso, arms, hands, legs and feet each carry a part of the body.
    for (const char* joint : {"Hips", "Spine2", "Head", "LeftArm", "RightForeArm", "LeftHand", "RightUpLeg", "LeftLeg",
                              "RightFoot"}) {
        EXPECT_TRUE(used.count(m.findJoint(std::string("mixamorig:") + joint))) << joint << " moves no part of the body";
    }
    // Feet on the ground, hips about 0.95 m up, the right hand out along +x (the engine's right).
    const Posed bind(m, nullptr, 0);
    EXPECT_NEAR(bind.at("mixamorig:Hips").y, 0.95f, 0.05f);
    EXPECT_NEAR(lowest, 0.0f, 1e-4f);
    // The bind pose holds the arms out sideways, so a hand more than half a metre from the middle
    // also proves that left and right are not mirrored.
    EXPECT_GT(bind.at("mixamorig:RightHand").x, 0.5f);
    EXPECT_LT(bind.at("mixamorig:LeftHand").x, -0.5f);
}

// ---- The clips at their key moments -----------------------------------------------------------

std::string j(const char* name) { return std::string("mixamorig:") + name; }

// How far a joint is in front of the chest (+z), and its height.
float ahead(const Posed& p, const char* joint) { return p.at(j(joint)).z - p.at(j("Spine2")).z; }
// Heights are in the model's space, where the ground is y = 0.
float up(const Posed& p, const char* joint) { return p.at(j(joint)).y; }

// One row of the table below: a clip, a span of seconds in it, and a test of the joints'
// positions. The same clip may have several rows, one for each phase of the movement.
struct Moment {
    const char* clip;
    // Equal values mean a single instant, which is sampled once.
    float from, to;   // the check holds all through this span
    const char* says;
    std::function<bool(const Posed&)> holds;
};

// Limits are in metres, with +z ahead of the character and +x to its right. They are loose enough
// to allow small changes to a clip but still tell its phases apart.
const Moment kMoments[] = {
    {"Idle", 0, 2.4f, "stands: hips high, feet on the ground, hands at the sides",
     [](const Posed& p) { return up(p, "Hips") > 0.9f && up(p, "LeftFoot") < 0.1f && up(p, "RightHand") < 1.0f; }},
    {"Walk", 0, 0, "right foot ahead of the left", [](const Posed& p) { return p.at(j("RightFoot")).z - p.at(j("LeftFoot")).z > 0.3f; }},
    {"Walk", 0.5f, 0.5f, "left foot ahead of the right", [](const Posed& p) { return p.at(j("LeftFoot")).z - p.at(j("RightFoot")).z > 0.3f; }},
    {"Run", 0, 0, "a long stride, right foot ahead", [](const Posed& p) { return p.at(j("RightFoot")).z - p.at(j("LeftFoot")).z > 0.5f; }},
    {"Run", 0.175f, 0.175f, "the left heel tucked up behind", [](const Posed& p) { return up(p, "LeftFoot") > 0.35f; }},
    {"Jump", 0.15f, 0.15f, "dips before the push-off", [](const Posed& p) { return up(p, "Hips") < 0.8f && up(p, "LeftFoot") < 0.1f; }},
    {"Jump", 0.55f, 0.7f, "tucks both feet up in the air", [](const Posed& p) { return up(p, "LeftFoot") > 0.3f && up(p, "RightFoot") > 0.3f; }},
    {"Crouch", 0, 1.6f, "low on bent knees, feet on the ground", [](const Posed& p) { return up(p, "Hips") < 0.65f && up(p, "RightFoot") < 0.1f; }},
    {"FightStance", 0, 1, "fists up before the chest", [](const Posed& p) {
         // Bounded on both sides: a hand closer than 0.1 is not in front of the chest, and one
         // past 0.4 has begun to punch.
         return up(p, "RightHand") > 1.2f && up(p, "LeftHand") > 1.2f && ahead(p, "RightHand") > 0.1f && ahead(p, "RightHand") < 0.4f;
     }},
    {"Punch", 0, 0, "starts in the guard", [](const Posed& p) { return ahead(p, "RightHand") < 0.4f; }},
    {"Punch", 0.2f, 0.4f, "right hand well forward at chest height", [](const Posed& p) {
         // The guard rows ask for less than 0.4 and this one for at least 0.5, so no pose can pass
         // as both guard and punch.
         return ahead(p, "RightHand") >= 0.5f && up(p, "RightHand") > 1.15f && up(p, "RightHand") < 1.5f;
     }},
    {"Punch", 0.6f, 0.6f, "back in the guard", [](const Posed& p) { return ahead(p, "RightHand") < 0.4f; }},
    {"Punch2", 0.17f, 0.38f, "left hand well forward at chest height", [](const Posed& p) {
         return ahead(p, "LeftHand") >= 0.5f && up(p, "LeftHand") > 1.15f && up(p, "LeftHand") < 1.5f;
     }},
    {"Punch2", 0.55f, 0.55f, "back in the guard", [](const Posed& p) { return ahead(p, "LeftHand") < 0.4f; }},
    {"Kick", 0, 0, "starts with the foot down", [](const Posed& p) { return up(p, "RightFoot") < 0.12f; }},
    {"Kick", 0.34f, 0.5f, "right foot forward and up to hip height", [](const Posed& p) {
         // Measured from the hips and not from the chest, so leaning the body back during the kick
         // does not count as reach.
         return p.at(j("RightFoot")).z - p.at(j("Hips")).z > 0.55f && up(p, "RightFoot") > 0.7f;
     }},
    {"Kick", 0.8f, 0.8f, "ends with the foot down", [](const Posed& p) { return up(p, "RightFoot") < 0.12f; }},
    {"HitStick", 0.3f, 0.3f, "stick raised above the head", [](const Posed& p) { return up(p, "RightHand") > up(p, "Head"); }},
    {"HitStick", 0.4f, 0.55f, "brought down in front", [](const Posed& p) { return ahead(p, "RightHand") > 0.4f && up(p, "RightHand") < 1.5f; }},
    {"GetHit", 0.1f, 0.1f, "head thrown back behind the hips", [](const Posed& p) { return p.at(j("Head")).z < p.at(j("Hips")).z - 0.05f; }},
    {"Dead", 0.9f, 1.3f, "lies on the ground", [](const Posed& p) {
         // All three heights are needed: a seated body also has low hips, but its head and chest
         // stay up.
         return up(p, "Hips") < 0.2f && up(p, "Head") < 0.25f && up(p, "Spine2") < 0.25f;
     }},
    {"DeadTease", 0.2f, 0.4f, "still on its feet while it shakes", [](const Posed& p) { return up(p, "Hips") > 0.75f && up(p, "Head") > 1.3f; }},
    {"DeadTease", 1.2f, 1.6f, "lies on the ground", [](const Posed& p) {
         return up(p, "Hips") < 0.2f && up(p, "Head") < 0.25f && up(p, "Spine2") < 0.25f;
     }},
    {"Talking", 0.75f, 0.75f, "gestures with the right hand in front", [](const Posed& p) { return ahead(p, "RightHand") > 0.2f; }},
    {"PanicAfraid", 0, 0.8f, "hands up before the face", [](const Posed& p) {
         // A distance to the head and not just a height, since hands held high but far from the
         // face would otherwise pass.
         return glm::distance(p.at(j("RightHand")), p.at(j("Head"))) < 0.3f && glm::distance(p.at(j("LeftHand")), p.at(j("Head"))) < 0.3f;
     }},
    {"Panic", 0, 0.6f, "hands above the head", [](const Posed& p) { return up(p, "RightHand") > up(p, "Head") && up(p, "LeftHand") > up(p, "Head"); }},
    {"Duck", 0, 1.2f, "crouched with the hands over the head", [](const Posed& p) {
         // The limit is tighter than the 0.3 of PanicAfraid, because here the hands cover the head
         // and do not just stand before it.
         return up(p, "Hips") < 0.6f && glm::distance(p.at(j("RightHand")), p.at(j("Head"))) < 0.22f &&
                glm::distance(p.at(j("LeftHand")), p.at(j("Head"))) < 0.22f;
     }},
    {"Throw", 0.25f, 0.25f, "arm drawn back over the shoulder", [](const Posed& p) {
         // Behind the head and above the neck together describe the wind-up; the next row needs
         // the same hand in front of the chest 0.17 s later.
         return p.at(j("RightHand")).z < p.at(j("Head")).z && up(p, "RightHand") > up(p, "Neck");
     }},
    {"Throw", 0.42f, 0.42f, "released high in front", [](const Posed& p) { return ahead(p, "RightHand") > 0.3f && up(p, "RightHand") > up(p, "Neck"); }},
    {"RifleAim", 0, 2, "rifle at the shoulder, the left hand out on it", [](const Posed& p) {
         return ahead(p, "RightHand") > 0.15f && ahead(p, "LeftHand") > 0.4f && std::abs(up(p, "LeftHand") - up(p, "RightHand")) < 0.15f &&
                up(p, "RightHand") > 1.2f;
     }},
    {"RifleFire", 0.05f, 0.05f, "the kick of the shot", [](const Posed& p) { return ahead(p, "LeftHand") > 0.3f; }},
    {"PistolAim", 0, 2, "both hands straight out together at eye line", [](const Posed& p) {
         // Closeness of the hands matters as much as their reach: two arms stretched out apart
         // would meet the first three conditions.
         return ahead(p, "RightHand") > 0.45f && ahead(p, "LeftHand") > 0.45f && up(p, "RightHand") > 1.35f &&
                glm::distance(p.at(j("RightHand")), p.at(j("LeftHand"))) < 0.15f;
     }},
    {"PistolFire", 0.05f, 0.05f, "the hands flick up", [](const Posed& p) { return up(p, "RightHand") > 1.4f; }},
    {"Drive", 0, 2, "seated, knees forward, hands on the wheel", [](const Posed& p) {
         // LeftLeg is the joint below LeftUpLeg, so its position is that of the knee.
         return up(p, "Hips") < 0.6f && p.at(j("LeftLeg")).z > 0.35f && ahead(p, "RightHand") > 0.3f && up(p, "RightHand") > 0.85f;
     }},
    {"Smoking", 1.4f, 1.9f, "the right hand at the mouth", [](const Posed& p) {
         // The mouth is taken as a point 0.06 m above and 0.1 m in front of the Head joint.
         return glm::distance(p.at(j("RightHand")), p.at(j("Head")) + glm::vec3(0, 0.06f, 0.1f)) < 0.12f;
     }},
    {"Smoking", 0, 1.0f, "the hand down again", [](const Posed& p) { return up(p, "RightHand") < 1.1f; }},
    {"Leaning", 0, 3, "leaning back, feet out in front", [](const Posed& p) {
         return p.at(j("Spine2")).z < p.at(j("Hips")).z - 0.03f && p.at(j("RightFoot")).z > p.at(j("Hips")).z + 0.2f && up(p, "RightFoot") < 0.1f;
     }},
    {"Guarding", 0, 4, "arms crossed before the chest", [](const Posed& p) {
         // +x is the character's right, so a right hand at negative x and a left hand at positive
         // x have each crossed the middle.
         return ahead(p, "RightHand") > 0.1f && ahead(p, "LeftHand") > 0.1f && p.at(j("RightHand")).x < 0 && p.at(j("LeftHand")).x > 0 &&
                up(p, "RightHand") > 1.1f;
     }},
    {"Kneel", 0, 3, "on the right knee, the left foot planted", [](const Posed& p) {
         // The leg joints sit at the knees: the right one has to be near the ground and the left
         // one well above it.
         return up(p, "RightLeg") < 0.12f && up(p, "LeftFoot") < 0.1f && p.at(j("LeftLeg")).y > 0.4f;
     }},
};

// Runs the rows of kMoments against the humanoid. A failure prints the measured hands, feet, hips
// and head, so that a limit or a key can be adjusted from the message.
TEST(Humanoid, ClipsPutTheBodyWhereTheirDescriptionsSay)
{
    const dt::ModelAsset m = load("humanoid.glb");
    for (const Moment& mo : kMoments) {
        const dt::ModelClip* clip = m.findClip(mo.clip);
        ASSERT_NE(clip, nullptr) << mo.clip;
        // Takes nine samples over a longer span: Idle from 0 to 2.4 s goes in steps of 0.3. The
        // step is never below 0.01, so an instant cannot loop for ever, and the 1e-4 keeps summed
        // rounding errors from dropping the last sample.
        for (float t = mo.from; t <= mo.to + 1e-4f; t += std::max(0.01f, (mo.to - mo.from) / 8)) {
            const Posed p(m, clip, t);
            EXPECT_TRUE(mo.holds(p)) << mo.clip << " at " << t << " s: " << mo.says << "\n  right hand "
                                     << ahead(p, "RightHand") << " ahead, " << up(p, "RightHand") << " up; left hand "
                                     << ahead(p, "LeftHand") << " ahead, " << up(p, "LeftHand") << " up; right foot "
                                     << p.at(j("RightFoot")).z << " z, " << up(p, "RightFoot") << " up; left foot "
                                     << p.at(j("LeftFoot")).z << " z, " << up(p, "LeftFoot") << " up; hips "
                                     << up(p, "Hips") << " up; head " << p.at(j("Head")).z << " z, " << up(p, "Head")
                                     << " up";
            if (mo.to == mo.from) {
                break;
            }
        }
    }
}

// Every clip keeps every joint above the ground, and a loop ends where it starts.
TEST(Humanoid, ClipsStayAboveTheGroundAndLoopsCloseUp)
{
    // The names below are the clips that have to join end to start; the others, such as Punch or
    // Dead, are checked for height alone.
    const dt::ModelAsset m = load("humanoid.glb");
    const std::set<std::string> loops = {"Idle",      "Walk",  "Run",      "Crouch",    "FightStance", "Talking",
                                         "PanicAfraid", "Panic", "Duck",     "RifleAim",  "PistolAim",   "Drive",
                                         "Smoking",   "Leaning", "Guarding", "Kneel"};
    for (const dt::ModelClip& a : m.clips) {
        const float length = a.length;
        float lowest = 1;
        std::string where;
        // Samples 21 moments, both ends included, and remembers the lowest joint and its time for
        // the message.
        for (int k = 0; k <= 20; ++k) {
            const Posed p(m, &a, length * k / 20);
            for (const char* joint : kJoints) {
                if (up(p, joint) < lowest) {
                    lowest = up(p, joint);
                    where = std::string(joint) + " at " + std::to_string(length * k / 20) + " s";
                }
            }
        }
        // This concerns joint positions and not the mesh around them, so each has to stay strictly
        // above zero. The sign is turned to print a depth.
        EXPECT_GT(lowest, 0.0f) << a.name << ": " << where << " is " << -lowest << " m under the ground";
        if (loops.count(a.name)) {
            const Posed start(m, &a, 0), end(m, &a, length);
            for (const char* joint : kJoints) {
                // Compares positions to within a millimetre; a larger gap would show as a jump
                // each time the loop starts again.
                EXPECT_LT(glm::distance(start.at(j(joint)), end.at(j(joint))), 1e-3f) << a.name << " does not close up at " << joint;
            }
        }
    }
}

} // namespace

namespace {

// ---- Vehicles and props ----------------------------------------------------------------------

TEST(Vehicles, CarsRollOnWheelsAtTheirCornersAndOpenTheirDoorsOutward)
{
    // The same joint and clip names are required of the player's car and the traffic cars alike,
    // and ASSERT stops at the first file that lacks one.
    for (const char* file : {"car.glb", "traffic_sedan.glb", "traffic_hatchback.glb", "traffic_van.glb"}) {
        SCOPED_TRACE(file);
        const dt::ModelAsset m = load(file);
        const Posed bind(m, nullptr, 0);
        // Front is +z, left is −x.
        const struct {
            const char* name;
            // These are signs, not positions: they say on which side of the car the wheel belongs.
            float x, z;
        } wheels[] = {{"WheelFL", -1, 1}, {"WheelFR", 1, 1}, {"WheelRL", -1, -1}, {"WheelRR", 1, -1}};
        for (const auto& w : wheels) {
            const int n = m.findJoint(w.name);
            ASSERT_GE(n, 0) << w.name;
            const glm::vec3 c = bind.at(w.name);
            // Multiplying by the sign lets one check serve both sides: a left wheel at x = -0.8
            // gives 0.8, while one on the wrong side gives a negative number and fails.
            EXPECT_GT(c.x * w.x, 0.5f) << w.name;
            EXPECT_GT(c.z * w.z, 1.0f) << w.name;
            // The wheel is round about its joint, so that turning it about x rolls it in place.
            const auto [lo, hi] = bind.bounds(n);
            EXPECT_NEAR(lo.y, 0.0f, 0.02f) << w.name << " does not stand on the ground";
            // The joint has to lie midway between the wheel's lowest and highest points, and on
            // the next line between its front and back. Off centre, the wheel would wobble as it
            // turns.
            EXPECT_NEAR(c.y - lo.y, hi.y - c.y, 0.01f) << w.name;
            EXPECT_NEAR(c.z - lo.z, hi.z - c.z, 0.01f) << w.name;
        }
        for (const auto& [door, clip, out] : {std::tuple{"DoorL", "DoorLOpen", -1.0f}, std::tuple{"DoorR", "DoorROpen", 1.0f}}) {
            const int n = m.findJoint(door);
            ASSERT_GE(n, 0) << door;
            ASSERT_NE(m.findClip(clip), nullptr) << clip;
            // The end of the clip is the door fully open; the bind pose stands for the door
            // closed.
            const Posed open(m, m.findClip(clip), m.findClip(clip)->length);
            const auto [closedLo, closedHi] = bind.bounds(n);
            const auto [openLo, openHi] = open.bounds(n);
            // Compares the outer edge on the door's own side. For the left door, an edge going
            // from x = -0.9 to -1.6 gives 0.7 and passes; a door swinging inward gives nothing or
            // less.
            EXPECT_GT(out > 0 ? openHi.x - closedHi.x : closedLo.x - openLo.x, 0.5f) << door << " does not swing out";
        }
    }
}

TEST(Vehicles, ThePlaneLowersItsGearOntoTheGroundAndSpinsItsPropeller)
{
    const dt::ModelAsset m = load("plane.glb");
    const int gear = m.findJoint("Gear");
    ASSERT_GE(gear, 0);
    ASSERT_NE(m.findClip("GearDown"), nullptr);
    ASSERT_NE(m.findClip("GearUp"), nullptr);
    // A clip's length is its last moment, so down and up are the end states, and raised is the
    // first moment of the lowering.
    const Posed down(m, m.findClip("GearDown"), m.findClip("GearDown")->length);
    const Posed up(m, m.findClip("GearUp"), m.findClip("GearUp")->length);
    const Posed raised(m, m.findClip("GearDown"), 0);
    EXPECT_NEAR(down.bounds(gear).first.y, 0.0f, 0.02f) << "the lowered gear stands on the ground";
    EXPECT_GT(up.bounds(gear).first.y, 0.7f) << "the raised gear is folded up";
    // If the two heights differed, the gear would jump when the plane went from one clip to the
    // other.
    EXPECT_NEAR(raised.bounds(gear).first.y, up.bounds(gear).first.y, 1e-3f) << "GearDown starts where GearUp ends";
    // The gear is the lowest part of the plane, lowered.
    const Posed bind(m, nullptr, 0);
    // The bind pose has the gear lowered. Joints without vertices pass, as their lowest point
    // stays at 1e9.
    for (std::size_t n = 0; n < m.joints.size(); ++n) {
        EXPECT_GE(bind.bounds(static_cast<int>(n)).first.y, -0.01f) << m.joints[n].name;
    }
    for (const auto& [file, clip, joints] : {std::tuple{"plane.glb", "Propeller", std::vector<std::string>{"Propeller"}},
                                             std::tuple{"hovercraft.glb", "Fans", std::vector<std::string>{"FanL", "FanR"}}}) {
        const dt::ModelAsset v = load(file);
        const dt::ModelClip* spin = v.findClip(clip);
        ASSERT_NE(spin, nullptr) << file << " " << clip;
        for (const std::string& joint : joints) {
            const int n = v.findJoint(joint);
            ASSERT_GE(n, 0) << joint;
            // A quarter of the clip is a quarter turn about the joint's z (the thrust axis).
            std::vector<dt::JointPose> pose = v.restPose();
            // A quarter and not a half or whole turn, since those leave the side vector on the x
            // axis and could not show which axis the joint turns about.
            dt::sampleClip(*spin, spin->length / 4, pose);
            const glm::vec3 side = pose[n].r * glm::vec3(1, 0, 0);
            // A quarter turn about z takes (1, 0, 0) to (0, 1, 0) or (0, -1, 0); the absolute
            // value accepts either direction of spin. The z check then rules out a turn about y.
            EXPECT_NEAR(std::abs(side.y), 1.0f, 0.02f) << file << " " << joint;
            EXPECT_NEAR(side.z, 0.0f, 0.02f) << file << " " << joint;
        }
    }
    EXPECT_GE(load("hovercraft.glb").findJoint("Skirt"), 0);
}

// Props are placed by their origin, so the lowest vertex has to be at y = 0 or they would float or
// sink. Having no joints is what makes them static here.
TEST(Props, EachLoadsAsAStaticMeshStandingOnTheGround)
{
    for (const char* file : {"crate.glb", "barrier.glb", "lamp.glb", "laser_emitter.glb", "hacking_panel.glb", "phone.glb",
                             "bottle.glb"}) {
        const dt::ModelAsset m = load(file);
        EXPECT_TRUE(m.joints.empty()) << file;
        ASSERT_FALSE(m.primitives.empty()) << file;
        float lowest = 1e9f;
        for (const dt::ModelPrimitive& p : m.primitives) {
            for (const glm::vec3& v : p.positions) {
                lowest = std::min(lowest, v.y);
            }
        }
        EXPECT_NEAR(lowest, 0.0f, 1e-4f) << file;
    }
}

// ---- Outfits ---------------------------------------------------------------------------------

TEST(Outfits, AreSlotColoursOfTheHumanoidThatTellTheRolesApart)
{
    // The file maps an outfit's name to a list of entries, each with a slot and a colour.
    const nlohmann::json outfits = nlohmann::json::parse(readBytes(kModels / "outfits.json"));
    const dt::ModelAsset humanoid = load("humanoid.glb");
    std::set<std::string> slots;
    for (const dt::ModelMaterial& mat : humanoid.materials) {
        slots.insert(mat.name);
    }
    // The outfits the levels' characters wear, by role.
    for (const char* role : {"police", "thug1", "thug2", "guard", "hostage1", "pedestrian1", "pedestrian2", "pedestrian3",
                             "student1", "teacher"}) {
        EXPECT_TRUE(outfits.contains(role)) << role;
    }
    std::map<std::string, std::map<std::string, glm::vec3>> colour;
    for (const auto& [name, list] : outfits.items()) {
        ASSERT_TRUE(list.is_array()) << name;
        for (const nlohmann::json& r : list) {
            const std::string slot = r.at("slot").get<std::string>();
            EXPECT_TRUE(slots.count(slot)) << name << ": the humanoid has no slot " << slot;
            const std::vector<float> c = r.at("color").get<std::vector<float>>();
            // Four components are required and each is range checked, but the comparison further
            // down uses the first three and leaves alpha out.
            ASSERT_EQ(c.size(), 4u) << name << " " << slot;
            for (float x : c) {
                EXPECT_TRUE(x >= 0 && x <= 1) << name << " " << slot;
            }
            colour[name][slot] = {c[0], c[1], c[2]};
        }
        // Together with the slot check above, an equal count means that no slot is left out. A
        // slot listed twice counts once, with its last colour. The at() calls below rely on shirt,
        // trousers and hat being there.
        EXPECT_EQ(colour[name].size(), slots.size()) << name << " leaves a slot out";
    }
    // Characters of different roles differ clearly in their shirt, trousers or hat.
    auto role = [](std::string name) {
        // Strips trailing digits, so "thug1" and "thug2" both become "thug" and may dress alike.
        // The cast is needed because isdigit is undefined for negative char values.
        while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) {
            name.pop_back();
        }
        return name;
    };
    for (const auto& [a, ca] : colour) {
        for (const auto& [b, cb] : colour) {
            // The map is sorted by name, and a < b takes each pair once and skips comparing an
            // outfit with itself.
            if (a < b && role(a) != role(b)) {
                float most = 0;
                for (const char* slot : {"shirt", "trousers", "hat"}) {
                    // The largest of the three distances decides, so one clearly different garment
                    // is enough: shirts of (0.1, 0.1, 0.4) and (0.1, 0.1, 0.8) are 0.4 apart and
                    // pass.
                    most = std::max(most, glm::distance(ca.at(slot), cb.at(slot)));
                }
                EXPECT_GT(most, 0.3f) << a << " and " << b << " dress too alike";
            }
        }
    }
}

} // namespace

namespace {

// ---- In a scene --------------------------------------------------------------------------------

// A police officer in a scene, turned to face +x, throws the punch: the engine lays out the
// humanoid's joints, the animator plays the clip on them, and the right fist goes out along the
// character's forward, on its right, while the outfit colours the slots.
TEST(Models, APunchInASceneGoesOutAlongTheCharactersForwardInItsOutfit)
{
    // Builds a small project with the same layout as the source tree, assets/models beside scenes.
    // The folders have to exist first, as copy_file does not create them.
    const dt::test::TempFolder folder;
    fs::create_directories(fs::path(folder.path()) / "assets" / "models");
    fs::create_directories(fs::path(folder.path()) / "scenes");
    fs::copy_file(kModels / "humanoid.glb", fs::path(folder.path()) / "assets" / "models" / "humanoid.glb");
    const nlohmann::json outfits = nlohmann::json::parse(readBytes(kModels / "outfits.json"));
    // The turn of 90 degrees about y swings the character's forward from +z to +x. The position
    // away from the origin makes sure the joints follow the object and are not left in the model's
    // space.
    const nlohmann::json scene = {
        {"objects",
         {{{"id", "officer"},
           {"position", {5, 0, 3}},
           {"rotation", {0, 90, 0}},
           {"components",
            {{{"type", "Model"}, {"file", "models/humanoid.glb"}, {"materials", outfits.at("police")}},
             {{"type", "Animator"},
              {"defaultState", "Punch"},
              {"states",
               {{{"name", "Punch"}, {"clip", "Punch"}, {"next", "FightStance"}},
                {{"name", "FightStance"}, {"clip", "FightStance"}, {"loop", true}}}}}}}}}}};
    dt::App app(dt::makeRegistry(), dt::AppOptions{});
    dt::installEngineSystems(app);
    dt::SceneLoadResult r = dt::loadSceneFile(app, folder.write("scenes/punch.json", scene.dump()), 1);
    ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
    // The app takes over the scene here, so r.scene is empty afterwards and objects are looked up
    // through the app.
    app.setScene(std::move(r.scene));

    dt::GameObject* officer = app.findById("officer");
    ASSERT_NE(officer, nullptr);
    dt::Model* model = officer->getComponent<dt::Model>();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->asset());
    // The shirt is taken by its place in the list, and the next line checks that it really is the
    // shirt, so reordering the outfit fails with a clear cause.
    const nlohmann::json& shirt = outfits.at("police").at(1);
    ASSERT_EQ(shirt.at("slot"), "shirt");
    EXPECT_FLOAT_EQ(model->materialColor("shirt").b, shirt.at("color").at(2).get<float>());

    auto forward = [&](const char* joint) {   // along the officer's forward, +x in the world
        // The chest's position is subtracted, so the officer's own place at x = 5 cancels out and
        // the limits match those of the clip table.
        return model->joint(std::string("mixamorig:") + joint)->transform().position().x - model->joint("mixamorig:Spine2")->transform().position().x;
    };
    // 16 frames at 60 a second are 0.27 s, inside the 0.2 to 0.4 s in which the table expects the
    // right hand to be out.
    app.runFrames(16);   // 0.27 s into the punch: the live part
    EXPECT_GT(forward("RightHand"), 0.5f);
    // Facing +x, the right side lies towards -z, and the officer stands at z = 3, so a right hand
    // has to be below 3.
    EXPECT_LT(model->joint("mixamorig:RightHand")->transform().position().z, 3.0f) << "the right hand is on the officer's right (−z)";
    // 46 frames in all are about 0.77 s, past the 0.6 s at which the table has the punch back in
    // the guard.
    app.runFrames(30);   // back in the guard
    EXPECT_LT(forward("RightHand"), 0.4f);
    EXPECT_LT(model->joint("mixamorig:LeftFoot")->transform().position().y, 0.1f);
}

} // namespace
