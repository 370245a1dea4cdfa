#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "platform/Cameras.h"
#include "platform/ChaseCameras.h"
#include "platform/FollowTarget.h"
#include "platform/KeepInView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace dt {
namespace {

// Two characters, a camera that follows the first, and a map marker that rides above it.
constexpr const char* kScene = R"({ "scene": "Follow",
  "objects": [
    { "id": "hero", "position": [1, 0, 2] },
    { "id": "buddy", "position": [30, 0, -10], "rotation": [0, 90, 0] },
    { "id": "cam", "components": [ { "type": "FollowCamera", "target": "hero" } ] },
    { "id": "marker", "rotation": [90, 30, 0],
      "components": [ { "type": "FollowTarget", "target": "hero", "offset": [0, 25, -1] } ] } ] })";

struct Rig {
    App app;
    explicit Rig(double fps = 60) : app(makeRegistry(), opts(fps))
    {
        installEngineSystems(app);
        SceneLoadResult r = loadSceneText(app, kScene, "follow.json", 1);
        EXPECT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        if (r.scene) app.setScene(std::move(r.scene));
    }
    static AppOptions opts(double fps)
    {
        AppOptions o;
        o.fps = fps;
        return o;
    }
    GameObject& obj(const char* id) { return *app.findById(id); }
    Transform& at(const char* id) { return obj(id).transform(); }
    FollowCamera& camera() { return *obj("cam").getComponent<FollowCamera>(); }
    Vec3 pos(const char* id) { return at(id).position(); }
    void runSeconds(double s) { app.runFrames(static_cast<int>(std::lround(s * app.options().fps))); }
    // Whether the camera looks straight at the point lookHeight above the hero.
    float lookError(const char* target = "hero")
    {
        const Vec3 want = glm::normalize(pos(target) + Vec3(0, camera().lookHeight, 0) - pos("cam"));
        return glm::length(at("cam").forward() - want);
    }
};

float gap(const Vec3& a, const Vec3& b) { return glm::distance(a, b); }

TEST(FollowTarget, KeepsItsOffsetEveryFrameAndItsOwnRotation)
{
    Rig rig;
    const Quat turned = rig.at("marker").rotation();
    rig.app.frame();
    EXPECT_LT(gap(rig.pos("marker"), Vec3(1, 25, 1)), 1e-4f);
    for (const Vec3 p : {Vec3(5, 0, 5), Vec3(-40, 3, 12), Vec3(-40.5f, 3, 12)}) {
        rig.at("hero").setPosition(p);
        rig.app.frame();
        EXPECT_LT(gap(rig.pos("marker"), p + Vec3(0, 25, -1)), 1e-4f) << p.x;
    }
    EXPECT_GT(std::abs(glm::dot(rig.at("marker").rotation(), turned)), 1 - 1e-6f);

    // Re-pointed (character switching does this) it rides on the new one from the next frame.
    auto& follow = *rig.obj("marker").getComponent<FollowTarget>();
    follow.target = &rig.obj("buddy");
    rig.app.frame();
    EXPECT_LT(gap(rig.pos("marker"), Vec3(30, 25, -11)), 1e-4f);

    // Once its target is gone it stays where it was.
    rig.app.destroy(&rig.obj("buddy"));
    rig.app.runFrames(3);
    EXPECT_LT(gap(rig.pos("marker"), Vec3(30, 25, -11)), 1e-4f);
}

TEST(FollowCamera, StartsInPlaceBehindAndAboveLookingAtTheBody)
{
    Rig rig;
    rig.app.frame();
    const FollowCamera& cam = rig.camera();
    EXPECT_LT(gap(rig.pos("cam"), rig.pos("hero") + cam.offset), 1e-4f);
    EXPECT_LT(rig.lookError(), 1e-4f);
}

TEST(FollowCamera, TrailsSmoothlyAndSettles)
{
    Rig rig;
    rig.app.frame();
    rig.at("hero").setPosition(Vec3(3, 0, 2));
    const Vec3 place = Vec3(3, 0, 2) + rig.camera().offset;
    float last = gap(rig.pos("cam"), place);
    for (int i = 0; i < 30; ++i) {
        rig.app.frame();
        const float now = gap(rig.pos("cam"), place);
        EXPECT_LT(now, last) << "frame " << i;   // closes in every frame, never jumps past
        EXPECT_GT(now, 0.0f) << "frame " << i;
        EXPECT_LT(rig.lookError(), 1e-3f) << "frame " << i;   // the hero stays in the middle
        last = now;
    }
    rig.runSeconds(2);
    EXPECT_LT(gap(rig.pos("cam"), place), 1e-3f);

    // Paused (time scale 0) the view holds still.
    rig.app.time().setTimeScale(0);
    rig.at("hero").setPosition(Vec3(6, 0, 2));
    const Vec3 held = rig.pos("cam");
    rig.app.runFrames(10);
    EXPECT_LT(gap(rig.pos("cam"), held), 1e-6f);
}

