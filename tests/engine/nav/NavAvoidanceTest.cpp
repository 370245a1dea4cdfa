// Agents keeping apart: the crowd bends what each agent's path wants around the others.
#include "tests/engine/nav/NavFixture.h"

#include "engine/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dt::test {
namespace {

// Two characters touch when their centres are 2 × 0.3 = 0.6 m apart; the tests allow 0.05 m of
// overlap, so 0.55 m passes.
constexpr float kRadius = 0.3f;   // the levels' characters

// Hides NavTest::character, so a test that wants the fixture's own stopping distance has to name
// NavTest explicitly.
class AvoidanceTest : public NavTest {
public:
    // One walking to the point itself.
    NavFollower* character(const std::string& name, const Vec3& pos)
    {
        // The qualified name is needed: a plain call would find this method again and recurse
        // without end.
        NavFollower* f = NavTest::character(name, pos);
        f->gameObject().getComponent<NavAgent>()->stoppingDistance = 0.0f;
        return f;
    }
    // The smallest distance over all pairs; with fewer than two objects it stays INFINITY, which
    // passes a "not closer than" check.
    static float closest(const std::vector<GameObject*>& os)
    {
        float best = INFINITY;
        // Starting j after i visits each pair once and keeps an object from being measured against
        // itself, which would give 0. Four objects make 6 pairs, eight make 28.
        for (std::size_t i = 0; i < os.size(); ++i)
            for (std::size_t j = i + 1; j < os.size(); ++j)
                best = std::min(best, flatDistance(os[i]->transform().position(), os[j]->transform().position()));
        return best;
    }
};

TEST_F(AvoidanceTest, FollowersSentToOnePointEndApartAndStandThere)
{
    for (int count : {4, 8}) {
        SCOPED_TRACE(std::to_string(count) + " followers");
        begin();
        ground();
        GameObject* goal = object("goal", {0, 0, 0});
        std::vector<GameObject*> them;
        for (int i = 0; i < count; ++i) {
            // Round the point, 8.5 m out, all arriving together.
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count) + 0.785398f;
            // The start angles are spread evenly from 45°: with four followers they are 45°, 135°,
            // 225° and 315°, and the first stands at about (6.01, 0, 6.01).
            NavFollower* f = character("f" + std::to_string(i), {8.5f * std::cos(a), 0, 8.5f * std::sin(a)});
            f->target = goal;
            them.push_back(&f->gameObject());
        }
        load();
        float closestLate = INFINITY;
        for (int i = 0; i < 750; ++i) {
            step();
            // The first 500 steps are left for walking in and sorting out places; only the last
            // 250 count towards the spacing.
            if (i >= 500) closestLate = std::min(closestLate, closest(them));
        }
        std::vector<Vec3> at;
        for (GameObject* o : them) at.push_back(o->transform().position());
        // Positions are noted before these extra steps, so that moved measures drift after
        // settling and not the arrival.
        step(50);
        float moved = 0, farthest = 0;
        for (std::size_t i = 0; i < them.size(); ++i) {
            moved = std::max(moved, flatDistance(them[i]->transform().position(), at[i]));
            farthest = std::max(farthest, flatDistance(them[i]->transform().position(), {0, 0, 0}));
        }
        EXPECT_GE(closestLate, 2 * kRadius - 0.05f);
        // The limit grows with the crowd: 4 × 0.3 + 0.2 = 1.4 m for four followers, 6 × 0.3 + 0.2
        // = 2.0 m for eight.
        EXPECT_LT(farthest, (count == 4 ? 4 : 6) * kRadius + 0.2f);   // a tight group round the point
        EXPECT_LT(moved, 0.02f);                                      // standing, not jostling
        for (GameObject* o : them) EXPECT_EQ(o->getComponent<NavAgent>()->desiredVelocity(), Vec3(0.0f)) << o->name();
    }
}

