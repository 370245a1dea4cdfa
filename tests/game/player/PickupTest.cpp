/*
 * Calls the handlers of collectibles, switches, a health pack and a weapon in a loaded scene and
 * reads the effects off other objects: what is active, where the arrows stand, what the game
 * manager has counted. Those effects live in the level and add up from call to call, so the order
 * of calls within a test matters, and the test that needs a new start reloads the level. Where the
 * trigger volumes matter, a test moves the player or the car and lets frames pass instead of
 * calling a handler. The last test loads a scene from text and reads the problems reported.
 */
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "game/core/Routines.h"
#include "game/hud/LookAt.h"
#include "game/player/HealthManager.h"
#include "game/player/PickupItemScript.h"
#include "game/player/WeaponManagerScript.h"
#include "tests/game/vehicles/LevelFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace dt {
namespace {

using test::Level;

// tests/game/player/pickups.json: three collectibles (item1..3, total 3) that open "opened", close
// "closed", raise "shownAbove" over themselves, enable "allPrize" at all items, "atTwo" at the
// second and "badMode" never (its condition is stored as 2), hide "hiddenAtTwo" at the second and
// advance the arrows at the second; "noArrow", a collectible with updateArrow off; the switches
// switch1..5, a health pack and a weapon, each opening "swOn" and closing "swOff". All share one
// interact button. The player stands at the origin, hurt to 40 of 100 health.
class Pickups : public ::testing::Test {
protected:
    // Held by pointer so that fresh() can swap the whole level in the middle of a test. References
    // taken from the old level must not be used after that.
    std::unique_ptr<Level> level;

