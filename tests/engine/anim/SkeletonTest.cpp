/*
 * Runs whole scenes with a skinned character through the App and checks what its joints do as game
 * objects: their ids and components, the poses an Animator gives them, the messages sent during a
 * clip, and their part in raycasts, triggers and ragdolls. The Skeleton fixture writes the model
 * file, builds scene text around it, loads it and steps the App by frames, 60 to the second. Times
 * in the scenes thus turn into frame counts, while contacts follow the physics steps at 50 a
 * second. The SampleClip tests skip the App and call sampleClip on clips built by hand. Tally and
 * LiveStays are small components that record what reached them.
 */
#include "engine/AnimationJobs.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/EngineComponents.h"
#include "engine/GameObject.h"
#include "engine/Model.h"
#include "engine/SceneLoader.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "app/ComponentList.h"
#include "app/Run.h"
#include "game/GameComponents.h"
#include "game/level/GameManager.h"
#include "game/player/HealthManager.h"
#include "platform/Ragdoll.h"
#include "game/player/PlayerScript.h"
#include "game/player/PlayerWeaponScript.h"
#include "tests/app/AppTestSupport.h"
#include "tests/engine/anim/TestModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace dt::test {
namespace {

// Counts the messages an animation sends, and when.
class Tally : public Component {
public:
    // Scenes written in these tests ask for the component by this name in "type", once registry()
    // has added it.
    static constexpr std::string_view kTypeName = "Tally";
    static void describe(TypeBuilder<Tally>& t)
    {
        // The names given here are what an animation event's "message" is matched with, so they
        // have to agree with the scene texts below.
        t.op("On", &Tally::On);
        t.op("Off", &Tally::Off);
    }
    void On()
    {
        live = true;
        // The frame number is kept, not just a count, so that a test can tell the moment of a
        // message as well as whether it came twice.
        ons.push_back(app().time().frame());
    }
    void Off()
    {
        live = false;
        // Counts every Off, even one that arrives while live is already false; this is how a
        // second Off for the same blow would show up.
        ++offs;
    }
    bool live = false;
    std::vector<std::uint64_t> ons;
    int offs = 0;
};

// Counts the physics steps at which its trigger touches something while the tally's flag is on.
class LiveStays : public Component {
public:
    static constexpr std::string_view kTypeName = "LiveStays";
    // Nothing is described, so a scene can't fill in the tally. The test sets it after loading.
    static void describe(TypeBuilder<LiveStays>&) {}
    // The first step of a contact arrives as an enter and not as a stay. Passing it on makes a
    // contact of a single step count too.
    void onTriggerEnter(Collider& c) override { onTriggerStay(c); }
    void onTriggerStay(Collider&) override
    {
        // Steps taken before the test has set the tally are passed over.
        if (tally && tally->live) ++count;
    }
    // Borrowed from another object of the same scene, so it is good for as long as that scene is.
    Tally* tally = nullptr;
    int count = 0;
};

// Holds the engine's, physics, navigation and game components plus the two test ones. It is shared
// by the Apps made in these tests and by checkSceneFile, each call building a fresh one.
std::shared_ptr<const Registry> registry()
{
    auto r = std::make_shared<Registry>();
    registerEngineComponents(*r);
    registerPhysicsComponents(*r);
    registerNavigationComponents(*r);
    registerGameComponents(*r);
    r->add<Tally>();
    r->add<LiveStays>();
    return r;
}

// Works for a turn about x alone, where x and w are the sine and cosine of half the angle. For 10
// degrees they are 0.0872 and 0.9962, and twice the arctangent gives 10 back.
float angleAboutX(const Quat& q) { return glm::degrees(2.0f * std::atan2(q.x, q.w)); }

// A folder with assets/models/humanoid.glb, and scenes/ for the scenes a test writes, as the game
// has them: a Model's file is found in the nearest assets folder above the scene.
class Skeleton : public ::testing::Test {
protected:
    // Runs after the members are built, so folder already exists. The scenes/prefabs folder is
    // made here too, because a test writes a prefab file there.
    Skeleton()
    {
        std::filesystem::create_directories(folder.path() + "/assets/models");
        std::filesystem::create_directories(folder.path() + "/scenes/prefabs");
        writeFile(folder.path() + "/assets/models/humanoid.glb", writeGlb(humanoid()));
    }

    // The objects are list items without their brackets. The extra text goes in front of the
    // "objects" key and so has to end with a comma. Each call writes over the same scene.json,
    // which is fine as the scene is loaded before the next call.
    SceneLoadResult load(const std::string& objects, const std::string& extra = "")
    {
        const std::string path = folder.write("scenes/scene.json", "{" + extra + "\"objects\": [" + objects + "]}");
        return loadSceneFile(app, path, 1);
    }
    ::testing::AssertionResult open(const std::string& objects, const std::string& extra = "")
    {
        // Gives the first problem as the failure text instead of asserting here, so that the
        // caller's ASSERT_TRUE stops the test itself.
        SceneLoadResult r = load(objects, extra);
        if (!r.scene) return ::testing::AssertionFailure() << (r.problems.empty() ? "" : r.problems.front().text());
        app.setScene(std::move(r.scene));
        return ::testing::AssertionSuccess();
    }
    // The id has to be in the open scene. The check is there to name it in the test's output, and
    // the reference is taken from the same pointer.
    GameObject& object(const std::string& id)
    {
        GameObject* o = app.findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }

