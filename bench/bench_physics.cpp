// The cost of one physics step per body, through our layer and through Bullet alone, for the same
// scenes in the same run:
//   triggers: N kinematic spheres moving back and forth through N static trigger boxes;
//   piles:    N dynamic boxes falling onto the ground into piles of ten.
// Both sides use the same broadphase, groups and settings, so that the ratio is the cost of the layer
// (pose sync, our gravity and drag, contact bookkeeping, callbacks).
// Usage: bench_physics [--only=triggers|piles] [N ...]
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Seconds per step, handed to both engines, so that each simulates the same stretch of time.
constexpr float kStep = 0.02f;
// Steps simulated before the clock counts, so that first contacts and first allocations stay out
// of the result; the averages divide by the timed steps alone.
constexpr int kWarmSteps = 5;
constexpr int kTriggerSteps = 100;
constexpr int kPileSteps = 150;

// Same groups as the layer: statics pair only with moving things.
constexpr int kStaticGroup = 1;
// Bullet pairs two objects only when each one's mask admits the other's group. Statics admit only
// this group, so two statics are dropped in the broadphase; moving things admit both groups, so
// the boxes of a pile meet one another as well as the ground.
constexpr int kMovingGroup = 2;

// Bullet multiplies two objects' frictions where our layer takes their mean: each object alone gets
// the square root of the colliders' default, so that every contact slides as it does through ours.
const float kBulletFriction = std::sqrt(dt::Collider::kDefaultFriction);

// The smallest square grid that holds n cells, filled along x first and then along z. For n = 1000
// the root is 31.6, so the side is 32 and 24 of the 1024 cells stay empty.
struct Layout {
    int side;
    explicit Layout(int n) : side(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))))) {}
    dt::Vec3 cell(int i, float spacing) const
    {
        // With a side of 32 and a spacing of 4, cell 33 has remainder 1 and quotient 1, so it lies
        // at (4, 0, 4).
        return {static_cast<float>(i % side) * spacing, 0.0f, static_cast<float>(i / side) * spacing};
    }
};

// Offset along x from a zone's centre. A sphere of radius 0.4 meets a 1 m box while the offset is
// under 0.9, so a swing of 1.6 leaves it on both sides, yet reaches only 2.0 from the centre,
// short of the next zone's face at 3.5. The term in i spreads the entries and exits over the
// steps.
float sweep(int i, int step) { return 1.6f * std::sin(0.05f * static_cast<float>(step) + 0.37f * static_cast<float>(i)); }

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// ---- Through our layer ------------------------------------------------------------------------------

struct OurScene {
    std::unique_ptr<dt::App> app;
    dt::PhysicsWorld* world = nullptr;
    std::vector<dt::GameObject*> movers;
    // Rest positions, index for index with movers.
    std::vector<dt::Vec3> bases;

    OurScene()
    {
        auto r = std::make_shared<dt::Registry>();
        dt::registerPhysicsComponents(*r);
        app = std::make_unique<dt::App>(r);
        dt::installPhysics(*app);
        app->setScene(std::make_unique<dt::Scene>(*app));
        world = dt::PhysicsWorld::of(*app);
    }
};

// Returns the mean seconds per timed step for n pairs of mover and zone. Writing the transforms is
// inside the clock, since picking up changed poses is part of the layer's cost; building the scene
// is outside it.
double ourTriggers(int n)
{
    OurScene s;
    Layout grid(n);
    for (int i = 0; i < n; ++i) {
        dt::Vec3 at = grid.cell(i, 4.0f);
        dt::GameObject* zone = s.app->createObject("zone");
        zone->transform().localPosition = at;
        zone->addComponent<dt::BoxCollider>()->isTrigger = true;
        dt::GameObject* m = s.app->createObject("mover");
        m->transform().localPosition = at;
        m->addComponent<dt::Body>()->kinematic = true;
        m->addComponent<dt::SphereCollider>()->radius = 0.4f;
        s.movers.push_back(m);
        s.bases.push_back(at);
    }
    double total = 0;
    for (int step = 0; step < kWarmSteps + kTriggerSteps; ++step) {
        auto t0 = Clock::now();
        // Each pose is base plus offset rather than a sum over steps, so no rounding builds up and
        // bulletTriggers gets the same positions at the same step.
        for (int i = 0; i < n; ++i) s.movers[i]->transform().localPosition = s.bases[i] + dt::Vec3(sweep(i, step), 0, 0);
        s.world->fixedStep(kStep);
        if (step >= kWarmSteps) total += seconds(t0, Clock::now());
    }
    // With no pairs the run would have timed movers that touch nothing. The warning goes to stderr
    // and leaves the table on stdout whole.
    if (s.world->pairCount() == 0) std::fprintf(stderr, "warning: no trigger contacts in our scene\n");
    return total / kTriggerSteps;
}

