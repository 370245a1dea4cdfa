#pragma once

#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/SceneLoader.h"

#include <gtest/gtest.h>

#include <string>

namespace dt {

// Installs a test app's physics and navigation and loads a fixture scene into it, named from the
// repository's root; a scene that does not load fails with its first problem.
inline ::testing::AssertionResult openFixtureScene(App& app, const std::string& file)
{
    installEngineSystems(app);
    SceneLoadResult r = loadSceneFile(app, std::string(DT_SOURCE_DIR) + "/" + file, 1);
    if (!r.scene) return ::testing::AssertionFailure() << file << ": " << (r.problems.empty() ? "" : r.problems.front().text());
    app.setScene(std::move(r.scene));
    return ::testing::AssertionSuccess();
}

} // namespace dt
