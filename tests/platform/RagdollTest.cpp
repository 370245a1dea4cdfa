/*
 * Runs a small scene and checks how a character passes between animation and physics. The fixture
 * loads the scene and lets it settle; the tests then switch a Ragdoll and read the Animator, the
 * kinematic flags and the heights of the bodies. Animator and parts work in opposition: while the
 * ragdoll is on, the Animator is off and the parts are not kinematic.
 */
#include "app/ComponentList.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/physics/PhysicsComponents.h"
#include "platform/Ragdoll.h"

#include <gtest/gtest.h>

#include <string>

namespace dt {
namespace {

// tests/platform/ragdoll.json: "man" stands animated with two kinematic parts (hips and spine,
// joined); "limp" is ragdolled by the scene itself.
class RagdollFixture : public ::testing::Test {
protected:
    App app{makeRegistry(), [] {
                AppOptions o;
                o.fps = 50;
                return o;
            }()};

    void SetUp() override
    {
        installEngineSystems(app);
        SceneLoadResult r = loadSceneFile(app, std::string(DT_SOURCE_DIR) + "/tests/platform/ragdoll.json", 1);
        ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        app.setScene(std::move(r.scene));
        // At 50 frames a second this is 0.1 s, long enough for a part ragdolled by the scene to
        // have sunk measurably.
        app.runFrames(5);
    }

    GameObject& obj(const char* id) { return *app.findById(id); }
    Body& body(const char* id) { return *obj(id).getComponent<Body>(); }
    float height(const char* id) { return obj(id).transform().position().y; }
};

TEST_F(RagdollFixture, RagdolledPartsFallFromTheirPoseAndComeBackUnderAnimation)
{
    Ragdoll& r = *obj("man").getComponent<Ragdoll>();
    Animator& a = *obj("man").getComponent<Animator>();
    EXPECT_FALSE(r.ragdolled());
    EXPECT_TRUE(a.enabled());
    EXPECT_NEAR(height("hips"), 1.0f, 1e-5f);   // kinematic: held where the animation puts it

    // The animation had lifted the hips: the fall starts from there.
    obj("hips").transform().setPosition(Vec3(0, 1.5f, 0));
    app.frame();
    r.setRagdolled(true);
    EXPECT_FALSE(a.enabled());
    EXPECT_FALSE(body("hips").kinematic);
    EXPECT_FALSE(body("spine").kinematic);
    EXPECT_TRUE(body("man").kinematic);   // the character's own body is no part
    app.frame();
    EXPECT_NEAR(height("hips"), 1.5f, 0.05f);
    // Another 20 frames are 0.4 s. The limit asks for a drop of more than 0.2 from 1.5, well
    // beyond the 0.05 allowed for the first frame.
    app.runFrames(20);
    EXPECT_LT(height("hips"), 1.3f);

    r.setRagdolled(false);
    EXPECT_TRUE(a.enabled());
    EXPECT_TRUE(body("hips").kinematic);
    EXPECT_TRUE(body("spine").kinematic);
    // Where the fall ended is not fixed, so the reference height is read after the switch back.
    const float held = height("hips");
    app.runFrames(20);
    EXPECT_NEAR(height("hips"), held, 1e-4f);
}

TEST_F(RagdollFixture, AScenesOwnSettingTakesEffectAtTheFirstFrameAndTheOperationSwitchesIt)
{
    EXPECT_TRUE(obj("limp").getComponent<Ragdoll>()->ragdolled());
    EXPECT_FALSE(obj("limp").getComponent<Animator>()->enabled());
    EXPECT_FALSE(body("limpHips").kinematic);
    EXPECT_LT(height("limpHips"), 1.0f);

    // Reaches the same switch by name, with the argument packed in an Arg.
    ASSERT_TRUE(obj("man").getComponent<Ragdoll>()->call("SetRagdolled", Arg(true)));
    EXPECT_FALSE(body("hips").kinematic);
}

} // namespace
} // namespace dt