    // Declared ahead of app, so it is built first and removed last: the files are there for as
    // long as the App that reads them.
    TempFolder folder;
    // The trace is kept because some tests read its "log" records to see who touched whom. Tests
    // that build their own App pass app.options() on for the same reason.
    App app{registry(), [] {
                AppOptions o;
                o.keepTrace = true;
                return o;
            }()};
    // A member whose initializer does the work: members are set up in the order they are declared,
    // so this has to stay below app. The systems are then in place before a test opens a scene.
    bool installed = [this] {
        installEngineSystems(app);
        return true;
    }();
};

// A components entry to be spliced into scene texts. It has no comma after it, so what follows has
// to bring its own.
constexpr const char* kModel = R"({"type": "Model", "file": "models/humanoid.glb"})";

TEST_F(Skeleton, JointsAreNamedChildrenWithIdsAndASceneGivesThemComponents)
{
    ASSERT_TRUE(open(R"({"id": "player", "name": "Player", "tag": "Player", "position": [1, 0, 2],
        "components": [{"type": "Model", "file": "models/humanoid.glb", "materials": [{"slot": "shirt", "color": [0, 0, 1]}]}],
        "joints": { "mixamorig:RightHand": { "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [0.1, 0.1, 0.1]},
            {"type": "Tally"} ] } } },
      {"id": "watcher", "components": [{"type": "FollowTarget", "target": "player/mixamorig:RightHand"}]})"));
    GameObject& player = object("player");
    GameObject* hips = player.findChild("mixamorig:Hips");
    ASSERT_NE(hips, nullptr) << "the root joint is a direct child, the armature folded away";
    EXPECT_EQ(hips->id(), "player/mixamorig:Hips");
    EXPECT_EQ(player.findChild("Armature"), nullptr);
    GameObject& hand = object("player/mixamorig:RightHand");
    EXPECT_EQ(hand.name(), "mixamorig:RightHand");
    EXPECT_EQ(hand.parent()->name(), "mixamorig:RightForeArm");
    // The two checks show that a joint takes neither the tag "Player" from its character nor an
    // ordinary layer. Code that looks for characters by tag or by ray thus passes over the joints.
    EXPECT_EQ(hand.layer(), kIgnoreRaycastLayer);
    EXPECT_EQ(hand.tag(), "Untagged");
    ASSERT_NE(hand.getComponent<BoxCollider>(), nullptr);
    ASSERT_NE(hand.getComponent<Tally>(), nullptr);
    // The scene gives the hand a collider but no Body, so this one was added while loading. It is
    // kinematic, as the animation moves the hand and physics must not.
    Body* body = hand.getComponent<Body>();
    ASSERT_NE(body, nullptr) << "a limb volume carries a body of its own";
    EXPECT_TRUE(body->kinematic);
    EXPECT_EQ(hand.getComponent<BoxCollider>()->attachedBody(), body);
    // Placed in the file's rest pose, under the character.
    const Vec3 p = hand.transform().position();
    // The player stands at (1, 0, 2) and the rest pose puts the hand 0.73 to the side and 1.39 up,
    // so it is at (1.73, 1.39, 2).
    EXPECT_NEAR(p.x, 1 + 0.73f, 1e-5f);
    EXPECT_NEAR(p.y, 0.95f + 0.1f + 0.12f + 0.12f + 0.1f, 1e-5f);
    EXPECT_NEAR(p.z, 2, 1e-5f);
    auto* model = player.getComponent<Model>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->joint("mixamorig:RightHand"), &hand);
    EXPECT_EQ(model->jointCount(), 22u);
    // The scene's colour for a slot, else the file's, and the mesh kept for the renderer.
    EXPECT_EQ(model->materialColor("shirt"), (Color{0, 0, 1, 1}));
    EXPECT_EQ(model->materialColor("skin"), (Color{0.8f, 0.6f, 0.5f, 1}));
    ASSERT_EQ(model->asset()->primitives.size(), 1u);
    EXPECT_EQ(model->asset()->inverseBind.size(), 22u);
}

TEST_F(Skeleton, PrefabInstancesAndTemplateCopiesNameTheirJointsAfterThemselves)
{
    folder.write("scenes/prefabs/chars.json", std::string(R"({"define": [{"id": "thug", "tag": "Enemy", "components": [)") + kModel +
                                   R"(, {"type": "Tally"}],
        "joints": {"mixamorig:RightForeArm": {"components": [{"type": "BoxCollider", "isTrigger": true}]}}}]})");
    ASSERT_TRUE(open(R"({"id": "thug1", "prefab": "thug"}, {"id": "thug2", "prefab": "thug"},
        {"id": "follow", "components": [{"type": "FollowTarget", "target": "thug2/mixamorig:RightForeArm"}]})",
                     std::string(R"("prefabs": ["prefabs/chars.json"], "templates": [{"id": "ped", "components": [)") + kModel + R"(]}],)"));
    GameObject& arm1 = object("thug1/mixamorig:RightForeArm");
    GameObject& arm2 = object("thug2/mixamorig:RightForeArm");
    EXPECT_NE(&arm1, &arm2);
    GameObject* up = &arm2;
    // Seven steps up from the forearm pass the six joints above it and end on the character.
    // Stopping at null keeps a shorter chain from being walked past its top; it would fail in the
    // comparison instead.
    for (int i = 0; i < 7 && up; ++i) up = up->parent();   // forearm, arm, shoulder, three spines, hips
    EXPECT_EQ(up, &object("thug2"));
    EXPECT_NE(arm2.getComponent<BoxCollider>(), nullptr);
    GameObject* copy = app.instantiate(*app.scene()->findTemplate("ped"));
    ASSERT_NE(copy, nullptr);
    // The copy is numbered after its template, and its joints carry the copy's id, "ped#1", in
    // front of their names. Two copies therefore don't share joint ids.
    EXPECT_EQ(copy->id(), "ped#1");
    EXPECT_EQ(app.findById("ped#1/mixamorig:Head"), copy->findChild("mixamorig:Hips")->findChild("mixamorig:Spine")
                                                       ->findChild("mixamorig:Spine1")->findChild("mixamorig:Spine2")
                                                       ->findChild("mixamorig:Neck")->findChild("mixamorig:Head"));
}