// Both walkers share the line z = 0 in opposite directions, so without avoidance they must meet.
// The "off" case proves that they do, which gives the spacing checks of the other cases their
// meaning.
TEST_F(AvoidanceTest, HeadOnWalkersPassSideBySideAndBothArrive)
{
    struct Case {
        const char* avoidance;
        bool followers;
    };
    for (const Case& c : {Case{"medium", false}, Case{"medium", true}, Case{"off", false}}) {
        SCOPED_TRACE(std::string(c.avoidance) + (c.followers ? " followers" : " self-moving agents"));
        begin({{"avoidance", c.avoidance}});
        ground();
        GameObject* west = object("westGoal", {-8, 0, 0});
        GameObject* east = object("eastGoal", {8, 0, 0});
        GameObject *a = nullptr, *b = nullptr;
        if (c.followers) {
            NavFollower* fa = character("a", {-8, 0, 0});
            NavFollower* fb = character("b", {8, 0, 0});
            fa->target = east;
            fb->target = west;
            a = &fa->gameObject();
            b = &fb->gameObject();
        } else {
            a = &agent("a", {-8, 0, 0})->gameObject();
            b = &agent("b", {8, 0, 0})->gameObject();
            // At 2 m/s the 16 m take 8 s, or 400 of the 750 steps at 50 a second, which leaves
            // time for stepping aside.
            a->getComponent<NavAgent>()->speed = 2.0f;
            b->getComponent<NavAgent>()->speed = 2.0f;
        }
        load();
        // Followers were given their targets above. Destinations are set only now because they are
        // looked up on the mesh, which comes with load().
        if (!c.followers) {
            a->getComponent<NavAgent>()->setDestination({8, 0, 0});
            b->getComponent<NavAgent>()->setDestination({-8, 0, 0});
        }
        // The characters have the levels' radius, while a bare agent goes by the mesh settings, so
        // the allowed spacing differs between the cases.
        const float r = c.followers ? kRadius : nav().settings().agentRadius;
        float closestEver = INFINITY, aside = 0;
        for (int i = 0; i < 750; ++i) {
            step();
            closestEver = std::min(closestEver, closest({a, b}));
            // Start and goal both lie at z = 0, so any z is a sideways step.
            aside = std::max(aside, std::abs(a->transform().position().z));
        }
        EXPECT_LT(flatDistance(a->transform().position(), {8, 0, 0}), 0.15f);
        EXPECT_LT(flatDistance(b->transform().position(), {-8, 0, 0}), 0.15f);
        if (std::string(c.avoidance) == "off") {
            // Each walks its straight path as if alone, through the other.
            EXPECT_LT(closestEver, 0.1f);
            // Exactly zero, with no tolerance: when avoidance is off nothing may bend the path
            // even slightly.
            EXPECT_EQ(aside, 0.0f);
            continue;
        }
        EXPECT_GE(closestEver, 2 * r - 0.05f);
        EXPECT_GT(aside, 0.2f);   // it stepped aside rather than through
    }
}

TEST_F(AvoidanceTest, AFollowerReachesAPointBehindAStandingCharacter)
{
    ground();
    // The goal is 1 m behind the stander, more than the 0.6 m at which the two would touch, so the
    // walker can stand on it without overlap.
    GameObject* goal = object("goal", {0, 0, 1.0f});
    NavFollower* walker = character("walker", {0, 0, -6});
    walker->target = goal;
    NavFollower* stander = character("stander", {0, 0, 0});   // no target: it stands
    load();
    float closestEver = INFINITY;
    for (int i = 0; i < 750; ++i) {
        step();
        closestEver = std::min(closestEver, closest({&walker->gameObject(), &stander->gameObject()}));
    }
    EXPECT_LT(flatDistance(walker->transform().position(), {0, 0, 1.0f}), 0.15f);
    EXPECT_GE(closestEver, 2 * kRadius - 0.05f);
    // The one standing was walked round, not pushed away.
    EXPECT_LT(flatDistance(stander->transform().position(), {0, 0, 0}), 1e-4f);
}