TEST(FollowCamera, LagIsTheSameAtAnyFrameRate)
{
    Vec3 after[2];
    const double rates[2] = {30, 120};
    for (int k = 0; k < 2; ++k) {
        Rig rig(rates[k]);
        rig.app.frame();
        rig.at("hero").setPosition(Vec3(3, 0, 2));
        rig.runSeconds(0.2);
        after[k] = rig.pos("cam");
    }
    const Vec3 place = Vec3(3, 0, 2) + Vec3(0, 2, -4);
    EXPECT_GT(gap(after[0], place), 0.1f);   // still on its way
    EXPECT_LT(gap(after[0], after[1]), 1e-3f);
}

TEST(FollowCamera, NeverTrailsMoreThanMaxLag)
{
    Rig rig;
    rig.app.frame();
    rig.at("hero").setPosition(Vec3(200, 0, -50));   // a teleport across the level
    rig.app.frame();
    const Vec3 place = Vec3(200, 0, -50) + rig.camera().offset;
    EXPECT_LE(gap(rig.pos("cam"), place), rig.camera().maxLag + 1e-3f);
    EXPECT_LT(rig.lookError(), 1e-3f);

    rig.camera().followSpeed = 0;   // rigid
    rig.at("hero").setPosition(Vec3(0, 0, 0));
    rig.app.frame();
    EXPECT_LT(gap(rig.pos("cam"), rig.camera().offset), 1e-4f);
}

TEST(FollowCamera, DisabledItHoldsAndEnabledOrRetargetedItJumpsToItsPlace)
{
    Rig rig;
    rig.app.frame();
    FollowCamera& cam = rig.camera();
    cam.setEnabled(false);   // the car camera takes over
    const Vec3 held = rig.pos("cam");
    rig.at("hero").setPosition(Vec3(-20, 0, 40));
    rig.app.runFrames(30);
    EXPECT_LT(gap(rig.pos("cam"), held), 1e-6f);

    cam.setEnabled(true);
    rig.app.frame();
    EXPECT_LT(gap(rig.pos("cam"), Vec3(-20, 0, 40) + cam.offset), 1e-4f);

    cam.target = &rig.obj("buddy");   // switching characters
    rig.app.frame();
    EXPECT_LT(gap(rig.pos("cam"), rig.pos("buddy") + cam.offset), 1e-4f);
    EXPECT_LT(rig.lookError("buddy"), 1e-4f);

    // Without a target it stays where it is.
    rig.app.destroy(&rig.obj("buddy"));
    rig.app.frame();
    const Vec3 last = rig.pos("cam");
    rig.app.runFrames(5);
    EXPECT_LT(gap(rig.pos("cam"), last), 1e-6f);
}

TEST(FollowCamera, TurningWithTheTargetSwingsBehindItTheShortWayRound)
{
    Rig rig;
    FollowCamera& cam = rig.camera();
    cam.turnWithTarget = true;
    rig.at("hero").setEulerAngles(Vec3(0, 90, 0));   // facing +x
    rig.app.frame();
    EXPECT_LT(gap(rig.pos("cam"), rig.pos("hero") + Vec3(-4, 2, 0)), 1e-4f);

    rig.at("hero").setEulerAngles(Vec3(0, 170, 0));
    rig.runSeconds(3);
    // From 170 degrees to -170 the short way passes 180: the camera stays on the +z side of the
    // hero, never swinging round through its front.
    rig.at("hero").setEulerAngles(Vec3(0, -170, 0));
    for (int i = 0; i < 180; ++i) {
        rig.app.frame();
        ASSERT_GT(rig.pos("cam").z - rig.pos("hero").z, 3.5f) << "frame " << i;
    }
    const Vec3 behind = -rig.at("hero").forward() * 4.0f + Vec3(0, 2, 0);
    EXPECT_LT(gap(rig.pos("cam"), rig.pos("hero") + behind), 1e-2f);

    // A target looking straight up has no heading: the camera keeps the last one.
    rig.at("hero").setEulerAngles(Vec3(-90, 0, 0));
    const Vec3 before = rig.pos("cam");
    rig.app.runFrames(10);
    EXPECT_LT(gap(rig.pos("cam"), before), 1e-3f);
    EXPECT_FALSE(std::isnan(rig.pos("cam").x));
}

} // namespace
} // namespace dt