TEST_F(Skeleton, AScenarioNamesJointsByTheirIds)
{
    const std::string scene = folder.write("scenes/joints.json", std::string(R"({"objects": [{"id": "player", "position": [1, 0, 0], "components": [)") +
                                                                     kModel + "]}]}");
    // Puts the given lines between the scene's opening and a quit at 0.2 s, so they must end with
    // a line break and use times before that. Both output streams are handed back along with the
    // status, to be shown when a check fails.
    auto run = [&](const std::string& lines, std::string& out, std::string& err) {
        PlayOptions options;
        options.buildList = std::string(DT_SOURCE_DIR) + "/scenes/build.json";
        options.script = folder.write("joints.play", "scene " + scene + "\n" + lines + "at 0.2 quit\n");
        options.fresh = true;
        std::ostringstream o, e;
        const int status = play(options, o, e);
        out = o.str();
        err = e.str();
        return status;
    };
    std::string out, err;
    // With the player at x = 1 the resting hand is at 1.73, 1.39, 0. The expectation holds, so the
    // run ends with status 0; the misspelt joint below gives 2 and is named in the error.
    EXPECT_EQ(run("at 0.1 expect player/mixamorig:RightHand Transform.position 1.73 1.39 0 ~ 1e-4\n", out, err), 0) << out << err;
    EXPECT_EQ(run("at 0.1 print player/mixamorig:RightHnd layer\n", out, err), 2);
    EXPECT_NE(err.find("unknown id \"player/mixamorig:RightHnd\""), std::string::npos) << err;
}

TEST_F(Skeleton, BadModelsClipsAndJointsAreRefusedAtTheirPlace)
{
    // Starts with the four letters of a glTF file's mark, so it gets past that first look and is
    // refused as unreadable instead.
    folder.write("assets/models/broken.glb", "glTF but not really");
    struct Case {
        std::string objects;
        std::string where;
        std::string says;
    };
    // Places are paths into the scene text, counted from 0. Some cases turn on a number: the event
    // at 0.9 s lies outside the 0.6 s Punch, and On at 0.1 with Off at 0.12 leaves one physics
    // step of 0.02 s where two are asked for. The path to scene.json names a file that does exist,
    // so it is its place outside assets/ that is refused.
    const Case cases[] = {
        {R"({"id": "a", "components": [{"type": "Model", "file": "models/nope.glb"}]})", "/objects/0/components/0/file", "no such file"},
        {R"({"id": "a", "components": [{"type": "Model", "file": "models/broken.glb"}]})", "/objects/0/components/0/file",
         "not a readable glTF file"},
        {R"({"id": "a", "components": [{"type": "Model", "file": "../scenes/scene.json"}]})", "/objects/0/components/0/file", "under assets/"},
        {std::string(R"({"id": "a", "components": [)") + kModel + R"(], "joints": {"mixamorig:RightHnd": {}}})",
         "/objects/0/joints/mixamorig:RightHnd", "has no joint \"mixamorig:RightHnd\""},
        {std::string(R"({"id": "a", "components": [)") + kModel + R"(], "joints": {"mixamorig:Head": {"position": [0, 1, 0]}}})",
         "/objects/0/joints/mixamorig:Head/position", "unknown key \"position\" of a joint"},
        {R"({"id": "a", "joints": {"mixamorig:Head": {}}})", "/objects/0/joints", "need a Model"},
        {std::string(R"({"id": "a", "components": [)") + kModel + R"(, {"type": "Animator", "states": [{"name": "K", "clip": "Kick"}]}]})",
         "/objects/0/components/1/states/0/clip", "has no clip \"Kick\""},
        {R"({"id": "a", "components": [{"type": "Animator", "states": [{"name": "P", "clip": "Punch"}]}]})",
         "/objects/0/components/0/states/0/clip", "no Model on this object"},
        {std::string(R"({"id": "a", "components": [)") + kModel +
             R"(, {"type": "Animator", "states": [{"name": "P", "clip": "Punch", "events": [{"time": 0.9, "message": "On"}]}]}]})",
         "/objects/0/components/1/states/0/events/0/time", "within the clip's length"},
        {std::string(R"({"id": "a", "components": [)") + kModel + R"(], "children": [{"name": "mixamorig:Hips"}]})",
         "/objects/0/children/0", "clashes with the model's joint"},
        {std::string(R"({"id": "a", "components": [)") + kModel +
             R"(, {"type": "Animator", "states": [{"name": "P", "clip": "Punch", "events": [{"time": 0.1, "message": "On"}, {"time": 0.12, "message": "Off", "onExit": true}]}]}]})",
         "/objects/0/components/1/states", "two physics steps"},
    };
    for (const Case& c : cases) {
        SceneLoadResult r = load(c.objects);
        EXPECT_FALSE(r.scene) << c.objects;
        bool found = false;
        // Looks through the whole list, so a case still passes if its mistake leads to further
        // problems. Place and text have to match in the same problem.
        for (const auto& p : r.problems) found = found || (p.where == c.where && p.reason.find(c.says) != std::string::npos);
        EXPECT_TRUE(found) << c.where << " " << c.says << "\n" << (r.problems.empty() ? "(none)" : r.problems.front().text());
    }
    // `downtown check` reads a scene the same way.
    folder.write("scenes/checked.json", "{\"objects\": [" + cases[3].objects + "]}");
    const auto problems = checkSceneFile(registry(), folder.path() + "/scenes/checked.json");
    // Here the count is exact: one misspelt joint gives one problem, at the same place as when the
    // scene is loaded for play.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].where, cases[3].where);
}

