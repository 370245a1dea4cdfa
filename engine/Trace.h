#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dt {

using OrderedJson = nlohmann::ordered_json;

// What the run reports. Plain mode prints the game's log lines as they are; JSON mode prints one
// object per line with t, frame, scene and kind first, so traces compare as text.
class Trace {
public:
    enum class Mode { Plain, Json };

    struct Stamp {
        double t = 0;
        std::uint64_t frame = 0;
        int scene = 0;
    };

    void setMode(Mode m) { mode_ = m; }
    Mode mode() const { return mode_; }
    void setOutput(std::ostream* out) { out_ = out; }
    void setErrorOutput(std::ostream* err) { err_ = err; }
    void setStamp(std::function<Stamp()> stamp) { stamp_ = std::move(stamp); }
    // Hears every record as it is made, before it is printed (a run's summary counts them).
    void setObserver(std::function<void(const OrderedJson&)> observer) { observer_ = std::move(observer); }
    // Keeps every record in memory (tests read them back).
    void setKeep(bool keep) { keep_ = keep; }
    const std::vector<OrderedJson>& records() const { return records_; }
    std::vector<std::string> logLines() const;
    std::vector<OrderedJson> recordsOfKind(std::string_view kind) const;

    void log(std::string_view text);
    void analytics(std::string_view event, const std::vector<std::pair<std::string, std::string>>& data);
    void sceneLoad(int index);
    void prefs(std::string_view key, int value);
    // `args` is an object of the call's arguments, in the order the call takes them.
    void ad(std::string_view network, std::string_view op, const OrderedJson& args = OrderedJson::object());
    void url(std::string_view address);
    void vibrate();
    void print(std::string_view target, std::string_view path, std::string_view value);
    void expect(std::string_view target, std::string_view path, std::string_view expected, std::string_view actual, bool ok);
    // `play --watch` read the scene's files again: loaded when `problems` is empty, else refused
    // with them (the last good scene plays on).
    void reload(std::string_view file, const std::vector<std::string>& problems);
    // `plain`: printed in plain mode too ("error: …" on the error stream).
    void error(std::string_view message, bool plain = true);
    // A warning about outside input that the run survives (an unreadable settings file).
    void warning(std::string_view message);

private:
    OrderedJson begin(std::string_view kind) const;
    void emit(OrderedJson record, const std::string& plain, bool plainToError = false);

    Mode mode_ = Mode::Plain;
    std::ostream* out_ = nullptr;
    std::ostream* err_ = nullptr;
    std::function<Stamp()> stamp_;
    bool keep_ = false;
    std::vector<OrderedJson> records_;
    std::function<void(const OrderedJson&)> observer_;
};

} // namespace dt
