// Inputs from outside that are far beyond what the game makes (absurd times, templates that spawn
// themselves, a disk that fills up): each gets a clear message and a sound end, never a crash, a
// hang or a silent loss.
#include "../app/AppTestSupport.h"

#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/Files.h"
#include "engine/SceneLoader.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dt::test {
namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string fixture(const std::string& name) { return sourcePath("tests/robustness/scenes/" + name); }

// Reads in binary so that sizes and bytes compare exactly; a file that cannot be opened reads as
// an empty string.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the real program once for each case and compares its exit status and a part of its output.
// In these cases a bad option or a script refused by `play` ends with 2, a problem found by
// `check` with 1, and a broken settings file only warns and ends with 0.
TEST(OutsideInput, TimesBeyondADayAndValuesNestedTooDeepGetTheirPlaceAndReason)
{
    TempFolder folder;
    const std::string deep(100000, '[');
    const std::string deepScript = folder.write("deep.play", "at 0 set pressButton Image.color " + deep + "\n");
    const std::string deepPrefs = folder.write("prefs.json", "{\"LevelsUnlocked\": " + deep + std::string(100000, ']') + "}");
    // The message quotes just the first 60 of the 100000 brackets, so a hostile value cannot flood
    // the output.
    const std::string deepStart = "\"" + std::string(60, '[') + "...\" is not valid JSON: nested deeper than 256 levels";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;   // a part of the output
    };
    // The time limit is inclusive: 86400 passes, while 86400.001 and 1e308 are refused. The bad
    // line in late.play is its second, which shows that the line count is right too.
    const std::string late = folder.write("late.play", "at 1 print app time\nat 1e308 quit\n");
    const std::string justOver = folder.write("over.play", "at 86400.001 quit\n");
    const std::string lastMoment = folder.write("last.play", "at 86400 quit\n");
    const std::vector<Case> cases = {
        {{"play", "--seconds", "1e308"}, 2, "--seconds: expected seconds from 0 to 86400 (a day of play), got \"1e308\""},
        {{"play", "--seconds", "86401"}, 2, "got \"86401\""},
        {{"shot", "--at", "1e308", "--out", folder.path() + "/x.png"}, 2, "--at: expected seconds from 0 to 86400"},
        {{"check", "--build", buildList(), late}, 1, "late.play: line 2: bad time \"1e308\": expected seconds from 0 to 86400"},
        {{"play", "--build", buildList(), "--script", late, "--fresh"}, 2, "late.play: line 2: bad time \"1e308\""},
        {{"check", "--build", buildList(), justOver}, 1, "over.play: line 1: bad time \"86400.001\""},
        {{"check", "--build", buildList(), lastMoment}, 0, "ok " + lastMoment},
        {{"check", "--build", buildList(), deepScript}, 1, "deep.play: line 1: " + deepStart},
        {{"play", "--build", buildList(), "--script", deepScript, "--fresh"}, 2, "deep.play: line 1: " + deepStart},
        // The game starts from defaults, with the file kept aside whole.
        {{"play", "--build", buildList(), "--prefs", deepPrefs, "--seconds", "0.1"}, 0,
         "warning: settings file \"" + deepPrefs + "\": the value of \"LevelsUnlocked\" is not an integer: " +
             std::string(60, '[') + "...; starting from defaults, the file was moved to \"" + deepPrefs + ".broken\"\n"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const CliResult r = runDowntown(c.args);
        EXPECT_EQ(r.status, c.status);
        // Both streams are searched together, because a case does not say which one its message
        // belongs to.
        EXPECT_TRUE(has(r.out + r.err, c.message)) << r.out << r.err;
    }
    // A file the shot was refused for is not made.
    EXPECT_FALSE(fs::exists(folder.path() + "/x.png"));
    // The file moved aside must be complete: 100000 opening and 100000 closing brackets, plus 20
    // characters for the braces, the quoted key, the colon and the space.
    EXPECT_EQ(readAll(deepPrefs + ".broken").size(), 200000u + 20u);
}