TEST_F(Skeleton, AClipSampledAtSetTimesGivesTheFilesPositions)
{
    std::string reason;
    ModelRef m = loadModel(app, folder.path() + "/assets/models/humanoid.glb", reason);
    ASSERT_TRUE(m) << reason;
    const ModelClip& wave = *m->findClip("Wave");
    const int right = m->findJoint("mixamorig:RightHand"), left = m->findJoint("mixamorig:LeftHand");
    struct Row {
        float t;
        Vec3 right, left;
    };
    // The right hand moves evenly between its keys, for example y from 0.2 at 0.5 s to 0 at 1 s,
    // so 0.1 at 0.75 s. The left hand's channel is stepped: it is still at 0 at 0.25 s and jumps
    // to 0.3 at 0.5 s with nothing in between.
    const Row table[] = {
        {0.0f, {0.25f, 0, 0}, {-0.25f, 0, 0}},     {0.25f, {0.25f, 0.1f, 0}, {-0.25f, 0, 0}},
        {0.5f, {0.25f, 0.2f, 0}, {-0.25f, 0.3f, 0}}, {0.75f, {0.25f, 0.1f, 0.05f}, {-0.25f, 0.3f, 0}},
        {1.0f, {0.25f, 0, 0.1f}, {-0.25f, 0.3f, 0}}, {1.5f, {0.25f, 0, 0.1f}, {-0.25f, 0.3f, 0}},   // held past the end
    };
    for (const Row& row : table) {
        // Starts from the rest pose for each row, because sampleClip writes just the joints that
        // have a channel. The head is compared below to show that the rest are left as they were.
        std::vector<JointPose> pose = m->restPose();
        sampleClip(wave, row.t, pose);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(pose[right].t[k], row.right[k], 1e-5f) << "t " << row.t;
            EXPECT_NEAR(pose[left].t[k], row.left[k], 1e-5f) << "t " << row.t;
        }
        EXPECT_EQ(pose[m->findJoint("mixamorig:Head")], m->joints[m->findJoint("mixamorig:Head")].rest) << "unanimated joints keep their pose";
    }
    // Played by an animator, the joint objects take the same poses at the frames of those times.
    ASSERT_TRUE(open(std::string(R"({"id": "p", "components": [)") + kModel +
                     R"(, {"type": "Animator", "states": [{"name": "Wave", "clip": "Wave"}]}]})"));
    GameObject& hand = object("p/mixamorig:RightHand");
    app.runFrames(15);   // 0.25 s
    EXPECT_NEAR(hand.transform().localPosition.y, 0.1f, 1e-4f);
    app.runFrames(30);   // 0.75 s
    EXPECT_NEAR(hand.transform().localPosition.y, 0.1f, 1e-4f);
    EXPECT_NEAR(hand.transform().localPosition.z, 0.05f, 1e-4f);
    EXPECT_NEAR(object("p/mixamorig:LeftHand").transform().localPosition.y, 0.3f, 1e-6f);
}


TEST(SampleClip, RotationsBetweenKeysFollowTheSlerpWithinATenthOfADegree)
{
    double worst = 0;
    // The largest angle stays below a half turn, so the two keys have a positive dot product and
    // the short way round is the same for both methods.
    for (float degrees : {5.0f, 30.0f, 90.0f, 150.0f, 179.0f}) {
        const Quat a = angleAxis(20, glm::normalize(Vec3(0.3f, 1, 0.2f)));
        const Quat b = a * angleAxis(degrees, glm::normalize(Vec3(1, 0.5f, -0.3f)));
        ModelClip clip;
        // Key values are stored as x, y, z, w, unlike the constructor of a glm quaternion, which
        // takes w first. The keys are at 0 and 1 s, so the time sampled is also the slerp's
        // weight.
        clip.channels.push_back({0, ModelChannel::Path::Rotation, false, {0.0f, 1.0f}, {a.x, a.y, a.z, a.w, b.x, b.y, b.z, b.w}});
        for (int i = 0; i <= 20; ++i) {
            const float w = i / 20.0f;
            std::vector<JointPose> pose(1);
            sampleClip(clip, w, pose);
            const Quat want = glm::slerp(a, b, w);
            // The angle between two rotations is twice the arccosine of their dot product. The
            // absolute value is taken since q and -q are the same rotation, and the limit of 1
            // keeps rounding from giving a NaN, which std::max would drop here unnoticed. The
            // float just below 1 already reads as about 0.04 degrees, so a bound much tighter than
            // 0.1 would measure rounding.
            worst = std::max(worst, static_cast<double>(2 * std::acos(std::min(1.0f, std::abs(glm::dot(pose[0].r, want))))));
        }
    }
    EXPECT_LT(worst, glm::radians(0.1));
}

