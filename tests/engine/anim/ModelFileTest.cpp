/*
 * Writes model files into a temporary folder, reads them back, and compares the result with the
 * TestModel they were made from. The direct path is writeGlb, then loadModelFile, which fills a
 * ModelAsset or gives a reason. Two further tests go through layers that remember models,
 * ModelCache and readSceneLaidOut, and rewrite the file between two reads to see that the new
 * contents arrive. Both push the file's time forward after rewriting it.
 */
#include "engine/ModelFile.h"
#include "engine/SceneLoader.h"

#include "tests/app/AppTestSupport.h"
#include "tests/engine/anim/TestModel.h"

#include <gtest/gtest.h>

namespace dt::test {
namespace {

class ModelFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Returns the full path, which the loaders take as it is. A name with folders in it, such as
    // assets/models/m.glb, needs those folders made beforehand.
    std::string write(const std::string& name, const TestModel& m)
    {
        const std::string p = folder.path() + "/" + name;
        writeFile(p, writeGlb(m));
        return p;
    }
};

TEST_F(ModelFileTest, JointsFoldTheArmatureAndKeepTheFilesNamesPosesAndMeshes)
{
    TestModel written = humanoid();
    written.armatureOffset = Vec3(0, 0.05f, 0);
    ModelAsset m;
    std::string reason;
    ASSERT_TRUE(loadModelFile(write("h.glb", written), m, reason)) << reason;
    ASSERT_EQ(m.joints.size(), written.joints.size());
    EXPECT_EQ(m.joints[0].name, "mixamorig:Hips");
    EXPECT_EQ(m.joints[0].parent, -1);
    EXPECT_TRUE(m.joints[0].folded);   // the armature's offset rides on the hips
    EXPECT_FLOAT_EQ(m.joints[0].fold.t.y, 0.05f);
    for (std::size_t i = 1; i < m.joints.size(); ++i) {
        ASSERT_GE(m.joints[i].parent, 0) << m.joints[i].name;
        EXPECT_LT(m.joints[i].parent, static_cast<int>(i)) << "a parent comes before its children";
        EXPECT_FALSE(m.joints[i].folded);
    }
    const int forearm = m.findJoint("mixamorig:RightForeArm");
    ASSERT_GE(forearm, 0);
    EXPECT_EQ(m.joints[m.joints[forearm].parent].name, "mixamorig:RightArm");
    EXPECT_FLOAT_EQ(m.joints[forearm].rest.t.x, 0.28f);
    // The file's inverse bind matrices, joint by joint in our order.
    const Vec4 hand = glm::inverse(m.inverseBind[m.findJoint("mixamorig:RightHand")]) * Vec4(0, 0, 0, 1);
    // The inverse of an inverse bind matrix takes the origin to the joint's place in the bind
    // pose, so the offsets down the chain simply add up: x is 0.73, and y is 1.44 with the
    // armature's 0.05 included.
    EXPECT_NEAR(hand.x, 0.08f + 0.12f + 0.28f + 0.25f, 1e-5f);
    EXPECT_NEAR(hand.y, 0.05f + 0.95f + 0.1f + 0.12f + 0.12f + 0.1f, 1e-5f);

    ASSERT_EQ(m.primitives.size(), 1u);
    const ModelPrimitive& p = m.primitives[0];
    EXPECT_EQ(p.material, "shirt");
    EXPECT_EQ(p.positions.size(), 4 * written.joints.size());
    EXPECT_EQ(p.normals.size(), p.positions.size());
    ASSERT_EQ(p.joints.size(), p.positions.size());
    // The test mesh has four vertices a joint, in the order of the written joints, so vertex 12 is
    // the first one belonging to joint 3. Comparing through the name allows for the loader
    // numbering the joints differently from the file.
    EXPECT_EQ(p.joints[4 * 3][0], m.findJoint(written.joints[3].name)) << "skin indices map to our joints";
    EXPECT_EQ(p.indices.size(), 6 * written.joints.size());
    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_EQ(m.materials[0].name, "skin");
    EXPECT_FLOAT_EQ(m.materials[0].baseColor.g, 0.6f);

    const ModelClip* punch = m.findClip("Punch");
    ASSERT_NE(punch, nullptr);
    EXPECT_FLOAT_EQ(punch->length, 0.6f);
    ASSERT_EQ(punch->channels.size(), 1u);
    EXPECT_EQ(m.joints[punch->channels[0].joint].name, "mixamorig:RightArm");
    const ModelClip* wave = m.findClip("Wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_TRUE(wave->channels[1].step);
    EXPECT_EQ(m.findClip("Kick"), nullptr);
}

TEST_F(ModelFileTest, ATextGltfWithMatricesLoadsToo)
{
    // The smallest hand-written glTF: one joint node with a matrix, no buffers at all.
    const std::string p = folder.write("m.gltf", R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Armature", "children": [1]},
                  {"name": "WheelFL", "matrix": [2,0,0,0, 0,2,0,0, 0,0,2,0, 1,2,3,1]}]})");
    ModelAsset m;
    std::string reason;
    ASSERT_TRUE(loadModelFile(p, m, reason)) << reason;
    ASSERT_EQ(m.joints.size(), 1u);
    EXPECT_EQ(m.joints[0].name, "WheelFL");
    // glTF matrices are stored column by column, so the last four numbers hold the translation (1,
    // 2, 3) and the 2s on the diagonal are the scale. These values are exact in floats, which
    // allows a plain equality.
    EXPECT_EQ(m.joints[0].rest.t, Vec3(1, 2, 3));
    EXPECT_EQ(m.joints[0].rest.s, Vec3(2, 2, 2));
}

