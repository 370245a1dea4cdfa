/*
 * Loads a one-car scene for each case, runs a frame and compares the names of the car's children
 * with the sound names given in the scene text. Each child must also carry an AudioSource.
 */
#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

// The driver knows nothing of the game's names: its scene names the sound children it makes.
TEST(TrafficDriver, MakesTheSoundChildrenItsSceneNames)
{
    struct Case {
        const char* fields;
        std::vector<std::string> children;
    };
    // The fields are spliced in right after the component's type, so a non-empty entry starts with
    // its own comma. The last case leaves engineSound out and still expects a child of that name,
    // which is the default.
    const Case cases[] = {
        {"", {"engineSound", "skidSound"}},
        {R"(, "engineSound": "motor", "skidSound": "tyres")", {"motor", "tyres"}},
        {R"(, "skidSound": "")", {"engineSound"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // A new App per case keeps one case's car and children out of the next.
        App app(makeRegistry());
        installEngineSystems(app);
        const std::string scene = std::string(R"({"objects": [{"id": "car", "components": [{"type": "TrafficDriver")") +
                                  c.fields + "}]}]}";
        SceneLoadResult r = loadSceneText(app, scene, "t.json", 0);
        ASSERT_NE(r.scene, nullptr) << (r.problems.empty() ? "" : r.problems.front().text());
        app.setScene(std::move(r.scene));
        app.frame();
        GameObject* car = app.findById("car");
        ASSERT_NE(car, nullptr);
        std::vector<std::string> names;
        for (const GameObject* child : car->transform().children()) {
            names.push_back(child->name());
            EXPECT_NE(child->getComponent<AudioSource>(), nullptr) << child->name();
        }
        // Compares the whole list, so an extra child or a changed order fails too, with the
        // engine's child first.
        EXPECT_EQ(names, c.children);
    }
}

} // namespace
} // namespace dt
