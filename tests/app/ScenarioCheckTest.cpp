/*
 * Puts scenario scripts through planRun and checks which problems it reports. Each bad script in
 * the table goes to problemsOf, which writes it to a temporary case.play and plans a run against
 * the demo build list; the parameterised test then wants exactly one problem with the right line,
 * reason and file name. The last test sends one long script of well-formed actions down the same
 * path and wants no problem at all. Calls share no files, since problemsOf makes its own folder
 * each time.
 */
#include "AppTestSupport.h"

#include "app/ComponentList.h"
#include "app/Run.h"

#include <gtest/gtest.h>

namespace dt::test {
namespace {

// One row of the table: a script with a single mistake in it. The name becomes part of the test's
// name, so it must be unique and hold only letters and digits.
struct BadLine {
    const char* name;
    std::string script;
    int line;
    std::string reason;   // a part of it
};

// GoogleTest finds this overload by its name and prints a failing case through it. Printing just
// the name keeps scripts of 200,000 characters out of the test output.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

// Checks a script against the demo build list, the way `play` and `check` do.
std::vector<LoadProblem> problemsOf(const std::string& script)
{
    TempFolder folder;
    PlayOptions options;
    options.script = folder.write("case.play", script);
    options.buildList = buildList();
    // Marks the build list as chosen by the caller, so the demo list set above is the one the
    // script's scene lines are checked against.
    options.buildListGiven = true;
    std::vector<LoadProblem> problems;
    // The plan itself is dropped: the tests read only the problems it fills in.
    planRun(options, makeRegistry(), problems);
    return problems;
}

const std::string kDice = "scene " + sourcePath("tests/app/scenes/dice.json") + "\n";
// Builds nested JSON arrays, so nested(2, "1") gives [[1]]. With no inner text the innermost array
// is empty, and depth counts that one too.
std::string nested(std::size_t depth, const std::string& inner = "") { return std::string(depth, '[') + inner + std::string(depth, ']'); }

class ScriptProblem : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptProblem, IsReportedWithItsLineAndReason)
{
    const BadLine& c = GetParam();
    auto problems = problemsOf(c.script);
    // Exactly one problem: a mistake must not set off follow-up errors on the same script. The
    // assertion also guards the indexing below, and its message copes with an empty list.
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "no problem" : problems[0].text() + " …");
    EXPECT_EQ(problems[0].where, "line " + std::to_string(c.line));
    // A substring is enough, so a case pins the telling part of the message and leaves the rest of
    // the wording free.
    EXPECT_NE(problems[0].reason.find(c.reason), std::string::npos) << problems[0].text();
    EXPECT_NE(problems[0].file.find("case.play"), std::string::npos);
    // A message shows the start of a long value, never all of it.
    EXPECT_LT(problems[0].text().size(), 1000u) << problems[0].text().substr(0, 2000);
}

