#pragma once

#include "engine/Registry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dt {

// The small grammar shared by script lines and command-line values.

// Words split at spaces and tabs.
std::vector<std::string> splitWords(std::string_view text);
std::string_view trim(std::string_view text);

// A finite decimal number, the whole word ("1", "-0.5", "2e3"; not "inf", "nan" or "0x10").
std::optional<double> parseNumber(std::string_view word);
// A whole number in the range of int, the whole word.
std::optional<int> parseInt(std::string_view word);
// A whole number 0 to 2^64-1, the whole word.
std::optional<std::uint64_t> parseUnsigned(std::string_view word);
bool isWholeNumberWord(std::string_view word);

// The longest a run may last, and so the latest moment a script, --seconds or --at may name: a day
// of play. A later one would keep a headless run going for ever in all but name.
inline constexpr double kMaxRunSeconds = 86400;
// A moment or a length of play: a number of seconds from 0 to kMaxRunSeconds, the whole word.
std::optional<double> parseSeconds(std::string_view word);
// What parseSeconds wants, for messages.
std::string secondsForm();

// Text quoted with "…" loses its quotes; anything else stays as written.
std::string unquote(std::string_view text);
bool isQuoted(std::string_view text);

// The words of a value as JSON: three numbers make a list, one number a number, true, false
// and null themselves, text starting with [ or { is read as JSON, "…" as a JSON string; anything
// else is the text as written. Returns the reason when the text is not valid.
std::optional<std::string> wordsToJson(std::string_view text, Json& out);

} // namespace dt