// A channel's cursor is only where its search starts: played on, back, by jumps, past either end,
// through keys at one time, or left over from another clip, it gives the pose the search gives.
TEST(SampleClip, KeyCursorsGiveThePoseOfTheSearch)
{
    ModelClip clip;
    // Three keys share 0.2 s, which makes a jump there: just before it the pose nears key 2, and
    // just after it starts from key 4. A cursor resting on one of the three could choose another
    // key than the search.
    const std::vector<float> times = {0.0f, 0.1f, 0.2f, 0.2f, 0.2f, 0.5f, 0.9f, 1.0f};
    std::vector<float> moves, turns;
    for (std::size_t k = 0; k < times.size(); ++k) {
        const float f = static_cast<float>(k);
        moves.insert(moves.end(), {f, -2 * f, 0.5f * f * f});
        const Quat q = angleAxis(25 * f, glm::normalize(Vec3(0.3f, 1, 0.2f)));
        turns.insert(turns.end(), {q.x, q.y, q.z, q.w});
    }
    clip.channels.push_back({0, ModelChannel::Path::Translation, false, times, moves});
    clip.channels.push_back({1, ModelChannel::Path::Rotation, false, times, turns});
    // A stepped channel with its own two times, on the joint that also turns. Its cursor can't
    // stand in for those of the eight-key channels.
    clip.channels.push_back({1, ModelChannel::Path::Scale, true, {0.0f, 0.6f}, {1, 1, 1, 2, 2, 2}});
    // The start values cover cursors that don't fit the clip: none at all, two for three channels,
    // and numbers far beyond the last key. None of them may change a pose.
    const struct {
        const char* name;
        std::vector<float> at;
        KeyCursors start;
    } runs[] = {
        {"on, a frame at a time", {0.0f, 0.0167f, 0.05f, 0.1f, 0.15f, 0.2f, 0.2001f, 0.3f, 0.5f, 0.7f, 0.95f, 1.0f}, {}},
        {"back, and jumps", {0.95f, 0.1f, 0.2f, 0.0f, 1.0f, 0.2f, 0.19f, 0.6f, 0.05f}, {}},
        {"past the ends", {-1.0f, 2.0f, -0.5f, 1.5f, 1.0f, 0.0f}, {}},
        {"from another clip's cursors", {0.3f, 0.0f, 1.0f}, {7, 1000}},
        {"a cursor past the end", {0.2f, 0.95f}, {99, 99, 99}},
    };
    for (const auto& run : runs) {
        // One copy serves the whole run, so each time is sampled with the cursors the time before
        // it left behind. That carry-over is what is being tested.
        KeyCursors cursors = run.start;
        for (float t : run.at) {
            std::vector<JointPose> searched(2), walked(2);
            sampleClip(clip, t, searched);
            sampleClip(clip, t, walked, &cursors);
            for (int j = 0; j < 2; ++j) {
                // Compared for equality and not nearness: both ways should choose the same pair of
                // keys and then do the same sums on them.
                EXPECT_EQ(walked[j].t, searched[j].t) << run.name << ", t " << t << ", joint " << j;
                EXPECT_EQ(walked[j].r, searched[j].r) << run.name << ", t " << t << ", joint " << j;
                EXPECT_EQ(walked[j].s, searched[j].s) << run.name << ", t " << t << ", joint " << j;
            }
        }
    }
}

TEST_F(Skeleton, ACrossFadeHalfwayGivesTheHalfwayPose)
{
    ASSERT_TRUE(open(std::string(R"({"id": "p", "components": [)") + kModel + R"(, {"type": "Animator",
        "parameters": [{"name": "Go", "type": "Trigger"}],
        "states": [{"name": "Idle", "clip": "Idle", "loop": true}, {"name": "Walk", "clip": "Walk", "loop": true}],
        "transitions": [{"from": "Idle", "to": "Walk", "parameter": "Go", "duration": 0.1}]}]})"));
    GameObject& spine = object("p/mixamorig:Spine");
    app.runFrames(2);
    EXPECT_NEAR(angleAboutX(spine.transform().localRotation), 0, 1e-3f);
    object("p").getComponent<Animator>()->setTrigger("Go");
    app.runFrames(3);   // 0.05 s of the 0.1 s fade
    // Idle holds the spine at 0 degrees and Walk at 10, so a fade that is half done shows 5. Three
    // more frames complete the 0.1 s and leave Walk's full 10.
    EXPECT_NEAR(angleAboutX(spine.transform().localRotation), 5, 1e-3f);
    app.runFrames(3);
    EXPECT_NEAR(angleAboutX(spine.transform().localRotation), 10, 1e-3f);
}

TEST_F(Skeleton, TheLocomotionBlendFollowsTheMoversSpeed)
{
    ASSERT_TRUE(open(std::string(R"({"id": "ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [50, 1, 50]}]},
        {"id": "p", "components": [)") + kModel + R"(, {"type": "CharacterMover", "moveSpeed": 2},
          {"type": "Animator", "parameters": [{"name": "Speed", "type": "Float"}],
           "states": [{"name": "Grounded", "loop": true, "blendParameter": "Speed",
                       "blend": [{"clip": "Idle", "threshold": 0}, {"clip": "Walk", "threshold": 1}, {"clip": "Run", "threshold": 3}]}]}]})"));
    GameObject& p = object("p");
    auto* mover = p.getComponent<CharacterMover>();
    auto* animator = p.getComponent<Animator>();
    struct Row {
        float forward, speed, spine;
    };
    // Idle holds the spine at 0°, Walk at 10°, Run at 30°: the blend lies between by the speed.
    const Row table[] = {{0, 0, 0}, {0.25f, 0.5f, 5}, {0.5f, 1, 10}, {1, 2, 20}};
    for (const Row& row : table) {
        // The move is given before the frame that is to use it. The test doesn't set "Speed" on
        // the animator, so the value read below has come from the mover.
        mover->move(Vec3(0, 0, row.forward), false, false);
        app.runFrames(1);
        EXPECT_NEAR(animator->getFloat("Speed"), row.speed, 1e-4f);
        EXPECT_NEAR(angleAboutX(object("p/mixamorig:Spine").transform().localRotation), row.spine, 1e-2f) << "forward " << row.forward;
    }
}

TEST_F(Skeleton, EventsFireOncePerPassAtTheirTimeAlsoAcrossAPause)
{
    ASSERT_TRUE(open(std::string(R"({"id": "p", "components": [)") + kModel + R"(, {"type": "Tally"}, {"type": "Animator",
        "states": [{"name": "Loop", "clip": "Wave", "loop": true, "events": [{"time": 0.5, "message": "On"}]}]}]})"));
    auto* tally = object("p").getComponent<Tally>();
    app.runFrames(75);   // 1.25 s: one pass and a quarter
    EXPECT_EQ(tally->ons, (std::vector<std::uint64_t>{29}));   // frame 29 ends at 0.5 s
    app.time().setTimeScale(0);
    // These frames are counted by the clock but add no time to the clip. The second event falls in
    // the 90th frame that does: counting from 0 that is frame 89, and with the 100 paused ones it
    // is 189.
    app.runFrames(100);
    EXPECT_EQ(tally->ons.size(), 1u);
    app.time().setTimeScale(1);
    app.runFrames(14);
    EXPECT_EQ(tally->ons.size(), 1u);
    app.runFrames(1);   // 0.5 s into the second pass
    EXPECT_EQ(tally->ons, (std::vector<std::uint64_t>{29, 189}));
}

