#pragma once

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/nav/NavComponents.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace dt::test {

// An app with physics and navigation at 50 frames per second, so that every frame is exactly one
// physics step. A level is made by code into `scene` and installed by `load()`, which builds the
// mesh from every static collider at once.
class NavTest : public ::testing::Test {
public:
    void SetUp() override
    {
        registry = std::make_shared<Registry>();
        registerPhysicsComponents(*registry);
        registerNavigationComponents(*registry);
        AppOptions o;
        o.fps = 50;
        o.keepTrace = true;
        o.err = &errors;
        app = std::make_unique<App>(registry, o);
        installPhysics(*app);
        installNavigation(*app);
        begin();
    }

    // Starts a new level; objects made until load() belong to it.
    void begin(const Json& settings = Json::object())
    {
        if (!scene) app->suspendActivation();
        scene = std::make_unique<Scene>(*app);
        scene->settings = settings;
    }
    void load()
    {
        app->resumeActivation();
        app->setScene(std::move(scene));
    }

    GameObject* object(const std::string& name, const Vec3& pos)
    {
        GameObject* o = scene ? scene->objects.create(name) : app->createObject(name);
        o->transform().localPosition = pos;
        return o;
    }
    // A solid box standing on the ground (y = 0) with its centre at x, z.
    GameObject* building(const std::string& name, float x, float z, const Vec3& size)
    {
        GameObject* o = object(name, {x, size.y / 2, z});
        o->addComponent<BoxCollider>()->size = size;
        return o;
    }
    // Flat ground of the given width and depth, its top at y = 0.
    GameObject* ground(float width = 40.0f, float depth = 40.0f)
    {
        GameObject* o = object("ground", {0, -0.5f, 0});
        o->addComponent<BoxCollider>()->size = Vec3(width, 1, depth);
        return o;
    }
    NavAgent* agent(const std::string& name, const Vec3& pos)
    {
        return object(name, pos)->addComponent<NavAgent>();
    }
    // A humanoid: mover, agent and follower.
    NavFollower* follower(const std::string& name, const Vec3& pos)
    {
        GameObject* o = object(name, pos);
        o->addComponent<CharacterMover>();
        o->addComponent<NavAgent>();
        return o->addComponent<NavFollower>();
    }

    // A humanoid as the levels have them: a kinematic capsule 0.3 m wide besides the follower.
    NavFollower* character(const std::string& name, const Vec3& pos)
    {
        NavFollower* f = follower(name, pos);
        f->gameObject().addComponent<Body>()->kinematic = true;
        auto* c = f->gameObject().addComponent<CapsuleCollider>();
        c->center = Vec3(0, 0.9f, 0);
        c->height = 1.8f;
        c->radius = 0.3f;
        return f;
    }

    NavigationWorld& nav() { return *NavigationWorld::of(*app); }
    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i) app->frame();
    }

    std::shared_ptr<Registry> registry;
    std::ostringstream errors;   // warnings
    std::unique_ptr<App> app;
    std::unique_ptr<Scene> scene;
};

inline float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

} // namespace dt::test