// Boxes are dropped in piles of ten, the pile count rounded up: 25 boxes make three piles, the
// last of five. bulletPiles repeats the same arithmetic, so a change to the layout here must be
// made there too.
double ourPiles(int n)
{
    OurScene s;
    Layout grid((n + 9) / 10);
    dt::GameObject* ground = s.app->createObject("ground");
    // 1000 boxes make 100 piles on a side of 10, so the ground is 40 m wide. Centred at 15 it
    // spans -5 to 35, while the piles stand at 0 to 27, clear of every edge.
    float extent = static_cast<float>(grid.side) * 3.0f + 10.0f;
    ground->transform().localPosition = dt::Vec3(extent / 2 - 5, -0.5f, extent / 2 - 5);
    ground->addComponent<dt::BoxCollider>()->size = dt::Vec3(extent, 1, extent);
    for (int i = 0; i < n; ++i) {
        // Box 23 belongs to pile 2; its remainder by 3 is 2 and by 10 is 3, so it starts 0.10 off
        // the pile's axis at a height of 4.2. The small shifts keep the stacks from being
        // perfectly straight.
        dt::Vec3 at = grid.cell(i / 10, 3.0f) + dt::Vec3(0.05f * static_cast<float>(i % 3), 0.6f + 1.2f * static_cast<float>(i % 10), 0);
        dt::GameObject* box = s.app->createObject("box");
        box->transform().localPosition = at;
        box->addComponent<dt::Body>();
        box->addComponent<dt::BoxCollider>();
    }
    double total = 0;
    for (int step = 0; step < kWarmSteps + kPileSteps; ++step) {
        auto t0 = Clock::now();
        s.world->fixedStep(kStep);
        if (step >= kWarmSteps) total += seconds(t0, Clock::now());
    }
    return total / kPileSteps;
}

// ---- Bullet alone ------------------------------------------------------------------------------------

struct BulletScene {
    // Declaration order matters: the world takes pointers to the four members above it, so they
    // must be built before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // The shapes are shared between objects, which hold bare pointers to them. Declared before the
    // objects, they are destroyed after them.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    explicit BulletScene(const btVector3& gravity)
    {
        world.setGravity(gravity);
        // Bullet then refreshes bounding boxes only for active objects, so the sleeping statics
        // cost nothing there.
        world.setForceUpdateAllAabbs(false);
    }
    // The world keeps bare pointers to its objects, so each one is taken out before the vector
    // frees it.
    ~BulletScene()
    {
        for (auto& o : objects) {
            if (auto* rb = btRigidBody::upcast(o.get())) world.removeRigidBody(rb);
            else world.removeCollisionObject(o.get());
        }
    }
    // The scene owns the object and the caller gets a borrowed pointer; the shape must already be
    // held in shapes.
    btCollisionObject* addStatic(btCollisionShape* shape, const btVector3& at, bool trigger)
    {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        // Without contact response a trigger still gets contacts found against it, but pushes
        // nothing.
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        o->setFriction(kBulletFriction);
        o->forceActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(o.get(), kStaticGroup, kMovingGroup);
        objects.push_back(std::move(o));
        return objects.back().get();
    }
    // The mass picks the kind of body: zero gives a kinematic one moved by its transform, anything
    // positive a dynamic one.
    btRigidBody* addBody(btCollisionShape* shape, const btVector3& at, float mass)
    {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_friction = kBulletFriction;
        auto rb = std::make_unique<btRigidBody>(info);
        // There is no motion state to supply a start pose, so it is written here, before the body
        // enters the broadphase.
        rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        if (mass <= 0) {
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Writing a transform does not wake a body. If a mover fell asleep its bounding box
            // would no longer follow it, and its contacts would be missed.
            rb->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            // Lower than Bullet's own thresholds of 0.8 and 1.0, so slowly settling boxes stay
            // awake, and are paid for, longer.
            rb->setSleepingThresholds(0.1f, 0.1f);
        }
        btRigidBody* raw = rb.get();
        world.addRigidBody(raw, kMovingGroup, kStaticGroup | kMovingGroup);
        objects.push_back(std::move(rb));
        return raw;
    }
};

double bulletTriggers(int n)
{
    BulletScene s(btVector3(0, 0, 0));
    // Bullet takes half extents, so this is a 1 m cube.
    auto* box = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    auto* sphere = new btSphereShape(0.4f);
    s.shapes.emplace_back(box);
    s.shapes.emplace_back(sphere);
    Layout grid(n);
    std::vector<btRigidBody*> movers;
    std::vector<dt::Vec3> bases;
    for (int i = 0; i < n; ++i) {
        dt::Vec3 at = grid.cell(i, 4.0f);
        s.addStatic(box, btVector3(at.x, at.y, at.z), true);
        movers.push_back(s.addBody(sphere, btVector3(at.x, at.y, at.z), 0));
        bases.push_back(at);
    }
    double total = 0;
    for (int step = 0; step < kWarmSteps + kTriggerSteps; ++step) {
        auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            dt::Vec3 p = bases[i] + dt::Vec3(sweep(i, step), 0, 0);
            movers[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        }
        // With zero substeps Bullet advances once by exactly kStep. Its default would count the
        // time in steps of 1/60 s instead.
        s.world.stepSimulation(kStep, 0);
        if (step >= kWarmSteps) total += seconds(t0, Clock::now());
    }
    return total / kTriggerSteps;
}

