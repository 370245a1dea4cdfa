/*
 * Turns words typed in a script or on the command line into numbers, moments and JSON values. The
 * parsers take a whole word or nothing, so a number with something left over is refused, not cut
 * short. wordsToJson builds on them and tries the forms from the strictest to plain text.
 */
#include "app/Words.h"

#include "engine/SceneLoader.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace dt {

namespace {
// The carriage return is here so that a line from a file with Windows line ends loses it. A
// newline is not a space, and would stay inside a word.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }
} // namespace

// Runs of spaces make no empty words: "  a   b " gives "a" and "b". Quotes have no meaning here,
// so a quoted text with spaces comes apart.
std::vector<std::string> splitWords(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !isSpace(text[i])) ++i;
        // Spaces at the end of the text leave start equal to i, and must not add an empty word.
        if (i > start) out.emplace_back(text.substr(start, i - start));
    }
    return out;
}

// Returns a view into the caller's text, which has to outlive it.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<double> parseNumber(std::string_view word)
{
    // from_chars takes a leading "-" but not "+".
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    // It would also take "inf" and "nan": a number starts with a digit or a point after its sign.
    const std::size_t lead = !word.empty() && word.front() == '-' ? 1 : 0;
    // The size test comes first, so an empty word or a lone "-" is refused before word[lead] is
    // read. "-.5" passes.
    if (word.size() <= lead || !((word[lead] >= '0' && word[lead] <= '9') || word[lead] == '.')) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v, std::chars_format::general);
    // Refuses "1x", where reading stops before the end, and "1e999", which is out of range.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<double> parseSeconds(std::string_view word)
{
    auto v = parseNumber(word);
    if (!v || *v < 0 || *v > kMaxRunSeconds) return std::nullopt;
    return v;
}

std::string secondsForm() { return "seconds from 0 to " + formatNumber(kMaxRunSeconds) + " (a day of play)"; }

// Judges only the form, one sign at most and then digits, with no limit on size; the parsers below
// add their ranges.
bool isWholeNumberWord(std::string_view word)
{
    if (!word.empty() && (word.front() == '-' || word.front() == '+')) word.remove_prefix(1);
    if (word.empty()) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<int> parseInt(std::string_view word)
{
    if (!isWholeNumberWord(word)) return std::nullopt;
    // from_chars refuses a "+". The test above allowed only one sign, so what follows it is
    // digits.
    if (word.front() == '+') word.remove_prefix(1);
    long long v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // Parsed wider than int, so 3000000000 is read correctly and then refused by the range; a
    // number too long even for long long fails through ec.
    if (ec != std::errc() || end != word.data() + word.size() || v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<std::uint64_t> parseUnsigned(std::string_view word)
{
    // The signs are refused here because isWholeNumberWord allows them, so "+5" is no unsigned
    // number although parseInt takes it.
    if (word.empty() || word.front() == '-' || word.front() == '+' || !isWholeNumberWord(word)) return std::nullopt;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return v;
}

// The length test keeps a single quote mark from counting as both its own start and end.
bool isQuoted(std::string_view text) { return text.size() >= 2 && text.front() == '"' && text.back() == '"'; }

std::string unquote(std::string_view text)
{
    // Only the outer quotes go. Escapes are not read, so a backslash inside stays, unlike in
    // wordsToJson.
    if (isQuoted(text)) return std::string(text.substr(1, text.size() - 2));
    return std::string(text);
}

std::optional<std::string> wordsToJson(std::string_view text, Json& out)
{
    text = trim(text);
    if (text.empty()) return "a value is missing";
    // The first character decides for good: a text with an opening quote and no closing one is an
    // error and does not fall back to plain text.
    if (text.front() == '[' || text.front() == '{' || text.front() == '"') {
        // The scene files' reader, with their depth limit.
        std::vector<LoadProblem> problems;
        const bool read = parseJsonText(text, "", out, problems);
        if (read && problems.empty()) return std::nullopt;
        std::string why = inQuotes(textExcerpt(text)) + " is not valid JSON";
        if (problems.empty()) return why;
        const LoadProblem& p = problems.front();
        // A syntax error's line and column, or the key written twice; not a pointer 256 levels deep.
        const bool shortPlace = !p.where.empty() && p.where.size() <= kExcerptLength;
        return why + ": " + p.reason + (shortPlace ? " (at " + p.where + ")" : "");
    }
    const auto words = splitWords(text);
    if (words.size() == 3) {
        // A word that is no number is left out, so the list comes up short and the text goes on to
        // the last case: "1 2 3" is a list, "1 2 x" stays text.
        Json list = Json::array();
        for (const auto& w : words)
            if (auto n = parseNumber(w)) list.push_back(*n);
        if (list.size() == 3) {
            out = std::move(list);
            return std::nullopt;
        }
    }
    if (words.size() == 1) {
        const std::string& w = words[0];
        if (w == "true" || w == "false") {
            out = (w == "true");
            return std::nullopt;
        }
        if (w == "null") {
            out = nullptr;
            return std::nullopt;
        }
        // Whole numbers stay integers, so that an int field takes them.
        if (auto i = parseInt(w)) {
            out = *i;
            return std::nullopt;
        }
        // Takes fractions, and whole numbers beyond int: 3000000000 becomes a floating-point
        // number.
        if (auto n = parseNumber(w)) {
            out = *n;
            return std::nullopt;
        }
    }
    // The trimmed text and not the joined words, so spaces between words stay as typed.
    out = std::string(text);
    return std::nullopt;
}

} // namespace dt
