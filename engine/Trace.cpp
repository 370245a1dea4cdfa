/*
 * Turns what a run reports into ordered JSON records and routes them to the listeners. Apart from
 * warning(), the reporting methods share one path: begin() stamps a record, the method appends its
 * own keys, and emit() passes it to the observer, the output stream and the kept list. Plain mode
 * prints the separate text handed to emit(), so a report with empty text leaves no line there but
 * still reaches the observer and the kept records. The readers at the top search those kept
 * records, which grow while setKeep(true) is in force.
 */
#include "engine/Trace.h"

#include "engine/Value.h"

#include <cmath>

namespace dt {

// Ordered JSON keeps insertion order, so the order of these assignments is the order in every
// printed line. Without a stamp callback the time, frame and scene are 0.
OrderedJson Trace::begin(std::string_view kind) const
{
    Stamp s = stamp_ ? stamp_() : Stamp{};
    OrderedJson j;
    // Rounded to the microsecond: frame times like 1/60 print the same everywhere.
    j["t"] = std::round(s.t * 1e6) / 1e6;
    j["frame"] = s.frame;
    j["scene"] = s.scene;
    j["kind"] = std::string(kind);
    return j;
}

// The record is moved into the kept list as the last step, because the observer and the printing
// still read it before that.
void Trace::emit(OrderedJson record, const std::string& plain, bool plainToError)
{
    if (observer_) observer_(record);
    if (mode_ == Mode::Json) {
        // An indent of -1 keeps the record on one line, and the replace handler substitutes
        // invalid UTF-8, where the default handler would throw.
        if (out_) *out_ << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else if (!plain.empty()) {
        // Error text falls back to the ordinary stream when no error stream is set.
        std::ostream* o = plainToError ? (err_ ? err_ : out_) : out_;
        if (o) *o << plain << '\n';
    }
    if (keep_) records_.push_back(std::move(record));
}

std::vector<std::string> Trace::logLines() const
{
    std::vector<std::string> out;
    // The const lookup needs the key to exist: begin() puts "kind" in every record, and log() adds
    // "text" to those of kind "log".
    for (const auto& r : records_)
        if (r["kind"] == "log") out.push_back(r["text"].get<std::string>());
    return out;
}

std::vector<OrderedJson> Trace::recordsOfKind(std::string_view kind) const
{
    std::vector<OrderedJson> out;
    for (const auto& r : records_)
        if (r["kind"] == kind) out.push_back(r);
    return out;
}

void Trace::log(std::string_view text)
{
    auto j = begin("log");
    j["text"] = std::string(text);
    emit(std::move(j), std::string(text));
}

void Trace::analytics(std::string_view event, const std::vector<std::pair<std::string, std::string>>& data)
{
    auto j = begin("analytics");
    j["event"] = std::string(event);
    // Starts as an explicit object so that empty data is written as {} and not null; a repeated
    // key keeps its last value.
    OrderedJson d = OrderedJson::object();
    for (const auto& [k, v] : data) d[k] = v;
    j["data"] = d;
    emit(std::move(j), {});
}

void Trace::sceneLoad(int index)
{
    auto j = begin("scene");
    j["load"] = index;
    emit(std::move(j), {});
}

void Trace::prefs(std::string_view key, int value)
{
    auto j = begin("prefs");
    j["key"] = std::string(key);
    j["value"] = value;
    emit(std::move(j), {});
}

void Trace::ad(std::string_view network, std::string_view op, const OrderedJson& args)
{
    auto j = begin("ad");
    j["network"] = std::string(network);
    j["op"] = std::string(op);
    // Arguments land beside the record's own keys, so one named "op" or "kind" would replace that
    // entry.
    for (auto it = args.begin(); it != args.end(); ++it) j[it.key()] = it.value();
    emit(std::move(j), {});
}

void Trace::url(std::string_view address)
{
    auto j = begin("url");
    j["url"] = std::string(address);
    emit(std::move(j), {});
}

void Trace::vibrate() { emit(begin("vibrate"), {}); }

void Trace::print(std::string_view target, std::string_view path, std::string_view value)
{
    auto j = begin("print");
    j["target"] = std::string(target);
    j["path"] = std::string(path);
    j["value"] = std::string(value);
    emit(std::move(j), std::string(target) + " " + std::string(path) + " = " + std::string(value));
}

void Trace::expect(std::string_view target, std::string_view path, std::string_view expected, std::string_view actual, bool ok)
{
    auto j = begin("expect");
    j["target"] = std::string(target);
    j["path"] = std::string(path);
    j["expected"] = std::string(expected);
    j["actual"] = std::string(actual);
    j["ok"] = ok;
    // Stays empty for a check that holds, which makes passing checks silent in plain mode.
    std::string plain;
    if (!ok)
        plain = "expect failed: " + std::string(target) + " " + std::string(path) + ": expected " + std::string(expected) +
                ", got " + std::string(actual);
    emit(std::move(j), plain, true);
}

void Trace::error(std::string_view message, bool plain)
{
    auto j = begin("error");
    j["message"] = std::string(message);
    emit(std::move(j), plain ? "error: " + std::string(message) : std::string(), true);
}

void Trace::reload(std::string_view file, const std::vector<std::string>& problems)
{
    auto j = begin("reload");
    j["file"] = std::string(file);
    j["problems"] = problems;
    // Both outcomes go to the error stream, with one indented line per problem after the first
    // line.
    std::string plain = (problems.empty() ? "reloaded " : "not reloaded (the last good scene plays on): ") + std::string(file);
    for (const auto& p : problems) plain += "\n  " + p;
    emit(std::move(j), plain, true);
}

void Trace::warning(std::string_view message)
{
    // Warnings go to the error stream in both modes; they are not part of the game's trace.
    std::ostream* o = err_ ? err_ : out_;
    if (o) *o << "warning: " << message << '\n';
}

} // namespace dt
