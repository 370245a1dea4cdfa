/*
 * Gives the `downtown` program whole command lines and judges it from outside, by its exit status,
 * standard output and standard error. Many tests write a small script or scene into a temporary
 * folder, others take one from the source tree; runDowntown then runs it and the captured text is
 * searched for exact phrases. The statuses are a contract: 0 for a run or check without trouble, 1
 * for a failed expect or a problem found by `check`, 2 for a command line, file or missing object
 * that stops the work. The tests share no state, so one that compares two runs makes both itself.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <sstream>

namespace dt::test {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Matches may overlap, because each search starts one character after the last hit: "aa" counts
// twice in "aaa".
int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The list always holds `--fresh`, which the program refuses next to `--prefs`, so a test of saved
// settings has to build its own arguments. What `more` holds goes at the end, after `--fresh`.
std::vector<std::string> playArgs(const std::string& script, std::vector<std::string> more = {})
{
    std::vector<std::string> args{"play", "--build", buildList(), "--script", script, "--fresh"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(CommandLine, BadCommandLinesGetTheUsageAndStatus2)
{
    // The rows cover the ways a command line can be wrong: no command or an unknown one, an
    // unknown option, a value that is not a number or is out of range, half a screen size, options
    // that exclude each other, an option without its value, and `check` without files.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"dance"},
        {"play", "--bogus"},
        {"play", "--fps", "fast"},
        {"play", "--fps", "0"},
        {"play", "--seconds", "-1"},
        {"play", "--seconds", "inf"},
        {"play", "--seed", "-4"},
        {"play", "--screen", "1280"},
        {"play", "--screen", "0x720"},
        {"play", "--prefs", "p.json", "--fresh"},
        {"play", "--script"},
        {"play", "--window", "--record", "r.play", "--watch"},   // a replay could not rewrite the files
        {"check"},
    };
    for (const auto& args : cases) {
        // All rows go through the same assertions, so the joined arguments are what tells which
        // row failed.
        std::string line;
        for (const auto& a : args) line += a + " ";
        auto r = runDowntown(args);
        EXPECT_EQ(r.status, 2) << line;
        EXPECT_TRUE(has(r.err, "usage: downtown play")) << line << "\n" << r.err;
        EXPECT_TRUE(has(r.err, "downtown: ")) << line;   // the reason comes first
        EXPECT_EQ(r.out, "") << line;
    }
}

TEST(CommandLine, HelpPrintsTheUsage)
{
    // Help that was asked for is a success: the usage goes to standard output with status 0, while
    // a mistake sends it to standard error with status 2.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"play", "--help"}}) {
        auto r = runDowntown(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(has(r.out, "usage: downtown play"));
        EXPECT_TRUE(has(r.out, "--screen WxH"));
    }
}

TEST(CommandLine, SceneIndexOutsideTheBuildListIsAClearError)
{
    // `--scene` takes an index or a file path. A bare 3 is read as an index, so the message speaks
    // of the build list and not of a missing file.
    auto r = runDowntown({"play", "--build", buildList(), "--scene", "3", "--fresh"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "--scene 3: scene index 3 is outside the build list")) << r.err;
    EXPECT_EQ(r.out, "");   // nothing ran
}

TEST(CommandLine, MissingFilesAreClearErrors)
{
    // Script, build list and scene are each missing in a run of their own, as the first error ends
    // the run. The message must name the path as it was typed.
    auto script = runDowntown(playArgs("no-such-script.play"));
    EXPECT_EQ(script.status, 2);
    EXPECT_TRUE(has(script.err, "no-such-script.play: no such file")) << script.err;

    auto build = runDowntown({"play", "--build", "no-such-build.json", "--fresh"});
    EXPECT_EQ(build.status, 2);
    EXPECT_TRUE(has(build.err, "no-such-build.json: no such file")) << build.err;

    auto scene = runDowntown({"play", "--scene", "no-such-scene.json", "--fresh"});
    EXPECT_EQ(scene.status, 2);
    EXPECT_TRUE(has(scene.err, "--scene no-such-scene.json: no such scene file")) << scene.err;
}

TEST(Check, ReportsEveryProblemOfEveryFile)
{
    TempFolder folder;
    const std::string script = folder.write("broken.play", "scene 0\n"
                                                           "at 2 jump\n"                   // unknown action
                                                           "at 1 click pressButton\n"      // before line 2
                                                           "at 2 expect clock active maybe\n"
                                                           "at 3 print nobody exists\n");
    const std::string scene = folder.write("broken.json", "{ \"objects\": [ { \"id\": \"a\", \"components\": [ { \"type\": \"Nope\" } ] } ] }");
    // Told from a scene by its "define" list, and checked as a prefab file.
    const std::string prefabs = folder.write("parts.json", "{ \"define\": [ { \"id\": \"p\", \"components\": [ { \"type\": \"Nope\" } ] } ] }");
    const std::string good = sourcePath("scenes/playthroughs/demo.play");
    // The build list appears twice: as the value of `--build`, and as a file to be checked itself.
    auto r = runDowntown({"check", "--build", buildList(), script, scene, prefabs, good, buildList()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, script + ": line 2: unknown action \"jump\"")) << r.out;
    EXPECT_TRUE(has(r.out, script + ": line 3: time 1 comes before the time 2 of line 2")) << r.out;
    EXPECT_TRUE(has(r.out, script + ": line 4: active is true or false")) << r.out;
    EXPECT_TRUE(has(r.out, script + ": line 5: unknown id \"nobody\"")) << r.out;
    // The place is given as a path into the JSON with indices from 0: the type of the first
    // component of the first object.
    EXPECT_TRUE(has(r.out, scene + ": /objects/0/components/0/type: unknown component type \"Nope\"")) << r.out;
    EXPECT_TRUE(has(r.out, "ok " + good));
    EXPECT_TRUE(has(r.out, "ok " + buildList()));
    EXPECT_TRUE(has(r.out, prefabs + ": /define/0/components/0/type: unknown component type \"Nope\"")) << r.out;
    // Four problems in the script, one in the scene and one in the prefab file make 6 in 3 files;
    // the demo script and the build list bring the files to 5.
    EXPECT_TRUE(has(r.out, "6 problems in 3 of 5 files")) << r.out;

    auto clean = runDowntown({"check", "--build", buildList(), good, sourcePath("scenes/extras/demo.json")});
    EXPECT_EQ(clean.status, 0) << clean.out;
    // One "ok " for each of the two files. The count looks at the whole output, so a path that
    // held "ok " would be counted too.
    EXPECT_EQ(count(clean.out, "ok "), 2);
}

TEST(Play, AFailedExpectExitsWith1AfterItsTraceLine)
{
    TempFolder folder;
    // The clock text still reads 10 at 0.5 s, so the expected 11 fails. The click comes later on
    // purpose: only a run that outlives the failure can report the press.
    const std::string script = folder.write("fails.play", "scene 0\n"
                                                          "at 0.5 expect clockText Text.text 11\n"
                                                          "at 1 click pressButton\n");
    auto r = runDowntown(playArgs(script));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "expect failed: clockText Text.text: expected 11, got 10")) << r.err;
    // The run goes on to its end.
    EXPECT_TRUE(has(r.out, "pressed 1 time")) << r.out;
}

TEST(Play, AnExpectTheRunNeverReachesFails)
{
    TempFolder folder;
    const std::string script = folder.write("late.play", "scene 0\nat 5 expect clock exists true\n");
    // The run ends at 1 s, four seconds before the check is due. A check left over at the end has
    // to count as failed, or a run cut short would pass without having tested anything.
    auto r = runDowntown(playArgs(script, {"--seconds", "1", "--trace"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, R"("kind":"expect","target":"clock","path":"exists","expected":"true","actual":"not reached","ok":false)"))
        << r.out;
}

TEST(Play, AnIdMissingAtRunTimeStopsTheRunWithItsLine)
{
    TempFolder folder;
    // The id is in the build list's scene, but not in the one this run plays.
    const std::string script = folder.write("elsewhere.play", "scene " + sourcePath("tests/app/scenes/dice.json") +
                                                                  "\nat 0.2 click pressButton\nat 0.5 expect dice exists true\n");
    // The result is 2 and not 1: a click cannot be done without its object, so this is an error of
    // the run and not a failed check.
    auto r = runDowntown(playArgs(script));
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "error: " + script + ": line 2: no object \"pressButton\" in the scene now")) << r.err;
    // The error text holds the script's path, so the file name must not contain the word "expect",
    // or this check would fail for the wrong reason.
    EXPECT_FALSE(has(r.err, "expect")) << "the run stops at the error";

    // An expect reads a missing object as "missing" and fails without stopping the run.
    const std::string expect = folder.write("expect.play", "scene " + sourcePath("tests/app/scenes/dice.json") +
                                                               "\nat 0.2 expect pressButton active true\n");
    auto e = runDowntown(playArgs(expect));
    EXPECT_EQ(e.status, 1);
    EXPECT_TRUE(has(e.err, "expected true, got missing")) << e.err;
}

TEST(Play, TheSceneOptionOverridesTheScriptsSceneLine)
{
    // Both kinds of trouble happen in one run. The failed expect alone would give status 1; the
    // click that then stops the run makes it 2.
    auto r = runDowntown(playArgs(sourcePath("scenes/playthroughs/demo.play"), {"--scene", sourcePath("tests/app/scenes/dice.json")}));
    // The demo's objects are not in the dice scene: the first expect fails, the first click stops the run.
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "expect failed: clockText Text.text: expected 10, got missing")) << r.err;
    EXPECT_TRUE(has(r.err, "line 6: no object \"pressButton\" in the scene now")) << r.err;
}

TEST(Play, AnActionAppliesInTheFirstFrameStartingAtOrAfterItsTime)
{
    TempFolder folder;
    const std::string script = folder.write("timing.play", "scene 0\n"
                                                           "at 0.5 print app time\n"     // frame 30 exactly
                                                           "at 0.51 print app time\n"    // frame 30.6: the next one
                                                           "at 1 quit\n");
    auto r = runDowntown(playArgs(script, {"--trace"}));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<nlohmann::json> prints;
    std::istringstream lines(r.out);
    // With `--trace` each line of standard output has to be JSON: parse throws on anything else,
    // which fails the test.
    for (std::string line; std::getline(lines, line);)
        if (auto j = nlohmann::json::parse(line); j["kind"] == "print") prints.push_back(j);
    // An ASSERT, because the lines below index both records and must not run when one is absent.
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0]["frame"], 30);
    EXPECT_EQ(prints[0]["value"], "0.5");
    EXPECT_EQ(prints[1]["frame"], 31);

    // The script's times are seconds, not frames: at 30 frames a second 0.5 s is frame 15, where
    // the run above had frame 30.
    auto slow = runDowntown(playArgs(script, {"--trace", "--fps", "30"}));
    EXPECT_TRUE(has(slow.out, R"("t":0.5,"frame":15,"scene":0,"kind":"print")")) << slow.out;
}

TEST(Play, TheSameScenarioGivesTheSameTraceByteForByte)
{
    const auto args = playArgs(sourcePath("tests/app/dice.play"), {"--trace"});
    auto first = runDowntown(args);
    auto second = runDowntown(args);
    // Two runs that failed in the same way would also compare equal, so the first has to succeed
    // before the comparison means anything.
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    // Five rolls show that chance was at work in the trace; without them equal outputs would prove
    // nothing about the seed.
    EXPECT_EQ(count(first.out, R"("kind":"log","text":"rolled )"), 5);
    // The seed reaches the random source: another seed rolls otherwise.
    auto other = runDowntown(playArgs(sourcePath("tests/app/dice.play"), {"--trace", "--seed", "12"}));
    EXPECT_NE(first.out, other.out);
}

TEST(Play, SettingsPersistInThePrefsFile)
{
    TempFolder folder;
    const std::string prefs = folder.path() + "/prefs.json";
    // Both runs take the very same arguments, so the prefs file is the only link between them. It
    // does not exist before the first run, which therefore tells 0 presses; the second reads back
    // the 2 that the first one saved.
    const std::vector<std::string> args{"play", "--build", buildList(), "--script", sourcePath("scenes/playthroughs/demo.play"),
                                        "--prefs", prefs};
    auto first = runDowntown(args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(has(first.out, "last run: 0 presses"));
    auto second = runDowntown(args);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(has(second.out, "last run: 2 presses")) << second.out;
}

} // namespace
} // namespace dt::test

namespace dt::test {
namespace {

TEST(Play, TheSummaryTellsEachLevelPlayedAndTheTotalsLast)
{
    TempFolder folder;
    // The check wants scene 7 while scene 1 is playing, and the quit at 2 s ends the level
    // undecided: one failed check and "not finished in 2.0 s".
    const std::string failing = folder.write("failing.play", "scene 1\nat 1 expect app scene 7\nat 2 quit\n");
    // The texts of `says` may stand anywhere in the output, while `lastLineStarts` must open the
    // final line. Expected texts that end at a parenthesis or after "in " leave the figures behind
    // them open.
    struct Case {
        std::string script;
        int status;
        std::vector<std::string> says;
        std::string lastLineStarts;
    };
    // The level's build index is where the build list puts it, so the lines are matched by file name.
    const std::vector<Case> cases{
        {sourcePath("scenes/playthroughs/level5_win.play"), 0, {"(level5): won in ", "summary: 0 adverts shown\n"}, "summary: 1 level won ("},
        {sourcePath("scenes/playthroughs/level5_lose.play"), 0, {"(level5): lost in "}, "summary: 0 levels won, 1 lost;"},
        {failing, 1, {"(level1): not finished in 2.0 s, 1 check failed\n"}, "summary: FAILED, 1 check failed; 0 levels won, 0 lost;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // There is no `--build` here, so the scene numbers do not refer to the test build list
        // that playArgs passes.
        auto r = runDowntown({"play", "--script", c.script, "--fresh", "--summary"});
        EXPECT_EQ(r.status, c.status) << r.err;
        for (const auto& text : c.says) EXPECT_TRUE(has(r.out, text)) << r.out;
        // Only the summary: the game's own lines are left out.
        std::istringstream lines(r.out);
        std::string line, last;
        while (std::getline(lines, line)) {
            // A search with rfind from position 0 can match only at the very start, so the result
            // 0 means "begins with".
            EXPECT_EQ(line.rfind("summary: ", 0), 0u) << line;
            last = line;
        }
        // If nothing was printed, `last` is still empty and fails here, although the loop above
        // had no line to complain about.
        EXPECT_EQ(last.rfind(c.lastLineStarts, 0), 0u) << last;
        // The word and the status must agree both ways: a failed run says FAILED, and a lost level
        // without a failed check does not.
        EXPECT_EQ(has(last, "FAILED"), c.status != 0) << last;
        // Not a terminal: no updating line.
        EXPECT_FALSE(has(r.err, "playing ")) << r.err;
    }
}

TEST(Play, TheLogOptionTakesTheGamesLines)
{
    TempFolder folder;
    const std::string log = folder.path() + "/game.log";
    // With `--log` the game's own lines go to the file, so the same text must be absent from
    // standard output and present in the log.
    auto r = runDowntown({"play", "--script", sourcePath("scenes/playthroughs/level5_win.play"), "--fresh", "--summary", "--log", log});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(has(r.out, "LevelCompleeeeete")) << r.out;
    std::ifstream in(log);
    // Reads the whole file, line ends included. The extra parentheses around the first iterator
    // keep the line from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(has(text, "LevelCompleeeeete\n")) << text;

    // The folders on the way to the log do not exist and are not created, so the run is refused.
    // The 0.1 s limit keeps it short if it should start after all.
    auto bad = runDowntown({"play", "--seconds", "0.1", "--fresh", "--log", folder.path() + "/no/such/folder/game.log"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(has(bad.err, "no/such/folder/game.log: cannot write the log file (")) << bad.err;
}

} // namespace
} // namespace dt::test
