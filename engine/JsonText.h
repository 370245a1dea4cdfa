#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace dt {

// Short forms of outside values for messages. A value from a file may be megabytes long or nested
// far deeper than a recursive dump has stack for, so a message shows only its start.
inline constexpr std::size_t kExcerptLength = 60;

// The value as compact JSON, cut after about `limit` characters with "...". It never descends
// further than the text it has written, so any depth is safe.
std::string jsonExcerpt(const nlohmann::json& value, std::size_t limit = kExcerptLength);

// The text cut after `limit` bytes (at a character boundary) with "...".
std::string textExcerpt(std::string_view text, std::size_t limit = kExcerptLength);

} // namespace dt
