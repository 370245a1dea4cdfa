#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneLoader.h"
#include "platform/VehicleParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace dt {
namespace {

// A car with a front and a rear wheel (plain objects standing in for a model's joints) on a
// wheelbase of 2 m with wheels of 0.5 m, and a plane with a propeller and a flight model.
constexpr const char* kScene = R"({ "scene": "Parts",
  "objects": [
    { "id": "car", "components": [ { "type": "Wheels", "wheels": ["front", "rear"], "steered": ["front"],
                                     "radius": 0.5, "wheelbase": 2, "maxSteer": 30 } ],
      "children": [ { "id": "front", "position": [0, 0.5, 1] }, { "id": "rear", "position": [0, 0.5, -1] } ] },
    { "id": "plane", "position": [0, 50, 0], "components": [
        { "type": "Body", "kinematic": true, "useGravity": false }, { "type": "FlightModel" },
        { "type": "Propeller", "propeller": "prop", "idleTurns": 0.25, "fullTurns": 1.25 } ],
      "children": [ { "id": "prop", "position": [0, 0, 4] } ] } ] })";

struct Parts {
    App app;
    Parts() : app(makeRegistry(), AppOptions{})
    {
        installEngineSystems(app);
        SceneLoadResult r = loadSceneText(app, kScene, "parts.json", 1);
        EXPECT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        if (r.scene) app.setScene(std::move(r.scene));
        app.runFrames(1);
    }
    GameObject& obj(const char* id) { return *app.findById(id); }
    Wheels& wheels() { return *obj("car").getComponent<Wheels>(); }
    // The joint's turn about an axis of its own, in degrees.
    float about(const char* id, const Vec3& axis)
    {
        const Quat q = obj(id).transform().localRotation;
        return glm::degrees(2.0f * std::atan2(glm::dot(Vec3(q.x, q.y, q.z), axis), q.w));
    }
};

TEST(Wheels, RollByTheDistanceAlongTheCarAndSteerByItsTurn)
{
    Parts p;
    const float perMetre = 180.0f / 3.14159265f / 0.5f;   // degrees of roll for a metre
    const struct {
        const char* what;
        float forward;   // metres along the car's forward in one frame
        float turn;      // degrees of yaw in the same frame
        float roll;      // the roll gained
        float steer;     // the front wheels' lock afterwards
    } cases[] = {
        {"straight ahead", 0.5f, 0, 0.5f * perMetre, 0},
        {"backing up", -0.25f, 0, -0.25f * perMetre, 0},
        {"a gentle left", 1, -10, perMetre, std::atan(2 * glm::radians(-10.0f)) * 180 / 3.14159265f},
        {"a hairpin is held at the lock", 0.2f, 40, 0.2f * perMetre, 30},
        {"standing still keeps the lock", 0, 0, 0, 30},
    };
    for (const auto& c : cases) {
        Transform& t = p.obj("car").transform();
        const float before = p.wheels().rollAngle();
        t.setEulerAngles(t.eulerAngles() + Vec3(0, c.turn, 0));
        t.localPosition += c.forward * t.forward();
        p.app.runFrames(1);
        float gained = p.wheels().rollAngle() - before;
        gained = std::remainder(gained, 360.0f);
        EXPECT_NEAR(gained, std::remainder(c.roll, 360.0f), 0.05f) << c.what;
        EXPECT_NEAR(p.wheels().steerAngle(), c.steer, 0.05f) << c.what;
        EXPECT_NEAR(std::remainder(p.about("rear", {1, 0, 0}) - p.wheels().rollAngle(), 360.0f), 0, 0.05f) << c.what;
        EXPECT_NEAR(p.about("rear", {0, 1, 0}), 0, 1e-3f) << c.what << ": the rear wheels never steer";
    }
    // The front wheel turns about the car's up, then rolls about its own axle.
    const Quat front = p.obj("front").transform().localRotation;
    EXPECT_NEAR(glm::dot(front * Vec3(1, 0, 0), Vec3(std::cos(glm::radians(30.0f)), 0, -std::sin(glm::radians(30.0f)))), 1, 1e-4f);
}

TEST(Propeller, TurnsAtIdleWithTheThrottleClosedAndFasterWithItOpen)
{
    Parts p;
    const float start = p.obj("plane").getComponent<Propeller>()->angle();
    p.app.runFrames(60);   // 1 s at idle: a quarter turn
    EXPECT_NEAR(p.obj("plane").getComponent<Propeller>()->angle() - start, 90, 0.1f);
    p.app.input().setJoystickAxis("Throttle", 1);
    const float open = p.obj("plane").getComponent<Propeller>()->angle();
    p.app.runFrames(12);   // 0.2 s at full throttle: a quarter turn
    EXPECT_NEAR(std::remainder(p.obj("plane").getComponent<Propeller>()->angle() - open, 360.0f), 90, 0.1f);
    EXPECT_NEAR(std::remainder(p.about("prop", {0, 0, 1}) - p.obj("plane").getComponent<Propeller>()->angle(), 360.0f), 0, 0.05f);
}

} // namespace
} // namespace dt
