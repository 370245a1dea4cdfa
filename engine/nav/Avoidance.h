#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace dt {

using Json = nlohmann::json;

// How hard agents look for a way round each other: more samples of velocities, more cost.
enum class AvoidanceQuality { Off, Low, Medium, Good, High };

// The scene's `settings["avoidance"]`: one of "off", "low", "medium", "good", "high".
struct AvoidanceSettings {
    AvoidanceQuality quality = AvoidanceQuality::Medium;

    static void check(const Json& avoidance, const std::function<void(const std::string&, const std::string&)>& report);
    // Reads a checked value (null: the default).
    static AvoidanceSettings read(const Json& avoidance);
};

} // namespace dt
