#pragma once

#include "engine/Ref.h"

#include "app/SceneCatalog.h"
#include "app/Targets.h"
#include "engine/SceneLoader.h"
#include "engine/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dt {

class App;
class Joystick;
struct ActionKind;
class ScriptRun;

// The value an `expect` wants: the text as written (quotes taken off) and, when it is a list of
// numbers, those numbers.
struct Expected {
    std::string text;
    std::vector<double> numbers;
    std::optional<double> tolerance;   // "~ tol"; else kDefaultTolerance
};
inline constexpr double kDefaultTolerance = 1e-4;

// One action line, `at TIME NAME ARGS…`, as its kind read it.
struct Action {
    int line = 0;
    double time = 0;
    const ActionKind* kind = nullptr;
    std::string args;                 // the text after the action's name, without the comment
    std::vector<std::string> words;   // the same, in words

    // What the kind's parser made of the words; each kind uses the parts it needs.
    std::string target;   // an object id, "app" or "prefs"
    std::string path;     // a path, "Component.Operation", a key, an axis or a button
    std::string state;    // "down", "up" or "" for a key
    float number = 0;
    Vec2 drag{0, 0};      // a drag's offset
    Arg arg;
    std::string argId;    // an object argument, resolved when the action runs
    SetPath setPath;
    Json value;
    Expected expected;
};

// A scenario script: its header lines and its actions in time order.
struct Script {
    std::string file;   // as named, for messages
    std::optional<std::uint64_t> seed;
    std::string scene;  // the `scene` line's build index or file, "" for none
    int sceneLine = 0;
    std::vector<Action> actions;

    double lastTime() const { return actions.empty() ? 0.0 : actions.back().time; }
};

// What a kind's parser may ask while a script is checked before its run: the registry, the
// scenes' ids, and where problems go (all at the current line).
class ScriptChecker {
public:
    ScriptChecker(std::shared_ptr<const Registry> registry, const SceneCatalog& catalog, std::string file,
                  std::vector<LoadProblem>& problems);

    const Registry& registry() const { return *registry_; }
    CatalogContext& values() { return values_; }
    const std::string& file() const { return file_; }
    // Whether the run watches its scene's files (`rewrite` is only for such a run).
    bool watching() const { return watching_; }
    void setWatching(bool watching) { watching_ = watching; }
    void setLine(int line) { line_ = line; }
    // Records a problem at the current line; returns false, for `return problem(…)`.
    bool problem(const std::string& reason);
    // An id of some scene of the run, or of a copy made from a template; reports "unknown id".
    bool knownObject(const std::string& id);
    // As knownObject, but "app" and "prefs" are targets too.
    bool knownTarget(const std::string& target);

private:
    std::shared_ptr<const Registry> registry_;
    const SceneCatalog& catalog_;
    CatalogContext values_;
    std::string file_;
    std::vector<LoadProblem>& problems_;
    int line_ = 0;
    bool watching_ = false;
};

// One kind of action: its name, its form (for messages), how its words are read and checked
// before the run, and what it does in the frame it is due. The table in Scenario.cpp lists them.
struct ActionKind {
    std::string_view name;
    std::string_view form;
    bool (*parse)(Action&, ScriptChecker&);
    void (*apply)(const Action&, ScriptRun&);
};
std::span<const ActionKind> actionKinds();
const ActionKind* findActionKind(std::string_view name);

// Reads a script's lines: the header, then each action's time and name. Problems of form and
// order go to `problems`, every one of them, with the line.
Script readScript(std::string_view text, const std::string& file, std::vector<LoadProblem>& problems);
// Reads and checks each action's words.
void checkActions(Script& script, ScriptChecker& checker);

// A script being played: applies the actions due at the start of each frame.
class ScriptRun {
public:
    ScriptRun(App& app, const Script& script);
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    App& app() { return app_; }
    // The app's onFrameStart: every action whose time has come, in script order.
    void frameStart();
    // The live object of that id, or an error that stops the run when there is none now.
    GameObject* object(const Action& a, const std::string& id);
    // An action that cannot run as written: an error naming the script line; the run stops (2).
    void fail(const Action& a, const std::string& reason);
    void expectation(bool ok);
    // Field values resolve ids, templates and assets in the scene loaded now.
    CollectingContext& liveValues();

    // After the run: the expects it never reached fail, each with its trace line.
    void finish();
    int failedExpects() const { return failed_; }

    // A `drag`'s finger stays on the stick until `until` (script seconds); a second drag of the same
    // stick moves the time on.
    void holdStick(Joystick* stick, double until);

    // The `walk` bot: from now on, every frame steers the joystick towards the target until the
    // player's character (or the car the player drives) is near it; then lets go of the stick.
    void walkTo(GameObject* target);
    void stopWalking();
    // Within this horizontal distance of its target the bot lets go.
    static constexpr float kWalkNear = 0.5f;

private:
    void steerWalk();

    App& app_;
    const Script& script_;
    std::size_t next_ = 0;
    int failed_ = 0;
    std::unique_ptr<CollectingContext> live_;
    struct HeldStick {
        Ref<Joystick> stick;
        double until;
    };
    std::vector<HeldStick> sticks_;
    Ref<GameObject> walkTarget_;
    bool walking_ = false;
};

// Whether a value read now is what an `expect` wants. A missing value matches only "missing".
bool matchesExpected(const std::optional<Value>& actual, const Expected& expected);

} // namespace dt
