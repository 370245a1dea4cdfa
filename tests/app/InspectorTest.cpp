/*
 * Tests the inspector against real scene files played in process: its object tree, the values it
 * shows, the edits it makes, and its pause and trace log. The usual path is to load a scene into a
 * Playing, read sections from an object, write through `edit` and read the value again. `edit`
 * returns the reason for a refusal, or nothing when the value was written, which is why success is
 * checked with EXPECT_FALSE. One test goes further and replays recorded edits through the command
 * line.
 */
#include "app/ComponentList.h"
#include "app/InputRecorder.h"
#include "app/Inspector.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace dt {
namespace {

// A game playing a scene file, as the window's would.
struct Playing {
    // The engine's systems are installed before the scene is loaded. Each load problem is reported
    // as a failure that does not stop the test, and a load that yields no scene leaves the app
    // without one.
    explicit Playing(const std::string& file, int buildIndex = 0) : app(makeRegistry())
    {
        installEngineSystems(app);
        SceneLoadResult r = loadSceneFile(app, test::sourcePath(file), buildIndex);
        for (const auto& p : r.problems) ADD_FAILURE() << p.text();
        if (r.scene) app.setScene(std::move(r.scene));
    }
    // The lookup result is dereferenced unchecked, so ask only for an id that the scene holds at
    // that moment.
    GameObject& object(const char* id) { return *app.findById(id); }
    App app;
};

// The result points into `sections`, which must outlive it; do not pass a temporary and keep the
// pointer. When two components share a path, the first one wins.
const Inspector::Field* fieldAt(const std::vector<Inspector::Section>& sections, const std::string& path)
{
    for (const auto& s : sections)
        for (const auto& f : s.fields)
            if (f.path == path) return &f;
    return nullptr;
}

std::string valueAt(GameObject& o, const std::string& path)
{
    // Kept in a named variable because `f` points into it until the value has been copied out.
    const auto sections = Inspector::sections(o);
    const auto* f = fieldAt(sections, path);
    return f ? f->value : "no such field";
}

TEST(Inspector, TheTreeIsTheSceneDepthFirstInSceneOrder)
{
    Playing game("scenes/extras/demo.json");
    std::vector<std::string> seen;
    // Writes the tree as text, two spaces for each level and " +" for a node with children, so one
    // comparison covers order, depth, labels and parents.
    for (const auto& n : Inspector::tree(game.app)) seen.push_back(std::string(n.depth * 2, ' ') + n.label + (n.hasChildren ? " +" : ""));
    EXPECT_EQ(seen, (std::vector<std::string>{"Main Camera  [camera]", "Clock  [clock]", "Canvas  [canvas] +", "  ClockText  [clockText]",
                                              "  PressButton  [pressButton] +", "    Label  [pressLabel]", "  Light  [light]"}));
    // An object the game destroys leaves the tree at the end of the frame.
    game.app.destroy(&game.object("pressButton"));
    game.app.frame();
    // Seven objects less the button and its label, which goes with its parent, leave five.
    EXPECT_EQ(Inspector::tree(game.app).size(), 5u);
}

// A reload replaces every object: the inspector goes on showing the one of the same id.
TEST(Inspector, TheChosenObjectIsFoundAgainByItsIdAfterAReload)
{
    Playing game("scenes/extras/demo.json");
    Inspector inspector;
    inspector.select(&game.object("light"));
    SceneLoadResult again = loadSceneFile(game.app, test::sourcePath("scenes/extras/demo.json"), 0);
    ASSERT_TRUE(again.scene);
    // Taken before the scene is moved into the app. The move hands over the scene without copying
    // its objects, so the pointer still names the new light afterwards.
    GameObject* fresh = again.scene->findById("light");
    game.app.setScene(std::move(again.scene));
    EXPECT_EQ(inspector.selected(game.app), fresh);
    // One that the game destroys is gone for good.
    game.app.destroy(fresh);
    game.app.frame();
    EXPECT_EQ(inspector.selected(game.app), nullptr);
}

TEST(Inspector, AnObjectShowsItsValuesItsTransformAndEachComponentsRegisteredFields)
{
    Playing game("scenes/extras/demo.json");
    const auto sections = Inspector::sections(game.object("pressButton"));
    std::vector<std::string> titles;
    for (const auto& s : sections) titles.push_back(s.title);
    // The order counts too: the object's own values, then its transform, then its components.
    EXPECT_EQ(titles, (std::vector<std::string>{"Object", "Transform", "Image", "Button"}));
    EXPECT_EQ(fieldAt(sections, "Transform.position")->value, "0 -100 0");
    EXPECT_EQ(fieldAt(sections, "Image.color")->value, "[0.2, 0.6, 1, 1]");
    EXPECT_EQ(fieldAt(sections, "Image.enabled")->value, "true");
    // A reference to another object is shown as that object's id, here "clock", also inside a
    // nested JSON value.
    EXPECT_EQ(fieldAt(sections, "Button.onClick")->value, R"([{"call": "DemoClock.Press", "target": "clock"}])");
    EXPECT_EQ(valueAt(game.object("clock"), "DemoClock.display"), "clockText");
    // Text keeps its spaces and quotes: written back it reads the same.
    game.object("pressLabel").getComponent<Text>()->text = "  spaced  ";
    // Without the quotes the outer spaces could not be told from those around the value, and an
    // empty text would look like no value at all.
    EXPECT_EQ(valueAt(game.object("pressLabel"), "Text.text"), "\"  spaced  \"");
    game.object("pressLabel").getComponent<Text>()->text = "";
    EXPECT_EQ(valueAt(game.object("pressLabel"), "Text.text"), "\"\"");
}

// What the inspector shows, written back as it shows it, changes nothing: every value of every
// object of a level, through the same codecs as `set`.
TEST(Inspector, EveryValueOfALevelWrittenBackAsShownIsTheSameValue)
{
    Playing game("scenes/level1.json", 1);
    game.app.runFrames(3);
    Inspector inspector;
    int edits = 0;
    for (const auto& node : Inspector::tree(game.app)) {
        GameObject& o = *node.object;
        for (const auto& s : Inspector::sections(o))
            for (const auto& f : s.fields) {
                // A world pose goes through the parent's inverse and may move in the last digit; an
                // agent's destination is snapped to the navigation mesh.
                if (!f.editable || f.path == "Transform.position" || f.path == "Transform.rotation" || f.path == "NavAgent.destination")
                    continue;
                // The section's component is passed along so that the edit goes to the very
                // component whose value was shown, not to one looked up by the type name in the
                // path.
                auto why = inspector.edit(game.app, o, s.component, f.path, f.value);
                EXPECT_FALSE(why) << node.label << " " << f.path << " = " << f.value << ": " << why.value_or("");
                EXPECT_EQ(valueAt(o, f.path), f.value) << node.label << " " << f.path;
                ++edits;
            }
    }
    // Guards against a loop that skips nearly everything: with no editable fields the checks above
    // would all pass unseen.
    EXPECT_GT(edits, 500);
}

TEST(Inspector, AnEditGoesThroughTheCodecsOfSetAndARefusedOneWritesNothing)
{
    Playing game("scenes/extras/demo.json");
    Inspector inspector;
    GameObject& light = game.object("light");
    struct Case {
        std::string path, words, refusal, after;
    };
    // The rows run in order on the same object and build on each other: after "3" is held to 1,
    // the refused "lots" must still read 1. An empty refusal means the edit is accepted, an empty
    // `after` that there is no value to read back.
    const std::vector<Case> cases = {
        {"Image.fillAmount", "0.25", "", "0.25"},
        {"Image.fillAmount", "3", "", "1"},   // the widget keeps it within 0 to 1
        {"Image.fillAmount", "lots", "expected a number, got a string", "1"},
        {"Transform.localPosition", "1 2 3", "", "1 2 3"},
        {"Transform.localPosition", "1 2", "expected three numbers x y z", "1 2 3"},
        {"Image.color", "[1, 0, 0]", "", "[1, 0, 0, 1]"},
        {"Image.enabled", "maybe", "expected true or false", "true"},
        {"Image.nothing", "1", "unknown field \"nothing\" of Image", ""},
        {"Button.interactable", "false", "object \"light\" has no Button", ""},
    };
    for (const auto& c : cases) {
        // With no component given, the type name at the front of the path picks it, so a path to a
        // Button on this object is refused.
        auto why = inspector.edit(game.app, light, nullptr, c.path, c.words);
        if (c.refusal.empty()) {
            EXPECT_FALSE(why) << c.path << " " << c.words << ": " << why.value_or("");
        } else {
            // An edit wrongly accepted gives an empty reason here, in which the expected words are
            // not found, so the check fails as it should.
            EXPECT_NE(why.value_or("").find(c.refusal), std::string::npos) << c.path << " " << c.words << ": " << why.value_or("written");
        }
        if (!c.after.empty()) {
            EXPECT_EQ(valueAt(light, c.path), c.after) << c.path << " " << c.words;
        }
    }
    // An object id names the object, as in a scene file.
    EXPECT_FALSE(inspector.edit(game.app, game.object("clock"), nullptr, "DemoClock.display", "pressLabel"));
    EXPECT_EQ(valueAt(game.object("clock"), "DemoClock.display"), "pressLabel");
    // An id that no object has is refused, not stored as an empty reference.
    EXPECT_TRUE(inspector.edit(game.app, game.object("clock"), nullptr, "DemoClock.display", "nobody"));
}

// Edits made while recording are `set` lines that replay headless to the same values.
TEST(Inspector, AnEditWhileRecordingIsASetLineThatReplays)
{
    test::TempFolder folder;
    std::ostringstream script, warnings;
    InputRecorder recorder(script, warnings, "edits.play");
    recorder.begin(0, test::sourcePath("scenes/extras/demo.json"));
    Playing game("scenes/extras/demo.json");
    Inspector inspector;
    inspector.recorder = &recorder;
    // Thirty frames bring the game to 0.5 s, the time that both recorded lines must carry.
    game.app.runFrames(30);
    // The spaces outside the quotes are dropped and those inside are kept. In quotes the " #" is
    // part of the text, so this edit can be recorded, unlike the bare one below.
    ASSERT_FALSE(inspector.edit(game.app, game.object("pressLabel"), nullptr, "Text.text", "  \"  a # b \" "));
    ASSERT_FALSE(inspector.edit(game.app, game.object("light"), nullptr, "Transform.localScale", "2 2 2"));
    game.app.runFrames(6);
    // The second Text of an object is no `set` line's; a " #" would start a comment.
    ASSERT_FALSE(inspector.edit(game.app, game.object("pressLabel"), nullptr, "Text.text", "one # two"));
    // Not an edit of an object's field, so it becomes a comment in the script and a warning
    // instead of a `set` line.
    inspector.setTimeScale(game.app, 0.5);
    recorder.end(game.app);

    const std::string text = script.str();
    EXPECT_NE(text.find("at 0.5  set pressLabel Text.text \"  a # b \"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("at 0.5  set light Transform.localScale 2 2 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("# not recorded: an edit of Text.text on \"pressLabel\": its value holds \" #\""), std::string::npos) << text;
    EXPECT_NE(text.find("# not recorded: the time scale 0.5 set in the inspector"), std::string::npos) << text;
    EXPECT_NE(warnings.str().find("warning: edits.play: not recorded:"), std::string::npos);

    // Cuts the recording at its last "at " and puts two checks there, at 0.6 s, the time reached
    // after 36 frames. They expect the first text, because "one # two" was never recorded and so
    // does not happen in the replay.
    const std::string replay = folder.write("edits.play", text.substr(0, text.rfind("at ")) +
                                                            "at 0.6 expect pressLabel Text.text \"  a # b \"\n"
                                                            "at 0.6 expect light Transform.localScale 2 2 2\n");
    const auto r = test::runDowntown({"play", "--script", replay, "--fresh", "--trace"});
    // Status 0 means that the replay ran and both checks held; the output is printed on failure to
    // show which one did not.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("\"ok\":false"), std::string::npos) << r.out;
}

TEST(Inspector, PausedTheWindowPlaysOnlyTheFramesStepped)
{
    Inspector inspector;
    EXPECT_EQ(inspector.framesToPlay(2), 2);
    inspector.setPaused(true);
    EXPECT_EQ(inspector.framesToPlay(3), 0);
    // Steps add up: two requests give two frames, handed out one for each call that has a frame
    // due.
    inspector.step();
    inspector.step();
    EXPECT_EQ(inspector.framesToPlay(0), 0);   // a step waits for its frame to fall due
    // Three frames are due but only one is played, so a step never turns into a jump. The due
    // frames left out are not made up for later.
    EXPECT_EQ(inspector.framesToPlay(3), 1);
    EXPECT_EQ(inspector.framesToPlay(3), 1);
    EXPECT_EQ(inspector.framesToPlay(3), 0);
    inspector.setPaused(false);
    EXPECT_EQ(inspector.framesToPlay(3), 3);
}

TEST(Inspector, KeepsTheTracesLastLines)
{
    Playing game("scenes/extras/demo.json");
    Inspector inspector;
    // The inspector hears only what the observer passes on, so it is connected before the first
    // line is logged.
    game.app.trace().setObserver([&inspector](const OrderedJson& r) { inspector.heard(r); });
    for (std::size_t i = 0; i < Inspector::kLines + 5; ++i) game.app.log("line " + std::to_string(i));
    game.app.trace().prefs("ShowAds", 1);
    ASSERT_EQ(inspector.lines().size(), Inspector::kLines);
    // The time is 0.000 because no frame has run. A log record shows its bare text, while the
    // prefs record below shows its fields as JSON.
    EXPECT_EQ(inspector.lines().front(), "0.000 log: line 6");
    EXPECT_EQ(inspector.lines().back(), "0.000 prefs {\"key\":\"ShowAds\",\"value\":1}");
}

} // namespace
} // namespace dt
