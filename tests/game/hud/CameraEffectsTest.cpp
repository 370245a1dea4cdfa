/*
 * Steps small test scenes and checks the camera effects and the hint pop-ups by the state they
 * leave. The noise source is tested alone first, because the shakes add its values to a fixed
 * centre and inherit its range and repeatability. The camera tests then follow a target being
 * handed from one object to another and the two follow cameras that act on it. The pop-up tests
 * move the player into trigger volumes and watch the hint, the HUD and the time scale. Level::run
 * is also used at time scale 0, where frames go by but game time stands still.
 */
#include "engine/Random.h"
#include "engine/UI.h"
#include "game/hud/CameraShake.h"
#include "game/hud/ChangeCamTarget.h"
#include "game/hud/Noise.h"
#include "game/hud/PopupScript.h"
#include "platform/ChaseCameras.h"
#include "tests/game/vehicles/LevelFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dt {
namespace {

using test::Level;

constexpr const char* kCamFx = "tests/game/hud/camfx.json";

TEST(Noise, PerlinStaysInZeroToOneAndIsSmooth)
{
    // The bounds start inverted, so the first sample already replaces them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 4000; ++i) {
        // Unequal steps on the two axes take the samples through many different parts of the
        // field, up to about x = 69 and y = 116.
        const float x = static_cast<float>(i) * 0.0173f, y = static_cast<float>(i) * 0.0291f;
        const float v = perlinNoise01(x, y);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        // A step of 0.001 may change the value by less than 0.01, which rules out jumps along the
        // sampled path.
        EXPECT_LT(std::abs(perlinNoise01(x + 0.001f, y) - v), 0.01f) << x << " " << y;
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_LT(lo, 0.3f);   // the field spans most of its range
    EXPECT_GT(hi, 0.7f);
}

TEST(Noise, UpdateWalksTheFieldAtItsSpeedFromASeededStart)
{
    Random a(11), b(11);
    // Each source draws its start from the generator it is given, so two generators with the same
    // seed must yield equal starts.
    Noise slow(a, 0.5f), same(b, 0.5f);
    EXPECT_EQ(slow.seed, same.seed);
    EXPECT_GE(slow.seed.x, 0.0f);
    EXPECT_LT(slow.seed.y, 1.0f);
    const Vec2 start = slow.seed;
    const float v = slow.Update(0.1f);
    // Speed 0.5 times 0.1 s moves both coordinates by 0.05.
    EXPECT_FLOAT_EQ(slow.seed.x, start.x + 0.05f);
    EXPECT_FLOAT_EQ(slow.seed.y, start.y + 0.05f);
    // The field is sampled after the move, and its range of 0 to 1 is stretched to -1 to 1: 0.75
    // would become 0.5.
    EXPECT_FLOAT_EQ(v, 2 * perlinNoise01(slow.seed.x, slow.seed.y) - 1);
    EXPECT_EQ(same.Update(0.1f), v);
    // No time, no change.
    EXPECT_FLOAT_EQ(slow.Update(0.0f), v);
}

TEST(CameraShake, StaysWithinBigPlusSmallRadiusOnXAndYAndKeepsZ)
{
    Level l(kCamFx);
    // This has to match the place of the shaker in the scene file, since all offsets are measured
    // from it.
    const Vec3 init(10, 20, 30);
    float reach = 0;
    for (int i = 0; i < 1200; ++i) {
        l.app.frame();
        const Vec3 p = l.obj("shaker").transform().position();
        // 3.5 is the big and the small radius together, reached only if both noises are at an
        // extreme at once. The small extra allows for float rounding.
        ASSERT_LE(std::abs(p.x - init.x), 3.5f + 1e-4f) << i;
        ASSERT_LE(std::abs(p.y - init.y), 3.5f + 1e-4f) << i;
        ASSERT_EQ(p.z, init.z) << i;
        reach = std::max(reach, std::max(std::abs(p.x - init.x), std::abs(p.y - init.y)));
    }
    // The limits above would also hold for an object that stands still, so some real movement is
    // required too.
    EXPECT_GT(reach, 1.0f) << "it does shake";
    // The offset is added to a centre that stays put; if it were added to the last position, the
    // object would drift away.
    EXPECT_EQ(l.get<CameraShake>("shaker").initPos, init);
}

TEST(CameraShake, APauseFreezesItInPlace)
{
    Level l(kCamFx);
    l.run(1);
    l.app.time().setTimeScale(0);
    l.app.frame();
    // Taken after a frame at time scale 0, so the comparison below spans paused frames only.
    const Vec3 held = l.obj("shaker").transform().position();
    l.run(2);
    EXPECT_EQ(l.obj("shaker").transform().position(), held);
    l.app.time().setTimeScale(1);
    l.run(0.5);
    EXPECT_NE(l.obj("shaker").transform().position(), held);
}

TEST(CameraShake, TheRunsSeedRepeatsTheShake)
{
    auto path = [](std::uint64_t seed) {
        // Each call builds a new level, so no noise state carries over from one path to the next.
        Level l(kCamFx, seed);
        std::vector<Vec3> out;
        for (int i = 0; i < 120; ++i) {
            l.app.frame();
            out.push_back(l.obj("shaker").transform().position());
        }
        return out;
    };
    // The positions are compared exactly: with the same seed and the same frame steps there is no
    // rounding difference to allow for.
    EXPECT_EQ(path(4), path(4));
    EXPECT_NE(path(4), path(9));
}

TEST(CameraShake, EnabledLateItShakesAroundWhereTheObjectIsThen)
{
    Level l(kCamFx);
    auto& shake = l.get<CameraShake>("shaker");
    // Switched off before the first frame, so the shake has not yet taken a centre when the object
    // is moved.
    shake.setEnabled(false);
    l.run(0.5);
    l.obj("shaker").transform().setPosition(Vec3(100, 0, -4));
    shake.setEnabled(true);
    l.run(1);
    // The centre is the place where the object stood on enabling, not the one given in the scene.
    EXPECT_EQ(shake.initPos, Vec3(100, 0, -4));
    const Vec3 p = l.obj("shaker").transform().position();
    EXPECT_LE(std::abs(p.x - 100), 3.5f);
    EXPECT_EQ(p.z, -4.0f);
}

TEST(CameraShakeManual, ShakesOnlyWhileSetAndStaysWhereItWasLeft)
{
    Level l(kCamFx);
    auto& manual = l.get<CameraShakeManual>("manual");
    l.run(1);
    EXPECT_EQ(l.obj("manual").transform().position(), Vec3(-5, 2, 7));
    manual.shake = true;
    l.run(1);
    const Vec3 left = l.obj("manual").transform().position();
    EXPECT_NE(left, Vec3(-5, 2, 7));
    EXPECT_EQ(left.z, 7.0f);
    manual.shake = false;
    l.run(1);
    // Clearing the flag stops the movement but does not bring the object back to its centre.
    EXPECT_EQ(l.obj("manual").transform().position(), left);
}

// Scenario scripts read the shake's fields by name, its four noise sources among them.
TEST(CameraShake, ItsFieldsReadByNameInTheirDeclaredOrderNoiseSourcesIncluded)
{
    Level l(kCamFx);
    l.app.frame();
    auto names = [](const Component& c) {
        std::vector<std::string> out;
        for (const FieldInfo& f : c.typeInfo()->fields) out.push_back(f.name);
        return out;
    };
    const std::vector<std::string> shakeFields{"myTransform", "initPos",   "bigRadius", "bigSpeed",
                                               "smallRadius", "smallSpeed", "noiseBigX", "noiseBigY",
                                               "noiseSmallX", "noiseSmallY"};
    auto& shake = l.get<CameraShake>("shaker");
    EXPECT_EQ(names(shake), shakeFields);
    std::vector<std::string> manualFields = shakeFields;
    // The manual variant has one more field, placed after the six shared settings and before the
    // noise sources, hence index 6.
    manualFields.insert(manualFields.begin() + 6, "shake");
    EXPECT_EQ(names(l.get<CameraShakeManual>("manual")), manualFields);

    const FieldInfo* small = shake.typeInfo()->field("noiseSmallY");
    ASSERT_NE(small, nullptr);
    const std::string text = small->read(&shake).text;
    EXPECT_NE(text.find("speed: 2"), std::string::npos) << text;
    // The seed moves with each update, so the text is compared with the present value, formatted
    // by the same function, rather than with a constant.
    EXPECT_NE(text.find(formatNumber(shake.noiseSmallY.seed.x)), std::string::npos) << text;
}

TEST(ChangeCamTarget, ObjectiveAtOnceThenThePlayerThreeSecondsLater)
{
    Level l(kCamFx);
    auto& follow = l.get<SmoothFollow>("followCam");
    l.app.frame();
    // The flag is false although the SmoothFollow is the camera being driven; it turns true when
    // the ChaseCamera is driven instead, as the next test shows. Do not read it by its name.
    EXPECT_FALSE(l.get<ChangeCamTarget>("followCam").smooth);
    l.app.frame();   // a wait of 0 lets the first frame end
    EXPECT_EQ(follow.target.get(), &l.obj("objective"));
    // Still on the objective after 2.9 s and on the player 0.2 s later, which brackets the 3 s
    // wait.
    l.run(2.9);
    EXPECT_EQ(follow.target.get(), &l.obj("objective"));
    l.run(0.2);
    EXPECT_EQ(follow.target.get(), &l.obj("player"));
    // The disabled chase camera beside it was left alone.
    EXPECT_EQ(l.get<ChaseCamera>("followCam").target.get(), &l.obj("player"));
}

TEST(ChangeCamTarget, DrivesTheChaseCameraWhenTheSmoothFollowIsOff)
{
    Level l(kCamFx);
    auto& chase = l.get<ChaseCamera>("chaseCam");
    l.app.frame();
    EXPECT_TRUE(l.get<ChangeCamTarget>("chaseCam").smooth);
    l.run(0.55);
    EXPECT_EQ(chase.target.get(), &l.obj("objective"));
    // The disabled follow component keeps its own target, so the sequence writes to the driven
    // camera alone.
    EXPECT_EQ(l.get<SmoothFollow>("chaseCam").target.get(), &l.obj("player"));
    l.run(1);
    EXPECT_EQ(chase.target.get(), &l.obj("player"));
}

TEST(ChangeCamTarget, ATimeListShorterThanTheTargetsEndsTheSequenceEarly)
{
    Level l(kCamFx);
    l.run(1.1);
    EXPECT_EQ(l.get<SmoothFollow>("shortCam").target.get(), &l.obj("objective"));
    l.run(5);
    // With no time left for the next target the camera stays on the last one set, and the routine
    // has ended rather than waiting on.
    EXPECT_EQ(l.get<SmoothFollow>("shortCam").target.get(), &l.obj("objective"));
    EXPECT_FALSE(l.get<ChangeCamTarget>("shortCam").isRunning("ChangeCam"));
}

TEST(FollowCameras, EachFollowsItsTargetOnlyWhileEnabled)
{
    Level l(kCamFx);
    l.run(0.1);
    // The target sequences would otherwise go on and overwrite the targets set below.
    for (const char* cam : {"followCam", "chaseCam"}) l.get<ChangeCamTarget>(cam).stopRoutine("ChangeCam");
    l.get<SmoothFollow>("followCam").target = &l.obj("objective");
    l.get<ChaseCamera>("chaseCam").target = &l.obj("objective");
    // Both cameras approach their place gradually, so they get time to settle before the distances
    // are measured.
    l.run(5);
    const Vec3 goal = l.obj("objective").transform().position();
    // Behind the target (it faces +z) at the set distance and height, looking at it.
    const Vec3 smooth = l.obj("followCam").transform().position();
    EXPECT_NEAR(smooth.x, goal.x, 0.1f);
    EXPECT_NEAR(smooth.y, goal.y + 5.0f, 0.1f);
    EXPECT_NEAR(smooth.z, goal.z - 10.0f, 0.1f);
    const Vec3 chase = l.obj("chaseCam").transform().position();
    EXPECT_NEAR(glm::length(chase - (goal + Vec3(0, 3, -8))), 0.0f, 0.1f);
    // A dot product above 0.999 means the view is less than about 2.6 degrees off the line to the
    // target.
    EXPECT_GT(glm::dot(l.obj("chaseCam").transform().forward(), glm::normalize(goal - chase)), 0.999f);
    // Switched off, it stays where it is.
    l.get<ChaseCamera>("chaseCam").setEnabled(false);
    // The target moves sideways by far more than the tolerances, so a camera that still followed
    // would be seen to move.
    l.obj("objective").transform().setPosition(goal + Vec3(20, 0, 0));
    l.run(1);
    EXPECT_EQ(l.obj("chaseCam").transform().position(), chase);
}

// --- pop-ups --------------------------------------------------------------------------------

struct Popup : Level {
    // The short run lets the scene's components start before a test moves anything.
    Popup() : Level("tests/game/hud/popup.json") { run(0.1); }
    // The player is placed at the point directly and does not cross the space between, so volumes
    // along the way are not entered.
    void walkTo(const Vec3& p)
    {
        obj("player").transform().setPosition(p);
        // A few frames, so that a physics step sees the player there.
        run(0.1);
    }
};

TEST(PopupScript, OpensOnceAtTimeScaleZeroAndItsCloseControlGivesTimeAndTheHudBack)
{
    Popup p;
    ASSERT_EQ(p.app.time().timeScale(), 1.0);
    p.walkTo(Vec3(0, 1, 0));
    EXPECT_FALSE(p.obj("hud").activeSelf());
    EXPECT_TRUE(p.obj("hint").activeSelf());
    EXPECT_EQ(p.app.time().timeScale(), 0.0);
    // The volume switches itself off on opening, which is what keeps the hint from coming back
    // later in this test.
    EXPECT_FALSE(p.obj("hintVolume").activeSelf());
    // The game is paused until the player closes the hint.
    const double t = p.app.time().time();
    // Two seconds of frames pass here, yet game time must not move at all.
    p.run(2);
    EXPECT_EQ(p.app.time().time(), t);

    ASSERT_TRUE(p.get<Button>("closeHint").click());
    EXPECT_EQ(p.app.time().timeScale(), 1.0);
    EXPECT_FALSE(p.obj("hint").activeSelf());
    EXPECT_TRUE(p.obj("hud").activeSelf());

    // Out and back in: the volume is gone, nothing opens again.
    p.walkTo(Vec3(-20, 1, 0));
    p.walkTo(Vec3(0, 1, 0));
    EXPECT_FALSE(p.obj("hint").activeSelf());
    EXPECT_TRUE(p.obj("hud").activeSelf());
    EXPECT_EQ(p.app.time().timeScale(), 1.0);
}

TEST(PopupScript, AVolumeThatStaysArmedOpensAgainAndOthersThanThePlayerDoNotOpenIt)
{
    Popup p;
    // The same object enters without the player's tag, so the tag is the one thing that differs
    // from the entries below.
    p.obj("player").setTag("Untagged");
    p.walkTo(Vec3(0, 1, 40));
    EXPECT_FALSE(p.obj("hint").activeSelf());
    // Stepping out before the tag is restored makes the next arrival a new entry.
    p.walkTo(Vec3(-20, 1, 0));
    p.obj("player").setTag("Player");
    for (int entry = 0; entry < 2; ++entry) {
        p.walkTo(Vec3(0, 1, 40));
        EXPECT_TRUE(p.obj("hint").activeSelf()) << entry;
        // This volume slows time to a quarter instead of stopping it, so the scale belongs to the
        // volume and is not fixed at 0.
        EXPECT_EQ(p.app.time().timeScale(), 0.25) << entry;
        EXPECT_TRUE(p.obj("rearmedVolume").activeSelf()) << entry;
        ASSERT_TRUE(p.get<Button>("closeHint").click());
        // The player has to leave the volume again, or the second round would have no entry to
        // react to.
        p.walkTo(Vec3(-20, 1, 20));
    }
}

} // namespace
} // namespace dt
