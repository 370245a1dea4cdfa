// Faults the fuzzers found, each mended where it lay; the inputs are in fuzz/corpus/ as well.
#include "app/Scenario.h"
#include "game/level/GameManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt {
namespace {

// A word of a script becomes a JSON value ("set" of a colour field, an expected text): a line that
// is not UTF-8 threw out of the JSON library and ended the program.
TEST(FuzzFindingsTest, ScriptLineThatIsNotUtf8IsRefusedWithItsLine)
{
    struct Case {
        const char* what;
        std::string text;
        int badLine;   // 0: no line is refused for its bytes
    };
    const Case cases[] = {
        {"a stray byte", "at 0 set p Image.color \xff", 1},
        {"a cut sequence", "at 0 print ok\nat 1 print \xC3", 2},
        {"an overlong slash", "at 0 print \xC0\xAF", 1},
        {"a surrogate", "at 0 print \xED\xA0\x80", 1},
        {"past U+10FFFF", "at 0 print \xF4\x90\x80\x80", 1},
        {"in a comment", "at 0 quit   # \xfe", 1},
        {"sound text", "\xEF\xBB\xBF" "at 0 print \xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LoadProblem> problems;
        readScript(c.text, "t.play", problems);
        std::vector<std::string> utf8Lines;
        for (const LoadProblem& p : problems)
            if (p.reason.find("not UTF-8") != std::string::npos) utf8Lines.push_back(p.where);
        if (c.badLine == 0) {
            EXPECT_TRUE(utf8Lines.empty());
        } else {
            EXPECT_EQ(utf8Lines, std::vector<std::string>{"line " + std::to_string(c.badLine)});
        }
    }
}

// A scene may give a level clock any float: beyond an int's range the whole seconds were undefined.
TEST(FuzzFindingsTest, LevelClockBeyondAnIntShowsTheLargestTime)
{
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {
        {77777777520.5f, "35791394:07"},   // as many seconds as an int holds
        {2147483648.0f, "35791394:07"},
        {2147483520.0f, "35791392:00"},    // the largest float below that is still exact
        {-1e20f, "-35791394:-08"},         // the smallest; a level ends long before its clock shows it
    };
    for (const Case& c : cases) EXPECT_EQ(GameManager::clockText(c.seconds), c.text) << c.seconds;
}

} // namespace
} // namespace dt