// Compares the complete list of problems, so a ring reported twice, or a template reported that
// merely leads into one, fails as well as a ring that is missed.
TEST(TemplateSpawns, CheckNamesEveryTemplateThatSpawnsItself)
{
    struct Case {
        std::string scene;
        std::vector<std::string> problems;   // where: reason, in full
    };
    const Case cases[] = {
        {"self_spawning.json",
         {"/templates/0: the template spawns itself (\"blip\" -> \"blip\"): every copy can make another, without end"}},
        // Through a child's component and two other templates; "tail" only leads into the ring.
        {"spawning_in_a_ring.json",
         {"/templates/1: the template spawns itself (\"ping\" -> \"pong\" -> \"ring\" -> \"ping\"): every copy can make "
          "another, without end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        std::vector<std::string> found;
        for (const LoadProblem& p : checkSceneFile(makeRegistry(), fixture(c.scene))) {
            EXPECT_EQ(p.file, fixture(c.scene));
            found.push_back(p.where + ": " + p.reason);
        }
        EXPECT_EQ(found, c.problems);
    }
    // A radar whose blips carry nothing that spawns is sound.
    EXPECT_TRUE(checkSceneFile(makeRegistry(), sourcePath("tests/game/hud/radar.json")).empty());
}

// Plays the same self-spawning scene that the check refuses: the run has to stop by itself at the
// limit of 10000 objects in a frame, and name the template and its place in the file.
TEST(TemplateSpawns, AFrameThatSpawnsWithoutEndStopsTheRunWithStatus1)
{
    const CliResult r = runDowntown({"play", "--scene", fixture("self_spawning.json"), "--seconds", "0.05", "--fresh"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "error: more than 10000 objects spawned in one frame, the last a copy of template \"blip\" (" +
                               fixture("self_spawning.json") + ": /templates/0)"))
        << r.err;
}

// Each scene holds one object, and the full list of problems is compared. An object is named by
// its id, or by its name when it has no id, as "Pillar" shows.
TEST(WorldSizes, CheckRefusesStaticCollidersBeyondAnyUsableSize)
{
    TempFolder folder;
    struct Case {
        const char* what;
        std::string object;
        std::string problem;   // "" for none
    };
    // A scale of 3e19 fits in a float, but its square, 9e38, does not. The far box reaches 2000000
    // + 0.5 m. The ground reaches 1999999 / 2 = 999999.5 m along x and z, just under the limit;
    // its corners lie farther out than 1000000 m in a straight line, so the reach is judged by
    // axis.
    const Case cases[] = {
        {"a sphere scaled past a float's range", R"({"id": "ball", "scale": [3e19, 3e19, 3e19],
            "components": [{"type": "SphereCollider", "radius": 0.5}]})",
         ": object \"ball\": its SphereCollider reaches no finite place: its size times its scale is beyond a float's range"},
        {"a capsule scaled past a float's range", R"({"name": "Pillar", "scale": [1, 3e19, 3e19],
            "components": [{"type": "CapsuleCollider", "radius": 0.5, "height": 2}]})",
         ": object \"Pillar\": its CapsuleCollider reaches no finite place: its size times its scale is beyond a float's range"},
        {"a box far away", R"({"id": "far", "position": [2e6, 0, 0], "components": [{"type": "BoxCollider"}]})",
         ": object \"far\": its BoxCollider reaches 2000000.5 m from the origin, more than the 1000000 m a level can hold"},
        {"a box as large as a level can be", R"({"id": "ground", "scale": [1999999, 1, 1999999], "components": [{"type": "BoxCollider"}]})",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same scene.json, so it must be checked before the next turn of
        // the loop.
        const std::string scene = folder.write("scene.json", "{\"objects\": [" + c.object + "]}");
        std::vector<std::string> found;
        for (const LoadProblem& p : checkSceneFile(makeRegistry(), scene)) found.push_back(p.where + ": " + p.reason);
        EXPECT_EQ(found, c.problem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.problem});
    }
}

