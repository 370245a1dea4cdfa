/*
 * Starts an app, loads one scene into it and gives tests short ways to reach objects, run game
 * time and count log lines. The constructor does the whole setup, so a test has a loaded scene
 * from its first line. A scene that does not load and a missing object or component throw, which
 * GoogleTest reports as a failure of that test.
 */
#pragma once

#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/level/GameManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace dt::test {

// One run of a fixture scene, named from the repository's root, with the game's components.
struct Level {
    App app;

    explicit Level(const std::string& file, std::uint64_t seed = 5) : app(makeRegistry(), options(seed))
    {
        installEngineSystems(app);
        SceneLoadResult r = loadSceneFile(app, std::string(DT_SOURCE_DIR) + "/" + file, 1);
        if (!r.scene) throw std::runtime_error(file + ": " + (r.problems.empty() ? "" : r.problems.front().text()));
        app.setScene(std::move(r.scene));
    }

    // Static, so the constructor can use it while app is still being initialised, and a test can
    // use it for an App of its own.
    static AppOptions options(std::uint64_t seed)
    {
        AppOptions o;
        o.keepTrace = true;
        o.seed = seed;
        return o;
    }

    GameObject& obj(const std::string& id)
    {
        GameObject* o = app.findById(id);
        if (!o) throw std::runtime_error("no object " + id);
        return *o;
    }
    bool exists(const std::string& id) { return app.findById(id) != nullptr; }
    template <class T>
    T& get(const std::string& id)
    {
        T* c = obj(id).getComponent<T>();
        if (!c) throw std::runtime_error("no component on " + id);
        return *c;
    }
    Body& body(const std::string& id) { return get<Body>(id); }
    GameManager& gm() { return get<GameManager>("gm"); }
    // Seconds of play at 60 frames a second.
    void run(double seconds) { app.runFrames(static_cast<int>(seconds * 60.0 + 0.5)); }
    int logged(const std::string& line)
    {
        int n = 0;
        // Only a log record whose whole text equals the line counts.
        for (const auto& rec : app.trace().recordsOfKind("log"))
            if (rec["text"] == line) ++n;
        return n;
    }
};

} // namespace dt::test