TEST_F(Skeleton, AStateLeftEarlySwitchesItsFlagOffAndAFullPassOnlyOnce)
{
    ASSERT_TRUE(open(std::string(R"({"id": "p", "components": [)") + kModel + R"(, {"type": "Tally"}, {"type": "Animator",
        "parameters": [{"name": "GetHit", "type": "Trigger"}],
        "states": [{"name": "Stand"}, {"name": "Punch", "clip": "Punch", "next": "Stand",
                    "events": [{"time": 0.1, "message": "On"}, {"time": 0.45, "message": "Off", "onExit": true}]},
                   {"name": "Hit", "length": 0.5, "next": "Stand"}],
        "transitions": [{"to": "Hit", "parameter": "GetHit"}]}]})"));
    auto* tally = object("p").getComponent<Tally>();
    auto* animator = object("p").getComponent<Animator>();
    animator->play("Punch");
    // One second takes the 0.6 s Punch past its end and on to Stand, so an Off sent both at 0.45 s
    // and on leaving would be counted twice.
    app.runFrames(60);
    EXPECT_EQ(tally->ons.size(), 1u);
    EXPECT_EQ(tally->offs, 1) << "at its time, not again when the state ends";
    animator->play("Punch");
    app.runFrames(12);   // 0.2 s: the blow is live
    EXPECT_TRUE(tally->live);
    // The transition to Hit names no "from", and it is taken out of Punch here. The blow is 0.2 s
    // in, after On at 0.1 and before Off at 0.45, so Off has to come from the event's onExit.
    animator->setTrigger("GetHit");
    app.runFrames(1);
    EXPECT_TRUE(animator->isInState("Hit"));
    EXPECT_FALSE(tally->live) << "the interrupted blow leaves no limb live";
    app.runFrames(60);
    EXPECT_EQ(tally->offs, 2);
    // Switched off mid-blow (a ragdoll taking over), and back on before the blow's end.
    animator->play("Punch");
    app.runFrames(12);
    ASSERT_TRUE(tally->live);
    // No frame is run before the check, so Off must be sent within setEnabled itself and not at
    // the animator's next update.
    animator->setEnabled(false);
    EXPECT_FALSE(tally->live);
    EXPECT_EQ(tally->offs, 3);
    animator->setEnabled(true);
    // Long enough for the blow to pass 0.45 s if it is taken up where it stopped. The Off already
    // sent when the animator was switched off stands for that one as well.
    app.runFrames(60);
    EXPECT_EQ(tally->offs, 3) << "not again at its time";
}

