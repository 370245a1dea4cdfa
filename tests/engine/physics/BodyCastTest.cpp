// Bodies under gravity, forces and drag; ray and sphere casts; bad component values.
#include "tests/engine/physics/PhysicsFixture.h"

#include <cmath>
#include <limits>

namespace dt::test {
namespace {

// Each test builds a small scene from objects and colliders, steps it or casts into it, and
// compares the result with a value worked out by hand. The body tests set their fields first, then
// step, since velocities and positions change as the world steps. The cast tests share a trigger
// and a wall made by build(), which has to run after makeApp() because a new app starts without
// them. The validation tests step nothing: they hand component values, or a whole scene text, to
// the registered checks and compare the field paths and reasons that come back.
TEST_F(PhysicsTest, FallingBodiesReachTheTerminalSpeedOfTheDragLawWhateverTheirMass)
{
    // v ← (v + g·step) / (1 + drag·step) settles at g / drag.
    struct Case {
        float drag;
        float mass;
    };
    // Two masses for each drag, so a result that depended on mass would miss its value: drag 0.5
    // settles at 9.81 / 0.5 = 19.62 m/s, drag 5 at 1.962 m/s.
    const Case cases[] = {{0.5f, 1.0f}, {0.5f, 80.0f}, {5.0f, 1.0f}, {5.0f, 0.2f}};
    std::vector<Body*> bodies;
    for (const Case& c : cases) {
        // All four start at the same point. Solid spheres would push one another apart there,
        // which the check of the sideways velocity would notice.
        GameObject* o = object("faller", {0, 100, 0});
        Body* b = o->addComponent<Body>();
        b->drag = c.drag;
        b->mass = c.mass;
        collider<SphereCollider>(o, true);   // a trigger: falls through everything
        bodies.push_back(b);
    }
    // 1500 steps of 0.02 s are 30 s. With drag 0.5 the gap to the terminal speed shrinks by 1 /
    // 1.01 a step, so less than a millionth of it is left; far fewer steps would fail the 0.1 %
    // tolerance.
    step(1500);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        float terminal = 9.81f / cases[i].drag;
        EXPECT_NEAR(bodies[i]->velocity.y, -terminal, terminal * 1e-3f) << "drag " << cases[i].drag << " mass " << cases[i].mass;
        EXPECT_NEAR(bodies[i]->velocity.x, 0.0f, 1e-6f);
    }
}

TEST_F(PhysicsTest, HeavyDragBrakesByItsOwnFactorEachStep)
{
    // A braking car reaches drag 100: each step keeps 1 / (1 + 100 × 0.02) = 1/3 of the speed.
    GameObject* car = object("car", {0, 0, 0});
    Body* b = car->addComponent<Body>();
    b->useGravity = false;
    b->drag = 100;
    b->velocity = Vec3(0, 0, 27);
    collider<BoxCollider>(car);
    step(1);
    EXPECT_NEAR(b->velocity.z, 9.0f, 1e-4f);
    step(1);
    EXPECT_NEAR(b->velocity.z, 3.0f, 1e-4f);
    // The position advances with the speed left after braking: 9 × 0.02 + 3 × 0.02 = 0.24 m.
    // Moving before the drag is applied would give (27 + 9) × 0.02 = 0.72 m.
    EXPECT_NEAR(car->transform().position().z, (9.0f + 3.0f) * 0.02f, 1e-4f);
}

TEST_F(PhysicsTest, ForcesAndTorquesLastOneStep)
{
    GameObject* o = object("crate", {0, 0, 0});
    Body* b = o->addComponent<Body>();
    b->useGravity = false;
    b->mass = 2;
    collider<SphereCollider>(o)->radius = 0.5f;
    b->addForce(Vec3(100, 0, 0));   // 50 m/s² for one step of 0.02 s
    step(1);
    EXPECT_NEAR(b->velocity.x, 1.0f, 1e-4f);
    // A force that was kept instead of cleared would add 1 m/s in each of these three steps and
    // end at 4 m/s.
    step(3);
    EXPECT_NEAR(b->velocity.x, 1.0f, 1e-4f);
    b->addTorque(Vec3(0, 10, 0));
    step(1);
    // A solid sphere of 2 kg and radius 0.5 m has an inertia of 0.4 × 2 × 0.25 = 0.2, so a torque
    // of 10 for one step gives about 1 rad/s. The low bound leaves room for damping.
    EXPECT_GT(b->angularVelocity.y, 0.1f);
    // Kept before the freeze wipes it out, so that the last check can show the zero came from
    // freezing and not from a body that never turned.
    float spin = b->angularVelocity.y;
    // Freezing a body that already spins must stop it within the next step, exactly, not let the
    // spin fade.
    b->freezeRotation = true;
    step(1);
    EXPECT_EQ(b->angularVelocity.y, 0.0f);
    EXPECT_GT(spin, 0.0f);
}

TEST_F(PhysicsTest, GravityComesFromTheSceneSettingsAndBadSettingsWarn)
{
    makeApp(Json::parse(R"({"physics": {"gravity": [0, -1, 0]}})"));
    EXPECT_EQ(world().gravity(), Vec3(0, -1, 0));
    GameObject* o = object("feather", {0, 0, 0});
    Body* b = o->addComponent<Body>();
    b->useGravity = true;
    // 50 steps of 0.02 s make one second, so a gravity of 1 m/s² gives a speed of 1 m/s.
    step(50);
    EXPECT_NEAR(b->velocity.y, -1.0f, 1e-4f);

    // Both values have the wrong type: a string among the numbers, and an integer where a bool is
    // wanted. Each falls back to its default on its own and leaves its own warning, and the app is
    // still made.
    makeApp(Json::parse(R"({"physics": {"gravity": [0, "down", 0], "castsHitTriggers": 1}})"));
    EXPECT_EQ(world().gravity(), Vec3(0, -9.81f, 0));
    EXPECT_EQ(world().castsHitTriggers(), PhysicsSettings::kCastsHitTriggersDefault);
    std::string text = errors.str();
    EXPECT_NE(text.find("/settings/physics/gravity: expected three finite numbers"), std::string::npos) << text;
    EXPECT_NE(text.find("/settings/physics/castsHitTriggers: expected a bool"), std::string::npos) << text;

    // The scene loader runs the same reading as its check of a file's settings.
    auto r = std::make_shared<Registry>();
    registerPhysicsComponents(*r);
    std::vector<std::string> found;
    // Problems are gathered in the order they are reported, which the indexed checks further down
    // rely on.
    auto report = [&](const std::string& where, const std::string& reason) { found.push_back(where + ": " + reason); };
    for (const auto& check : r->settingsChecks()) {
        check(Json::parse(R"({"physics": {"gravity": [0, -9.81, 0], "castsHitTriggers": false}})"), report);
        // Settings without a physics part are no concern of these checks and must pass without a
        // report.
        check(Json::parse(R"({"other": 1})"), report);
    }
    EXPECT_TRUE(found.empty()) << found[0];
    for (const auto& check : r->settingsChecks()) {
        // 1e39 is a valid JSON number but exceeds the largest float, about 3.4e38, so it would
        // turn infinite once stored as a float.
        check(Json::parse(R"({"physics": {"gravity": [0, 1e39, 0]}})"), report);
        // A misspelt key is reported under its own name; if it were passed over, the level would
        // silently run with the default gravity.
        check(Json::parse(R"({"physics": {"gravty": [0, -1, 0]}})"), report);
        check(Json::parse(R"({"physics": 5})"), report);
    }
    // An ASSERT, because the lines below index into the list and must not run when it is shorter.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].rfind("/settings/physics/gravity: expected three finite numbers", 0), 0u) << found[0];
    EXPECT_EQ(found[1].rfind("/settings/physics/gravty: unknown physics setting", 0), 0u) << found[1];
    EXPECT_EQ(found[2], "/settings/physics: expected an object, got an integer");
}

TEST_F(PhysicsTest, DynamicBodiesPileUpOnTheGroundAndTheGameCanTeleportThem)
{
    // The ground's top is at y = 0, so a box with sides of 1 m rests with its centre at 0.5, and
    // one on top of it at 1.5.
    GameObject* ground = object("ground", {0, -0.5f, 0});
    collider<BoxCollider>(ground)->size = Vec3(20, 1, 20);
    GameObject* a = object("a", {0, 0.5f, 0});
    a->addComponent<Body>();
    collider<BoxCollider>(a);
    GameObject* b = object("b", {0, 2.0f, 0});
    b->addComponent<Body>();
    collider<BoxCollider>(b);
    step(150);
    EXPECT_NEAR(a->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(b->transform().position().y, 1.5f, 0.05f);
    // Writing the transform of a simulated body has to move the body itself. Otherwise the next
    // step would put the object back on the pile, at x = 0.
    b->transform().localPosition = Vec3(5, 3, 0);
    step(1);
    EXPECT_NEAR(b->transform().position().x, 5.0f, 1e-3f);
    // From y = 3 the box falls 2.5 m to its rest, which takes about 0.7 s; 100 steps give it 2 s
    // to land and settle.
    step(100);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
}

// Adds a trigger zone with a solid wall behind it on the z axis, so that a ray from the origin
// tells by its distance which of the two stopped it.
class CastTest : public PhysicsTest {
protected:
    // The zone's near face is at z 4.5 and the wall's at 10 − 0.5 = 9.5. Call it once per app: the
    // objects go into the current one, and the two pointers are overwritten.
    void build()
    {
        GameObject* zone = object("zone", {0, 0, 5});
        zoneCollider = collider<BoxCollider>(zone, true);
        GameObject* wall = object("wall", {0, 0, 10});
        wallCollider = collider<BoxCollider>(wall);
        wallCollider->size = Vec3(4, 4, 1);
    }
    // Neither pointer owns its collider, and both are null until build() runs. After makeApp()
    // they still point into the earlier app until build() is called again.
    BoxCollider* zoneCollider = nullptr;
    BoxCollider* wallCollider = nullptr;
};

TEST_F(CastTest, RaysStopAtTriggersUnlessTheSettingSaysOtherwise)
{
    for (bool hitTriggers : {true, false}) {
        SCOPED_TRACE(hitTriggers);
        Json settings = hitTriggers ? Json::object() : Json::parse(R"({"physics": {"castsHitTriggers": false}})");
        makeApp(settings);
        build();
        RaycastHit hit;
        // The direction has length 2 on purpose: the distance must still come out in metres, 4.5
        // and not 2.25. The cast comes before any step, so colliders just added must already be
        // found.
        ASSERT_TRUE(physics::raycast(*app, Vec3(0, 0, 0), Vec3(0, 0, 2), 100, hit));
        float expected = hitTriggers ? 4.5f : 9.5f;
        EXPECT_NEAR(hit.distance, expected, 1e-3f);
        EXPECT_NEAR(hit.point.z, expected, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
        EXPECT_EQ(hit.collider, hitTriggers ? static_cast<Collider*>(zoneCollider) : wallCollider);
        EXPECT_EQ(hit.gameObject, &hit.collider->gameObject());
        // The same ray ended 0.1 m before the face must miss, which shows that the length is a
        // limit in metres as well.
        EXPECT_FALSE(physics::raycast(*app, Vec3(0, 0, 0), Vec3(0, 0, 1), expected - 0.1f, hit));
        // The same once stepped, and from the other side.
        step(1);
        // From this side the wall comes first, its face at z 10.5, so the answer is the same
        // whether or not triggers are hit.
        ASSERT_TRUE(physics::raycast(*app, Vec3(0, 0, 20), Vec3(0, 0, -1), 100, hit));
        EXPECT_EQ(hit.collider, wallCollider);
        EXPECT_NEAR(hit.normal.z, 1.0f, 1e-3f);
    }
}

TEST_F(CastTest, RaysMeetTheTopOfAVeryLargeGroundWhereItIs)
{
    // A city's ground box is kilometres wide; a wheel's ray must still land on its top face.
    GameObject* ground = object("ground", {0, -0.5f, 0});
    collider<BoxCollider>(ground)->size = Vec3(3000, 1, 3000);
    RaycastHit hit;
    // Points at the centre, slightly off it and far out, all within the half width of 1500 m. An
    // error that grows with the size of the box or the distance from its centre would exceed the 1
    // mm tolerance.
    for (float x : {0.0f, 7.3f, 420.0f, -1234.5f}) {
        SCOPED_TRACE(x);
        ASSERT_TRUE(world().raycast(Vec3(x, 2, 3.1f), Vec3(0, -1, 0), 10, hit));
        EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    }
}

// A wheel's ray is short beside the box it stands on: a strip of ground 900 m long, met by rays of
// 0.6 m along its whole length, on it and off it, and by rays into boxes turned about.
TEST_F(CastTest, ShortRaysMeetALongBoxAndTurnedBoxesExactly)
{
    // The strip runs in z from 400 − 450 = −50 to 850 and in x from −30 to 30. The cases at z
    // 849.9 and x −29.9 are therefore 0.1 m inside its edges, and z 851 is 1 m beyond.
    GameObject* ground = object("ground", {0, -0.5f, 400});
    collider<BoxCollider>(ground)->size = Vec3(60, 1, 900);
    GameObject* turned = object("turned", {100, 2, 0});
    turned->transform().localRotation = glm::angleAxis(glm::radians(30.0f), Vec3(0, 0, 1));
    collider<BoxCollider>(turned)->size = Vec3(2, 2, 2);
    struct Case {
        Vec3 from, dir;
        float length;
        bool hits;
        float distance;
        Vec3 normal;
    };
    // Both long rays aim at the centre of the turned cube, whose half side is 1. They cross the
    // tilted face 1 / cos 30° = 1.155 m before the centre, which gives distances of 3 − 1.155 =
    // 1.845 and 5 − 1.155 = 3.845.
    const float slant = 1.0f / std::cos(glm::radians(30.0f));   // down through the face turned 30°
    const Case cases[] = {
        {{1.1f, 0.4f, 50}, {0, -1, 0}, 0.6f, true, 0.4f, {0, 1, 0}},
        {{1.1f, 0.4f, 200}, {0, -1, 0}, 0.6f, true, 0.4f, {0, 1, 0}},
        {{-29.9f, 0.4f, 334}, {0, -1, 0}, 0.6f, true, 0.4f, {0, 1, 0}},
        {{1.1f, 0.4f, 849.9f}, {0, -1, 0}, 0.6f, true, 0.4f, {0, 1, 0}},
        {{1.1f, 0.4f, 851}, {0, -1, 0}, 0.6f, false, 0, {}},   // past its end
        {{1.1f, 0.4f, 300}, {0, -1, 0}, 0.39f, false, 0, {}},  // short of it
        {{100, 5, 0}, {0, -1, 0}, 10, true, 3 - slant, glm::angleAxis(glm::radians(30.0f), Vec3(0, 0, 1)) * Vec3(0, 1, 0)},
        {{95, 2, 0}, {1, 0, 0}, 10, true, 5 - slant, glm::angleAxis(glm::radians(30.0f), Vec3(0, 0, 1)) * Vec3(-1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << " " << c.from.y << " " << c.from.z);
        RaycastHit hit;
        ASSERT_EQ(world().raycast(c.from, c.dir, c.length, hit), c.hits);
        if (!c.hits) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        // For two unit vectors a dot product within 1e-4 of 1 means that they differ by less than
        // about 0.8°.
        EXPECT_NEAR(glm::dot(hit.normal, c.normal), 1.0f, 1e-4f);
        // The point and the distance must describe the same place on the ray, since callers may
        // use either.
        EXPECT_NEAR(glm::length(hit.point - (c.from + c.dir * hit.distance)), 0.0f, 1e-4f);
    }
}

TEST_F(CastTest, BadCastArgumentsHitNothing)
{
    // With the zone and the wall in the way of a proper cast along z, a miss below is due to the
    // bad argument and not to an empty world.
    build();
    RaycastHit hit;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(world().raycast(Vec3(0), Vec3(0), 100, hit));
    EXPECT_FALSE(world().raycast(Vec3(0), Vec3(0, 0, 1), nan, hit));
    EXPECT_FALSE(world().raycast(Vec3(nan, 0, 0), Vec3(0, 0, 1), 100, hit));
    EXPECT_FALSE(world().sphereCast(Vec3(0), -1, Vec3(0, 0, 1), 100, hit));
    // Infinity, unlike NaN, is a valid length and means a ray without an end.
    EXPECT_TRUE(world().raycast(Vec3(0), Vec3(0, 0, 1), std::numeric_limits<float>::infinity(), hit));
}

TEST_F(CastTest, ThinSphereCastTouchesAPoleThatARayMisses)
{
    GameObject* pole = object("pole", {0.12f, 0, 5});
    auto* box = collider<BoxCollider>(pole);
    // The pole spans x 0.07 to 0.17, so a ray at x 0 passes 7 cm beside it while a sphere of
    // radius 0.1 overlaps its edge.
    box->size = Vec3(0.1f, 4, 0.1f);
    RaycastHit hit;
    EXPECT_FALSE(world().raycast(Vec3(0), Vec3(0, 0, 1), 100, hit));
    ASSERT_TRUE(world().sphereCast(Vec3(0), 0.1f, Vec3(0, 0, 1), 100, hit));
    EXPECT_EQ(hit.collider, box);
    // The sphere meets the pole's near edge at x 0.07: its centre stops sqrt(0.1² − 0.07²) short
    // (a little later, as the collision margin rounds the pole's edges).
    EXPECT_NEAR(hit.distance, 4.95f - std::sqrt(0.01f - 0.0049f), 0.01f);
    EXPECT_NEAR(hit.point.x, 0.075f, 0.006f);
    // Contact comes at about 4.95 − 0.071 = 4.879 m, so a sweep of 4.8 m ends just before it.
    EXPECT_FALSE(world().sphereCast(Vec3(0), 0.1f, Vec3(0, 0, 1), 4.8f, hit));
}

// A sphere swept past a shape's side meets it when it passes less than its radius from it, and
// not when it passes a little more: a box's face, a capsule and a body's part off its centre.
TEST_F(CastTest, SweptSpheresGrazingAShapesSideMeetItWithinTheirRadius)
{
    GameObject* wall = object("wall", {1, 0, 5});
    collider<BoxCollider>(wall)->size = Vec3(1, 4, 1);   // its near face at x 0.5
    GameObject* post = object("post", {-1, 10, 5});
    auto* postCapsule = collider<CapsuleCollider>(post);  // standing, radius 0.5: its side at x -0.5
    postCapsule->radius = 0.5f;
    postCapsule->height = 4;
    // The cart has a body but no collider on its own object. Its only shape sits on a child 1.5 m
    // to the side, so a sweep that took the body's origin for the shape's place would get both of
    // its cases wrong.
    GameObject* cart = object("cart", {0, 20, 5});
    kinematicBody(cart);
    GameObject* side = object("side", {1.5f, 0, 0}, cart);   // its near face at x 1
    collider<BoxCollider>(side);
    struct Case {
        Vec3 from;   // the sweep runs along z, with a radius of 0.3
        // Name of the object that must be met, or null when the sweep must pass by.
        const char* meets;
    };
    // Each pair lies 5 mm either side of touching. For the wall, 0.5 − 0.205 = 0.295 is less than
    // the radius of 0.3 and meets it, while 0.5 − 0.195 = 0.305 passes. The heights 0, 10 and 20
    // keep the three shapes out of one another's sweeps.
    const Case cases[] = {
        {{0.205f, 0, 0}, "wall"}, {{0.195f, 0, 0}, nullptr},  {{-0.205f, 10, 0}, "post"},
        {{-0.195f, 10, 0}, nullptr}, {{0.705f, 20, 0}, "side"}, {{0.695f, 20, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << " " << c.from.y);
        RaycastHit hit;
        const bool met = world().sphereCast(c.from, 0.3f, Vec3(0, 0, 1), 30, hit);
        if (!c.meets) {
            EXPECT_FALSE(met) << hit.gameObject->name();
            continue;
        }
        ASSERT_TRUE(met);
        EXPECT_EQ(hit.gameObject->name(), c.meets);
    }
}

TEST_F(CastTest, CastsFindCollidersOfBodiesAndCanIgnoreOne)
{
    GameObject* car = object("car", {0, 0, 5});
    Body* body = kinematicBody(car);
    // The colliders sit on children while the body is on the parent: a hit must name the child's
    // collider and object, yet report the parent's body.
    GameObject* hull = object("hull", {0, 0, 0}, car);
    auto* hullBox = collider<BoxCollider>(hull);
    GameObject* roof = object("roof", {0, 1, 0}, car);
    collider<BoxCollider>(roof);
    GameObject* wall = object("wall", {0, 0, 10});
    auto* wallBox = collider<BoxCollider>(wall);
    RaycastHit hit;
    ASSERT_TRUE(world().raycast(Vec3(0), Vec3(0, 0, 1), 100, hit));
    EXPECT_EQ(hit.collider, hullBox);
    EXPECT_EQ(hit.body, body);
    ASSERT_TRUE(world().raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 100, hit));
    EXPECT_EQ(hit.gameObject, roof);
    // Ignoring a body leaves out the colliders on its children too, so the sweep goes through the
    // hull and reaches the wall.
    CastFilter ignoreCar{body, nullptr};
    ASSERT_TRUE(world().sphereCast(Vec3(0), 0.2f, Vec3(0, 0, 1), 100, hit, ignoreCar));
    EXPECT_EQ(hit.collider, wallBox);
}

TEST(PhysicsValidation, BadSizesAndMassesAreRefusedWithTheirField)
{
    auto r = std::make_shared<Registry>();
    registerPhysicsComponents(*r);
    // typeid on a reference to a polymorphic object gives its actual type, so one helper finds the
    // right entry for every kind of component. The result is a list of pairs, field name and
    // reason.
    auto problems = [&](Component& c) { return r->find(std::type_index(typeid(c)))->validate(c); };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case {
        // A factory rather than a component, so that one table can hold different types and each
        // case gets a fresh object owned by the loop.
        std::function<std::unique_ptr<Component>()> make;
        std::string field;   // "" when the component is fine
    };
    auto box = [](Vec3 size, Vec3 center = Vec3(0)) {
        // Captures by copy because the inner function is called from the table, long after the
        // helper's parameters are gone.
        return [=] {
            auto c = std::make_unique<BoxCollider>();
            c->size = size;
            c->center = center;
            return std::unique_ptr<Component>(std::move(c));
        };
    };
    auto sphere = [](float radius) {
        return [=] {
            auto c = std::make_unique<SphereCollider>();
            c->radius = radius;
            return std::unique_ptr<Component>(std::move(c));
        };
    };
    auto capsule = [](float radius, float height, int direction = 1) {
        return [=] {
            auto c = std::make_unique<CapsuleCollider>();
            c->radius = radius;
            c->height = height;
            c->direction = direction;
            return std::unique_ptr<Component>(std::move(c));
        };
    };
    auto body = [](float mass, bool kinematic, float drag = 0) {
        return [=] {
            auto c = std::make_unique<Body>();
            c->mass = mass;
            c->kinematic = kinematic;
            c->drag = drag;
            return std::unique_ptr<Component>(std::move(c));
        };
    };
    // Each bad case breaks one field and leaves the others valid, so exactly one problem is
    // expected. A mass of 0 appears twice: it is allowed for a kinematic body and refused for a
    // dynamic one.
    const Case cases[] = {
        {box(Vec3(1)), ""},
        {box(Vec3(0, 1, 1)), "size"},
        {box(Vec3(1, -2, 1)), "size"},
        {box(Vec3(1, inf, 1)), "size"},
        {box(Vec3(1), Vec3(nan, 0, 0)), "center"},
        {sphere(0.5f), ""},
        {sphere(0), "radius"},
        {sphere(-1), "radius"},
        {sphere(nan), "radius"},
        {capsule(0.5f, 2), ""},
        {capsule(0.5f, 0), "height"},
        {capsule(-0.5f, 2), "radius"},
        {capsule(0.5f, 2, 3), "direction"},
        {body(1, false), ""},
        {body(0, true), ""},
        {body(0, false), "mass"},
        {body(-3, false), "mass"},
        {body(1, false, -1), "drag"},
        {body(1, false, 100), ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto c = cases[i].make();
        auto found = problems(*c);
        if (cases[i].field.empty()) {
            EXPECT_TRUE(found.empty()) << "case " << i << ": " << (found.empty() ? "" : found[0].second);
        } else {
            // Stops here when nothing was found, as the next lines read the first entry. More than
            // one entry would mean that a valid field was blamed too.
            ASSERT_EQ(found.size(), 1u) << "case " << i;
            EXPECT_EQ(found[0].first, cases[i].field) << "case " << i;
            EXPECT_FALSE(found[0].second.empty());
        }
    }
}

} // namespace
} // namespace dt::test

namespace dt::test {
namespace {

TEST_F(CastTest, CastsStartingInsideAColliderPassOverIt)
{
    // The room reaches 2 m from the origin on each side, so both casts start within it. It is a
    // trigger, which by default does stop a ray from outside; here it is passed over because of
    // where the casts begin.
    GameObject* room = object("room", {0, 0, 0});
    collider<BoxCollider>(room, true)->size = Vec3(4.0f);
    GameObject* wall = object("wall", {0, 0, 10});
    auto* wallBox = collider<BoxCollider>(wall);
    RaycastHit hit;
    ASSERT_TRUE(world().raycast(Vec3(0), Vec3(0, 0, 1), 100, hit));
    EXPECT_EQ(hit.collider, wallBox);
    ASSERT_TRUE(world().sphereCast(Vec3(0), 0.2f, Vec3(0, 0, 1), 100, hit));
    EXPECT_EQ(hit.collider, wallBox);
}

} // namespace
} // namespace dt::test

#include "engine/SceneLoader.h"

namespace dt::test {
namespace {

TEST(PhysicsValidation, TheSceneLoaderRefusesBadPhysicsWithPlaceAndReason)
{
    auto r = std::make_shared<Registry>();
    registerPhysicsComponents(*r);
    App app(r);
    // The faults are spread over the settings and three objects, so the test also shows that
    // loading goes on after a problem and collects the rest.
    const char* text = R"({
      "settings": { "physics": { "gravity": [0, "down", 0] } },
      "objects": [
        { "id": "crate", "components": [ { "type": "Body", "mass": 0 }, { "type": "BoxCollider", "size": [1, 0, 1] } ] },
        { "id": "ball", "components": [ { "type": "SphereCollider", "radius": -0.5, "center": [0, 1e39, 0] } ] },
        { "id": "hero", "components": [ { "type": "CharacterMover", "isGrounded": false } ] }
      ] })";
    SceneLoadResult result = loadSceneText(app, text, "bad.json", 0);
    // One problem is enough to get no scene at all, not one with the bad parts left out.
    EXPECT_EQ(result.scene, nullptr);
    std::vector<std::string> texts;
    for (const auto& p : result.problems) texts.push_back(p.text());
    // Compares only the start of each text, so a message may go on with further detail after the
    // expected part.
    auto has = [&](const std::string& start) {
        for (const auto& t : texts)
            if (t.rfind(start, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(has("bad.json: /settings/physics/gravity: expected three finite numbers"));
    EXPECT_TRUE(has("bad.json: /objects/0/components/0/mass: must be positive for a body that is not kinematic"));
    EXPECT_TRUE(has("bad.json: /objects/0/components/1/size: every side must be a positive number"));
    // Only the place is checked here. The number 1e39 is beyond the range of a float, and the
    // field is named by its path.
    EXPECT_TRUE(has("bad.json: /objects/1/components/0/center:"));
    EXPECT_TRUE(has("bad.json: /objects/2/components/0/isGrounded: read-only"));
    std::string all;
    for (const auto& t : texts) all += t + "\n";
    // The ball's bad centre stops its reading, so its radius is not judged as well.
    EXPECT_EQ(texts.size(), 5u) << all;
}

} // namespace
} // namespace dt::test
