#include "tests/game/FixtureScene.h"
#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/SceneLoader.h"
#include "engine/nav/NavComponents.h"
#include "game/enemies/EnemyAI.h"
#include "game/level/GameManager.h"
#include "game/player/HealthManager.h"
#include "game/player/HeroController.h"
#include "game/player/PlayerWeaponScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt {
namespace {

AppOptions options()
{
    AppOptions o;
    o.keepTrace = true;
    return o;
}

// tests/game/player/hero.json: the hero at the origin with a rifle and a pistol (each a hand that
// carries the gun and a holster model), the main camera over its right shoulder aiming straight at
// the waiting guard "front" 15 m ahead, and a second waiting guard "back" off to the side.
class HeroFixture : public ::testing::Test {
protected:
    App app{makeRegistry(), options()};

    void SetUp() override
    {
        ASSERT_TRUE(openFixtureScene(app, "tests/game/player/hero.json"));
        app.runFrames(2);
    }

    GameObject& obj(const char* id)
    {
        GameObject* o = app.findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    HeroController& hero() { return *obj("hero").getComponent<HeroController>(); }
    std::size_t shots(const char* hand) { return obj(hand).getComponent<AudioSource>()->played().size(); }
    int health(const char* id) { return obj(id).getComponent<HealthManager>()->health; }
    bool waiting(const char* id)
    {
        GameObject& e = obj(id);
        return !e.getComponent<EnemyAI>()->playerDetected && !e.getComponent<NavFollower>()->target;
    }
    GameManager& gm() { return *obj("gm").getComponent<GameManager>(); }
    // Drawn: rifle hand, rifle holster, pistol hand, pistol holster.
    std::vector<bool> drawn()
    {
        std::vector<bool> out;
        for (const char* id : {"rifleHand", "rifleHolster", "pistolHand", "pistolHolster"})
            out.push_back(obj(id).getComponent<Renderer>()->enabled());
        return out;
    }
};

TEST_F(HeroFixture, ARifleShotAlertsTheWaitingEnemiesOnceAndFiresEveryTime)
{
    hero().SwitchToRifle();
    hero().Fire();
    EXPECT_EQ(shots("rifleHand"), 1u);
    EXPECT_EQ(health("front"), 90);   // hit by the shot
    // The one the shot missed is alerted too, and sent at the player.
    EXPECT_TRUE(gm().enemiesAlerted);
    EXPECT_TRUE(obj("back").getComponent<EnemyAI>()->playerDetected);
    EXPECT_EQ(obj("back").getComponent<NavFollower>()->target.get(), &obj("hero"));
    EXPECT_FLOAT_EQ(obj("back").getComponent<NavAgent>()->speed, GameManager::kAlertedEnemySpeed);

    // A second rifle shot fires again but sends no one a second time.
    obj("back").getComponent<NavFollower>()->target = nullptr;
    obj("back").getComponent<NavAgent>()->speed = 0.5f;
    hero().Fire();
    EXPECT_EQ(shots("rifleHand"), 2u);
    EXPECT_EQ(health("front"), 80);
    EXPECT_EQ(obj("back").getComponent<NavFollower>()->target.get(), nullptr);
    EXPECT_FLOAT_EQ(obj("back").getComponent<NavAgent>()->speed, 0.5f);
    EXPECT_EQ(shots("pistolHand"), 0u);
}

TEST_F(HeroFixture, APistolShotHitsButAlertsNoOne)
{
    hero().SwitchToPistol();
    hero().Fire();
    hero().Fire();
    EXPECT_EQ(shots("pistolHand"), 2u);
    EXPECT_EQ(shots("rifleHand"), 0u);
    EXPECT_EQ(health("front"), 90);
    EXPECT_FALSE(gm().enemiesAlerted);
    EXPECT_TRUE(waiting("back"));
}

TEST_F(HeroFixture, FireWithoutAFirearmDoesNothing)
{
    struct Case {
        int state;
        const char* label;
    };
    for (const Case c : {Case{0, "Sword"}, Case{1, "Bow"}, Case{7, "a number that names no weapon"}}) {
        hero().weaponState = static_cast<WeaponState>(c.state);
        hero().Fire();
        EXPECT_EQ(shots("rifleHand") + shots("pistolHand"), 0u) << c.label;
        EXPECT_FALSE(gm().enemiesAlerted) << c.label;
        EXPECT_EQ(health("front"), 100) << c.label;
    }
    EXPECT_EQ(HeroController().weaponState, WeaponState::Sword);   // a fresh controller holds the sword
}

TEST_F(HeroFixture, SwitchingDrawsOnlyTheChosenHolsterAndKeepsTheGunsWorking)
{
    const std::vector<bool> pistolOnly{false, false, false, true}, rifleOnly{false, true, false, false};
    hero().SwitchToPistol();
    EXPECT_EQ(hero().weaponState, WeaponState::Pistol);
    EXPECT_EQ(drawn(), pistolOnly);
    hero().SwitchToRifle();
    EXPECT_EQ(hero().weaponState, WeaponState::Rifle);
    EXPECT_EQ(drawn(), rifleOnly);
    for (const char* id : {"rifleHand", "pistolHand"}) {
        EXPECT_TRUE(obj(id).activeSelf()) << id;
        EXPECT_TRUE(obj(id).getComponent<PlayerWeaponScript>()->enabled()) << id;
    }
    // The hidden hand still shoots.
    hero().Fire();
    EXPECT_EQ(shots("rifleHand"), 1u);
}

TEST_F(HeroFixture, APistolWithoutAHolsterStillSwitchesAndHidesTheRest)
{
    hero().weapons.pistol_Holster = nullptr;
    hero().SwitchToPistol();
    EXPECT_EQ(hero().weaponState, WeaponState::Pistol);
    // The holster nobody refers to any more keeps its look; the three others are hidden.
    EXPECT_EQ(drawn(), (std::vector<bool>{false, false, false, true}));
    obj("pistolHolster").getComponent<Renderer>()->setEnabled(false);
    hero().SwitchToRifle();
    hero().SwitchToPistol();
    EXPECT_EQ(drawn(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(HeroFixture, SetFireFalseEndsAHeldAttack)
{
    hero().AttackDown();
    EXPECT_TRUE(hero().doAtk1Down);
    EXPECT_TRUE(hero().doAtk1);
    app.runFrames(1);
    EXPECT_FALSE(hero().doAtk1Down);   // pressed in that frame only
    EXPECT_TRUE(hero().doAtk1);        // still held
    hero().SetFireFalse();
    EXPECT_FALSE(hero().doAtk1Down);
    EXPECT_FALSE(hero().doAtk1);

    // The joystick's attack button: held until released, or until SetFireFalse.
    app.input().setButton("Attack", true);
    app.frame();
    EXPECT_TRUE(hero().doAtk1);
    hero().SetFireFalse();
    app.runFrames(3);
    EXPECT_FALSE(hero().doAtk1);   // a held button does not start a second attack
    app.input().setButton("Attack", false);
    app.runFrames(1);
    app.input().setButton("Attack", true);
    app.runFrames(1);
    EXPECT_TRUE(hero().doAtk1);
    app.input().setButton("Attack", false);
    app.runFrames(1);
    EXPECT_FALSE(hero().doAtk1);
}

TEST_F(HeroFixture, TheLookStickTurnsTheHeadingTheMoveStickWalksAlong)
{
    // Full look stick for half a second: 60 degrees to the right at 120 degrees a second.
    app.input().setJoystickAxis(std::string(HeroController::kLookHorizontal), 1);
    app.input().setJoystickAxis(std::string(HeroController::kLookVertical), 1);
    app.runFrames(30);
    app.input().setJoystickAxis(std::string(HeroController::kLookHorizontal), 0);
    app.input().setJoystickAxis(std::string(HeroController::kLookVertical), 0);
    EXPECT_NEAR(hero().lookYaw, 60.0f, 0.5f);
    EXPECT_FLOAT_EQ(hero().lookPitch, hero().minPitch);   // looking up stops at the limit
    EXPECT_NEAR(obj("pivot").transform().eulerAngles().y, 60.0f, 0.5f);

    // Once the character has turned onto the heading it walks along it: (sin 60, 0, cos 60).
    app.input().setJoystickAxis("Vertical", 1);
    app.runFrames(60);
    const Vec3 turned = obj("hero").transform().position();
    app.runFrames(60);
    app.input().setJoystickAxis("Vertical", 0);
    const Vec3 p = obj("hero").transform().position();
    const Vec3 step = p - turned;
    ASSERT_GT(glm::length(step), 1.0f);
    EXPECT_NEAR(step.z / step.x, 0.577f, 0.05f);
    EXPECT_NEAR(obj("hero").transform().eulerAngles().y, 60.0f, 1.0f);

    // Not under control: the sticks move nothing.
    obj("hero").setTag("OtherPlayer");
    app.input().setJoystickAxis("Vertical", 1);
    app.runFrames(60);
    EXPECT_NEAR(glm::distance(obj("hero").transform().position(), p), 0.0f, 0.05f);
}

TEST_F(HeroFixture, AFrozenHeroIgnoresTheMoveStick)
{
    hero().ismove = false;
    app.input().setJoystickAxis("Vertical", 1);
    app.runFrames(60);
    EXPECT_NEAR(glm::length(obj("hero").transform().position()), 0.0f, 1e-3f);
}

} // namespace
} // namespace dt
