// Navigation costs on a 200 m x 200 m level with 100 buildings (a 10 x 10 grid of blocks, streets
// between them), in one run:
//   build:     the mesh from the level's static colliders, with the default settings;
//   followers: N humanoids (character mover, agent, follower) chasing one target that runs up and
//              down the middle street; a frame is one physics step, movers and physics included;
//              once with each avoidance quality the scene can set ("off" walks each alone);
//   agents:    the same N agents moving themselves (no mover), their destination set every frame,
//              with avoidance off and medium;
//   crowd:     the same N agents driven by Detour's crowd directly on the same mesh (avoidance,
//              separation, visibility and topology optimisation on), their target requested again
//              whenever it has moved 1 m, as a game using the crowd would.
// Costs are per agent per step. Usage: bench_nav [N] [steps]
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/nav/NavComponents.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <algorithm>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using dt::Vec3;
constexpr float kStep = 0.02f;
constexpr int kWarmSteps = 25;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A fixed pseudo-random sequence, so that every run measures the same level.
struct Lcg {
    unsigned state = 12345;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// Blocks centred at -90 + 20 i, 8 to 14 m wide and 4 to 30 m high; streets run along x, z = -80 + 20 k.
void makeLevel(dt::App& app, dt::Scene& scene)
{
    (void)app;
    dt::GameObject* ground = scene.objects.create("ground");
    ground->transform().localPosition = Vec3(0, -0.5f, 0);
    ground->addComponent<dt::BoxCollider>()->size = Vec3(200, 1, 200);
    Lcg r;
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 10; ++k) {
            Vec3 size(8 + 6 * r.next(), 4 + 26 * r.next(), 8 + 6 * r.next());
            dt::GameObject* b = scene.objects.create("block");
            b->transform().localPosition = Vec3(-90 + 20 * i, size.y / 2, -90 + 20 * k);
            b->addComponent<dt::BoxCollider>()->size = size;
        }
}

Vec3 startOf(int i) { return {-80.0f + 20.0f * static_cast<float>(i % 9), 0.0f, -95.0f + static_cast<float>((i * 37) % 190)}; }
Vec3 targetAt(int step) { return {0.0f, 0.0f, 90.0f * std::sin(static_cast<float>(step) * kStep / 30.0f)}; }

std::shared_ptr<dt::Registry> registry()
{
    auto r = std::make_shared<dt::Registry>();
    dt::registerPhysicsComponents(*r);
    dt::registerNavigationComponents(*r);
    return r;
}

struct Run {
    std::unique_ptr<dt::App> app;
    dt::GameObject* target = nullptr;
    std::vector<dt::GameObject*> agents;
};

// withMover: followers driving character movers; else agents that move themselves.
Run makeRun(int n, bool withMover, const char* avoidance = "medium")
{
    Run run;
    dt::AppOptions o;
    o.fps = 50;   // one physics step a frame
    run.app = std::make_unique<dt::App>(registry(), o);
    dt::installPhysics(*run.app);
    dt::installNavigation(*run.app);
    auto scene = std::make_unique<dt::Scene>(*run.app);
    scene->settings = {{"avoidance", avoidance}};
    run.app->suspendActivation();
    makeLevel(*run.app, *scene);
    run.target = scene->objects.create("target");
    run.target->transform().localPosition = targetAt(0);
    for (int i = 0; i < n; ++i) {
        dt::GameObject* a = scene->objects.create("agent");
        a->transform().localPosition = startOf(i);
        if (withMover) a->addComponent<dt::CharacterMover>();
        a->addComponent<dt::NavAgent>();
        if (withMover) a->addComponent<dt::NavFollower>()->target = run.target;
        run.agents.push_back(a);
    }
    run.app->resumeActivation();
    run.app->setScene(std::move(scene));
    return run;
}

double meanDistance(const std::vector<Vec3>& positions, const Vec3& target)
{
    double sum = 0;
    for (const Vec3& p : positions) sum += std::hypot(p.x - target.x, p.z - target.z);
    return positions.empty() ? 0 : sum / static_cast<double>(positions.size());
}

// Seconds per step for the whole frame; the mean distance to the target at the start and end.
double timeRun(Run& run, int steps, bool setDestinations, double& before, double& after)
{
    auto positions = [&] {
        std::vector<Vec3> out;
        for (auto* a : run.agents) out.push_back(a->transform().position());
        return out;
    };
    int s = 0;
    auto frame = [&] {
        run.target->transform().setPosition(targetAt(s++));
        if (setDestinations)
            for (auto* a : run.agents) a->getComponent<dt::NavAgent>()->setDestination(run.target->transform().position());
        run.app->frame();
    };
    for (int i = 0; i < kWarmSteps; ++i) frame();
    before = meanDistance(positions(), run.target->transform().position());
    auto t0 = Clock::now();
    for (int i = 0; i < steps; ++i) frame();
    auto t1 = Clock::now();
    after = meanDistance(positions(), run.target->transform().position());
    return seconds(t0, t1) / steps;
}