namespace dt {
namespace {

// A hero walking in front of a wall, a trigger volume and a car by the water, a chase camera, and an
// over-the-shoulder camera riding on the hero.
constexpr const char* kClearScene = R"({ "scene": "Clear view",
  "objects": [
    { "id": "hero", "position": [0, 0, 0],
      "components": [ { "type": "Body", "kinematic": true },
                      { "type": "CapsuleCollider", "center": [0, 0.9, 0], "height": 1.8, "radius": 0.3 } ],
      "children": [ { "id": "pivot", "position": [0.5, 1.6, 0],
                      "children": [ { "id": "shoulder", "position": [0, 0, -5],
                                      "components": [ { "type": "KeepInView", "pivot": "pivot" } ] } ] } ] },
    { "id": "wall", "active": false, "position": [0, 2, -3],
      "components": [ { "type": "BoxCollider", "size": [20, 4, 0.4] } ] },
    { "id": "thug", "active": false, "position": [0, 0, -3.5],
      "components": [ { "type": "Body", "kinematic": true },
                      { "type": "CapsuleCollider", "center": [0, 0.9, 0], "height": 1.8, "radius": 0.3 } ] },
    { "id": "mate", "tag": "OtherPlayer", "active": false, "position": [0, 0, -3.5],
      "components": [ { "type": "Body", "kinematic": true },
                      { "type": "CapsuleCollider", "center": [0, 0.9, 0], "height": 1.8, "radius": 0.3 } ] },
    { "id": "close", "active": false, "position": [0, 0, -0.9],
      "components": [ { "type": "Body", "kinematic": true },
                      { "type": "CapsuleCollider", "center": [0, 0.9, 0], "height": 1.8, "radius": 0.3 } ] },
    { "id": "zone", "position": [0, 2, -2], "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [20, 4, 0.4] } ] },
    { "id": "car", "position": [40, 0.7, 0],
      "components": [ { "type": "Body", "kinematic": true }, { "type": "BoxCollider", "size": [2, 1.4, 4.5] } ] },
    { "id": "carWall", "active": false, "position": [40, 2, -2.6],
      "components": [ { "type": "BoxCollider", "size": [20, 4, 0.2] } ] },
    { "id": "sea", "tag": "Water", "position": [0, -5, 100],
      "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [100, 10, 100] } ] },
    { "id": "cam", "components": [ { "type": "FollowCamera", "target": "hero", "offset": [0, 2, -6], "followSpeed": 0 },
                                   { "type": "KeepInView", "returnSpeed": 2, "passTags": ["OtherPlayer"] } ] },
    { "id": "chase", "components": [ { "type": "ChaseCamera", "target": "car", "distance": 8, "height": 1 },
                                     { "type": "KeepInView" } ] } ] })";

struct ClearRig {
    App app;
    ClearRig() : app(makeRegistry(), AppOptions{})
    {
        installEngineSystems(app);
        SceneLoadResult r = loadSceneText(app, kClearScene, "clear.json", 1);
        EXPECT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        if (r.scene) app.setScene(std::move(r.scene));
        app.frame();
    }
    GameObject& obj(const char* id) { return *app.findById(id); }
    Vec3 pos(const char* id) { return obj(id).transform().position(); }
    Vec3 forward(const char* id) { return obj(id).transform().forward(); }
    // A few frames, so the physics world has seen a change.
    void settle(int frames = 3) { app.runFrames(frames); }
};

TEST(KeepInView, AWallOrSomeoneBetweenTargetAndCameraPullsItInFrontLookingTheSameWay)
{
    // What stands in the way, and the nearest face of it to the hero.
    const struct {
        const char* id;
        float face;
    } obstacles[] = {{"wall", -3.0f + 0.2f}, {"thug", -3.5f + 0.3f}};
    for (const auto& o : obstacles) {
        ClearRig rig;
        const Vec3 look(0, 1, 0);
        const Vec3 free(0, 2, -6);   // the follow camera's own place
        // The trigger volume on the way is no obstacle.
        EXPECT_LT(gap(rig.pos("cam"), free), 1e-4f);
        const Vec3 view = rig.forward("cam");

        rig.obj(o.id).setActive(true);
        rig.settle();
        const Vec3 in = rig.pos("cam");
        EXPECT_GT(in.z, o.face) << o.id;   // on the hero's side of it
        EXPECT_LT(in.z, -1.0f) << o.id;    // yet not on top of the hero
        EXPECT_LT(glm::length(glm::cross(glm::normalize(in - look), glm::normalize(free - look))), 1e-3f) << o.id;
        EXPECT_LT(gap(rig.forward("cam"), view), 1e-6f) << o.id;   // looking the same way as it would

        // Once it is gone the camera eases back out, never past its own place.
        rig.obj(o.id).setActive(false);
        rig.settle(1);
        const float out1 = gap(rig.pos("cam"), look);
        EXPECT_GT(out1, gap(in, look)) << o.id;
        EXPECT_LT(out1, gap(free, look) - 0.1f) << o.id;
        rig.app.runFrames(600);
        EXPECT_LT(gap(rig.pos("cam"), free), 1e-5f) << o.id;
    }
}

TEST(KeepInView, LooksPastTheHerosTeamAndAnyoneAtHisBack)
{
    // A team mate (a pass tag) where a thug would pull the camera in, and someone closer to the
    // hero than minDistance, whom the view could only come in front of inside the hero's head.
    for (const char* id : {"mate", "close"}) {
        ClearRig rig;
        rig.obj(id).setActive(true);
        rig.settle();
        EXPECT_LT(gap(rig.pos("cam"), Vec3(0, 2, -6)), 1e-4f) << id;
    }
    // Past a team mate a wall still counts: the camera comes in to the wall, not to him.
    ClearRig rig;
    rig.obj("mate").setActive(true);
    rig.obj("mate").transform().setPosition(Vec3(0, 0, -2));
    rig.obj("wall").setActive(true);
    rig.settle();
    EXPECT_GT(rig.pos("cam").z, -3.0f + 0.2f);
    EXPECT_LT(rig.pos("cam").z, -2.0f - 0.3f);
}

TEST(KeepInView, ACameraRidingOnItsParentIsKeptOnItsLineFromThePivot)
{
    ClearRig rig;
    const Vec3 pivot = rig.pos("pivot");
    EXPECT_LT(gap(rig.pos("shoulder"), pivot + Vec3(0, 0, -5)), 1e-4f);
    rig.obj("wall").setActive(true);
    rig.settle();
    const Vec3 in = rig.pos("shoulder");
    EXPECT_GT(in.z, -3.0f + 0.2f);
    EXPECT_NEAR(in.x, pivot.x, 1e-4f);   // along the view, so it aims where it did
    EXPECT_NEAR(in.y, pivot.y, 1e-4f);
    // It walks on with the hero, still in front of the wall, and goes back to its place beyond it.
    rig.obj("hero").transform().setPosition(Vec3(0, 0, 3));
    rig.settle();
    EXPECT_GT(rig.pos("shoulder").z, -3.0f + 0.2f);
    rig.obj("wall").setActive(false);
    rig.app.runFrames(240);
    EXPECT_LT(gap(rig.pos("shoulder"), rig.pos("pivot") + Vec3(0, 0, -5)), 1e-3f);
}

TEST(KeepInView, NeverInsideTheTargetsBody)
{
    ClearRig rig;
    // A wall hard behind the car's tail: the camera would come in past the tail into the car.
    rig.obj("carWall").setActive(true);
    rig.settle();
    const Vec3 local = rig.obj("car").transform().inverseTransformPoint(rig.pos("chase"));
    const bool inside = std::abs(local.x) < 1.0f && std::abs(local.y) < 0.7f && std::abs(local.z) < 2.25f;
    EXPECT_FALSE(inside) << local.x << " " << local.y << " " << local.z;
    EXPECT_LT(glm::length(local), 8.0f);   // still pulled in, and only as far as the body allows
}

TEST(KeepInView, NeverBelowTheWaterAndLooksAtTheSurfaceAboveASunkTarget)
{
    ClearRig rig;
    auto& follow = *rig.obj("cam").getComponent<FollowCamera>();
    follow.offset = Vec3(0, 1, -6);
    rig.obj("hero").transform().setPosition(Vec3(0, -4, 100));   // under the sea, whose top is at 0
    rig.settle();
    const Vec3 at = rig.pos("cam");
    EXPECT_NEAR(at.y, 0.5f, 1e-4f);   // waterClearance above the top
    const Vec3 want = glm::normalize(Vec3(0, 0, 100) - at);   // the surface above the hero
    EXPECT_LT(gap(rig.forward("cam"), want), 1e-3f);
    // A disabled KeepInView leaves the camera where its follow component puts it.
    rig.obj("cam").getComponent<KeepInView>()->setEnabled(false);
    rig.settle(1);
    EXPECT_LT(gap(rig.pos("cam"), Vec3(0, -3, 94)), 1e-4f);
}

TEST(ChaseCamera, JumpsToItsPlaceWhenGivenAnotherTarget)
{
    ClearRig rig;
    auto& chase = *rig.obj("chase").getComponent<ChaseCamera>();
    EXPECT_LT(gap(rig.pos("chase"), rig.pos("car") + Vec3(0, 1, -8)), 1e-4f);   // from the first frame
    chase.target = &rig.obj("hero");
    rig.app.frame();
    EXPECT_LT(gap(rig.pos("chase"), Vec3(0, 1, -8)), 1e-3f);   // a cut, not a sweep across the level
}

} // namespace
} // namespace dt