TEST_F(ModelFileTest, BadFilesAreRefusedWithAReason)
{
    const std::vector<unsigned char> good = writeGlb(humanoid());
    TestModel overrun = humanoid();
    overrun.overrunAccessor = 0;   // the inverse bind matrices
    TestModel cubic = humanoid();
    cubic.clips[3].channels[0].interpolation = "CUBICSPLINE";
    writeFile(folder.path() + "/truncated.glb", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2));
    // Ten bytes keep the four-byte glTF mark but end inside the 12-byte header. That is why the
    // message differs from the one for text.glb, which lacks the mark.
    writeFile(folder.path() + "/short.glb", std::vector<unsigned char>(good.begin(), good.begin() + 10));
    folder.write("text.glb", "this is not a model");
    folder.write("broken.gltf", "{\"asset\": ");
    folder.write("empty.glb", "");
    struct Case {
        std::string file;
        std::string says;
    };
    const Case cases[] = {
        {"missing.glb", "no such file"},
        {"text.glb", "not a glTF file"},
        {"empty.glb", "not a glTF file"},
        {"broken.gltf", "not a readable glTF file"},
        {"truncated.glb", "not a readable glTF file"},
        {"short.glb", "not a readable glTF file"},
        {write("overrun.glb", overrun), "runs past the end of its buffer view"},
        {write("cubic.glb", cubic), "CUBICSPLINE interpolation is not supported"},
    };
    for (const Case& c : cases) {
        // The last two cases hold full paths, since write() makes their files while the table is
        // being built. The others are bare names and get the folder put in front.
        const std::string path = c.file.find('/') == std::string::npos ? folder.path() + "/" + c.file : c.file;
        ModelAsset m;
        std::string reason;
        EXPECT_FALSE(loadModelFile(path, m, reason)) << c.file;
        EXPECT_NE(reason.find(c.says), std::string::npos) << c.file << ": " << reason;
    }
}

TEST_F(ModelFileTest, TheCacheReadsAFileOnceUntilItChanges)
{
    const std::string p = write("h.glb", humanoid());
    ModelCache cache;
    std::string reason;
    ModelRef a = cache.load(p, reason), b = cache.load(p, reason);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    TestModel fewer = humanoid();
    fewer.clips.pop_back();
    writeFile(p, writeGlb(fewer));
    // Two writes in quick succession can get the same time on a coarse file clock, so the time is
    // moved on by two seconds to make the change visible.
    std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) + std::chrono::seconds(2));
    ModelRef c = cache.load(p, reason);
    ASSERT_TRUE(c);
    EXPECT_NE(a, c);
    // The first reference still shows the old clips: a reload makes a new asset and leaves the one
    // already handed out as it was.
    EXPECT_EQ(c->clips.size(), a->clips.size() - 1);
}

// Reading a scene's ids lays out its models' joints; the models read for that are kept for the run,
// so a model written again since must give its new joints.
TEST_F(ModelFileTest, AScenesLaidOutJointsFollowItsModelFile)
{
    std::filesystem::create_directories(folder.path() + "/assets/models");
    std::filesystem::create_directories(folder.path() + "/scenes");
    const std::string model = write("assets/models/m.glb", humanoid());
    const std::string scene = folder.path() + "/scenes/s.json";
    writeFile(scene, R"({"objects": [{"id": "hero", "components": [{"type": "Model", "file": "models/m.glb"}]}]})");
    const auto jointIds = [&] {
        std::vector<std::string> ids;
        // The ids are those of the first object's direct children. The model has one root joint,
        // so a single id comes back although the whole skeleton hangs below it.
        EXPECT_TRUE(readSceneLaidOut(scene, [&ids](const Json&, const Json* objects) {
            ASSERT_TRUE(objects);
            for (const Json& k : (*objects)[0]["children"]) ids.push_back(k.value("id", ""));
        }));
        return ids;
    };
    EXPECT_EQ(jointIds(), std::vector<std::string>{"hero/mixamorig:Hips"});
    TestModel renamed = humanoid();
    // Joints name their parents, and channels their joints, by text. A rename has to reach the
    // joint itself, its children and the clips, or the file written would refer to a joint it no
    // longer has.
    for (TestJoint& j : renamed.joints) {
        if (j.name == "mixamorig:Hips") j.name = "Pelvis";
        if (j.parent == "mixamorig:Hips") j.parent = "Pelvis";
    }
    for (TestClip& c : renamed.clips)
        for (TestChannel& ch : c.channels)
            if (ch.joint == "mixamorig:Hips") ch.joint = "Pelvis";
    writeFile(model, writeGlb(renamed));
    std::filesystem::last_write_time(model, std::filesystem::last_write_time(model) + std::chrono::seconds(2));
    EXPECT_EQ(jointIds(), std::vector<std::string>{"hero/Pelvis"});
}

} // namespace
} // namespace dt::test
