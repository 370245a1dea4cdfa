/*
 * Writes a scenario script line by line while a person plays. The input calls end in line(), which
 * stamps the text with the app's current time, or in refuse(), which warns on the error stream and
 * leaves a comment in the script instead. begin() has to come first, as it writes the seed and
 * scene the replay starts from, and end() last, with the quit line.
 */
#include "app/InputRecorder.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Value.h"

#include <fmt/format.h>

#include <cmath>

namespace dt {

namespace {

// A time never later than the frame meant: an action applies in the first frame that starts at or
// after its time.
std::string timeText(double t)
{
    // Rounds down to a microsecond: 1/60 s gives 0.016666, where the nearest value, 0.016667,
    // would fall after the frame. The added 1e-7 keeps a product that lands a hair under a whole
    // microsecond from losing one more.
    std::string s = fmt::format("{:.6f}", std::floor(t * 1e6 + 1e-7) / 1e6);
    while (s.back() == '0') s.pop_back();
    // The loop above halts at the point, so 10 comes out as 10 and not as 1.
    if (s.back() == '.') s.pop_back();
    return s;
}

} // namespace

InputRecorder::InputRecorder(std::ostream& script, std::ostream& err, std::string file)
    : script_(script), err_(err), file_(std::move(file))
{
}

void InputRecorder::begin(std::uint64_t seed, const std::string& scene)
{
    script_ << "# What a person played in the window, recorded by `downtown play --window --record`.\n"
            << "# Replay it headless with `downtown play --script FILE --fresh`.\n"
            << "seed " << seed << '\n'
            << "scene " << scene << "\n\n";
}

void InputRecorder::line(App& app, const std::string& text)
{
    // Flushed at once: what was played up to a crash is kept.
    script_ << "at " << timeText(app.time().realTime()) << "  " << text << std::endl;
}

void InputRecorder::key(App& app, const std::string& key, bool down) { line(app, "key " + key + (down ? " down" : " up")); }

void InputRecorder::button(App& app, const std::string& name) { line(app, "button " + name); }

void InputRecorder::swipe(App& app, const std::string& direction) { line(app, "swipe " + direction); }

void InputRecorder::slide(App& app, GameObject& o)
{
    // Further calls for the same slider are dropped. onObject() and set() clear sliding_, so a
    // slide after a new press on that slider is reported again.
    if (sliding_ == &o) return;
    sliding_ = &o;
    refuse(app, fmt::format("a slide of the slider {}, which no script action replays", inQuotes(o.id().empty() ? o.name() : o.id())));
}

void InputRecorder::refuse(App& app, const std::string& what)
{
    ++refused_;
    const std::string at = fmt::format("{} at {} s", what, timeText(app.time().realTime()));
    err_ << "warning: " << file_ << ": not recorded: " << at << '\n';
    script_ << "# not recorded: " << at << std::endl;
}

void InputRecorder::onObject(App& app, const char* action, GameObject& o)
{
    sliding_ = nullptr;
    if (o.id().empty()) {
        refuse(app, fmt::format("a {} on {}, which has no id (give it one in its scene to record it)", action, inQuotes(o.name())));
        return;
    }
    line(app, std::string(action) + " " + o.id());
}

void InputRecorder::set(App& app, GameObject& o, const std::string& path, const std::string& words, bool replayable)
{
    sliding_ = nullptr;
    const std::string what = fmt::format("an edit of {} on {}", path, inQuotes(o.id().empty() ? o.name() : o.id()));
    if (o.id().empty()) return refuse(app, what + ", which has no id (give it one in its scene to record it)");
    if (!replayable) return refuse(app, what + ": a component after the first of its type, which no set line names");
    // A "#" after a space, outside quotes, would start the line's comment.
    bool quoted = false;
    // The quotes are tracked by flipping at each one: a #b is refused, while a#b and "a #b" pass.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == '"') quoted = !quoted;
        else if (words[i] == '#' && !quoted && (i == 0 || words[i - 1] == ' ' || words[i - 1] == '\t'))
            return refuse(app, what + ": its value holds \" #\", which a script line reads as a comment");
    }
    line(app, "set " + o.id() + " " + path + " " + words);
}

void InputRecorder::axes(App& app)
{
    const Input& in = app.input();
    for (const std::string& name : in.axisNames()) {
        const float v = in.joystickAxis(name);
        // An axis first seen counts as 0, so one at rest writes nothing. Readings of 0, 0.5, 0.5,
        // 0 write two lines, 0.5 and 0.
        auto [it, fresh] = axes_.try_emplace(name, 0.0f);
        if (it->second == v && !(fresh && v != 0)) continue;
        it->second = v;
        line(app, "axis " + name + " " + formatNumber(v));
    }
}

void InputRecorder::end(App& app) { line(app, "quit"); }

} // namespace dt