// A scene made by code passes no check: the mesh build itself refuses bounds that are not finite.
TEST(WorldSizes, TheMeshBuildRefusesGeometryWithoutFiniteBounds)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<std::pair<std::size_t, float>> coordinates;   // changed in a sound box
    };
    // Vertices are a flat list of x, y, z: index 0 is the first corner's x, 1 its height, 2 its z,
    // and 3 the second corner's x. In the last case both values are finite, but the distance
    // between them, 6e38, is past a float's largest value of about 3.4e38.
    const Case cases[] = {
        {"NaN", {{0, nan}}},
        {"NaN in height", {{1, nan}}},
        {"inf", {{2, inf}}},
        {"-inf", {{0, -inf}}},
        {"an extent past a float's range", {{0, -3e38f}, {3, 3e38f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new app and world for each case, so no mesh or error can carry over from the one
        // before.
        App app(makeRegistry());
        NavigationWorld world(app, NavMeshSettings{}, "code");
        NavGeometry g;
        g.addBox(Vec3(0.0f), Vec3(5, 0, 0), Vec3(0, 0.5f, 0), Vec3(0, 0, 5));
        for (const auto& [index, value] : c.coordinates) g.vertices[index] = value;
        std::string error;
        EXPECT_FALSE(world.build(g, error));
        EXPECT_EQ(error, "the static colliders reach no finite place (a size or scale beyond a float's range)");
        // A refused build must also leave the world without a mesh, not with a half-made one.
        EXPECT_FALSE(world.hasMesh());
    }
    // The same box as it is makes a mesh.
    App app(makeRegistry());
    // Without this control, a build that refused everything would pass the cases above.
    NavigationWorld world(app, NavMeshSettings{}, "code");
    NavGeometry g;
    g.addBox(Vec3(0.0f), Vec3(5, 0, 0), Vec3(0, 0.5f, 0), Vec3(0, 0, 5));
    std::string error;
    EXPECT_TRUE(world.build(g, error)) << error;
}

// A file where the settings folder should be makes every save fail, as a full disk or a read-only
// folder does; taking it away lets the next save through.
TEST(SettingsSaves, AFailingSeriesWarnsOnceAndEveryFailureIsInTheTrace)
{
    TempFolder folder;
    const fs::path blocker = fs::path(folder.path()) / "state";
    const std::string file = (blocker / "prefs.json").string();
    // Puts a plain file where the settings folder belongs. The removal has to be recursive,
    // because after a successful save the path is a folder with prefs.json in it, and a file
    // cannot be opened for writing over a folder.
    auto block = [&] {
        fs::remove_all(blocker);
        std::ofstream(blocker) << "in the way";
    };

    // Warnings go into `err` and every record stays in the trace, so the two can be compared: the
    // trace shows each failure, the stream only the start of a series.
    std::ostringstream err;
    AppOptions options;
    options.prefsPath = file;
    options.err = &err;
    options.keepTrace = true;
    App app(makeRegistry(), options);
    SettingsStore& prefs = app.prefs();
    // The first series: four changes in a row that cannot be saved, each still applied in memory.
    block();
    prefs.setInt("LevelsUnlocked", 2);
    prefs.setInt("LevelsUnlocked", 3);
    prefs.deleteKey("LevelsUnlocked");
    prefs.setInt("NextLevel", 4);
    fs::remove(blocker);
    prefs.setInt("ShowAds", 1);   // saved, with all that was held
    {
        // A second store reads the file from disk, apart from the first one's memory. NextLevel
        // was set while saving failed and still arrives, and LevelsUnlocked is gone because its
        // deletion was held too.
        SettingsStore reread(file);
        EXPECT_EQ(reread.load(), std::nullopt);
        EXPECT_EQ(reread.values(), (SettingsStore::Values{{"NextLevel", 4}, {"ShowAds", 1}}));
    }
    // The successful save ended the first series, so this failure starts a new one and must warn
    // again.
    block();
    prefs.setInt("ShowAds", 0);

    std::vector<std::string> kinds;
    for (const auto& r : app.trace().records()) {
        kinds.push_back(r["kind"].get<std::string>());
        if (kinds.back() == "error") {
            EXPECT_TRUE(has(r["message"].get<std::string>(), "cannot save settings to \"" + file + "\""));
        }
    }
    // Each set leaves a "prefs" record, followed by an "error" when its save fails. The two errors
    // in a row come from deleteKey, which adds no "prefs" record of its own. The pair of "prefs"
    // near the end is the successful save of ShowAds followed by the blocked one. That makes five
    // errors in all.
    const std::vector<std::string> expected = {"prefs", "error", "prefs", "error", "error", "prefs", "error",
                                               "prefs", "prefs", "error"};
    EXPECT_EQ(kinds, expected);

    // One line for each of the two series, none for the saves between.
    std::vector<std::string> lines;
    std::istringstream in(err.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Five failures, four in the first series and one in the second, give just two lines.
    ASSERT_EQ(lines.size(), 2u) << err.str();
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with("warning: cannot save settings to \"" + file + "\": ")) << line;
        EXPECT_TRUE(has(line, "settings stay in memory, and each change tries to save again")) << line;
    }
    // The last value holds in memory though it never reached the disk, and the failed save left
    // the blocking file as it was.
    EXPECT_EQ(prefs.getInt("ShowAds", -1), 0);
    EXPECT_EQ(readAll(blocker.string()), "in the way");
}

// Runs `body` in a child process with file writes limited to `bytes` (SIGXFSZ ignored, so a write
// past the limit fails with EFBIG as on a full disk) and returns its exit status.
int withFileSizeLimit(rlim_t bytes, const std::function<int()>& body)
{
    // The limit is set in a child because a lowered hard limit cannot in general be raised again;
    // the test process keeps writing freely.
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives 100, which cannot be mistaken for the 0, 1 or 2 that the
    // body below returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// Checks the exact message for each way a write can fail, then what is left on disk. Opening and
// writing fail with different words: "cannot create" when the file could not be opened, "cannot
// write" when the data did not fit.
TEST(WholeFiles, AWriteCutShortLeavesNoPartialFileAndSaysWhy)
{
    TempFolder folder;
    const std::string bytes(100000, 'x');
    struct Case {
        const char* what;
        std::string path;
        rlim_t sizeLimit;   // RLIM_INFINITY: none
        std::string reason;
    };
    const std::string cut = folder.path() + "/cut.png";
    // With a limit of 4096, the first part of the 100000 bytes fits and the rest is refused, so a
    // partial file really exists and has to be removed. /dev/full opens normally and fails on
    // writing, and its message mentions no removal.
    const Case cases[] = {
        {"a full device", "/dev/full", RLIM_INFINITY, "cannot write \"/dev/full\": No space left on device"},
        {"a file cut short", cut, 4096, "cannot write \"" + cut + "\": File too large (the partial file was removed)"},
        {"a missing folder", folder.path() + "/none/a.png", RLIM_INFINITY, "cannot create \"" + folder.path() + "/none/a.png\": No such file or directory"},
        {"a folder", folder.path(), RLIM_INFINITY, "cannot create \"" + folder.path() + "\": Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The result has to travel through the exit status, since a failed expectation in the
        // child would not be counted by the parent. 0 means the right error, 1 a write that
        // wrongly succeeded, 2 another message, which is printed to stderr for the log.
        const int status = withFileSizeLimit(c.sizeLimit, [&] {
            std::string error;
            if (writeWholeFile(c.path, bytes, error)) return 1;
            return error == c.reason ? 0 : (std::fprintf(stderr, "%s\n", error.c_str()), 2);
        });
        EXPECT_EQ(status, 0);
    }
    EXPECT_FALSE(fs::exists(cut));
    // Cleaning up after a failed write must not delete a device, which a test run with enough
    // rights could otherwise do.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));

    // The same bytes with no limit must arrive complete, so the failures above come from their
    // conditions and not from the data.
    const std::string whole = folder.path() + "/whole.png";
    std::string error;
    EXPECT_TRUE(writeWholeFile(whole, bytes, error)) << error;
    EXPECT_EQ(readAll(whole), bytes);
}

} // namespace
} // namespace dt::test
