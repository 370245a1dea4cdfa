#include "tests/game/FixtureScene.h"
#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "game/crowd/NPCScript.h"
#include "game/crowd/NPCScript2.h"
#include "game/enemies/EnemyAI.h"
#include "game/level/GameManager.h"
#include "game/player/HealthManager.h"
#include "game/player/HitCheck.h"
#include "game/player/PlayerAttackCheck.h"
#include "game/player/PlayerScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace dt {
namespace {

AppOptions options()
{
    AppOptions o;
    o.keepTrace = true;
    o.seed = 5;
    return o;
}

// tests/game/player/melee.json: the player at the origin with limb volumes at (2, 1, 0) (right
// hand), (-2, 1, 0) (left hand) and (0, 1, 2) (right foot); an enemy with two forearm volumes, a
// captive, a simple pedestrian, a hittable car, an untagged crate and a companion, parked away.
// A "touch" moves a target into a volume for a physics step and back out.
class Melee : public ::testing::Test {
protected:
    App app{makeRegistry(), options()};

    void SetUp() override
    {
        ASSERT_TRUE(openFixtureScene(app, "tests/game/player/melee.json"));
        app.runFrames(3);
    }

    GameObject& obj(const char* id)
    {
        GameObject* o = app.findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    PlayerScript& player() { return *obj("player").getComponent<PlayerScript>(); }
    EnemyAI& enemy() { return *obj("enemy").getComponent<EnemyAI>(); }
    int health(const char* id) { return obj(id).getComponent<HealthManager>()->health; }
    long logCount(const std::string& line)
    {
        const auto lines = app.trace().logLines();
        return std::count(lines.begin(), lines.end(), line);
    }

    // Puts `target` at `at` for two frames (at least one physics step), then back where it was.
    void touch(const char* target, const Vec3& at)
    {
        Transform& t = obj(target).transform();
        const Vec3 home = t.position();
        t.setPosition(at);
        app.runFrames(2);
        t.setPosition(home);
        app.runFrames(2);
    }
    // A target's feet under a limb volume, so the volume sits inside its body.
    void touchLimb(const char* target, const char* limb)
    {
        Vec3 at = obj(limb).transform().position();
        at.y = 0;
        touch(target, at);
    }
};

TEST_F(Melee, ABlowOutsideTheLivePartOnlyLogsTheNames)
{
    touchLimb("enemy", "rightHand");
    EXPECT_EQ(logCount("Thug RightHand"), 1);
    EXPECT_EQ(logCount("Player hit"), 0);
    EXPECT_EQ(health("enemy"), 500);
    EXPECT_TRUE(enemy().canBeHit);

    // A tag the limb does not strike is not even logged.
    player().SetRightHandHittingTrue();
    touchLimb("crate", "rightHand");
    EXPECT_EQ(logCount("Crate RightHand"), 0);
    obj("walker").setTag("Untagged");
    touchLimb("walker", "rightHand");
    EXPECT_EQ(logCount("Walker RightHand"), 0);
    EXPECT_FALSE(obj("walker").getComponent<NPCScript2>()->isDead);
}

TEST_F(Melee, TheEnemysGateAllowsOneHitPerFourTenthsOfASecond)
{
    player().SetRightHandHittingTrue();
    const double first = app.time().time();
    touchLimb("enemy", "rightHand");
    EXPECT_EQ(logCount("Player hit"), 1);
    EXPECT_EQ(health("enemy"), 450);
    EXPECT_FALSE(enemy().canBeHit);

    // Same blow, back in within the gate: the names are logged, no damage.
    touchLimb("enemy", "rightHand");
    EXPECT_EQ(logCount("Thug RightHand"), 2);
    EXPECT_EQ(logCount("Player hit"), 1);
    EXPECT_EQ(health("enemy"), 450);

    // The flag is still on: a touch half a second after the first lands again.
    while (app.time().time() - first < 0.5) app.frame();
    EXPECT_TRUE(player().rightHandHitting);
    touchLimb("enemy", "rightHand");
    EXPECT_EQ(logCount("Player hit"), 2);
    EXPECT_EQ(health("enemy"), 400);
}

TEST_F(Melee, EachLimbIsArmedByItsOwnFlagOnly)
{
    using H = PlayerAttackCheck::HittingObject;
    PlayerAttackCheck probe;
    PlayerScript& p = player();
    probe.ps = &p;
    bool PlayerScript::*const flags[] = {&PlayerScript::rightHandHitting, &PlayerScript::leftHandHitting,
                                         &PlayerScript::rightFootHitting, &PlayerScript::leftFootHitting};
    for (int limb = 0; limb < 4; ++limb) {
        probe.hittingObject = static_cast<H>(limb);
        for (int on = 0; on < 4; ++on) {
            for (auto f : flags) p.*f = false;
            p.*flags[on] = true;
            EXPECT_EQ(probe.limbHitting(), limb == on) << "limb " << limb << ", flag " << on;
        }
    }
    // A number from the scene that names no limb never strikes, whatever is on.
    for (auto f : flags) p.*f = true;
    probe.hittingObject = static_cast<H>(7);
    EXPECT_FALSE(probe.limbHitting());
    probe.hittingObject = H::rightHand;
    probe.ps = nullptr;
    EXPECT_FALSE(probe.limbHitting());
}

TEST_F(Melee, AKickReadsTheFootFlagNotTheHand)
{
    EXPECT_EQ(obj("leftHand").getComponent<PlayerAttackCheck>()->hittingObject,
              PlayerAttackCheck::HittingObject::leftHand);   // loaded from its number
    player().SetRightHandHittingTrue();
    touchLimb("enemy", "rightFoot");
    EXPECT_EQ(logCount("Thug RightFoot"), 1);
    EXPECT_EQ(logCount("Thug RightHand"), 0);   // each volume hears its own contacts only
    EXPECT_EQ(logCount("Player hit"), 0);
    EXPECT_EQ(health("enemy"), 500);

    player().SetRightHandHittingFalse();
    player().SetRightFootHittingTrue();
    touchLimb("enemy", "rightFoot");
    EXPECT_EQ(logCount("Player hit"), 1);
    EXPECT_EQ(health("enemy"), 470);   // the foot's own damage
}

TEST_F(Melee, AHittableCarTakesEveryContactAndLogsCarhit)
{
    player().SetRightHandHittingTrue();
    touchLimb("car", "rightHand");
    EXPECT_EQ(logCount("Sedan RightHand"), 1);
    EXPECT_EQ(logCount("carhit"), 1);
    EXPECT_EQ(health("car"), 950);
    touchLimb("car", "rightHand");   // no gate on cars
    EXPECT_EQ(logCount("carhit"), 2);
    EXPECT_EQ(health("car"), 900);
    EXPECT_EQ(logCount("Player hit"), 0);
}

TEST_F(Melee, PedestriansTakeTheBlowThroughTheirOwnKinds)
{
    player().SetRightHandHittingTrue();
    touchLimb("walker", "rightHand");   // a simple pedestrian dies of one strike
    EXPECT_TRUE(obj("walker").getComponent<NPCScript2>()->isDead);
    EXPECT_EQ(logCount("Player hit"), 1);

    NPCScript& captive = *obj("captive").getComponent<NPCScript>();
    touchLimb("captive", "rightHand");
    EXPECT_EQ(health("captive"), 450);
    EXPECT_FALSE(captive.canBeHit);
    EXPECT_EQ(logCount("Player hit"), 2);
    touchLimb("captive", "rightHand");   // inside the captive's gate: no damage, no "Player hit"
    EXPECT_EQ(health("captive"), 450);
    EXPECT_EQ(logCount("Captive RightHand"), 2);
    EXPECT_EQ(logCount("Player hit"), 2);
}

// Enemy positions that put one forearm volume inside a character at `at`, and the body clear of it.
Vec3 rightForeArmOn(const Vec3& at) { return at + Vec3(-0.3f, 0, -0.9f); }
Vec3 leftForeArmOn(const Vec3& at) { return at + Vec3(0.3f, 0, -0.9f); }

TEST_F(Melee, OnlyTheRightForeArmDealsAPunch)
{
    enemy().SetHittingTrue();
    touch("enemy", leftForeArmOn(Vec3(0)));
    EXPECT_EQ(logCount("ThirdPersonController mixamorig:LeftForeArm"), 1);
    EXPECT_EQ(logCount("eai"), 0);
    EXPECT_EQ(health("player"), 100);
    EXPECT_TRUE(enemy().hitting);

    // A right forearm without its enemy never hurts either.
    obj("rightForeArm").getComponent<HitCheck>()->eai = nullptr;
    touch("enemy", rightForeArmOn(Vec3(0)));
    EXPECT_EQ(logCount("ThirdPersonController mixamorig:RightForeArm"), 1);
    EXPECT_EQ(logCount("eai"), 0);
    EXPECT_EQ(health("player"), 100);
}

TEST_F(Melee, OnePunchDealsItsDamageOnce)
{
    // Between swings the forearm only logs.
    touch("enemy", rightForeArmOn(Vec3(0)));
    EXPECT_EQ(logCount("eai"), 1);
    EXPECT_EQ(logCount("enemyhitting"), 0);
    EXPECT_EQ(health("player"), 100);

    enemy().SetHittingTrue();
    touch("enemy", rightForeArmOn(Vec3(0)));
    EXPECT_EQ(logCount("enemyhitting"), 1);
    EXPECT_EQ(health("player"), 60);   // the forearm's damage
    EXPECT_FALSE(enemy().hitting);
    touch("enemy", rightForeArmOn(Vec3(0)));
    EXPECT_EQ(logCount("eai"), 3);
    EXPECT_EQ(logCount("enemyhitting"), 1);
    EXPECT_EQ(health("player"), 60);

    // The next swing lands again.
    enemy().SetHittingTrue();
    touch("enemy", rightForeArmOn(Vec3(0)));
    EXPECT_EQ(health("player"), 20);
}

TEST_F(Melee, APunchOnSomethingThatCannotBeHurtStaysLive)
{
    obj("crate").setTag("NPC");   // an accepted tag on an object with no PlayerScript
    enemy().SetHittingTrue();
    const Vec3 crate = obj("crate").transform().position();
    touch("enemy", rightForeArmOn(crate + Vec3(0, 0, -0.5f)));
    EXPECT_EQ(logCount("Crate mixamorig:RightForeArm"), 1);
    EXPECT_TRUE(enemy().hitting);
    touch("enemy", rightForeArmOn(Vec3(0)));
    EXPECT_EQ(health("player"), 60);
    EXPECT_FALSE(enemy().hitting);
}

TEST_F(Melee, ACompanionIsPunchedThroughItsOwnPlayerScript)
{
    // "OtherPlayer" is one of the forearm's default tags.
    EXPECT_EQ(obj("leftForeArm").getComponent<HitCheck>()->HitObjectTag2, "OtherPlayer");
    enemy().SetHittingTrue();
    touch("enemy", rightForeArmOn(obj("companion").transform().position()));
    EXPECT_EQ(logCount("Companion mixamorig:RightForeArm"), 1);
    EXPECT_EQ(health("companion"), 60);
    EXPECT_EQ(health("player"), 100);
    EXPECT_FALSE(enemy().hitting);
}

TEST_F(Melee, APunchedOutPlayerFailsTheLevelOnce)
{
    for (int swing = 0; swing < 4; ++swing) {
        enemy().SetHittingTrue();
        touch("enemy", rightForeArmOn(Vec3(0)));
    }
    EXPECT_EQ(health("player"), 0);
    EXPECT_TRUE(obj("gm").getComponent<GameManager>()->ended);
    EXPECT_EQ(logCount("Level Failed"), 1);
}

} // namespace
} // namespace dt
