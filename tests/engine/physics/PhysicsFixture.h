#pragma once

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace dt::test {

// Writes every contact callback it hears, with the physics step it came in.
class ContactLog : public Component {
public:
    static constexpr std::string_view kTypeName = "ContactLog";
    static void describe(TypeBuilder<ContactLog>&) {}

    struct Entry {
        std::string what;    // "enter", "stay", "exit", "collision"
        std::string other;   // the other collider's object
        int step = 0;
        Vec3 relativeVelocity{0.0f};
        std::string otherObject;   // a collision's other object: its body's, else the collider's
        Vec3 ownVelocity{0.0f}, otherVelocity{0.0f};
    };
    std::vector<Entry> entries;
    const int* stepCounter = nullptr;

    int count(std::string_view what) const
    {
        int n = 0;
        for (const auto& e : entries) n += e.what == what;
        return n;
    }
    int taps = 0;
    void onTap() override { ++taps; }
    void onTriggerEnter(Collider& c) override { add("enter", c); }
    void onTriggerStay(Collider& c) override { add("stay", c); }
    void onTriggerExit(Collider& c) override { add("exit", c); }
    void onCollisionEnter(const Collision& c) override
    {
        add("collision", *c.collider);
        Entry& e = entries.back();
        e.relativeVelocity = c.relativeVelocity;
        e.otherObject = c.gameObject ? c.gameObject->name() : std::string();
        e.ownVelocity = c.ownVelocity;
        e.otherVelocity = c.otherVelocity;
    }

private:
    void add(const char* what, Collider& c) { entries.push_back({what, c.gameObject().name(), stepCounter ? *stepCounter : 0, {}, {}, {}, {}}); }
};

// Moves its object by `step` every physics step (a kinematic body driven by game code).
class Pusher : public Component {
public:
    static constexpr std::string_view kTypeName = "Pusher";
    static void describe(TypeBuilder<Pusher>&) {}
    Vec3 step{0.0f};
    void fixedUpdate() override { transform().translate(step); }
};

// Moves its kinematic body by `step` every physics step through the engine's move call, as a mover
// or an animated joint does.
class Mover : public Component {
public:
    static constexpr std::string_view kTypeName = "Mover";
    static void describe(TypeBuilder<Mover>&) {}
    Vec3 step{0.0f};
    void fixedUpdate() override
    {
        if (auto* b = gameObject().getComponent<Body>()) b->movePosition(transform().position() + step);
    }
};

// A zone that makes bodies entering it dynamic and bodies leaving it kinematic, as pedestrian zones do.
class WakeZone : public Component {
public:
    static constexpr std::string_view kTypeName = "WakeZone";
    static void describe(TypeBuilder<WakeZone>&) {}
    void onTriggerEnter(Collider& other) override
    {
        if (Body* b = other.attachedBody()) b->kinematic = false;
    }
    void onTriggerExit(Collider& other) override
    {
        if (Body* b = other.attachedBody()) b->kinematic = true;
    }
};

// Hands its move, crouch and jump to the mover on its object every physics step, as the player's
// control does; a jump is pressed for one step.
class Driver : public Component {
public:
    static constexpr std::string_view kTypeName = "Driver";
    static void describe(TypeBuilder<Driver>&) {}
    Vec3 moveVector{0.0f};
    bool crouch = false;
    bool jump = false;
    void fixedUpdate() override
    {
        if (auto* m = gameObject().getComponent<CharacterMover>()) m->move(moveVector, crouch, jump);
        jump = false;
    }
};

// An app with a physics world and one empty scene; 50 frames per second, so that every frame is
// exactly one physics step.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { makeApp(Json::object()); }

    void makeApp(const Json& settings)
    {
        app.reset();
        auto r = std::make_shared<Registry>();
        registerPhysicsComponents(*r);
        r->add<ContactLog>();
        r->add<Pusher>();
        r->add<Driver>();
        r->add<Mover>();
        r->add<WakeZone>();
        r->add<Animator>();
        AppOptions o;
        o.fps = 50;
        o.keepTrace = true;
        errors.str("");
        o.err = &errors;
        app = std::make_unique<App>(r, o);
        installPhysics(*app);
        auto scene = std::make_unique<Scene>(*app);
        scene->settings = settings;
        app->setScene(std::move(scene));
        steps = 0;
    }

    PhysicsWorld& world() { return *PhysicsWorld::of(*app); }

    GameObject* object(const std::string& name, const Vec3& pos, GameObject* parent = nullptr)
    {
        GameObject* o = app->createObject(name, parent);
        o->transform().localPosition = pos;
        return o;
    }
    ContactLog* log(GameObject* o)
    {
        auto* l = o->addComponent<ContactLog>();
        l->stepCounter = &steps;
        return l;
    }
    template <class C>
    C* collider(GameObject* o, bool trigger = false)
    {
        auto* c = o->addComponent<C>();
        c->isTrigger = trigger;
        return c;
    }
    Body* kinematicBody(GameObject* o)
    {
        auto* b = o->addComponent<Body>();
        b->kinematic = true;
        return b;
    }
    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            ++steps;
            app->frame();
        }
    }

    std::ostringstream errors;   // warnings
    std::unique_ptr<App> app;
    int steps = 0;
};

} // namespace dt::test
