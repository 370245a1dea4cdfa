#pragma once

#include "engine/Ref.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace dt {

class App;
class Component;
class GameObject;
class InputRecorder;
class SceneWatcher;

// What the window's inspector shows of a running game and the edits it makes there, apart from
// the drawing (the drawing module draws it; tests read it without a window). Edits go through
// the same paths and codecs as a script's `set`, so anything the inspector writes a script can
// write too, and a recording of the run writes it as a `set` line.
class Inspector {
public:
    // One object of the tree: the scene's objects depth first in scene order, then those that
    // survive scene loads.
    struct Node {
        GameObject* object = nullptr;
        int depth = 0;
        std::string label;   // its name, and its id when it has one
        bool hasChildren = false;
    };
    // One value of an object, with the path `set` names it by and its value in `set`'s words.
    struct Field {
        std::string name;
        std::string path;
        std::string type;
        std::string value;
        bool editable = false;
    };
    // The object's own values, its transform, then each component with its registered fields.
    struct Section {
        std::string title;
        Component* component = nullptr;   // null for the object and its transform
        std::vector<Field> fields;
    };

    static std::vector<Node> tree(App& app);
    static std::vector<Section> sections(GameObject& object);

    bool open = false;
    void select(GameObject* object);
    // The object chosen; after a reload, the object of the same id in the new scene. Null once it
    // is gone.
    GameObject* selected(App& app);

    // Writes `words` at `path` as `set` reads them, on `component` for a component's field (or, null,
    // the first component of the path's type). The reason when refused; nothing is written then.
    std::optional<std::string> edit(App& app, GameObject& object, Component* component, const std::string& path,
                                    const std::string& words);

    // The time controls. Paused, the window plays no frames but the ones stepped.
    void setTimeScale(App& app, double scale);
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    void step() { steps_ += 1; }
    // Of the frames due on the wall clock, how many to play now.
    int framesToPlay(int due);

    // The trace's last lines, oldest first.
    void heard(const nlohmann::ordered_json& record);
    const std::deque<std::string>& lines() const { return lines_; }
    static constexpr std::size_t kLines = 200;

    // Where edits are written while recording; null when not recording.
    InputRecorder* recorder = nullptr;
    // The problems of the last reload that failed, shown over the game whether the inspector is open or not.
    const SceneWatcher* watcher = nullptr;
    std::vector<std::string> reloadProblems() const;

private:
    Ref<GameObject> selected_;
    std::string selectedId_;
    bool paused_ = false;
    int steps_ = 0;
    std::deque<std::string> lines_;
};

} // namespace dt