// The player punches with the right hand: the arm turns from the side (+x) to straight ahead.
// One target stands in front, where only the punching hand reaches; another beside the swing.
std::string punchScene(float on, float off)
{
    // Gives list items for "objects", without brackets, so a caller can put more in front. The arm
    // turns about x = 0.2 and the hand is 0.53 from there, so a full swing brings it to (0.2,
    // 1.39, 0.53). With 0.05 for half its box it reaches z = 0.58, into the front target, which
    // begins at 0.5. The other target is 0.6 or more from the pivot in x alone.
    return std::string(R"({"id": "player", "name": "Player", "tag": "Player", "components": [)") + kModel + R"(, {"type": "PlayerScript"},
        {"type": "Animator", "parameters": [{"name": "Punch", "type": "Trigger"}],
         "states": [{"name": "Stand"}, {"name": "Punch", "clip": "Punch", "next": "Stand", "events": [
             {"time": )" + std::to_string(on) + R"(, "message": "SetRightHandHittingTrue"},
             {"time": )" + std::to_string(off) + R"(, "message": "SetRightHandHittingFalse", "onExit": true}]}],
         "transitions": [{"from": "Stand", "to": "Punch", "parameter": "Punch", "duration": 0}]}],
      "joints": {"mixamorig:RightHand": {"components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.1, 0.1, 0.1]},
                                                        {"type": "PlayerAttackCheck", "ps": "player", "targetTags": ["Enemy"]}]}}},
    {"id": "front", "name": "Front", "tag": "Enemy", "position": [0.2, 1.39, 0.6],
     "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}, {"type": "HealthManager", "health": 1000}, {"type": "carhit"}]},
    {"id": "beside", "name": "Beside", "tag": "Enemy", "position": [-0.5, 1.39, 0.5],
     "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}, {"type": "HealthManager", "health": 1000}, {"type": "carhit"}]})";
}

TEST_F(Skeleton, APunchLandsOnlyInItsLiveFramesAndNeverBesideTheSwing)
{
    struct Case {
        float on, off;
        bool lands;
    };
    // The hand is inside the front target from about 0.16 s to 0.44 s of the clip.
    const Case cases[] = {{0.1f, 0.45f, true}, {0.0f, 0.1f, false}, {0.45f, 0.55f, false}};
    for (const Case& c : cases) {
        // Each window gets an App of its own, so health, trace and flags start afresh and the
        // records read below belong to this punch.
        App one(registry(), app.options());
        installEngineSystems(one);
        SceneLoadResult r = loadSceneFile(one, folder.write("scenes/punch.json", "{\"objects\": [" + punchScene(c.on, c.off) + "]}"), 1);
        ASSERT_TRUE(r.scene) << r.problems.front().text();
        one.setScene(std::move(r.scene));
        // Some frames at rest come first, to show that the hand's volume does no harm before the
        // punch is asked for.
        one.runFrames(5);
        EXPECT_EQ(one.findById("front")->getComponent<HealthManager>()->health, 1000) << "the resting hand is out of reach";
        one.findById("player")->getComponent<Animator>()->setTrigger("Punch");
        one.runFrames(60);
        // A loss of exactly 50 also shows that the blow counts once, although the hand stays in
        // the target for many physics steps.
        EXPECT_EQ(one.findById("front")->getComponent<HealthManager>()->health, c.lands ? 950 : 1000) << c.on << "–" << c.off;
        EXPECT_EQ(one.findById("beside")->getComponent<HealthManager>()->health, 1000);
        bool touched = false, touchedFront = false;
        for (const auto& rec : one.trace().recordsOfKind("log")) {
            const std::string text = rec.value("text", "");
            touched = touched || text.find("Beside") != std::string::npos;
            // The touch is logged in the two cases without damage as well. This tells a hand that
            // arrived outside its live window from one that missed the target altogether.
            touchedFront = touchedFront || text == "Front mixamorig:RightHand";
        }
        EXPECT_TRUE(touchedFront) << "the swing reaches the front target";
        EXPECT_FALSE(touched) << "nothing touches the target beside the swing";
        EXPECT_FALSE(one.findById("player")->getComponent<PlayerScript>()->rightHandHitting);
    }
}

TEST_F(Skeleton, ShotsAimsAndTapsAtACharacterReachTheCharacterNotItsJoints)
{
    // A thug facing the camera, his chest's hit volume and his head's solid sphere in the line of fire.
    ASSERT_TRUE(open(std::string(R"({"id": "cam", "tag": "MainCamera", "position": [0, 1.3, 0], "components": [{"type": "Camera"}]},
        {"id": "gun", "components": [{"type": "PlayerWeaponScript", "enemyTags": ["Enemy"], "damage": 50, "limit": 50}]},
        {"id": "thug", "name": "Thug", "tag": "Enemy", "position": [0, 0, 5], "rotation": [0, 180, 0],
         "components": [)") + kModel + R"(, {"type": "Body", "kinematic": true},
            {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.3, "height": 2},
            {"type": "Animator"}, {"type": "HealthManager", "health": 100}, {"type": "EnemyAI", "player": "cam"}],
         "joints": {"mixamorig:Spine2": {"components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1]}]},
                    "mixamorig:Head": {"components": [{"type": "SphereCollider", "radius": 0.15}]}}})",
                     R"("templates": [{"id": "blood"}],)"));
    app.runFrames(2);
    GameObject& thug = object("thug");
    // Both heights also cross the thug's own capsule, which is centred at 1 and 2 tall. With the
    // joints passed over, the ray and the sphere still find something to hit, and it is the
    // character.
    for (float y : {1.3f, 1.6f}) {   // through the chest's volume, and at the head
        RaycastHit hit;
        ASSERT_TRUE(physics::raycast(app, Vec3(0, y, 0), Vec3(0, 0, 1), 20, hit));
        EXPECT_EQ(hit.gameObject, &thug) << "ray at " << y;
        ASSERT_TRUE(physics::sphereCast(app, Vec3(0, y, 0), 0.1f, Vec3(0, 0, 1), 20, hit));   // the armed enemy's aim
        EXPECT_EQ(hit.gameObject, &thug) << "sphere at " << y;
    }
    object("gun").getComponent<PlayerWeaponScript>()->Fire();
    // One shot of damage 50 takes the thug from 100 to 50. Had it ended on the chest's volume, the
    // health would still be full.
    EXPECT_EQ(thug.getComponent<HealthManager>()->health, 50) << "the shot through the chest's volume hit the thug";
    // The tap on the head is refused and the same tap on the character is taken, so a joint
    // doesn't pass the tap up to its parent.
    EXPECT_FALSE(physics::tap(object("thug/mixamorig:Head")));
    EXPECT_TRUE(physics::tap(thug));
}

TEST_F(Skeleton, ALimbThroughALaserOrOutOfTheBoundaryIsNotThePlayerTouchingOrLeavingIt)
{
    ASSERT_TRUE(open(std::string(R"({"id": "gm", "name": "GameManager", "components": [{"type": "GameManager"}]},
        {"id": "boundary", "tag": "Boundary", "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [1, 3, 1]}]},
        {"id": "laser", "tag": "Laser", "position": [0.2, 1.39, 0.5], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.3, 0.3, 0.1]}]},)") +
                     punchScene(0.1f, 0.45f)));
    GameObject& player = object("player");
    // The shared punch scene gives the player no volume of its own, so a body and capsule are
    // added here. With a radius of 0.3 at z = 0 the capsule stays clear of the laser, which begins
    // at z = 0.45, while the punching hand gets to 0.53.
    player.addComponent<Body>()->kinematic = true;
    auto* capsule = player.addComponent<CapsuleCollider>();
    capsule->center = Vec3(0, 1, 0);
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    auto* gm = object("gm").getComponent<GameManager>();
    app.runFrames(5);
    player.getComponent<Animator>()->setTrigger("Punch");
    app.runFrames(60);   // the hand goes out through the boundary and into the laser, and back
    EXPECT_FALSE(gm->ended);
    // The player's own body does both.
    player.transform().setPosition(Vec3(0, 0, 0.4f));
    app.runFrames(5);
    EXPECT_TRUE(gm->ended);
}

