#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace dt {

class App;
class GameObject;

// Writes what a person does in the window as a scenario script, each input at the frame that takes
// it, so that `play --script` replays the run headless with the same trace. Objects are named by
// their ids; an input on an object without one cannot be replayed, so it is refused with a warning
// and the script says so where it happened.
class InputRecorder {
public:
    InputRecorder(std::ostream& script, std::ostream& err, std::string file);

    void begin(std::uint64_t seed, const std::string& scene);
    void key(App& app, const std::string& key, bool down);
    void button(App& app, const std::string& name);
    void press(App& app, GameObject& o) { onObject(app, "press", o); }
    void release(App& app, GameObject& o) { onObject(app, "release", o); }
    void click(App& app, GameObject& o) { onObject(app, "click", o); }
    void tap(App& app, GameObject& o) { onObject(app, "tap", o); }
    // A slider dragged: no action replays it, so it is refused once per touch.
    void slide(App& app, GameObject& o);
    void swipe(App& app, const std::string& direction);
    // A value edited in the inspector, as a `set` line. `replayable` is false for an edit that no
    // `set` line names (a component after the first of its type), which is refused.
    void set(App& app, GameObject& o, const std::string& path, const std::string& words, bool replayable);
    // A change that no action replays: refused, with a warning and a comment in the script.
    void unrecordable(App& app, const std::string& what) { refuse(app, what); }
    // Before each frame: the axes that changed since the last one.
    void axes(App& app);
    // The run's end: the replay quits where the window closed.
    void end(App& app);

    int refused() const { return refused_; }

private:
    void onObject(App& app, const char* action, GameObject& o);
    void refuse(App& app, const std::string& what);
    void line(App& app, const std::string& text);

    std::ostream& script_;
    std::ostream& err_;
    std::string file_;
    std::map<std::string, float> axes_;
    const GameObject* sliding_ = nullptr;
    int refused_ = 0;
};

} // namespace dt