    void SetUp() override { fresh(); }
    void fresh()
    {
        level = std::make_unique<Level>("tests/game/player/pickups.json");
        // If 40 were set before this frame it would also become the most, and the health pack
        // could not bring the player back to 100.
        level->app.frame();
        level->get<HealthManager>("player").health = 40;   // hurt, after its first frame took 100 as the most
    }
    PickupItemScript& pickup(const std::string& id) { return level->get<PickupItemScript>(id); }
    bool active(const std::string& id) { return level->obj(id).activeSelf(); }
    GameManager& gm() { return level->gm(); }
    // The tests expect both arrows to begin at target 0, so the number also tells how often an
    // arrow has advanced.
    int arrowAt() { return level->get<LookAt>("arrow3d").currentTargetNumber; }
    int flatAt() { return level->get<LookAt2D>("arrowFlat").currentTargetNumber; }
    // False both before the routine starts and after it has finished, so a test of the ending has
    // to see it true first.
    bool completing() { return gm().isRunning(routines::kLevelComplete); }
    // Called before a handler, so that a hidden button afterwards is the handler's work and not
    // how it stood already.
    void showButton() { level->obj("button").setActive(true); }
    void moveTo(const char* id, const Vec3& at)
    {
        level->obj(id).transform().setPosition(at);
        // Volumes notice a move in a physics step, not when the position is set; three frames
        // leave room for one.
        level->app.runFrames(3);
    }
};

// Walks the three counts in each order. "atTwo" goes off, on, on and "hiddenAtTwo" on, off, off,
// while the arrows read 0, 1, 1, so what happens at the second item must survive the third.
TEST_F(Pickups, AllItemsPickedFiresAtTheThirdWhicheverTheOrder)
{
    // Has to start sorted: next_permutation returns false when it wraps round to the sorted order,
    // so this start gives all 3! = 6 orders.
    std::array<std::string, 3> order{"item1", "item2", "item3"};
    do {
        SCOPED_TRACE(order[0] + " " + order[1] + " " + order[2]);
        // The count and the toggled objects would otherwise carry over from the order before, and
        // n would no longer match itemsCollected.
        fresh();
        for (int n = 1; n <= 3; ++n) {
            showButton();
            pickup(order[static_cast<std::size_t>(n - 1)]).CollectItemPicked();
            EXPECT_EQ(gm().itemsCollected, n);
            EXPECT_EQ(active("allPrize"), n == 3);
            EXPECT_EQ(active("atTwo"), n >= 2);
            EXPECT_EQ(active("hiddenAtTwo"), n < 2);
            EXPECT_EQ(arrowAt(), n >= 2 ? 1 : 0);   // NumberOfItems 2 moves the arrows once
            EXPECT_EQ(flatAt(), n >= 2 ? 1 : 0);
            EXPECT_FALSE(active("badMode"));
            EXPECT_FALSE(active(order[static_cast<std::size_t>(n - 1)]));
            EXPECT_FALSE(active("button"));
        }
        EXPECT_TRUE(active("opened"));
        EXPECT_FALSE(active("closed"));
    } while (std::next_permutation(order.begin(), order.end()));
}

// Tells "exactly two" from "two or more", which the test of the orders cannot do, since there the
// objects simply stay as the second item left them.
TEST_F(Pickups, NumberOfItemsTwoHoldsAtTheSecondAndNeverAgain)
{
    pickup("item1").CollectItemPicked();
    pickup("item2").CollectItemPicked();
    ASSERT_TRUE(active("atTwo"));
    ASSERT_FALSE(active("hiddenAtTwo"));
    // Both effects are undone by hand, so if the condition held again at a count of 3 it would
    // show.
    level->obj("atTwo").setActive(false);
    level->obj("hiddenAtTwo").setActive(true);
    pickup("item3").CollectItemPicked();
    EXPECT_FALSE(active("atTwo"));
    EXPECT_TRUE(active("hiddenAtTwo"));
    EXPECT_EQ(arrowAt(), 1);
}

TEST_F(Pickups, AConditionStoredAsTwoNeverHolds)
{
    // Asserted first because the final check means nothing if loading had turned the 2 into some
    // other condition. The cast compares the bare number.
    ASSERT_EQ(static_cast<int>(pickup("item1").enableAfter[2]), 2);   // loaded as it is
    for (const char* id : {"item1", "item2", "item3"}) pickup(id).CollectItemPicked();
    EXPECT_FALSE(active("badMode"));
}

TEST_F(Pickups, ACollectionShowsItsObjectOneAboveThePickup)
{
    // item3 lies at (10, 0, 5), so one above it is (10, 1, 5).
    pickup("item3").CollectItemPicked();
    EXPECT_TRUE(active("shownAbove"));
    const Vec3 at = level->obj("shownAbove").transform().localPosition;
    EXPECT_FLOAT_EQ(at.x, 10);
    EXPECT_FLOAT_EQ(at.y, 1);
    EXPECT_FLOAT_EQ(at.z, 5);
}

TEST_F(Pickups, WithUpdateArrowOffNoArrowMoves)
{
    pickup("noArrow").CollectItemPicked();
    EXPECT_EQ(gm().itemsCollected, 1);
    EXPECT_EQ(arrowAt(), 0);
    EXPECT_EQ(flatAt(), 0);
    // The weapon's arrow step has the default condition, which always holds.
    pickup("weapon").WeaponPicked();
    // Going from 0 to 1 here also shows that the arrows can move in this scene, so the zeros above
    // come from the switch being off.
    EXPECT_EQ(arrowAt(), 1);
    EXPECT_EQ(flatAt(), 1);
}

TEST_F(Pickups, TheSwitchesWhileTheLevelRuns)
{
    // The switches share swOn, swOff and the button, so each one needs them put back before its
    // own effect can be seen.
    const auto reset = [&] {
        level->obj("swOn").setActive(false);
        level->obj("swOff").setActive(true);
        showButton();
    };
    // Both halves must have happened: one object opened and the other closed.
    const auto toggled = [&] { return active("swOn") && !active("swOff"); };

    reset();
    pickup("switch1").InteractButtonClicked1();
    EXPECT_TRUE(toggled());
    EXPECT_FALSE(active("button"));
    EXPECT_FALSE(active("switch1"));

    reset();
    pickup("switch2").InteractButtonClicked2();
    EXPECT_TRUE(toggled());
    EXPECT_FALSE(active("button"));
    EXPECT_TRUE(active("switch2"));   // may be pressed again
    EXPECT_EQ(level->obj("switch2").getComponent<AudioSource>()->played().size(), 1u);

    reset();
    pickup("switch3").InteractButtonClicked3();
    EXPECT_TRUE(toggled());
    EXPECT_FALSE(active("button"));
    EXPECT_TRUE(active("switch3"));
    // The object stays active and just its collider goes off, which is why the clip and the sound
    // can still be found on it.
    EXPECT_FALSE(level->obj("switch3").getComponent<BoxCollider>()->enabled());
    EXPECT_EQ(level->obj("switch3").getComponent<Animation>()->playingClip(), "open");
    EXPECT_EQ(level->obj("switch3").getComponent<AudioSource>()->played().size(), 1u);
    // Its volume is off now: the player inside no longer brings the button back.
    moveTo("player", Vec3(-10, 0, -5));
    EXPECT_FALSE(active("button"));

    reset();
    // Comes last because completing ends the level, and after that a switch such as switch2 no
    // longer toggles anything.
    pickup("switch5").InteractButtonClicked5();
    EXPECT_TRUE(completing());
    EXPECT_TRUE(active("button"));    // untouched
    EXPECT_TRUE(active("switch5"));
    EXPECT_FALSE(active("swOn"));     // no toggles
}

TEST_F(Pickups, TheFirstLevelCompleteSwitchWaitsTwoSeconds)
{
    pickup("switch4").InteractButtonClicked4();
    EXPECT_TRUE(completing());
    EXPECT_TRUE(gm().ended);
    EXPECT_FALSE(active("switch4"));
    // 1.9 s and then 0.2 s more make 2.1 s, one reading on each side of the two second wait. The
    // level counts as ended from the press, not from the end of the wait.
    level->run(1.9);
    EXPECT_TRUE(completing());
    level->run(0.2);
    EXPECT_FALSE(completing());
}

TEST_F(Pickups, HealthPackAndWeaponWhileTheLevelRuns)
{
    // The pack goes before the weapon because the weapon opens swOn, and the check that the pack
    // opens nothing needs it still closed.
    showButton();
    pickup("health").HealthPackPicked();
    EXPECT_EQ(level->get<HealthManager>("player").health, 100);
    EXPECT_FALSE(active("button"));
    EXPECT_FALSE(active("health"));
    EXPECT_FALSE(active("swOn"));   // no toggles

    showButton();
    EXPECT_FALSE(level->get<WeaponManagerScript>("player").enabled());
    pickup("weapon").WeaponPicked();
    EXPECT_TRUE(level->get<WeaponManagerScript>("player").enabled());
    EXPECT_TRUE(active("swOn"));
    EXPECT_FALSE(active("button"));
    EXPECT_FALSE(active("weapon"));
    EXPECT_EQ(gm().itemsCollected, 0);   // only a collection counts
}

TEST_F(Pickups, AfterTheLevelHasEndedOnlyCollectionsAndWeaponsWork)
{
    // The flag is set directly, without the completion routine, so completing() stays false unless
    // a switch starts it.
    gm().ended = true;
    showButton();
    pickup("health").HealthPackPicked();
    EXPECT_EQ(level->get<HealthManager>("player").health, 40);
    EXPECT_TRUE(active("health"));
    EXPECT_TRUE(active("button"));

    pickup("switch4").InteractButtonClicked4();
    pickup("switch5").InteractButtonClicked5();
    EXPECT_FALSE(completing());
    EXPECT_TRUE(active("switch4"));

    pickup("switch2").InteractButtonClicked2();
    EXPECT_FALSE(active("button"));   // still hidden
    EXPECT_FALSE(active("swOn"));
    EXPECT_TRUE(level->obj("switch2").getComponent<AudioSource>()->played().empty());

    pickup("item1").CollectItemPicked();
    EXPECT_EQ(gm().itemsCollected, 1);
    EXPECT_FALSE(active("item1"));
    pickup("weapon").WeaponPicked();
    EXPECT_TRUE(level->get<WeaponManagerScript>("player").enabled());
    EXPECT_FALSE(active("weapon"));
}

TEST_F(Pickups, TheSharedButtonServesThePickupThePlayerStandsIn)
{
    auto& button = level->get<PickupItemButtonScript>("button");
    moveTo("player", Vec3(-10, 0, 5));
    EXPECT_TRUE(active("button"));
    EXPECT_EQ(button.pickupItem.get(), &pickup("item1"));
    moveTo("player", Vec3(0, 0, 5));
    EXPECT_EQ(button.pickupItem.get(), &pickup("item2"));
    // The button passes the press to the pickup it holds at that moment, so item2 is collected and
    // item1, visited earlier, is left alone.
    button.PickupItemButtonPressed();
    EXPECT_FALSE(active("item2"));
    EXPECT_TRUE(active("item1"));
    EXPECT_EQ(gm().itemsCollected, 1);
    EXPECT_FALSE(active("button"));

    // item1 was never collected, so its volume can still bring back the button that the press hid.
    moveTo("player", Vec3(-10, 0, 5));
    EXPECT_TRUE(active("button"));
    moveTo("player", Vec3(-10, 0, 15));   // out again
    EXPECT_FALSE(active("button"));
}

TEST_F(Pickups, DrivingIntoAPickupSaysGetOutOfTheCar)
{
    // This is where item3 lies; the car entering its volume gets the message and no button.
    moveTo("car", Vec3(10, 0, 5));
    EXPECT_TRUE(active("getout"));
    EXPECT_EQ(level->get<Text>("getout").text, "Get Out Of The Car");
    EXPECT_FALSE(active("button"));
    moveTo("car", Vec3(30, 0, 30));
    EXPECT_TRUE(active("getout"));   // the pickup never hides it
}

TEST(PickupScene, ConditionListsMustCoverTheirObjects)
{
    App app(makeRegistry());
    // Each list has one mistake: two objects share a single enableAfter entry, and the
    // NumberOfItems condition comes without its count in numberOfItems4. Both must be reported
    // from one load, in that order.
    const std::string text = R"({ "objects": [ { "id": "x" }, { "id": "p", "components": [
        { "type": "PickupItemScript", "enableObject": ["x", "x"], "enableAfter": ["ThisItemPicked"],
          "disableobject": ["x"], "disableAfter": ["NumberOfItems"] } ] } ] })";
    SceneLoadResult r = loadSceneText(app, text, "pickup.json", 1);
    EXPECT_FALSE(r.scene);
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_NE(r.problems[0].text().find("enableAfter"), std::string::npos) << r.problems[0].text();
    EXPECT_NE(r.problems[0].text().find("2 entries of enableObject"), std::string::npos) << r.problems[0].text();
    EXPECT_NE(r.problems[1].text().find("numberOfItems4"), std::string::npos) << r.problems[1].text();
}

} // namespace
} // namespace dt
