/*
 * Checks how a value that was read is matched against the expected words of a script line. A local
 * helper builds the expected side from text, and one table pairs it with numbers, vectors, bools,
 * texts, references and no value.
 */
#include "app/Scenario.h"
#include "app/Words.h"

#include <gtest/gtest.h>

namespace dt::test {
namespace {

// An expected value as the parser makes it from the words of a line.
Expected expected(const std::string& text, std::optional<double> tolerance = std::nullopt)
{
    Expected e;
    e.text = unquote(text);
    // Quoted text is never searched for numbers, so a quoted "10" stays text.
    if (!isQuoted(text))
        for (const auto& w : splitWords(text))
            if (auto n = parseNumber(w)) e.numbers.push_back(*n);
    // Numbers count all or nothing: "10 apples" gives one number for two words, 1 != 2, so the
    // list is emptied.
    if (e.numbers.size() != splitWords(text).size()) e.numbers.clear();
    e.tolerance = tolerance;
    return e;
}

TEST(ExpectMatch, ComparesByTheKindOfTheValueRead)
{
    struct Case {
        std::optional<Value> actual;
        Expected want;
        bool ok;
    };
    // Vectors and number-like texts need equal counts: "1 2" fails against three components. A
    // bool goes by its word, so "1" does not match true.
    const Case cases[] = {
        {Value::ofNumber(10), expected("10"), true},
        {Value::ofNumber(10.00005), expected("10"), true},   // within 1e-4
        {Value::ofNumber(10.001), expected("10"), false},
        {Value::ofNumber(10.001), expected("10", 0.01), true},
        {Value::ofNumber(10), expected("ten"), false},
        {Value::ofVector({1, 2, 3}), expected("1 2 3.00001"), true},
        {Value::ofVector({1, 2, 3}), expected("1 2.1 3"), false},
        {Value::ofVector({1, 2, 3}), expected("1 2.1 3", 0.2), true},
        {Value::ofVector({1, 2, 3}), expected("1 2"), false},
        {Value::ofBool(true), expected("true"), true},
        {Value::ofBool(false), expected("true"), false},
        {Value::ofBool(true), expected("1"), false},
        {Value::ofText("  hi  "), expected("\"  hi  \""), true},
        {Value::ofText("  hi  "), expected("hi"), false},
        {Value::ofText("1 0 0 1"), expected("1 0.00001 0 1"), true},   // a colour, number by number
        {Value::ofText("1 0 0 1"), expected("1 0 0"), false},
        {Value::ofReference("null"), expected("null"), true},
        {Value::ofReference("player"), expected("enemy"), false},
        {std::nullopt, expected("missing"), true},
        {std::nullopt, expected("0"), false},
    };
    for (const auto& c : cases) {
        // With no value there is nothing to dereference, so the message falls back to the word.
        const std::string shown = c.actual ? c.actual->text : "missing";
        EXPECT_EQ(matchesExpected(c.actual, c.want), c.ok) << "actual \"" << shown << "\", expected \"" << c.want.text << "\"";
    }
}

} // namespace
} // namespace dt::test