TEST_F(Skeleton, AJointNeverTouchesItsOwnCharacter)
{
    // The thug's forearm volume overlaps his own capsule and the other thug's beside him.
    ASSERT_TRUE(open(std::string(R"({"id": "thug", "name": "Thug", "tag": "Enemy", "components": [)") + kModel + R"(,
            {"type": "Body", "kinematic": true}, {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.3, "height": 2}],
         "joints": {"mixamorig:RightForeArm": {"components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.2, 0.2]},
                                                             {"type": "HitCheck"}]}}},
        {"id": "other", "name": "Other", "tag": "Enemy", "position": [0.9, 0, 0],
         "components": [{"type": "Body", "kinematic": true}, {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.3, "height": 2}]})"));
    // The forearm is at x = 0.48 and its volume spans 0.23 to 0.73. His own capsule reaches out to
    // 0.3 and the other's begins at 0.6, so it overlaps both from the first step on.
    app.runFrames(5);
    std::vector<std::string> logs;
    for (const auto& rec : app.trace().recordsOfKind("log")) logs.push_back(rec.value("text", ""));
    // The whole log is compared: one line for the other thug, none for his own capsule, and no
    // repeats over the five frames.
    EXPECT_EQ(logs, (std::vector<std::string>{"Other mixamorig:RightForeArm"}));
}

TEST_F(Skeleton, ARagdollDeathMovesTheJointsByPhysics)
{
    ASSERT_TRUE(open(std::string(R"({"id": "ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [50, 1, 50]}]},
        {"id": "enemy", "components": [)") + kModel + R"(, {"type": "Body", "kinematic": true},
            {"type": "Animator", "states": [{"name": "Idle", "clip": "Idle", "loop": true}]}, {"type": "Ragdoll"}],
         "joints": {
            "mixamorig:Hips": {"components": [{"type": "Body", "kinematic": true, "mass": 10}, {"type": "BoxCollider", "size": [0.3, 0.2, 0.2]}]},
            "mixamorig:Spine2": {"components": [{"type": "Body", "kinematic": true, "mass": 8}, {"type": "BoxCollider", "size": [0.3, 0.3, 0.2]},
                                                {"type": "Joint", "connectedBody": "enemy/mixamorig:Hips", "anchor": [0, -0.3, 0]}]},
            "mixamorig:RightHand": {"components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.1, 0.1, 0.1]}]}}})"));
    GameObject& enemy = object("enemy");
    GameObject* hips = enemy.findChild("mixamorig:Hips");
    ASSERT_EQ(hips, &object("enemy/mixamorig:Hips"));
    app.runFrames(10);
    // Checked before the switch, so that the fall measured later is known to start from the
    // animated height.
    EXPECT_NEAR(hips->transform().position().y, 0.95f, 1e-4f);
    enemy.getComponent<Ragdoll>()->setRagdolled(true);
    EXPECT_FALSE(hips->getComponent<Body>()->kinematic);
    // The hand's body was added for its trigger and is not one the scene gave, unlike those of the
    // hips and chest. It stays kinematic and keeps following its parent joint.
    EXPECT_TRUE(object("enemy/mixamorig:RightHand").getComponent<Body>()->kinematic) << "a hit volume rides along, it is no part";
    app.runFrames(90);
    const Vec3 h = hips->transform().position();
    EXPECT_LT(h.y, 0.4f) << "the hips fell";
    const Vec3 chest = object("enemy/mixamorig:Spine2").transform().position();
    EXPECT_LT(chest.y, 0.6f);
    // The chest's anchor lies 0.3 below it, at the joint with the hips. Two bodies falling freely
    // could drift apart, so the distance tells whether the connection held.
    EXPECT_LT(glm::length(chest - h), 0.5f) << "held to the hips by its joint";
    // With the animator still on, the Idle clip would write the joints' poses again and undo what
    // physics did.
    EXPECT_FALSE(enemy.getComponent<Animator>()->enabled());
}


// Joint volumes move once a frame and contacts are found once a physics step (50 a second against 60
// frames): a live window of two physics steps always holds a step that sees the live pose.
TEST_F(Skeleton, EveryLiveWindowOfTwoPhysicsStepsMeetsAPhysicsStep)
{
    // Frames of 1/60 s and steps of 1/50 s line up again every 0.1 s, which is 6 frames or 5
    // steps. Twelve starts 0.01 s apart cover more than one such round, so the window is tried at
    // many positions between the two clocks.
    for (int start = 0; start < 12; ++start) {
        // The length is two steps of 0.02 s, the least that the loader accepts for a pair like
        // this. The last window runs from 0.31 to 0.35 s, still within the 0.6 s clip.
        const float on = 0.2f + 0.01f * start, off = on + 0.04f;
        App one(registry(), app.options());
        installEngineSystems(one);
        // Punch is the sole state, so it starts with the scene and the window times count from the
        // first frame. The target is centred where the hand is at full reach, (0.2, 1.39, 0.53).
        const std::string scene = std::string(R"({"objects": [{"id": "p", "components": [)") + kModel + R"(, {"type": "Tally"},
            {"type": "Animator", "states": [{"name": "Punch", "clip": "Punch", "events": [
                {"time": )" + std::to_string(on) + R"(, "message": "On"}, {"time": )" + std::to_string(off) + R"(, "message": "Off", "onExit": true}]}]}],
            "joints": {"mixamorig:RightHand": {"components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.05, 0.05, 0.05]},
                                                              {"type": "LiveStays"}]}}},
          {"id": "target", "position": [0.2, 1.39, 0.53], "components": [{"type": "BoxCollider", "size": [0.1, 0.1, 0.1]}]}]})";
        SceneLoadResult r = loadSceneFile(one, folder.write("scenes/window.json", scene), 1);
        ASSERT_TRUE(r.scene) << r.problems.front().text();
        one.setScene(std::move(r.scene));
        auto* stays = one.findById("p/mixamorig:RightHand")->getComponent<LiveStays>();
        // Has to be set before frames are run, as contacts met without a tally are not counted.
        stays->tally = one.findById("p")->getComponent<Tally>();
        // 40 frames are about 0.67 s, which takes the clip past its end, so the flag must be off
        // again by the last check.
        one.runFrames(40);
        EXPECT_GE(stays->count, 1) << "window " << on << "–" << off;
        EXPECT_FALSE(stays->tally->live);
    }
}

} // namespace
} // namespace dt::test