// The nesting cases sit on both sides of the limit: 257 levels are refused as JSON, while 256
// levels parse and fail only later, because the value is no colour. Moving the limit means
// changing both cases along with the one that is 100,000 deep. The lambda at the end turns each
// row's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptProblem,
    ::testing::Values(
        BadLine{"UnknownAction", "at 1 jump high\n", 1, "unknown action \"jump\""},
        BadLine{"MissingAt", "# set-up\nclick pressButton\n", 2, "starts with \"at TIME\""},
        BadLine{"BadTime", "at soon quit\n", 1, "bad time \"soon\""},
        BadLine{"NegativeTime", "at -1 quit\n", 1, "bad time \"-1\""},
        BadLine{"TimeBeyondADay", "at 1 quit\n\nat 1e308 quit\n", 3, "bad time \"1e308\": expected seconds from 0 to 86400"},
        BadLine{"ValueNested100000Deep", "at 1 set light Image.color " + nested(100000) + "\n", 1,
                "is not valid JSON: nested deeper than 256 levels"},
        BadLine{"ValueNestedJustTooDeep", "at 1 set light Image.color " + nested(257) + "\n", 1, "nested deeper than 256 levels"},
        BadLine{"ValueNestedDeepButWithinTheLimit", "at 1 set light Image.color " + nested(256) + "\n", 1,
                "expected a colour [r, g, b] or [r, g, b, a], got [[[[[[[["},
        BadLine{"LongValue", "at 1 set light Image.color [" + [] {
            // Yields 100,000 times "1,"; the "1]" added after the call closes a valid array of
            // 100,001 numbers. The value therefore gets past the JSON parser and tests how the
            // colour error shortens what it quotes.
            std::string ones;
            for (int i = 0; i < 100000; ++i) ones += "1,";
            return ones;
        }() + "1]\n", 1, "got [1,1,1,1"},
        BadLine{"LongNumber", "at 1 set light Image.color [" + std::string(200000, '1') + "]\n", 1, "is not valid JSON"},
        BadLine{"LongValueNotJson", "at 1 set light Image.color [" + std::string(200000, 'x') + "\n", 1,
                "\"[xxxxxxxx"},
        BadLine{"KeyTwiceInAValue", "at 1 set light Image.color {\"r\": 1, \"r\": 2}\n", 1, "written twice in one object (at /r)"},
        BadLine{"BadAxisNumber", "at 1 axis Horizontal fast\n", 1, "bad axis value \"fast\""},
        BadLine{"AxisOutOfRange", "at 1 axis Horizontal 1.5\n", 1, "outside -1 to 1"},
        BadLine{"DragWithoutTime", "at 1 drag clock 10 0\n", 1, "expected \"drag ID DX DY SECONDS\""},
        BadLine{"BadDragOffset", "at 1 drag clock left 0 1\n", 1, "bad drag offset \"left\""},
        BadLine{"DragForNoTime", "at 1 drag clock 10 0 0\n", 1, "bad drag time \"0\""},
        BadLine{"DragOfNobody", "at 1 drag nobody 10 0 1\n", 1, "unknown id \"nobody\""},
        BadLine{"BadKeyState", "at 1 key C sideways\n", 1, "bad key state"},
        BadLine{"OutOfOrder", "at 2 button Jump\n\nat 1.5 button Jump\n", 3, "comes before the time 2 of line 1"},
        BadLine{"AfterQuit", "at 1 quit\nat 2 button Jump\n", 2, "ends with quit at line 1"},
        BadLine{"UnknownComponent", "at 1 print clock Nope.value\n", 1, "unknown component \"Nope\""},
        BadLine{"UnknownField", "at 1 expect clock DemoClock.nope 1\n", 1, "unknown field \"nope\" of DemoClock"},
        BadLine{"UnknownPath", "at 1 print clock colour\n", 1, "unknown path \"colour\""},
        BadLine{"UnknownTransformPath", "at 1 print clock Transform.up\n", 1, "Transform has position"},
        BadLine{"UnknownAppPath", "at 1 print app frame\n", 1, "unknown path \"frame\" of app"},
        BadLine{"UnknownId", "at 1 click nobody\n", 1, "unknown id \"nobody\""},
        BadLine{"UnknownIdAsArgument", "at 1 set clock DemoClock.light nobody\n", 1, "no object with id \"nobody\""},
        BadLine{"UnknownOperation", "at 1 call clock DemoClock.Explode\n", 1, "has no operation or routine \"Explode\""},
        BadLine{"ArgumentToNone", "at 1 call clock DemoClock.Press 3\n", 1, "takes no argument"},
        BadLine{"MissingArgument", "at 1 call clockText Animator.Play\n", 1, "takes a word"},
        BadLine{"WrongValueType", "at 1 set clock DemoClock.countFrom ten\n", 1, "expected an integer"},
        BadLine{"WrongComponentReference", "at 1 set clock DemoClock.display clock\n", 1, "has no Text"},
        BadLine{"ShortVector", "at 1 set clock Transform.position 1 2\n", 1, "expected three numbers"},
        BadLine{"ReadOnlyField", "at 1 set clock Animation.isPlaying true\n", 1, "read-only"},
        BadLine{"ExistsCannotBeSet", "at 1 set clock exists false\n", 1, "cannot be set"},
        BadLine{"BadStoredValue", "at 1 set prefs ShowAds yes\n", 1, "a whole number"},
        BadLine{"ExpectedNumber", "at 1 expect clock DemoClock.presses many\n", 1, "is a number"},
        BadLine{"ExpectedBool", "at 1 expect clock active yes\n", 1, "is true or false"},
        BadLine{"ToleranceOnText", "at 1 expect clockText Text.text ten ~ 1\n", 1, "a tolerance goes with numbers"},
        BadLine{"BadSeed", "seed -3\n", 1, "expected \"seed N\""},
        BadLine{"SecondSeed", "seed 1\nseed 2\n", 2, "a second seed line"},
        BadLine{"HeaderAfterAction", "at 1 button Jump\nseed 3\n", 2, "comes before the first action"},
        BadLine{"UnknownHeader", "speed 3\n", 1, "unknown line \"speed\""},
        BadLine{"MissingSceneFile", "scene nowhere.json\nat 1 quit\n", 1, "no such scene file \"nowhere.json\""},
        BadLine{"SceneOutsideBuildList", "scene 4\n", 1, "scene index 4 is outside the build list"},
        BadLine{"CopyNumberFromOne", kDice + "at 1 print spark#0 exists\n", 2, "unknown id \"spark#0\""},
        BadLine{"TemplateIsNoObject", kDice + "at 1 print spark exists\n", 2, "unknown id \"spark\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Guards against the checks above becoming too strict. Several actions share a time here, so equal
// times must stay allowed and only a step backwards is an error.
TEST(ScriptCheck, AcceptsEveryActionWrittenRight)
{
    // The dice scene comes first because the script names numbered copies such as spark#3, and the
    // seed line must stand before the first action. The uneven spacing, the trailing remark and
    // the quoted text with padding are part of what has to be accepted.
    const std::string script = kDice +
                               "seed 4\n"
                               "at 0     axis Horizontal -0.5      # joystick\n"
                               "at 0     button Jump\n"
                               "at 0.5   key C down\n"
                               "at 0.5   key 9\n"
                               "at 1     click pressButton\n"
                               "at 1     call clock DemoClock.Press\n"
                               "at 1     call clockText Animator.Play Run\n"
                               "at 1     set clock Transform.rotation 0 90 0\n"
                               "at 1     set clock DemoClock.light null\n"
                               "at 1     set clock DemoClock.display clockText\n"
                               "at 1     set clockText Text.text \"  padded  \"\n"
                               "at 1     set light Image.color [1, 0, 0, 0.5]\n"
                               "at 1     set light layer UI\n"
                               "at 1     set prefs ShowAds 1\n"
                               "at 2     print spark#3 exists\n"
                               "at 2     print glow#3 Transform.position\n"
                               "at 2     print clockText Animator.Speed\n"
                               "at 2     expect clock Transform.position 0 0 0 ~ 0.5\n"
                               "at 2     expect clockText Text.text hello # world\n"
                               "at 2     expect prefs ShowAds 1\n"
                               "at 2     expect prefs Unset missing\n"
                               "at 2     expect app timeScale 1\n"
                               "at 3     quit\n";
    // Joins the messages into one string, so a failure lists each refused line instead of just a
    // count.
    std::string found;
    for (const auto& p : problemsOf(script)) found += p.text() + "\n";
    EXPECT_EQ(found, "");
}

} // namespace
} // namespace dt::test
