// Trigger enter/stay/exit and collision enter, as the game's components hear them.
#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/Random.h"

#include <map>

namespace dt::test {
namespace {

// The steps at which `log` heard `what`, in order.
std::vector<int> stepsOf(const ContactLog& log, std::string_view what)
{
    std::vector<int> out;
    for (const auto& e : log.entries)
        if (e.what == what) out.push_back(e.step);
    return out;
}

// One enter, then a stay on every step from the enter to the step before the exit, then one exit.
void expectOnePassage(const ContactLog& log, const std::string& other)
{
    ASSERT_EQ(log.count("enter"), 1);
    ASSERT_EQ(log.count("exit"), 1);
    for (const auto& e : log.entries) EXPECT_EQ(e.other, other) << e.what;
    int enter = stepsOf(log, "enter")[0];
    int exit = stepsOf(log, "exit")[0];
    std::vector<int> stays = stepsOf(log, "stay");
    ASSERT_EQ(static_cast<int>(stays.size()), exit - enter);
    for (std::size_t i = 0; i < stays.size(); ++i) EXPECT_EQ(stays[i], enter + static_cast<int>(i));
}

TEST_F(PhysicsTest, KinematicSphereThroughStaticTriggerEntersStaysAndExitsOnce)
{
    GameObject* zone = object("zone", {0, 0, 0});
    collider<BoxCollider>(zone, true)->size = Vec3(2.0f);
    ContactLog* zoneLog = log(zone);
    zoneLog->setEnabled(false);   // contact callbacks reach disabled components too
    // A static solid inside the static trigger: static against static reports nothing.
    GameObject* rock = object("rock", {0, -0.5f, 0});
    collider<BoxCollider>(rock);
    ContactLog* rockLog = log(rock);

    GameObject* ball = object("ball", {-3, 0, 0});
    kinematicBody(ball);
    collider<SphereCollider>(ball)->radius = 0.5f;
    ball->addComponent<Pusher>()->step = Vec3(0.1f, 0, 0);
    ContactLog* ballLog = log(ball);

    int enterStep = 0, exitStep = 0;
    for (int i = 0; i < 80; ++i) {
        step();
        float x = ball->transform().position().x;
        if (!enterStep && ballLog->count("enter")) {
            enterStep = steps;
            // The sphere overlaps the box once its centre is within 1.5 of the box's centre.
            EXPECT_GT(x, -1.5f);
            EXPECT_LT(x, -1.35f);
        }
        if (!exitStep && ballLog->count("exit")) {
            exitStep = steps;
            EXPECT_GE(x, 1.5f);
            EXPECT_LT(x, 1.7f);
        }
    }
    expectOnePassage(*zoneLog, "ball");
    expectOnePassage(*ballLog, "zone");
    EXPECT_GE(exitStep - enterStep, 30);   // 3 m of overlap at 0.1 a step
    // Nothing for the rock: the zone is static too, and a kinematic body pushing through a static
    // solid is no collision.
    EXPECT_TRUE(rockLog->entries.empty());
}

TEST_F(PhysicsTest, ColliderOnChildReportsToItsObjectAndToTheBodysObject)
{
    GameObject* zone = object("zone", {0, 0, 0});
    collider<BoxCollider>(zone, true)->size = Vec3(2.0f);
    ContactLog* zoneLog = log(zone);

    GameObject* car = object("car", {-3, 0, 0});
    kinematicBody(car);
    car->addComponent<Pusher>()->step = Vec3(0.1f, 0, 0);
    ContactLog* carLog = log(car);
    GameObject* bumper = object("bumper", {0, 0, 0}, car);
    collider<SphereCollider>(bumper)->radius = 0.5f;
    ContactLog* bumperLog = log(bumper);

    step(80);
    expectOnePassage(*zoneLog, "bumper");
    expectOnePassage(*carLog, "zone");
    expectOnePassage(*bumperLog, "zone");
    EXPECT_EQ(bumper->getComponent<SphereCollider>()->attachedBody(), car->getComponent<Body>());
}

TEST_F(PhysicsTest, LeavingATriggerByDisablingGivesNoExitAndComingBackGivesANewEnter)
{
    // Without its body the collider is static, and static against static gives nothing.
    enum class Way { DisableCollider, DeactivateObject, DisableBody };
    for (Way way : {Way::DisableCollider, Way::DeactivateObject, Way::DisableBody}) {
        SCOPED_TRACE(static_cast<int>(way));
        makeApp(Json::object());
        GameObject* zone = object("zone", {0, 0, 0});
        collider<BoxCollider>(zone, true)->size = Vec3(4.0f);
        ContactLog* zoneLog = log(zone);
        GameObject* player = object("player", {0, 0, 0});
        Body* body = kinematicBody(player);
        auto* capsule = collider<CapsuleCollider>(player);
        step(3);
        ASSERT_EQ(zoneLog->count("enter"), 1);

        switch (way) {
        case Way::DisableCollider: capsule->setEnabled(false); break;
        case Way::DeactivateObject: player->setActive(false); break;
        case Way::DisableBody: body->setEnabled(false); break;
        }
        step(3);
        EXPECT_EQ(zoneLog->count("exit"), 0);
        int staysBefore = zoneLog->count("stay");
        step(2);
        EXPECT_EQ(zoneLog->count("stay"), staysBefore);   // forgotten, not inside

        switch (way) {
        case Way::DisableCollider: capsule->setEnabled(true); break;
        case Way::DeactivateObject: player->setActive(true); break;
        case Way::DisableBody: body->setEnabled(true); break;
        }
        step(2);
        EXPECT_EQ(zoneLog->count("exit"), 0);
        EXPECT_EQ(zoneLog->count("enter"), 2);
    }
}

TEST_F(PhysicsTest, DestroyedColliderInsideTriggerGivesNoExitAndNoMoreCallbacks)
{
    GameObject* zone = object("zone", {0, 0, 0});
    collider<BoxCollider>(zone, true)->size = Vec3(4.0f);
    ContactLog* zoneLog = log(zone);
    GameObject* item = object("item", {0, 0, 0});
    kinematicBody(item);
    collider<SphereCollider>(item);
    step(2);
    ASSERT_EQ(zoneLog->count("enter"), 1);
    int stays = zoneLog->count("stay");
    app->destroy(item);
    step(3);
    EXPECT_EQ(zoneLog->count("exit"), 0);
    EXPECT_EQ(zoneLog->count("stay"), stays);
    EXPECT_EQ(world().colliderCount(), 1u);
}

TEST_F(PhysicsTest, GrowingCapsuleStartsTouchingAndFlippingToTriggerReportsTriggerContacts)
{
    GameObject* enemy = object("enemy", {0, 0, 0});
    kinematicBody(enemy);
    auto* capsule = collider<CapsuleCollider>(enemy);
    capsule->radius = 0.3f;
    ContactLog* enemyLog = log(enemy);
    GameObject* zone = object("zone", {1.0f, 0, 0});
    collider<BoxCollider>(zone, true)->size = Vec3(0.2f, 1, 1);
    ContactLog* zoneLog = log(zone);
    GameObject* wall = object("wall", {-1.0f, 0, 0});
    collider<BoxCollider>(wall)->size = Vec3(0.2f, 1, 1);

    step(3);
    EXPECT_TRUE(enemyLog->entries.empty());
    capsule->radius = 1.0f;   // now reaches the trigger at x 0.9 and the wall at x -0.9
    step(1);
    EXPECT_EQ(zoneLog->count("enter"), 1);
    EXPECT_EQ(enemyLog->count("enter"), 1);
    capsule->isTrigger = true;   // a trigger capsule against the solid wall: trigger contacts
    step(1);
    EXPECT_EQ(enemyLog->count("enter"), 2);
    EXPECT_EQ(enemyLog->entries.back().what, "stay");
    bool wallEnter = false;
    for (const auto& e : enemyLog->entries) wallEnter |= e.what == "enter" && e.other == "wall";
    EXPECT_TRUE(wallEnter);
    capsule->radius = 0.3f;
    step(2);
    EXPECT_EQ(enemyLog->count("exit"), 2);
}

TEST_F(PhysicsTest, DynamicBodyHittingAStaticWallReportsTheSpeedItHad)
{
    GameObject* wall = object("wall", {5, 0, 0});
    collider<BoxCollider>(wall)->size = Vec3(1, 4, 4);
    ContactLog* wallLog = log(wall);
    GameObject* ball = object("ball", {0, 0, 0});
    Body* body = ball->addComponent<Body>();
    body->useGravity = false;
    body->velocity = Vec3(10, 0, 0);
    body->mass = 3;
    collider<SphereCollider>(ball)->radius = 0.5f;
    ContactLog* ballLog = log(ball);

    step(40);
    ASSERT_EQ(wallLog->count("collision"), 1);
    ASSERT_EQ(ballLog->count("collision"), 1);
    // The other's velocity relative to the receiver's.
    Vec3 toWall = wallLog->entries[0].relativeVelocity;
    Vec3 toBall = ballLog->entries[0].relativeVelocity;
    EXPECT_NEAR(toWall.x, 10.0f, 1e-3f);
    EXPECT_NEAR(toBall.x, -10.0f, 1e-3f);
    EXPECT_NEAR(glm::length(toWall), 10.0f, 1e-3f);
    EXPECT_LT(ball->transform().position().x, 4.51f);   // stopped by the wall
    EXPECT_LT(body->velocity.x, 1.0f);
}

TEST_F(PhysicsTest, KinematicOrStaticPairsOfSolidsReportNoCollision)
{
    GameObject* wall = object("wall", {0, 0, 0});
    collider<BoxCollider>(wall)->size = Vec3(1, 4, 4);
    ContactLog* wallLog = log(wall);
    GameObject* mover = object("mover", {-2, 0, 0});
    kinematicBody(mover);
    collider<SphereCollider>(mover);
    mover->addComponent<Pusher>()->step = Vec3(0.1f, 0, 0);
    step(30);
    EXPECT_TRUE(wallLog->entries.empty());

    // Made dynamic where it stands, inside the wall, it meets the wall for the first time.
    mover->getComponent<Pusher>()->step = Vec3(0.0f);
    mover->getComponent<Body>()->kinematic = false;
    step(2);
    EXPECT_EQ(wallLog->count("collision"), 1);
}

// Whatever the two shapes, a kinematic mover passing through a static trigger enters once, when the
// shapes first overlap, stays while any part of it is inside (its centre on the trigger's included),
// and leaves once, when they part.
TEST_F(PhysicsTest, EveryPairOfShapesEntersWhenTheyOverlapAndLeavesWhenTheyPart)
{
    enum Shape { Box, Sphere, Capsule, TwoSpheres };
    struct Case {
        const char* name;
        Shape zone, mover;
        float reach;        // the distance between centres along x at which they first touch
        int direction = 1;  // a capsule mover's axis
        float y = 0;        // the mover's height
        float length = 1.8f;   // a capsule mover's
    };
    // Zones 2 m wide (box, sphere of radius 1, capsule of radius 1 standing up); movers 1 m wide.
    const Case cases[] = {
        {"capsule into box", Box, Capsule, 1.5f},
        {"box into sphere", Sphere, Box, 1.5f},
        {"capsule into capsule", Capsule, Capsule, 1.5f},
        {"sphere into capsule", Capsule, Sphere, 1.5f},
        {"box into box", Box, Box, 1.5f},
        {"two-sphere body into box", Box, TwoSpheres, 1.5f},
        {"lying capsule across a standing one", Capsule, Capsule, 1.5f, 2},
        {"lying capsule into a box", Box, Capsule, 1.5f, 2},
        // Lying along x 1.3 m up, over the sphere: the round of its end (0.4 m from its centre)
        // meets the sphere first, sqrt(1.5² - 1.3²) before the sphere's centre.
        {"capsule end over a sphere", Sphere, Capsule, 0.4f + std::sqrt(1.5f * 1.5f - 1.3f * 1.3f), 0, 1.3f},
        // Longer than the box is deep: its middle, not its ends, meets the box's face.
        {"long capsule across a box", Box, Capsule, 1.5f, 2, 0, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeApp(Json::object());
        GameObject* zone = object("zone", {0, 0, 0});
        switch (c.zone) {
        case Box: collider<BoxCollider>(zone, true)->size = Vec3(2.0f); break;
        case Sphere: collider<SphereCollider>(zone, true)->radius = 1.0f; break;
        default: {
            auto* cap = collider<CapsuleCollider>(zone, true);
            cap->radius = 1.0f;
            cap->height = 4.0f;
        }
        }
        ContactLog* zoneLog = log(zone);
        GameObject* mover = object("mover", {-3, c.y, 0});
        kinematicBody(mover);
        switch (c.mover) {
        case Box: collider<BoxCollider>(mover)->size = Vec3(1.0f); break;
        case Sphere: collider<SphereCollider>(mover)->radius = 0.5f; break;
        case Capsule: {
            auto* cap = collider<CapsuleCollider>(mover);
            cap->radius = 0.5f;
            cap->height = c.length;
            cap->direction = c.direction;
            break;
        }
        case TwoSpheres:
            // The second sphere sits above the first, so both parts pass through the zone.
            for (float y : {0.0f, 0.6f}) {
                GameObject* part = object("mover", {0, y, 0}, mover);
                collider<SphereCollider>(part)->radius = 0.5f;
            }
        }
        mover->addComponent<Pusher>()->step = Vec3(0.05f, 0, 0);
        float enterX = 0, exitX = 0;
        for (int i = 0; i < 130; ++i) {
            step();
            float x = mover->transform().position().x;
            if (!enterX && zoneLog->count("enter")) enterX = x;
            if (!exitX && zoneLog->count("exit")) exitX = x;
            if (std::abs(x) < 0.03f) EXPECT_GT(zoneLog->count("stay"), 0);
        }
        EXPECT_NEAR(enterX, -c.reach, 0.08f);
        EXPECT_NEAR(exitX, c.reach, 0.08f);
        if (c.mover == TwoSpheres) {
            // One passage for each part, each the mover's own collider.
            EXPECT_EQ(zoneLog->count("enter"), 2);
            EXPECT_EQ(zoneLog->count("exit"), 2);
        } else {
            expectOnePassage(*zoneLog, "mover");
        }
    }
}

// A limb whose body carries nothing but a trigger (a fist's volume) still meets what it passes.
TEST_F(PhysicsTest, ABodyWithOnlyATriggerMeetsWhatItPasses)
{
    GameObject* wall = object("wall", {0, 0, 0});
    collider<BoxCollider>(wall)->size = Vec3(1.0f);
    GameObject* zone = object("zone", {2, 0, 2});
    collider<BoxCollider>(zone, true)->size = Vec3(1.0f);
    GameObject* fist = object("fist", {-2, 0, 0});
    kinematicBody(fist);
    collider<SphereCollider>(fist, true)->radius = 0.2f;
    fist->addComponent<Mover>()->step = Vec3(0.1f, 0, 0);
    ContactLog* fistLog = log(fist);
    step(40);   // through the wall, from x = -2 to 2
    fist->getComponent<Mover>()->step = Vec3(0, 0, 0.1f);
    step(40);   // along z, through the zone
    std::vector<std::string> met;
    for (const auto& e : fistLog->entries)
        if (e.what != "stay") met.push_back(e.what + " " + e.other);
    EXPECT_EQ(met, (std::vector<std::string>{"enter wall", "exit wall", "enter zone", "exit zone"}));
}

// A body's triggers move as one piece: they never enter each other, and each still meets others.
TEST_F(PhysicsTest, TriggersOfOneBodyNeverTouchEachOther)
{
    GameObject* car = object("car", {0, 0, 0});
    kinematicBody(car);
    GameObject* bumper = object("bumper", {1, 0, 0}, car);
    collider<BoxCollider>(bumper, true)->size = Vec3(3.0f);
    ContactLog* bumperLog = log(bumper);
    GameObject* door = object("door", {-1, 0, 0}, car);
    collider<BoxCollider>(door, true)->size = Vec3(3.0f);
    ContactLog* doorLog = log(door);
    GameObject* walker = object("walker", {0, 0, 0});
    kinematicBody(walker);
    collider<CapsuleCollider>(walker, true);
    step(3);
    for (ContactLog* l : {bumperLog, doorLog}) {
        ASSERT_EQ(l->count("enter"), 1);
        EXPECT_EQ(l->entries.front().other, "walker");
    }
}

} // namespace
} // namespace dt::test

namespace dt::test {
namespace {

TEST_F(PhysicsTest, BodyAtRestInsideATriggerStaysInsideWhileAsleep)
{
    GameObject* ground = object("ground", {0, -0.5f, 0});
    collider<BoxCollider>(ground)->size = Vec3(20, 1, 20);
    GameObject* zone = object("zone", {0, 1, 0});
    collider<BoxCollider>(zone, true)->size = Vec3(4, 2, 4);
    ContactLog* zoneLog = log(zone);
    GameObject* crate = object("crate", {0, 0.5f, 0});
    crate->addComponent<Body>();
    collider<BoxCollider>(crate);
    step(300);   // long past the time a still body falls asleep
    EXPECT_EQ(zoneLog->count("enter"), 1);
    EXPECT_EQ(zoneLog->count("exit"), 0);
    EXPECT_EQ(zoneLog->count("stay"), 300);
    // Woken by a push, it leaves.
    crate->getComponent<Body>()->velocity = Vec3(20, 0, 0);
    step(30);
    EXPECT_EQ(zoneLog->count("exit"), 1);
}

TEST_F(PhysicsTest, ThrownItemWithTriggerColliderFallsThroughAndTurnsSolid)
{
    GameObject* ground = object("ground", {0, -0.5f, 0});
    collider<BoxCollider>(ground)->size = Vec3(20, 1, 20);
    ContactLog* groundLog = log(ground);
    GameObject* item = object("item", {0, 3, 0});
    item->addComponent<Body>();
    auto* sphere = collider<SphereCollider>(item, true);
    sphere->radius = 0.2f;
    ContactLog* itemLog = log(item);
    step(40);   // 0.8 s: fallen into the ground, not stopped by it
    EXPECT_LT(item->transform().position().y, 0.0f);
    EXPECT_EQ(itemLog->count("enter"), 1);
    EXPECT_EQ(groundLog->count("enter"), 1);
    EXPECT_EQ(groundLog->count("collision"), 0);

    item->transform().localPosition = Vec3(0, 2, 0);
    item->getComponent<Body>()->velocity = Vec3(0);
    sphere->isTrigger = false;
    step(100);
    EXPECT_NEAR(item->transform().position().y, 0.2f, 0.02f);
    EXPECT_EQ(groundLog->count("collision"), 1);
    EXPECT_EQ(itemLog->count("collision"), 1);
}

TEST_F(PhysicsTest, JointHoldsARagdollPartToItsParent)
{
    GameObject* hips = object("hips", {0, 5, 0});
    Body* anchor = kinematicBody(hips);
    collider<BoxCollider>(hips)->size = Vec3(0.4f);
    GameObject* leg = object("leg", {0, 4.4f, 0});
    leg->addComponent<Body>();
    auto* shin = collider<CapsuleCollider>(leg);
    shin->height = 0.8f;
    shin->radius = 0.1f;
    auto* joint = leg->addComponent<Joint>();
    joint->connectedBody = anchor;
    joint->anchor = Vec3(0, 0.5f, 0);
    leg->getComponent<Body>()->velocity = Vec3(3, 0, 0);
    step(100);
    // The joint point stays at the hips' bottom while the leg swings.
    Vec3 top = leg->transform().transformPoint(Vec3(0, 0.5f, 0));
    EXPECT_NEAR(glm::length(top - Vec3(0, 4.9f, 0)), 0.0f, 0.05f);
    EXPECT_GT(leg->transform().position().y, 3.8f);

    // The ragdoll goes limp: both parts fall, still joined.
    anchor->kinematic = false;
    step(30);
    EXPECT_LT(hips->transform().position().y, 3.5f);
    top = leg->transform().transformPoint(Vec3(0, 0.5f, 0));
    Vec3 hipsBottom = hips->transform().transformPoint(Vec3(0, -0.1f, 0));
    EXPECT_LT(glm::length(top - hipsBottom), 0.1f);
    anchor->kinematic = true;

    app->destroy(joint);
    step(50);
    EXPECT_LT(leg->transform().position().y, 3.0f);   // falls once the joint is gone
}

TEST_F(PhysicsTest, ABodyAddedLaterTakesOverTheCollidersBelowIt)
{
    GameObject* cart = object("cart", {0, 2, 0});
    GameObject* wheel = object("wheel", {0, -0.5f, 0}, cart);
    auto* sphere = collider<SphereCollider>(wheel);
    GameObject* other = object("other", {5, 2, 0});
    auto* lone = collider<BoxCollider>(other);
    step(2);
    EXPECT_EQ(sphere->attachedBody(), nullptr);
    Body* body = cart->addComponent<Body>();
    EXPECT_EQ(sphere->attachedBody(), body);
    EXPECT_EQ(lone->attachedBody(), nullptr);
    step(25);   // half a second of free fall
    EXPECT_NEAR(cart->transform().position().y, 2.0f - 0.5f * 9.81f * 0.25f, 0.1f);
    app->destroy(body);
    step(1);
    EXPECT_EQ(sphere->attachedBody(), nullptr);
    float y = cart->transform().position().y;
    step(10);
    EXPECT_EQ(cart->transform().position().y, y);
}

TEST_F(PhysicsTest, SurvivingObjectsJoinTheNextScenesWorld)
{
    GameObject* keeper = object("keeper", {0, 0, 0});
    kinematicBody(keeper);
    collider<SphereCollider>(keeper);
    ContactLog* keeperLog = log(keeper);
    app->dontDestroyOnLoad(*keeper);
    step(2);
    app->setScene(std::make_unique<Scene>(*app));
    ASSERT_EQ(keeper->getComponent<SphereCollider>()->attachedBody(), keeper->getComponent<Body>());
    EXPECT_EQ(world().colliderCount(), 1u);
    GameObject* zone = object("zone", {0, 0, 0});
    collider<BoxCollider>(zone, true)->size = Vec3(3.0f);
    step(2);
    EXPECT_EQ(keeperLog->count("enter"), 1);
    EXPECT_EQ(keeperLog->entries[0].other, "zone");
}

} // namespace
} // namespace dt::test

namespace dt::test {
namespace {

// Objects made, moved, resized, switched and destroyed at random while stepping and casting: the
// contact reports of every pair keep their order (no stay or exit without an enter first).
TEST_F(PhysicsTest, ChurnKeepsEveryPairsReportsInOrder)
{
    Random rng(7);
    std::vector<Ref<GameObject>> objects;   // destroyed ones read as null
    auto make = [&](int i) {
        GameObject* o = object("o" + std::to_string(i), {rng.range(-3.0f, 3.0f), rng.range(0.0f, 3.0f), rng.range(-3.0f, 3.0f)});
        if (rng.range(0, 3) > 0) {
            Body* b = o->addComponent<Body>();
            b->kinematic = rng.range(0, 2) == 0;
        }
        if (rng.range(0, 2) == 0) collider<SphereCollider>(o, rng.range(0, 2) == 0)->radius = rng.range(0.2f, 1.0f);
        else collider<BoxCollider>(o, rng.range(0, 2) == 0)->size = Vec3(rng.range(0.2f, 2.0f));
        o->addComponent<Pusher>()->step = Vec3(rng.range(-0.05f, 0.05f), 0, rng.range(-0.05f, 0.05f));
        log(o);
        objects.push_back(o);
    };
    GameObject* ground = object("ground", {0, -0.5f, 0});
    collider<BoxCollider>(ground)->size = Vec3(40, 1, 40);
    for (int i = 0; i < 30; ++i) make(i);
    int next = 30;
    for (int s = 0; s < 300; ++s) {
        for (int k = 0; k < 3; ++k) {
            GameObject* o = objects[static_cast<std::size_t>(rng.range(0, static_cast<int>(objects.size())))].get();
            if (!o || o->isDestroyed()) continue;
            auto* c = o->getComponent<Collider>();
            switch (rng.range(0, 8)) {
            case 0: o->setActive(!o->activeSelf()); break;
            case 1: if (c) c->setEnabled(!c->enabled()); break;
            case 2: if (c) c->isTrigger = !c->isTrigger; break;
            case 3: if (auto* sp = o->getComponent<SphereCollider>()) sp->radius = rng.range(0.1f, 1.2f); break;
            case 4: if (auto* b = o->getComponent<Body>()) b->kinematic = !b->kinematic; break;
            case 5: app->destroy(o); break;
            case 6: make(next++); break;
            case 7: if (auto* b = o->getComponent<Body>()) app->destroy(b); else o->addComponent<Body>(); break;
            }
        }
        RaycastHit hit;
        world().raycast(Vec3(rng.range(-3.0f, 3.0f), 5, 0), Vec3(0, -1, 0), 10, hit);
        world().sphereCast(Vec3(-5, 1, rng.range(-3.0f, 3.0f)), 0.3f, Vec3(1, 0, 0), 10, hit);
        step();
    }
    int checked = 0;
    for (GameObject* o : objects) {
        if (!o || o->isDestroyed()) continue;
        auto* l = o->getComponent<ContactLog>();
        std::map<std::string, bool> inside;
        for (const auto& e : l->entries) {
            if (e.what == "enter") inside[e.other] = true;
            else if (e.what == "stay") EXPECT_TRUE(inside[e.other]) << o->name() << " stay " << e.other << " at " << e.step;
            else if (e.what == "exit") {
                EXPECT_TRUE(inside[e.other]) << o->name() << " exit " << e.other << " at " << e.step;
                inside[e.other] = false;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    std::size_t registered = 0;
    for (const auto& o : app->scene()->objects.objects())
        for (auto* c : o->getComponents<Collider>()) registered += c->isActiveAndEnabled();
    EXPECT_EQ(world().colliderCount(), registered);
}

} // namespace
} // namespace dt::test

namespace dt::test {
namespace {

// A car: a dynamic body with a solid hull and a larger trigger around it, both on children.
TEST_F(PhysicsTest, CarWithSolidAndTriggerChildrenReportsBothKindsToTheCar)
{
    GameObject* car = object("car", {0, 1, 0});
    Body* body = car->addComponent<Body>();
    body->useGravity = false;
    body->freezeRotation = true;
    body->mass = 1200;
    body->velocity = Vec3(5, 0, 0);
    ContactLog* carLog = log(car);
    GameObject* hull = object("hull", {0, 0.2f, 0}, car);
    collider<BoxCollider>(hull)->size = Vec3(4, 1, 2);
    GameObject* bumper = object("bumper", {0, 0, 0}, car);
    collider<BoxCollider>(bumper, true)->size = Vec3(6, 1.5f, 2.5f);
    ContactLog* bumperLog = log(bumper);

    // Beside the hull's path, within the trigger's.
    GameObject* walker = object("walker", {5, 1, 1.15f});
    collider<CapsuleCollider>(walker)->radius = 0.08f;
    ContactLog* walkerLog = log(walker);
    GameObject* wall = object("wall", {9, 1, 0});
    collider<BoxCollider>(wall)->size = Vec3(0.5f, 4, 6);
    ContactLog* wallLog = log(wall);

    step(100);
    // The trigger reached the walker first; the car's object hears it as well as the bumper's.
    auto enters = [](const ContactLog& l, const std::string& other) {
        int n = 0;
        for (const auto& e : l.entries) n += e.what == "enter" && e.other == other;
        return n;
    };
    EXPECT_EQ(enters(*bumperLog, "walker"), 1);
    EXPECT_EQ(enters(*bumperLog, "wall"), 1);   // a trigger touches solids too
    EXPECT_EQ(enters(*carLog, "walker"), 1);
    EXPECT_EQ(enters(*walkerLog, "bumper"), 1);
    for (const auto& e : bumperLog->entries) EXPECT_NE(e.other, "hull");   // never its own body
    EXPECT_EQ(walkerLog->count("collision"), 0);
    // The hull hit the wall with the speed the car had.
    ASSERT_EQ(wallLog->count("collision"), 1);
    Vec3 hit(0.0f);
    for (const auto& e : wallLog->entries)
        if (e.what == "collision") hit = e.relativeVelocity;
    EXPECT_NEAR(hit.x, 5.0f, 1e-3f);
    EXPECT_EQ(carLog->count("collision"), 1);
    EXPECT_LT(car->transform().position().x, 9 - 0.25f - 2 + 0.05f);   // stopped at the wall
}

// A trigger that moves with a body skips that body only while it belongs to it: handed over to
// another body, it meets its first owner like anything else.
TEST_F(PhysicsTest, TriggerHandedToAnotherBodyTouchesItsFirstOwner)
{
    GameObject* a = object("fighterA", {0, 0, 0});
    kinematicBody(a);
    collider<SphereCollider>(a)->radius = 0.5f;
    ContactLog* aLog = log(a);
    GameObject* fist = object("fist", {0, 0, 0}, a);
    collider<SphereCollider>(fist, true)->radius = 0.3f;
    ContactLog* fistLog = log(fist);

    GameObject* b = object("fighterB", {5, 0, 0});
    kinematicBody(b);
    collider<SphereCollider>(b)->radius = 0.5f;
    step(2);
    EXPECT_TRUE(aLog->entries.empty());   // its own fist, inside it

    fist->transform().setParent(b, false);
    fist->transform().localPosition = Vec3(-1.5f, 0, 0);
    b->addComponent<Pusher>()->step = Vec3(-0.1f, 0, 0);
    step(40);   // the fist ends at x = -0.5, through fighterA
    ASSERT_EQ(fistLog->count("enter"), 1);
    EXPECT_EQ(fistLog->entries.front().other, "fighterA");
    EXPECT_EQ(aLog->count("enter"), 1);
}

} // namespace
} // namespace dt::test