double timeCrowd(const dtNavMesh* mesh, int n, int steps, double& before, double& after)
{
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(n, 0.5f, const_cast<dtNavMesh*>(mesh));
    crowd->getEditableFilter(0)->setIncludeFlags(1);
    const dtNavMeshQuery* q = crowd->getNavMeshQuery();
    const float ext[3] = {2, 4, 2};
    dtCrowdAgentParams p{};
    p.radius = 0.5f;
    p.height = 2.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = 3.5f;
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS |
                    DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 3;
    p.separationWeight = 2.0f;
    for (int i = 0; i < n; ++i) {
        Vec3 s = startOf(i);
        crowd->addAgent(&s.x, &p);
    }
    Vec3 requested(1e9f);
    int step = 0;
    auto update = [&] {
        Vec3 t = targetAt(step++);
        if (glm::length(t - requested) > 1.0f) {
            dtPolyRef ref = 0;
            Vec3 on(0.0f);
            q->findNearestPoly(&t.x, ext, crowd->getFilter(0), &ref, &on.x);
            for (int i = 0; i < n; ++i) crowd->requestMoveTarget(i, ref, &on.x);
            requested = t;
        }
        crowd->update(kStep, nullptr);
    };
    auto mean = [&] {
        double sum = 0;
        Vec3 t = targetAt(step);
        for (int i = 0; i < n; ++i) {
            const float* a = crowd->getAgent(i)->npos;
            sum += std::hypot(a[0] - t.x, a[2] - t.z);
        }
        return sum / n;
    };
    for (int i = 0; i < kWarmSteps; ++i) update();
    before = mean();
    auto t0 = Clock::now();
    for (int i = 0; i < steps; ++i) update();
    auto t1 = Clock::now();
    after = mean();
    dtFreeCrowd(crowd);
    return seconds(t0, t1) / steps;
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 500;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 500;

    // The mesh alone, from the colliders of a loaded level.
    {
        dt::AppOptions o;
        dt::App app(registry(), o);
        dt::installPhysics(app);
        dt::installNavigation(app);
        auto scene = std::make_unique<dt::Scene>(app);
        app.suspendActivation();
        makeLevel(app, *scene);
        app.resumeActivation();
        app.setScene(std::move(scene));
        dt::NavigationWorld& nav = *dt::NavigationWorld::of(app);
        dt::NavGeometry g = dt::NavigationWorld::staticGeometry(app);
        std::vector<double> builds;
        for (int i = 0; i < 3; ++i) {
            std::string error;
            auto t0 = Clock::now();
            bool ok = nav.build(g, error);
            auto t1 = Clock::now();
            if (!ok) {
                std::fprintf(stderr, "build failed: %s\n", error.c_str());
                return 1;
            }
            builds.push_back(seconds(t0, t1));
        }
        std::sort(builds.begin(), builds.end());
        const double best = builds[builds.size() / 2];   // the median
        auto t0 = Clock::now();
        dt::NavGeometry again = dt::NavigationWorld::staticGeometry(app);
        auto t1 = Clock::now();
        std::printf("build: 200 m x 200 m, 100 buildings, cellSize %.2f: %.1f ms (collecting colliders %.2f ms), %zu polygons\n",
                    static_cast<double>(nav.settings().cellSize), best * 1e3, seconds(t0, t1) * 1e3, nav.polygonCount());
    }

    double b = 0, a = 0;
    double tfOff = 0, tfMedium = 0;
    for (const char* avoidance : {"off", "low", "medium", "good", "high"}) {
        Run followers = makeRun(n, true, avoidance);
        const std::size_t searches0 = dt::NavigationWorld::of(*followers.app)->pathSearches();
        double tf = timeRun(followers, steps, false, b, a);
        if (std::string_view(avoidance) == "off") tfOff = tf;
        if (std::string_view(avoidance) == "medium") tfMedium = tf;
        const std::size_t searches = dt::NavigationWorld::of(*followers.app)->pathSearches() - searches0;
        double closest = 1e9;
        for (std::size_t i = 0; i < followers.agents.size(); ++i)
            for (std::size_t j = i + 1; j < followers.agents.size(); ++j) {
                const Vec3 d = followers.agents[i]->transform().position() - followers.agents[j]->transform().position();
                closest = std::min(closest, static_cast<double>(std::hypot(d.x, d.z)));
            }
        std::printf("followers: %d, %d steps, avoidance %-6s: %.2f us per agent per step (whole frame: movers and physics included); "
                    "mean distance to the target %.1f m -> %.1f m; %.3f path searches per agent per step; closest two %.2f m apart\n",
                    n, steps, avoidance, tf / n * 1e6, b, a, static_cast<double>(searches) / n / (steps + kWarmSteps), closest);
    }
    Run agents = makeRun(n, false, "off");
    double ta = timeRun(agents, steps, true, b, a);
    std::printf("agents:    %d, %d steps, avoidance off   : %.2f us per agent per step (whole frame, destination set every frame); "
                "mean distance %.1f m -> %.1f m\n",
                n, steps, ta / n * 1e6, b, a);
    {
        Run avoiding = makeRun(n, false, "medium");
        ta = timeRun(avoiding, steps, true, b, a);
        std::printf("agents:    %d, %d steps, avoidance medium: %.2f us per agent per step (whole frame, destination set every frame); "
                    "mean distance %.1f m -> %.1f m\n",
                    n, steps, ta / n * 1e6, b, a);
    }
    const dtNavMesh* mesh = dt::NavigationWorld::of(*agents.app)->detourMesh();
    double tc = timeCrowd(mesh, n, steps, b, a);
    std::printf("crowd:     %d, %d steps: %.2f us per agent per step (dtCrowd::update); mean distance %.1f m -> %.1f m\n", n,
                steps, tc / n * 1e6, b, a);
    std::printf("ratios: followers %.2fx (avoidance off) and %.2fx (medium), agents %.2fx Detour's crowd (target: at most 1)\n",
                tfOff / tc, tfMedium / tc, ta / tc);
    return 0;
}