TEST_F(AvoidanceTest, TeamMatesTrailingAWalkingLeaderNeverStandInsideEachOther)
{
    ground();
    GameObject* leader = object("leader", {0, 0, -8});
    std::vector<GameObject*> team;
    for (float x : {-0.5f, 0.5f}) {
        NavFollower* f = NavTest::character("mate", {x, 0, -10});   // stops 1.5 m short, as team mates do
        f->gameObject().getComponent<NavAgent>()->stoppingDistance = 1.5f;
        f->target = leader;
        team.push_back(&f->gameObject());
    }
    load();
    // The leader walks, stops, walks on: the mates stop and start with it, side by side.
    float closestEver = INFINITY;
    for (int i = 0; i < 900; ++i) {
        // Walks in steps 0 to 149, 300 to 449 and 600 to 749, and stands in between. At 0.03 m a
        // step that is 1.5 m/s and 13.5 m in all, from z = -8 to 5.5. The last 150 steps are a
        // stop, which lets the mates catch up before the final distance check.
        if ((i / 150) % 2 == 0) leader->transform().setPosition(leader->transform().position() + Vec3(0, 0, 0.03f));
        step();
        closestEver = std::min(closestEver, closest(team));
    }
    EXPECT_GE(closestEver, 2 * kRadius - 0.05f);
    for (GameObject* o : team) EXPECT_LT(flatDistance(o->transform().position(), leader->transform().position()), 3.0f);
}

TEST_F(AvoidanceTest, AnAgentWithNoOneNearWalksTheSamePathWithAvoidanceOrWithout)
{
    // Runs the same scene from a fresh start with the given quality and returns two positions per
    // step, the agent's at even indices and the chaser's at odd ones.
    auto walk = [&](const char* quality) {
        begin({{"avoidance", quality}});
        ground();
        building("block", 0, 0, {6, 4, 6});
        NavAgent* a = agent("walker", {-3, 0, -8});
        NavFollower* f = character("chaser", {3, 0, -8});
        GameObject* goal = object("goal", {3, 0, 8});
        f->target = goal;
        load();
        a->setDestination({-3, 0, 8});
        std::vector<Vec3> path;
        for (int i = 0; i < 400; ++i) {
            step();
            path.push_back(a->transform().position());
            path.push_back(f->transform().position());
        }
        return path;
    };
    // Six metres apart, round either side of a block: neither comes near the other.
    const std::vector<Vec3> off = walk("off"), on = walk("high");
    ASSERT_EQ(off.size(), on.size());
    // Compared without tolerance, so avoidance may not touch a lone walker's path at all. Index i
    // / 2 gives the step, and the first difference ends the test.
    for (std::size_t i = 0; i < off.size(); ++i) ASSERT_EQ(off[i], on[i]) << "step " << i / 2;
    // Guards against two runs that agree only because nobody walked: both must have come within a
    // metre of z = 8.
    EXPECT_GT(off[off.size() - 2].z, 7.0f);
    EXPECT_GT(off.back().z, 7.0f);
}

TEST_F(AvoidanceTest, TheAvoidanceSettingTakesAQualityByNameAndRefusesAnythingElse)
{
    // The argument is pasted in as raw JSON, so a name has to bring its own quotes, while 2 and
    // null go in as a number and a null.
    auto sceneWith = [](const std::string& avoidance) {
        return R"({ "scene": "Nav", "settings": { "avoidance": )" + avoidance + R"( },
          "objects": [ { "id": "ground", "name": "Ground", "position": [0, -0.5, 0],
                         "components": [ { "type": "BoxCollider", "size": [30, 1, 30] } ] } ] })";
    };
    for (const char* bad : {R"("best")", "2", "null"}) {
        SceneLoadResult r = loadSceneText(*app, sceneWith(bad), "nav.json", 0);
        if (std::string(bad) == "null") {
            EXPECT_NE(r.scene, nullptr);   // no setting: the default
            continue;
        }
        EXPECT_EQ(r.scene, nullptr) << bad;
        ASSERT_EQ(r.problems.size(), 1u) << bad;
        EXPECT_EQ(r.problems[0].where, "/settings/avoidance");
        EXPECT_NE(r.problems[0].reason.find("off, low, medium, good, high"), std::string::npos) << r.problems[0].reason;
    }
    SceneLoadResult r = loadSceneText(*app, sceneWith(R"("good")"), "nav.json", 0);
    ASSERT_NE(r.scene, nullptr);
    // The quality is read back from the app's navigation world, so the scene has to be set on the
    // app first.
    app->setScene(std::move(r.scene));
    EXPECT_EQ(nav().avoidance(), AvoidanceQuality::Good);
}

} // namespace
} // namespace dt::test
