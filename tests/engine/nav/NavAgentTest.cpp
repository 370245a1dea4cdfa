// The navigation mesh from a level's static colliders, and agents walking on it by themselves.
#include "tests/engine/nav/NavFixture.h"

#include <cmath>
#include <functional>

namespace dt::test {
namespace {

// Runs until the agent stops moving (or the step budget is spent); calls `each` after every step.
void walkUntilStill(NavTest& t, NavAgent* a, int maxSteps, const std::function<void()>& each = {})
{
    Vec3 last = a->transform().position();
    int still = 0;
    for (int i = 0; i < maxSteps && still < 10; ++i) {
        t.app->frame();
        if (each) each();
        Vec3 now = a->transform().position();
        still = glm::length(now - last) < 1e-5f ? still + 1 : 0;
        last = now;
    }
}

TEST_F(NavTest, APathAroundAWallIsLongerThanTheStraightLineAndTheAgentWalksIt)
{
    ground();
    building("wall", 0, 0, {20, 4, 1});   // from x = -10 to 10, across the way
    NavAgent* a = agent("walker", {0, 0, -5});
    load();
    ASSERT_TRUE(nav().hasMesh());

    std::vector<Vec3> corners;
    ASSERT_TRUE(nav().findPath({0, 0, -5}, {0, 0, 5}, corners));
    const float along = NavigationWorld::pathLength(corners);
    // Round one end of the wall and back: at least 2·√(10² + 5²) ≈ 22.4 m for 10 m straight.
    EXPECT_GT(along, 22.0f);
    EXPECT_LT(along, 25.0f);

    a->setDestination({0, 0, 5});
    EXPECT_TRUE(a->hasPath());
    EXPECT_NEAR(a->remainingDistance(), along, 0.3f);
    EXPECT_GT(a->remainingDistance(), 20.0f);

    bool throughWall = false;
    walkUntilStill(*this, a, 1000, [&] {
        Vec3 p = a->transform().position();
        if (std::abs(p.x) < 10.0f && std::abs(p.z) < 0.5f) throughWall = true;
    });
    EXPECT_FALSE(throughWall);
    EXPECT_LT(flatDistance(a->transform().position(), {0, 0, 5}), 0.05f);
    EXPECT_NEAR(a->remainingDistance(), 0.0f, 0.01f);
    EXPECT_EQ(a->desiredVelocity(), Vec3(0.0f));
}

TEST_F(NavTest, AnAgentWalksAroundABuildingAtItsSpeedAndStopsWithinItsStoppingDistance)
{
    ground();
    building("block", 0, 0, {8, 6, 8});
    NavAgent* a = agent("walker", {0, 0, -10});
    a->gameObject().addComponent<Body>()->kinematic = true;   // moved by its agent, not by physics
    a->speed = 2.0f;
    a->stoppingDistance = 1.5f;
    load();

    a->setDestination({0, 0, 10});
    const float start = a->remainingDistance();
    EXPECT_GT(start, 21.0f);   // longer than the 20 m straight through the block
    EXPECT_NEAR(glm::length(a->desiredVelocity()), 2.0f, 1e-4f);

    step(50);   // one second
    EXPECT_NEAR(start - a->remainingDistance(), 2.0f, 0.1f);

    bool inside = false;
    walkUntilStill(*this, a, 1500, [&] {
        Vec3 p = a->transform().position();
        if (std::abs(p.x) < 4.0f && std::abs(p.z) < 4.0f) inside = true;
    });
    EXPECT_FALSE(inside);
    EXPECT_LE(a->remainingDistance(), 1.5f + 1e-3f);
    EXPECT_GT(a->remainingDistance(), 1.4f);   // stopped there, not at the destination
    EXPECT_EQ(a->desiredVelocity(), Vec3(0.0f));
    EXPECT_NEAR(a->transform().position().y, 0.0f, 0.15f);
    // It faces the way it walked: towards the destination at the end.
    EXPECT_GT(glm::dot(a->transform().forward(), glm::normalize(Vec3(0, 0, 10) - a->transform().position())), 0.5f);
}

TEST_F(NavTest, SpeedZeroStopsAnAgentAtOnceAndItWalksOnWhenGivenSpeedAgain)
{
    ground();
    NavAgent* a = agent("walker", {0, 0, -10});
    a->speed = 0.0f;
    load();
    a->setDestination({0, 0, 10});
    step(50);
    EXPECT_NEAR(a->transform().position().z, -10.0f, 1e-4f);
    EXPECT_EQ(a->desiredVelocity(), Vec3(0.0f));
    EXPECT_NEAR(a->remainingDistance(), 20.0f, 0.1f);   // it knows the way, it just stands

    a->speed = 3.0f;
    step(50);
    EXPECT_NEAR(a->transform().position().z, -7.0f, 0.05f);
    a->speed = 0.0f;
    step(1);   // the step that reads the new speed
    const Vec3 stopped = a->transform().position();
    step(50);
    EXPECT_LT(glm::length(a->transform().position() - stopped), 1e-5f);
}

TEST_F(NavTest, ADestinationInsideABuildingIsReachedAtTheNearestWalkablePoint)
{
    ground();
    building("block", 0, 0, {10, 10, 10});   // roof out of reach
    NavAgent* a = agent("walker", {0, 0, -15});
    load();

    // 2 m inside the south wall: the nearest ground is in front of that wall, one radius out.
    a->setDestination({0, 0, -3});
    const Vec3 reachable(0, 0, -5.0f - nav().settings().agentRadius);
    EXPECT_LT(flatDistance(a->destination(), reachable), 0.3f);
    walkUntilStill(*this, a, 1000);
    EXPECT_LT(flatDistance(a->transform().position(), reachable), 0.3f);
    EXPECT_NEAR(a->remainingDistance(), 0.0f, 0.01f);

    // The same for a query, and for a point far out off the mesh.
    Vec3 near(0.0f);
    ASSERT_TRUE(nav().nearestPoint({0, 0, -3}, near));
    EXPECT_LT(flatDistance(near, reachable), 0.3f);
    ASSERT_TRUE(nav().nearestPoint({100, 0, 0}, near));
    EXPECT_NEAR(near.x, 20.0f - nav().settings().agentRadius, 0.3f);
}

TEST_F(NavTest, DestinationsSetWhileRunningAreWalkedToAndAStandingAgentStaysPut)
{
    ground();
    NavAgent* a = agent("walker", {5, 0, 5});
    load();
    step(20);
    EXPECT_FALSE(a->hasPath());
    EXPECT_LT(flatDistance(a->transform().position(), {5, 0, 5}), 1e-4f);
    EXPECT_EQ(a->remainingDistance(), 0.0f);

    // Through the registered field, as a scenario's `set` does.
    const FieldInfo* f = registry->find("NavAgent")->field("destination");
    ASSERT_NE(f, nullptr);
    struct NoContext : FieldContext {
        GameObject* findObject(std::string_view) override { return nullptr; }
        TemplateRef findTemplate(std::string_view) override { return nullptr; }
        ClipRef findClip(std::string_view) override { return nullptr; }
        SpriteRef findSprite(std::string_view) override { return nullptr; }
        const Registry& registry() override { return *reg; }
        void error(const std::string&, const std::string& reason) override { ADD_FAILURE() << reason; }
        const Registry* reg = nullptr;
    } ctx;
    ctx.reg = registry.get();
    ASSERT_TRUE(f->load(a, Json::array({-5, 0, 5}), ctx, ""));
    EXPECT_NEAR(a->remainingDistance(), 10.0f, 0.05f);
    walkUntilStill(*this, a, 500);
    EXPECT_LT(flatDistance(a->transform().position(), {-5, 0, 5}), 0.05f);

    // Moved by someone else, it walks on from where it was put.
    a->transform().setPosition({0, 0, -5});
    a->setDestination({0, 0, -8});
    walkUntilStill(*this, a, 500);
    EXPECT_LT(flatDistance(a->transform().position(), {0, 0, -8}), 0.05f);

    a->resetPath();
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->desiredVelocity(), Vec3(0.0f));
}

TEST_F(NavTest, ADisabledAgentStandsAndWalksOnWhenEnabledAndADestroyedOneIsForgotten)
{
    ground();
    NavAgent* a = agent("walker", {0, 0, -10});
    NavAgent* gone = agent("gone", {5, 0, -10});
    load();
    a->setDestination({0, 0, 10});
    gone->setDestination({5, 0, 10});
    step(25);
    const Vec3 at = a->transform().position();
    EXPECT_GT(at.z, -9.0f);

    a->setEnabled(false);
    app->destroy(gone);
    step(25);
    EXPECT_LT(glm::length(a->transform().position() - at), 1e-5f);
    EXPECT_EQ(a->desiredVelocity(), Vec3(0.0f));
    EXPECT_EQ(nav().agentCount(), 0u);

    a->setEnabled(true);
    walkUntilStill(*this, a, 1000);
    EXPECT_LT(flatDistance(a->transform().position(), {0, 0, 10}), 0.05f);
}

TEST_F(NavTest, OnlyEnabledSolidStaticCollidersOfActiveObjectsMakeGround)
{
    struct Case {
        const char* what;
        std::function<void(NavTest&, GameObject*)> spoil;
    };
    const Case cases[] = {
        {"a trigger", [](NavTest&, GameObject* g) { g->getComponent<BoxCollider>()->isTrigger = true; }},
        {"on a body", [](NavTest&, GameObject* g) { g->addComponent<Body>()->kinematic = true; }},
        {"disabled", [](NavTest&, GameObject* g) { g->getComponent<BoxCollider>()->setEnabled(false); }},
        {"inactive", [](NavTest&, GameObject* g) { g->setActive(false); }},
    };
    for (const Case& c : cases) {
        SetUp();
        GameObject* g = ground();
        c.spoil(*this, g);
        NavAgent* a = agent("walker", {0, 0, 0});
        load();
        EXPECT_FALSE(nav().hasMesh()) << c.what;
        a->setDestination({5, 0, 5});
        step(20);
        EXPECT_LT(flatDistance(a->transform().position(), {0, 0, 0}), 1e-5f) << c.what;
        EXPECT_EQ(a->desiredVelocity(), Vec3(0.0f)) << c.what;
        EXPECT_FALSE(a->isOnNavMesh()) << c.what;
    }
    // A character's own capsule, on no body, is no obstacle: the ground under it stays whole.
    SetUp();
    ground();
    NavFollower* f = follower("enemy", {3, 0, 3});
    f->gameObject().addComponent<CapsuleCollider>()->center = Vec3(0, 1, 0);
    GameObject* prop = object("prop", {-3, 0, -3});
    prop->addComponent<NavAgent>();
    prop->addComponent<BoxCollider>()->size = Vec3(2, 2, 2);
    load();
    for (const Vec3& p : {Vec3(3, 0, 3), Vec3(-3, 0, -3)}) {
        Vec3 near(0.0f);
        ASSERT_TRUE(nav().nearestPoint(p, near));
        EXPECT_LT(flatDistance(near, p), 0.01f);
    }
    // And with nothing at all.
    SetUp();
    NavAgent* a = agent("walker", {0, 0, 0});
    load();
    EXPECT_FALSE(nav().hasMesh());
    a->setDestination({5, 0, 5});
    step(5);
    EXPECT_EQ(a->transform().position(), Vec3(0.0f));
    EXPECT_EQ(errors.str(), "");
}

TEST_F(NavTest, ObstaclesOfEveryShapeAreBuiltInWorldSpace)
{
    struct Case {
        const char* what;
        std::function<void(NavTest&)> place;
    };
    const Case cases[] = {
        {"rotated box",
         [](NavTest& t) {
             GameObject* b = t.building("box", 0, 0, {6, 4, 6});
             b->transform().setEulerAngles({0, 45, 0});
         }},
        {"scaled box",
         [](NavTest& t) {
             GameObject* b = t.building("box", 0, 0, {1, 1, 1});
             b->transform().localPosition.y = 2;
             b->transform().localScale = Vec3(6, 4, 6);
         }},
        {"sphere",
         [](NavTest& t) {
             GameObject* s = t.object("ball", {0, 1, 0});
             s->addComponent<SphereCollider>()->radius = 1.5f;
             s->transform().localScale = Vec3(2.0f);
         }},
        {"capsule",
         [](NavTest& t) {
             GameObject* s = t.object("pillar", {0, 3, 0});
             auto* c = s->addComponent<CapsuleCollider>();
             c->radius = 3.0f;
             c->height = 8.0f;
         }},
        {"child of a scaled parent",
         [](NavTest& t) {
             GameObject* parent = t.object("block", {0, 0, 0});
             parent->transform().localScale = Vec3(3, 1, 3);
             GameObject* child = t.scene->objects.create("part", parent);
             child->transform().localPosition = Vec3(0, 2, 0);
             child->addComponent<BoxCollider>()->size = Vec3(2, 4, 2);
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        ground();
        c.place(*this);
        load();
        ASSERT_TRUE(nav().hasMesh()) << c.what;
        std::vector<Vec3> corners;
        ASSERT_TRUE(nav().findPath({0, 0, -8}, {0, 0, 8}, corners)) << c.what;
        // Each obstacle is about 6 m across: the way round is clearly longer than 16 m.
        EXPECT_GT(NavigationWorld::pathLength(corners), 16.5f) << c.what;
        EXPECT_GE(corners.size(), 3u) << c.what;
    }
    // A ground made of a scaled, rotated box reaches as far as its scale says.
    SetUp();
    GameObject* g = ground(10, 10);
    g->transform().localScale = Vec3(4, 1, 4);
    g->transform().setEulerAngles({0, 90, 0});
    load();
    Vec3 near(0.0f);
    ASSERT_TRUE(nav().nearestPoint({18, 0, 18}, near));
    EXPECT_LT(flatDistance(near, {18, 0, 18}), 1.0f);
}

TEST_F(NavTest, AnAgentKeptAcrossASceneLoadWalksOnTheNextScenesMesh)
{
    ground();
    NavAgent* a = agent("walker", {0, 0, 0});
    load();
    app->dontDestroyOnLoad(a->gameObject());
    ASSERT_TRUE(a->isOnNavMesh());

    begin();
    ground(20, 20);
    building("block", 5, 0, {2, 2, 2});
    load();   // the first mesh is gone with its scene
    EXPECT_TRUE(a->isOnNavMesh());
    a->setDestination({8, 0, 0});
    EXPECT_GT(a->remainingDistance(), 8.0f);
    walkUntilStill(*this, a, 1000);
    EXPECT_LT(flatDistance(a->transform().position(), {8, 0, 0}), 0.05f);
}

} // namespace
} // namespace dt::test