double bulletPiles(int n)
{
    BulletScene s(btVector3(0, -9.81f, 0));
    Layout grid((n + 9) / 10);
    float extent = static_cast<float>(grid.side) * 3.0f + 10.0f;
    auto* groundShape = new btBoxShape(btVector3(extent / 2, 0.5f, extent / 2));
    groundShape->setMargin(0.04f);
    auto* box = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    box->setMargin(0.04f);
    s.shapes.emplace_back(groundShape);
    s.shapes.emplace_back(box);
    s.addStatic(groundShape, btVector3(extent / 2 - 5, -0.5f, extent / 2 - 5), false);
    for (int i = 0; i < n; ++i) {
        // The unit boxes start 1.2 apart with the lowest centre at 0.6, which leaves 0.1 under the
        // first and 0.2 between neighbours, so each pile falls together before it rests.
        dt::Vec3 at = grid.cell(i / 10, 3.0f) + dt::Vec3(0.05f * static_cast<float>(i % 3), 0.6f + 1.2f * static_cast<float>(i % 10), 0);
        s.addBody(box, btVector3(at.x, at.y, at.z), 1.0f);
    }
    double total = 0;
    for (int step = 0; step < kWarmSteps + kPileSteps; ++step) {
        auto t0 = Clock::now();
        s.world.stepSimulation(kStep, 0);
        if (step >= kWarmSteps) total += seconds(t0, Clock::now());
    }
    return total / kPileSteps;
}

} // namespace

// Arguments without the prefix are sizes; text that is no number reads as 0 and is raised to 1,
// which keeps the divisions by n defined.
int main(int argc, char** argv)
{
    std::vector<int> sizes;
    std::string_view only;   // --only=triggers or --only=piles, for profiling one scene
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.rfind("--only=", 0) == 0) only = arg.substr(7);
        else sizes.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (sizes.empty()) sizes = {1000, 10000};

    std::printf("%-9s %7s %16s %16s %8s\n", "scene", "N", "ours ns/body", "bullet ns/body", "ratio");
    // Times are seconds per step for the whole scene; they are divided by n only when printed.
    struct Row {
        const char* scene;
        int n;
        double ours, bullet;
    };
    std::vector<Row> rows;
    for (int n : sizes) {
        // The median of a few interleaved trials, so that both sides see the same machine.
        int trials = n >= 10000 ? 3 : 5;
        std::vector<double> ots, bts, ops, bps;
        for (int t = 0; t < trials; ++t) {
            if (only.empty() || only == "triggers") {
                ots.push_back(ourTriggers(n));
                bts.push_back(bulletTriggers(n));
            }
            if (only.empty() || only == "piles") {
                ops.push_back(ourPiles(n));
                bps.push_back(bulletPiles(n));
            }
        }
        // Sorts its own copy. The trial counts of 3 and 5 are odd, so the middle element is the
        // true median; a scene left out by the option has no samples and gives 0.
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };
        const double ot = median(ots), bt = median(bts), op = median(ops), bp = median(bps);
        if (only.empty() || only == "triggers") rows.push_back({"triggers", n, ot, bt});
        if (only.empty() || only == "piles") rows.push_back({"piles", n, op, bp});
    }
    for (const Row& r : rows)
        std::printf("%-9s %7d %16.1f %16.1f %8.2f\n", r.scene, r.n, 1e9 * r.ours / r.n, 1e9 * r.bullet / r.n, r.ours / r.bullet);
    // Growth of the cost per body between the smallest and largest N.
    if (sizes.size() > 1)
        for (const char* scene : {"triggers", "piles"}) {
            // These become the first and last rows of the scene in command-line order, so sizes
            // should be given rising. If 1000 bodies cost 1 ms and 10000 cost 12 ms, the cost per
            // body grows from 1.0 to 1.2 us and 1.20x is printed.
            const Row *lo = nullptr, *hi = nullptr;
            for (const Row& r : rows)
                if (std::string_view(r.scene) == scene) {
                    if (!lo) lo = &r;
                    hi = &r;
                }
            if (lo && lo != hi)
                std::printf("%s: cost per body at N=%d is %.2fx that at N=%d\n", scene, hi->n,
                            (hi->ours / hi->n) / (lo->ours / lo->n), lo->n);
        }
    return 0;
}
