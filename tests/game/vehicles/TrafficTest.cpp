/*
 * Checks how a traffic car drives, stops for the player and is stolen, and how a wreck takes
 * damage and counts towards finishing the level. TrafficDriver moves the car until CarAIScript
 * finds the player in the detection volume; it then disables the driver, sounds the horn and
 * raises the body's drag step by step. Leaving the volume gives control back to the driver, while
 * theft ends the arrangement for good. The carhit tests call GetHit directly and follow health,
 * sounds and the defeat count through to the level's completion. Drag and the recorded horn plays
 * serve as the evidence of which script is in charge.
 */
#include "engine/Audio.h"
#include "game/player/HealthManager.h"
#include "game/level/UIController.h"
#include "game/vehicles/CarAIScript.h"
#include "game/vehicles/CarDoorScript.h"
#include "game/vehicles/carhit.h"
#include "platform/TrafficDriver.h"
#include "tests/game/vehicles/LevelFixture.h"

#include <memory>
#include <set>

namespace dt {
namespace {

using test::Level;

constexpr const char* kTraffic = "tests/game/vehicles/traffic.json";

// The helpers place the player relative to the car's current position, so they work wherever the
// car has driven. The player stays at that spot while the car moves on; a test that needs a fixed
// distance must place the player again each frame.
struct Traffic : Level {
    Traffic() : Level(kTraffic) {}
    TrafficDriver& driver() { return get<TrafficDriver>("car"); }
    CarAIScript& ai() { return get<CarAIScript>("car"); }
    std::size_t honks() { return get<AudioSource>("horn").played().size(); }
    float speed() { return glm::length(body("car").velocity); }
    // Puts the player in the car's way, inside its detection volume.
    void stepInFront() { obj("player").transform().setPosition(obj("car").transform().position() + Vec3(0, 0, 10)); }
    // Being a jump, this leaves the volume in one go; the exit is noticed only once physics has
    // run again.
    void stepAside() { obj("player").transform().setPosition(obj("car").transform().position() + Vec3(30, 0, 0)); }
    // Frames until the first physics step with the player inside has run (a frame is shorter than a step).
    void untilBlocked()
    {
        // Stopping at the first frame with the driver disabled keeps the drag and honk readings
        // close to the moment of blocking. The loop gives up quietly after three frames, so
        // callers that depend on the block check the driver themselves.
        for (int i = 0; i < 3 && driver().enabled(); ++i) app.frame();
    }
};

TEST(TrafficDriver, DrivesTowardsItsWaypointsAtItsSpeedAndCreatesItsSoundChildren)
{
    Traffic t;
    t.run(3);
    EXPECT_NEAR(t.speed(), 8.0f, 0.05f);
    EXPECT_GT(t.obj("car").transform().position().z, 10.0f);
    EXPECT_FLOAT_EQ(t.body("car").drag, 0.1f);
    for (const char* name : {"engineSound", "skidSound"}) {
        GameObject* child = t.obj("car").findChild(name);
        ASSERT_NE(child, nullptr) << name;
        EXPECT_NE(child->getComponent<AudioSource>(), nullptr);
    }
    t.driver().braking = true;
    // Setting the flag changes nothing by itself; the driver has to run before the body takes on
    // brakeDrag.
    t.run(0.1);
    EXPECT_FLOAT_EQ(t.body("car").drag, t.driver().brakeDrag);
}

TEST(CarAIScript, PlayerInFrontStopsTheCarHonksAtMostEveryThreeSecondsAndStepsOutAgain)
{
    Traffic t;
    t.run(2.5);
    // The car must be at full speed first, or stopping short of the player would prove little.
    ASSERT_NEAR(t.speed(), 8.0f, 0.05f);
    t.stepInFront();
    t.untilBlocked();
    EXPECT_FALSE(t.driver().enabled());
    EXPECT_TRUE(t.obj("horn").activeSelf());
    EXPECT_EQ(t.honks(), 1u);
    EXPECT_TRUE(t.ai().playingHorn);
    const float dragAtFirstStep = t.body("car").drag;

    // Two seconds in the way: 100 more physics steps, each adding 0.1 to the drag; one honk only.
    t.run(2);
    EXPECT_NEAR(t.body("car").drag, dragAtFirstStep + 100 * 0.1f, 0.05f);
    EXPECT_LT(t.speed(), 0.05f);
    EXPECT_EQ(t.honks(), 1u);
    // The car stopped short of the player.
    EXPECT_LT(t.obj("car").transform().position().z + 2.0f, t.obj("player").transform().position().z - 0.5f);

    // The next honk comes 3, 4 or 5 whole seconds after the first.
    const double first = t.get<AudioSource>("horn").played().front().at;
    // About six seconds have now passed since the block, more than the longest gap of 5, so a
    // second honk is due whichever gap was drawn.
    t.run(4);
    ASSERT_EQ(t.honks(), 2u);
    const double gap = t.get<AudioSource>("horn").played()[1].at - first;
    // The gap is compared with whole seconds, and 0.05 leaves room for the honk to fall on a
    // frame.
    EXPECT_TRUE(std::abs(gap - 3) < 0.05 || std::abs(gap - 4) < 0.05 || std::abs(gap - 5) < 0.05) << gap;

    t.stepAside();
    t.run(0.1);
    EXPECT_TRUE(t.driver().enabled());
    EXPECT_FALSE(t.obj("horn").activeSelf());
    // Blocking had raised the drag to more than 10, so it must be put back or the car could hardly
    // pull away.
    EXPECT_FLOAT_EQ(t.body("car").drag, 0.1f);   // the driver has the drag again
    t.run(2);
    EXPECT_GT(t.speed(), 5.0f);
}

TEST(CarAIScript, WalkingSlowlyOutOfTheWayLetsTheCarDriveOn)
{
    Traffic t;
    t.run(2.5);
    t.stepInFront();
    t.untilBlocked();
    ASSERT_FALSE(t.driver().enabled());
    // A few centimetres a frame sideways, well past the volume's edge, as a player walks off the road.
    const Vec3 start = t.obj("player").transform().position();
    // Positions are worked out from the start point, so nothing accumulates. The walk covers at
    // most 400 * 0.05 = 20 units and stops as soon as the driver is back. Unlike the jump in
    // stepAside, it crosses the edge of the volume little by little.
    for (int i = 1; i <= 400 && !t.driver().enabled(); ++i) {
        t.obj("player").transform().setPosition(start + Vec3(0.05f * i, 0, 0));
        t.app.frame();
    }
    EXPECT_TRUE(t.driver().enabled());
    t.run(2);
    EXPECT_GT(t.speed(), 5.0f);
}

// The car also carries a larger trigger that contains the player in every row. Only the volume on
// "zone" may stop the car, so the rows beside it must leave driver, horn and drag untouched,
// whether the player's own collider is solid or a trigger.
TEST(CarAIScript, OnlyTheDetectionVolumesOwnTriggerCountsWhateverItsShape)
{
    enum class Zone { Box, Sphere };
    struct Case {
        const char* what;
        Zone zone;
        bool playerIsTrigger;
        Vec3 at;   // from the car, inside its larger courtesy trigger in every row
        bool blocked;
    };
    const Case cases[] = {
        {"solid player in the box", Zone::Box, false, {0, 0, 10}, true},
        {"trigger player in the box", Zone::Box, true, {0, 0, 10}, true},
        {"solid player in the sphere", Zone::Sphere, false, {0, 0, 10}, true},
        {"trigger player in the sphere", Zone::Sphere, true, {0, 0, 10}, true},
        {"player beside the box", Zone::Box, false, {4, 0, 7}, false},
        {"player beside the sphere", Zone::Sphere, false, {4, 0, 7}, false},
        {"trigger player beside the sphere", Zone::Sphere, true, {4, 0, 7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Traffic t;
        // At this speed the car hardly moves, so the chosen offset stays meaningful from one frame
        // to the next.
        t.driver().speed = 0.5f;
        t.run(0.5);
        if (c.zone == Zone::Sphere) {
            t.app.destroy(t.obj("zone").getComponent<BoxCollider>());
            // The sphere is fully set up before it is handed over, so it never takes part in the
            // scene as a solid collider or with a default radius.
            auto sphere = std::make_unique<SphereCollider>();
            sphere->isTrigger = true;
            sphere->center = Vec3(0, 0, 3);
            sphere->radius = 2;
            t.obj("zone").addComponent(std::move(sphere));
        }
        t.get<CapsuleCollider>("player").isTrigger = c.playerIsTrigger;
        for (int i = 0; i < 30; ++i) {   // keeps its place by the slowly rolling car
            t.obj("player").transform().setPosition(t.obj("car").transform().position() + c.at);
            t.app.frame();
        }
        EXPECT_EQ(!t.driver().enabled(), c.blocked);
        EXPECT_EQ(t.honks(), c.blocked ? 1u : 0u);
        // More than 20 additions of 0.1 must have been made in 30 frames. That shows the block
        // lasted; one that came and went would fall short.
        if (c.blocked) EXPECT_GT(t.body("car").drag, 0.1f + 20 * 0.1f);
        else EXPECT_FLOAT_EQ(t.body("car").drag, 0.1f);
    }
}

TEST(CarAIScript, BlockedDragStopsGrowingAtTheCap)
{
    Traffic t;
    t.stepInFront();
    t.untilBlocked();
    // The limit is tested before adding, not applied to the result: 99.95 is still below 100, so
    // one step makes it 100.05, and later steps add nothing. The 0.1 s run holds about five steps,
    // of which only one may count.
    t.body("car").drag = 99.95f;
    t.run(0.1);
    EXPECT_NEAR(t.body("car").drag, 100.05f, 1e-3f);
    t.run(0.5);
    EXPECT_NEAR(t.body("car").drag, 100.05f, 1e-3f);
}

TEST(CarAIScript, TheftThrowsOutOneRandomOccupantPerSpawnPointAndSilencesTheCar)
{
    Traffic t;
    t.run(1);
    t.get<UIController>("ui").EnableCar();
    std::set<std::string> points;
    int copies = 0;
    for (const char* tmpl : {"pedA", "pedB"})
        for (int n = 1; n <= 3; ++n) {
            // Each template is looked up with numbers 1 to 3, because the draw may take the same
            // one for all three seats. Numbers that were not used are skipped.
            GameObject* p = t.app.findById(std::string(tmpl) + "#" + std::to_string(n));
            if (!p) continue;
            ++copies;
            for (const char* seat : {"seat1", "seat2", "seat3"})
                if (glm::length(p->transform().position() - t.obj(seat).transform().position()) < 1e-4f)
                    points.insert(seat);
            EXPECT_EQ(p->transform().rotation(), Quat(1, 0, 0, 0));
        }
    EXPECT_EQ(copies, 3);
    // Three copies on three different seats mean exactly one occupant at each spawn point.
    EXPECT_EQ(points.size(), 3u);
    EXPECT_EQ(t.ai().carAIState, CarAIState::None);
    EXPECT_FALSE(t.driver().enabled());
    EXPECT_FALSE(t.ai().enabled());
    EXPECT_FALSE(t.obj("zone").activeSelf());
    EXPECT_FALSE(t.obj("horn").activeSelf());
    EXPECT_FALSE(t.obj("car").findChild("engineSound")->activeSelf());
    EXPECT_FALSE(t.obj("car").findChild("skidSound")->activeSelf());
    EXPECT_EQ(t.obj("car").tag(), "PlayerCar");
    // Zero, and not the driver's 0.1, shows that theft clears the drag instead of restoring the
    // traffic value.
    EXPECT_FLOAT_EQ(t.body("car").drag, 0.0f);
}

TEST(CarAIScript, TheTwoTemplatesAreDrawnAtRandomWithTheRunsSeed)
{
    // Over a few seeds both templates come out, and a seed repeats its draw.
    std::set<std::string> seen;
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // Each seed is played twice in new levels. The string holds a template name once per copy,
        // so one pedA and two pedB give "pedApedBpedB"; it compares how many of each were drawn,
        // not who sat where.
        std::string draw[2];
        for (std::string& d : draw) {
            Level l(kTraffic, seed);
            l.app.frame();
            l.get<CarAIScript>("car").CarStolen();
            for (const char* tmpl : {"pedA", "pedB"})
                for (int n = 1; n <= 3; ++n)
                    if (l.exists(std::string(tmpl) + "#" + std::to_string(n))) d += tmpl, seen.insert(tmpl);
        }
        EXPECT_EQ(draw[0], draw[1]) << seed;
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST(CarAIScript, StolenWhileThePlayerStandsInTheHornZone)
{
    Traffic t;
    t.run(2.5);
    t.stepInFront();
    t.run(0.5);
    // The horn has to be sounding at the moment of theft, or its silence afterwards would show
    // nothing.
    ASSERT_TRUE(t.get<AudioSource>("horn").isPlaying());
    t.get<UIController>("ui").EnableCar();
    t.run(1);
    EXPECT_FALSE(t.obj("horn").activeSelf());
    EXPECT_FALSE(t.get<AudioSource>("horn").isPlaying());
    EXPECT_EQ(t.honks(), 1u);
    EXPECT_FALSE(t.driver().enabled());   // no exit from the gone volume hands the car back to it
    EXPECT_EQ(t.obj("car").tag(), "PlayerCar");
    // Six seconds exceed the longest gap of 5, so a honk still waiting from before the theft would
    // show up here.
    t.run(6);
    EXPECT_EQ(t.honks(), 1u);
}

TEST(CarAIScript, ThePlayerAtTheDriverDoorDoesNotStopTheCarAndEntersItThere)
{
    Traffic t;
    t.driver().speed = 0.5f;
    t.run(1);
    for (int i = 0; i < 30; ++i) {   // keeps beside the slowly rolling car
        // Two units to the side the player is within reach of the door, which shows the button,
        // but outside the volume that stops the car.
        t.obj("player").transform().setPosition(t.obj("car").transform().position() + Vec3(-2, 0, 0));
        t.app.frame();
    }
    EXPECT_TRUE(t.obj("enterButton").activeSelf());
    EXPECT_TRUE(t.driver().enabled());
    EXPECT_EQ(t.honks(), 0u);
    EXPECT_FLOAT_EQ(t.body("car").drag, 0.1f);

    t.get<CarDoorButtonScript>("enterButton").EnterCarButtonPressed();
    EXPECT_EQ(t.ai().carAIState, CarAIState::None);
    EXPECT_EQ(t.obj("car").tag(), "PlayerCar");
    EXPECT_FALSE(t.obj("zone").activeSelf());
    // The draw is random, so either template may supply the first occupant.
    EXPECT_TRUE(t.exists("pedA#1") || t.exists("pedB#1"));
    EXPECT_FALSE(t.driver().enabled());
}

// --- carhit ---------------------------------------------------------------------------------

struct Wreck : Level {
    // The tests rely on the scene's starting values: the wreck has 30 health, and one of the
    // level's two enemies already counts as defeated.
    Wreck() : Level(kTraffic) { app.frame(); }
    carhit& hit() { return get<carhit>("wreck"); }
    int health() { return get<HealthManager>("wreck").health; }
    std::size_t sounds() { return get<AudioSource>("wreck").played().size(); }
};

TEST(carhit, HitSoundsCountAndDestruction)
{
    struct Case {
        int damage;
        std::size_t sounds;
        bool dead;
        int health;
    };
    // The killing hit leaves health at 0 even when it goes further: 30 - 40 gives 0 here, not -10.
    // The hit sound depends on the damage not passing 0, which is why the 40 row has one sound
    // fewer than the 30 row.
    const Case cases[] = {
        {10, 1, false, 20},   // still intact: a hit sound
        {30, 2, true, 0},     // exactly to 0: the hit sound, then the wreck sound
        {40, 1, true, 0},     // below 0: only the wreck sound
    };
    for (const Case& c : cases) {
        Wreck w;
        w.hit().GetHit(c.damage);
        EXPECT_EQ(w.sounds(), c.sounds) << c.damage;
        EXPECT_EQ(w.hit().isDead, c.dead) << c.damage;
        EXPECT_EQ(w.health(), c.health) << c.damage;
        EXPECT_EQ(w.gm().enemiesDefeated, c.dead ? 2 : 1) << c.damage;
        EXPECT_EQ(w.obj("wreckRadar").activeSelf(), !c.dead) << c.damage;
    }
}

TEST(carhit, TheWreckSwitchesObjectsByItsCountConditions)
{
    Wreck w;
    // The wreck's own defeat is counted before the conditions are looked at; otherwise revealAll
    // would still see 1 of 2.
    w.hit().GetHit(50);   // defeated goes from 1 to 2 of 2
    EXPECT_TRUE(w.obj("reveal0").activeSelf());     // this one: always
    EXPECT_FALSE(w.obj("reveal1").activeSelf());    // count 1: not at 2
    EXPECT_TRUE(w.obj("revealAll").activeSelf());   // all of the level's 2
    EXPECT_FALSE(w.obj("hide0").activeSelf());
    EXPECT_FALSE(w.obj("hideAll").activeSelf());
}

TEST(carhit, TheLastEnemyCompletesTheLevelTwoSecondsLaterAndASecondWreckCountsNothing)
{
    Wreck w;
    w.hit().GetHit(30);
    EXPECT_TRUE(w.gm().ended);
    w.hit().GetHit(30);   // wrecked again
    w.hit().GetHit(5);
    EXPECT_EQ(w.gm().enemiesDefeated, 2);
    EXPECT_EQ(w.sounds(), 2u);   // nothing more sounds below 0
    // The first hit brings 30 down to 0. Later hits are still subtracted without a floor, so 0 -
    // 30 - 5 gives -35, yet they add neither sounds nor defeats.
    EXPECT_EQ(w.health(), -35);
    w.run(1.9);
    EXPECT_FALSE(w.obj("completePanel").activeSelf());
    // The two runs end at 1.9 and 2.1 s, on either side of the two-second delay.
    w.run(0.2);
    EXPECT_TRUE(w.obj("completePanel").activeSelf());
    EXPECT_EQ(w.logged("LevelCompleeeeete"), 1);
}

TEST(carhit, NotTheLastEnemyOrNoCompletionOnDefeats)
{
    // Each pass withholds one condition: first the count, with 2 of 3 defeated, then the switch,
    // with 2 of 2 defeated but completion on defeats turned off. The 3 s run outlasts the
    // completion delay, so a late ending would be caught too.
    for (bool last : {false, true}) {
        Wreck w;
        if (last) w.gm().completeIfEnemiesDefeated = false;
        else w.gm().levelEnemies = 3;
        w.hit().GetHit(30);
        w.run(3);
        EXPECT_FALSE(w.gm().ended) << last;
        EXPECT_EQ(w.gm().enemiesDefeated, 2) << last;
    }
}

} // namespace
} // namespace dt
