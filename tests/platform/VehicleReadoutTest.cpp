#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "engine/physics/PhysicsComponents.h"
#include "platform/VehicleReadout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace dt {
namespace {

// A plane (its velocity is the game's own while kinematic) with a speed gauge and a height gauge,
// and a gauge of a prop with no body.
constexpr const char* kScene = R"({ "scene": "Gauges",
  "objects": [
    { "id": "plane", "position": [0, 10, 0], "components": [ { "type": "Body", "kinematic": true, "useGravity": false } ] },
    { "id": "prop", "position": [0, 3, 0] },
    { "id": "speed", "components": [ { "type": "Text", "text": "-" },
                                     { "type": "VehicleReadout", "vehicle": "plane", "prefix": "Speed " } ] },
    { "id": "height", "components": [ { "type": "Text", "text": "-" },
                                      { "type": "VehicleReadout", "vehicle": "plane", "reading": "Height",
                                        "prefix": "Height ", "suffix": " m" } ] },
    { "id": "propSpeed", "components": [ { "type": "Text", "text": "-" },
                                         { "type": "VehicleReadout", "vehicle": "prop" } ] } ] })";

struct Gauges {
    App app;
    Gauges() : app(makeRegistry(), AppOptions{})
    {
        installEngineSystems(app);
        SceneLoadResult r = loadSceneText(app, kScene, "gauges.json", 1);
        EXPECT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        if (r.scene) app.setScene(std::move(r.scene));
    }
    GameObject& obj(const char* id) { return *app.findById(id); }
    const std::string& text(const char* id) { return obj(id).getComponent<Text>()->text; }
};

TEST(VehicleReadout, WritesSpeedAndHeightToTheNearestWholeNumberEveryFrame)
{
    Gauges g;
    const struct {
        Vec3 velocity;
        float y;
        const char* speed;
        const char* height;
    } cases[] = {
        {{0, 0, 0}, 0.9f, "Speed 0 m/s", "Height 1 m"},        // at rest on the runway
        {{0, 0, 29.6f}, 10, "Speed 30 m/s", "Height 10 m"},    // rounded, not cut
        {{3, 0, 4}, 49.4f, "Speed 5 m/s", "Height 49 m"},      // the length of the velocity
        {{0, -9.4f, 0}, -0.4f, "Speed 9 m/s", "Height 0 m"},   // falling: speed is never negative
        {{-0.2f, 0, 0.1f}, -12.6f, "Speed 0 m/s", "Height -13 m"},   // gone under the sea
    };
    for (const auto& c : cases) {
        g.obj("plane").getComponent<Body>()->velocity = c.velocity;
        g.obj("plane").transform().setPosition(Vec3(0, c.y, 0));
        g.app.frame();
        EXPECT_EQ(g.text("speed"), c.speed) << c.velocity.z;
        EXPECT_EQ(g.text("height"), c.height) << c.y;
    }
    // A vehicle without a body has no speed to show, and a gauge whose vehicle is gone stays as it was.
    EXPECT_EQ(g.text("propSpeed"), "-");
    g.app.destroy(&g.obj("plane"));
    g.app.runFrames(2);
    EXPECT_EQ(g.text("speed"), "Speed 0 m/s");
}

} // namespace
} // namespace dt
