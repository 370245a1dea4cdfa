#pragma once

#include "engine/Registry.h"
#include "engine/Scene.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dt {

class App;

// One problem found in a file from outside: the file, the place in it (a JSON pointer, or
// "line N" for scripts) and the reason.
struct LoadProblem {
    std::string file;
    std::string where;
    std::string reason;
    // For a problem inside a prefab: the instances that brought it in, innermost first.
    std::string via = {};
    // "file: where: reason", then "(used by …)" for a problem inside a prefab
    std::string text() const;
};

struct SceneLoadResult {
    std::unique_ptr<Scene> scene;          // null when there was any problem
    std::vector<LoadProblem> problems;     // every problem found, not only the first
    // The files the load read or tried to read: the scene file, then the prefab files it names,
    // those of prefab files included (what a watcher of the scene watches).
    std::vector<std::string> files;
};

// Reads, checks and builds a scene file. The objects are made with activation held back; the app
// wakes them when the scene is installed (App::setScene). A broken file is rejected whole.
SceneLoadResult loadSceneFile(App& app, const std::string& path, int buildIndex);
SceneLoadResult loadSceneText(App& app, std::string_view text, const std::string& fileLabel, int buildIndex);

// The build list: a JSON array of scene file names relative to the list's own folder. Returns the
// resolved paths; problems name the list file and the entry (its JSON pointer, "/2"). A list with
// any problem returns nothing, so that no index can mean another scene than the list says.
std::vector<std::string> loadBuildList(const std::string& path, std::vector<LoadProblem>& problems);

// Builds a copy of a template under `parent` (or as a root), awake at once when active.
GameObject* buildTemplate(App& app, const Template& t, GameObject* parent, const Vec3* position, const Quat* rotation);

// Fills the app's seams: scene loading by build index and template copies.
void installSceneLoader(App& app);

// Templates whose fields name themselves, directly or through other templates: a copy of one may
// spawn another copy, and so on without end. One problem per cycle, at its first template.
std::vector<LoadProblem> templateCycles(const Scene& scene);

// Loads a scene file into an app of its own, for `downtown check`, and returns every problem, the
// template cycles among them (which a run survives, up to the app's limit of spawns in a frame).
std::vector<LoadProblem> checkSceneFile(const std::shared_ptr<const Registry>& registry, const std::string& path);

// Deeper JSON from outside (scene files, script values) is refused before anything walks it, so
// that no walk can run out of stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// A prefab file is a JSON object with a "define" list; `check` tells it from a scene by that.
bool isPrefabDocument(const Json& doc);

// Checks a prefab file on its own: its form, the files it uses, and each prefab built as an
// instance would be. Names that only a scene can give (objects outside the prefab, templates,
// clips, sprites) are taken on trust here; the scenes that use the prefab check them.
std::vector<LoadProblem> checkPrefabFile(const std::shared_ptr<const Registry>& registry, const std::string& path);

// Strict JSON of a file from outside. A syntax error gives one problem at "line N, column M"; a key
// written twice in one object gives a problem at its JSON pointer (the parse goes on), nesting
// deeper than kMaxJsonDepth one at the place it goes too deep. False when the text could not be
// read as JSON at all.
bool parseJsonText(std::string_view text, const std::string& fileLabel, Json& out, std::vector<LoadProblem>& problems);

// A scene file's JSON, and its objects with their prefab instances laid out as the objects they
// become (null when it has no list of objects), for what reads a scene's ids without building it.
// The layout is the one the run's loads of the file share. False when the file cannot be read as
// JSON; other problems are left for loading to report.
bool readSceneLaidOut(const std::string& path, const std::function<void(const Json& doc, const Json* objects)>& use);

// Reads a whole file; false with a reason ("no such file" …) when it cannot.
bool readTextFile(const std::string& path, std::string& out, std::string& reason);

} // namespace dt
