/*
 * Turns a command line into one run of the program: it parses the words, turns loosely typed
 * values into checked ones and hands the filled options to the chosen command. Refusals of the
 * command line are raised inside one try block in runCli and end as a message plus the usage text
 * with status 2, so no command has started when one is reported. The check command is carried out
 * here: it picks a checker by each file's extension and JSON shape and gathers the problems. The
 * others are passed their options, or print from the registry.
 */
#include "app/Cli.h"

#include "app/Bake.h"
#include "app/ComponentDocs.h"
#include "app/ComponentList.h"
#include "app/Run.h"
#include "app/SceneSchema.h"
#include "app/Words.h"
#include "engine/SceneLoader.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <filesystem>
#include <unistd.h>
#include <iostream>

namespace dt {

namespace {

namespace fs = std::filesystem;

// The limit is on the parsed --at list: 16 times pass, 17 are refused with the number given.
constexpr std::size_t kMostSheetFrames = 16;

// Printed after each usage error and below the help text. An option added in runCli has to be
// added here and in kHelp by hand, as neither text is drawn from CLI11.
constexpr const char* kUsage =
    "usage: downtown play [--build FILE] [--scene N|FILE] [--script FILE] [--seconds S] [--fps N]\n"
    "                     [--seed N] [--prefs FILE | --fresh] [--trace] [--screen WxH]\n"
    "                     [--window] [--record FILE] [--debug-draw] [--summary] [--log FILE]\n"
    "                     [--watch]\n"
    "       downtown shot [--build FILE] [--scene N|FILE] [--script FILE] --at T[,T...] --out FILE.png\n"
    "                     [--size WxH] [--seed N] [--prefs FILE] [--debug-draw] [--inspect [ID]]\n"
    "       downtown record [--build FILE] [--scene N|FILE] [--script FILE] --seconds S --out FILE.wav\n"
    "                     [--seed N] [--prefs FILE]\n"
    "       downtown check [--build FILE] FILE...\n"
    "       downtown bake [--build FILE] [FILE...]\n"
    "       downtown components\n"
    "       downtown schema\n"
    "       downtown --help\n";

// The defaults named here are plain text, not read from the option structs or kDefaultBuildList,
// so a changed default must be changed here too. The text ends in an empty line because kUsage is
// printed straight after it.
constexpr const char* kHelp =
    "downtown: the city action game, played headless from scene files and scenario scripts.\n"
    "\n"
    "play        plays from a scene, driven by a script if one is given\n"
    "  --build FILE      the build list (default scenes/build.json)\n"
    "  --scene N|FILE    start at that build index, or load that scene file (default: the script's\n"
    "                    scene line, else 0)\n"
    "  --script FILE     a scenario script: the actions to take and the values to expect\n"
    "  --seconds S       stop after S seconds (default: the script's last action + 1 s, else 10 s)\n"
    "  --fps N           frames per second of simulated time (default 60)\n"
    "  --seed N          the random seed (default: the script's seed line, else 0)\n"
    "  --prefs FILE      the settings file (default: prefs.json in the user's state folder)\n"
    "  --fresh           settings in memory only, starting empty\n"
    "  --trace           one JSON object per line instead of the game's log lines\n"
    "  --screen WxH      the screen size in pixels (default 1920x1080)\n"
    "  --window          play in a window, with keyboard, mouse and touch; the frames are the same\n"
    "                    fixed frames as headless (--fps), whatever the display's rate; F1 opens the\n"
    "                    inspector (the objects, their values to edit, pause and frame step)\n"
    "  --record FILE     with --window: write what you play (keys, clicks, taps, swipes, the stick) as\n"
    "                    a script that `play --script FILE --fresh` replays headless; plays fresh\n"
    "  --debug-draw      draw trigger volumes too\n"
    "  --summary         end with what the run did: a line a level played (won or lost, its time, its\n"
    "                    failed checks), then the totals; the game's own lines are left out (see\n"
    "                    --log); on a terminal, the level being played on one updating line meanwhile\n"
    "  --log FILE        write the game's lines (or the --trace records) to FILE\n"
    "  --watch           reload the scene when its file or a prefab file it uses changes; a file\n"
    "                    that does not load is reported and the last good scene plays on\n"
    "shot        plays headless to a moment and writes a picture of that frame (no display needed);\n"
    "            settings stay in memory unless --prefs names a file\n"
    "  --at T[,T...]     the moment, in seconds; several, increasing, make a contact sheet of those\n"
    "                    frames, each captioned with its time\n"
    "  --out FILE.png    the picture to write\n"
    "  --size WxH        the picture's size in pixels (default 1280x720)\n"
    "  --inspect [ID]    the inspector drawn over the picture, showing object ID's values\n"
    "record      plays headless and writes what the listener hears, 48 kHz stereo (no sound card\n"
    "            needed); the same run gives the same file; settings stay in memory unless --prefs\n"
    "            names a file\n"
    "  --seconds S       how long to play and record\n"
    "  --out FILE.wav    the recording to write\n"
    "check       loads scene files (.json), prefab files (.json with \"define\"), build lists\n"
    "            (build.json) and scenario scripts (.play),\n"
    "            reports every problem, and exits 1 if there is any\n"
    "  --build FILE      the build list that scripts start from (default scenes/build.json)\n"
    "bake        builds the navigation mesh of each scene file given (default: every scene of the\n"
    "            build list) and writes it beside the scene (scenes/level1.nav), where loading the\n"
    "            scene finds it instead of building the mesh again\n"
    "  --build FILE      the build list (default scenes/build.json)\n"
    "components  prints the component reference (docs/components.md)\n"
    "schema      prints the JSON Schema of scene files (scenes/scene.schema.json), for editors\n"
    "\n"
    "Exit status: 0 as planned, 1 for a failed expect (or a problem found by check), 2 for rejected\n"
    "input (a broken scene file, script, build list or command line, a missing file).\n"
    "\n";

// Thrown by the value readers and by the checks in runCli, and caught only there. It has no base
// class, so a handler for std::exception would not catch it; throw it only inside runCli's try
// block.
struct UsageError {
    std::string message;
};

int usageError(std::ostream& err, const std::string& message)
{
    err << "downtown: " << message << "\n" << kUsage;
    return 2;
}

enum class JsonKind { Scene, BuildList, Prefabs, Schema };

// Told by the file's shape; a file that cannot be read is checked as a scene, which says why.
JsonKind jsonKindOf(const std::string& file)
{
    // Settled by name before the file is read, so a build.json that is missing or broken gets the
    // build list's errors, not a scene's.
    if (fs::path(file).filename() == "build.json") return JsonKind::BuildList;
    std::string text, reason;
    if (!readTextFile(file, text, reason)) return JsonKind::Scene;
    Json doc;
    std::vector<LoadProblem> ignored;
    if (!parseJsonText(text, file, doc, ignored)) return JsonKind::Scene;
    // An array at the top marks a build list whatever the file is called, so lists not named
    // build.json are recognised too.
    if (doc.is_array()) return JsonKind::BuildList;
    // The scene schema sits beside the scenes, so `check scenes/*.json` meets it too.
    if (auto it = doc.is_object() ? doc.find("$schema") : doc.end();
        it != doc.end() && it->is_string() && it->get<std::string>().rfind("http://json-schema.org/", 0) == 0)
        return JsonKind::Schema;
    return isPrefabDocument(doc) ? JsonKind::Prefabs : JsonKind::Scene;
}

// Returns the problems of one file, empty when there are none. The extension is compared as
// written, so .JSON counts as an unknown kind. buildList and buildListGiven matter only to
// scripts, which are planned against a build list; the registry is shared by all files of one
// check.
std::vector<LoadProblem> checkFile(const std::string& file, const std::string& buildList, bool buildListGiven,
                                   const std::shared_ptr<const Registry>& registry)
{
    std::vector<LoadProblem> problems;
    const std::string ext = fs::path(file).extension().string();
    if (ext == ".play") {
        // The script is planned but not played: planRun fills in the problems, and what it returns
        // is dropped.
        PlayOptions options;
        options.script = file;
        // A script is checked for the run it is meant for: one that rewrites files watches them.
        options.watch = true;
        options.buildList = buildList;
        options.buildListGiven = buildListGiven;
        planRun(options, registry, problems);
    } else if (ext == ".json") {
        switch (jsonKindOf(file)) {
        case JsonKind::BuildList: loadBuildList(file, problems); break;
        case JsonKind::Prefabs: problems = checkPrefabFile(registry, file); break;
        case JsonKind::Scene: problems = checkSceneFile(registry, file); break;
        case JsonKind::Schema: {
            std::string text, reason;
            readTextFile(file, text, reason);
            // The text is compared whole with a freshly made one, so even a change of spacing
            // counts as out of date.
            if (text != sceneSchemaText(*registry))
                problems.push_back({file, "", "the JSON Schema is out of date with the component registry: run `make docs` (or "
                                              "`downtown schema > " + file + "`)"});
            break;
        }
        }
    } else {
        problems.push_back({file, "", "unknown kind of file: expected a scene file (.json), a build list or a script (.play)"});
    }
    return problems;
}

// Prints each problem, or an ok line for a file without one, then a total if there were problems.
// Two problems in one of three files end with "2 problems in 1 of 3 files" and status 1.
// Everything goes to out, and a file that cannot be read gives 1 here too, not 2.
int runCheck(const std::vector<std::string>& files, const std::string& buildList, bool buildListGiven, std::ostream& out)
{
    auto registry = makeRegistry();
    std::size_t total = 0, broken = 0;
    for (const auto& file : files) {
        const auto problems = checkFile(file, buildList, buildListGiven, registry);
        if (problems.empty()) out << "ok " << file << '\n';
        for (const auto& p : problems) out << p.text() << '\n';
        total += problems.size();
        if (!problems.empty()) ++broken;
    }
    if (total == 0) return 0;
    out << fmt::format("{} problem{} in {} of {} file{}\n", total, total == 1 ? "" : "s", broken, files.size(),
                       files.size() == 1 ? "" : "s");
    return 1;
}

// Reads WIDTHxHEIGHT by splitting at the first x: 1280x720 gives 1280 and 720. Each side must be
// from 1 to 16384. Width and height are written only after every test has passed, so a refusal
// leaves the defaults as they were. The option's name is used only in the message.
void readSize(const char* option, const std::string& text, int& width, int& height)
{
    const auto x = text.find('x');
    auto w = x == std::string::npos ? std::nullopt : parseInt(text.substr(0, x));
    auto h = x == std::string::npos ? std::nullopt : parseInt(text.substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1 || *w > 16384 || *h > 16384 || !isWholeNumberWord(text.substr(0, x)))
        throw UsageError{fmt::format("{}: expected WIDTHxHEIGHT in pixels, such as 1280x720, got \"{}\"", option, text)};
    width = *w;
    height = *h;
}

// Values CLI11 would read too loosely ("inf", "1e3" for a count) are read here.
void readPlayValues(PlayOptions& o, const std::string& seconds, const std::string& fps, const std::string& seed,
                    const std::string& screen)
{
    // An empty text means the option was not given, and the value already in the options stays.
    if (!seconds.empty()) {
        auto v = parseSeconds(seconds);
        if (!v) throw UsageError{"--seconds: expected " + secondsForm() + ", got " + inQuotes(textExcerpt(seconds))};
        o.seconds = *v;
    }
    if (!fps.empty()) {
        auto v = parseInt(fps);
        if (!v || *v < 1 || *v > 1000) throw UsageError{"--fps: expected a whole number from 1 to 1000, got \"" + fps + "\""};
        o.fps = *v;
    }
    if (!seed.empty()) {
        auto v = parseUnsigned(seed);
        if (!v) throw UsageError{"--seed: expected a whole number, 0 or more, got \"" + seed + "\""};
        o.seed = *v;
    }
    if (!screen.empty()) readSize("--screen", screen, o.screenWidth, o.screenHeight);
}

} // namespace

// Skips argv[0], the program's own name, so argc must be at least 1. The overload below does the
// work and takes its streams as arguments, so its output can be sent elsewhere than the console.
int runCli(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return runCli(args, std::cout, std::cerr);
}

// Declares the commands and options, parses, checks what CLI11 cannot, then runs the one command
// given. CLI11 keeps references to the variables bound here, so they are declared in this function
// and stay alive through the parse. The returned status is that of the command, or 2 for a refused
// command line, or 0 for help.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CLI::App cli("downtown", "downtown");
    cli.require_subcommand(1);

    PlayOptions po;
    // prefs is held here and copied to po.prefsPath only after the checks on --record and --prefs
    // have passed.
    std::string seconds, fps, seed, screen, prefs;
    CLI::App* playCmd = cli.add_subcommand("play");
    auto* buildOpt = playCmd->add_option("--build", po.buildList);
    playCmd->add_option("--scene", po.scene);
    playCmd->add_option("--script", po.script);
    playCmd->add_option("--seconds", seconds);
    playCmd->add_option("--fps", fps);
    playCmd->add_option("--seed", seed);
    auto* prefsOpt = playCmd->add_option("--prefs", prefs);
    auto* freshOpt = playCmd->add_flag("--fresh", po.fresh);
    // CLI11 itself refuses --prefs together with --fresh, so no check for the pair follows.
    prefsOpt->excludes(freshOpt);
    playCmd->add_flag("--trace", po.trace);
    playCmd->add_option("--screen", screen);
    playCmd->add_flag("--window", po.window);
    playCmd->add_flag("--debug-draw", po.debugDraw);
    playCmd->add_flag("--summary", po.summary);
    auto* logOpt = playCmd->add_option("--log", po.logFile);
    auto* recordOpt = playCmd->add_option("--record", po.recordFile);
    playCmd->add_flag("--watch", po.watch);

    ShotOptions so;
    std::string shotAt, shotSize, shotSeed, shotPrefs;
    CLI::App* shotCmd = cli.add_subcommand("shot");
    auto* shotBuildOpt = shotCmd->add_option("--build", so.play.buildList);
    shotCmd->add_option("--scene", so.play.scene);
    shotCmd->add_option("--script", so.play.script);
    shotCmd->add_option("--at", shotAt)->required();
    shotCmd->add_option("--out", so.out)->required();
    shotCmd->add_option("--size", shotSize);
    shotCmd->add_option("--seed", shotSeed);
    shotCmd->add_option("--prefs", shotPrefs);
    shotCmd->add_flag("--debug-draw", so.play.debugDraw);
    std::string shotInspect;
    // The ID may be left out, so whether --inspect was given is told by its count and not by its
    // text.
    auto* inspectOpt = shotCmd->add_option("--inspect", shotInspect)->expected(0, 1);

    RecordOptions ro;
    std::string recordSeconds, recordSeed, recordPrefs;
    CLI::App* recordCmd = cli.add_subcommand("record");
    auto* recordBuildOpt = recordCmd->add_option("--build", ro.play.buildList);
    recordCmd->add_option("--scene", ro.play.scene);
    recordCmd->add_option("--script", ro.play.script);
    recordCmd->add_option("--seconds", recordSeconds)->required();
    recordCmd->add_option("--out", ro.out)->required();
    recordCmd->add_option("--seed", recordSeed);
    recordCmd->add_option("--prefs", recordPrefs);

    std::vector<std::string> files;
    std::string checkBuild = kDefaultBuildList;
    CLI::App* checkCmd = cli.add_subcommand("check");
    auto* checkBuildOpt = checkCmd->add_option("--build", checkBuild);
    checkCmd->add_option("files", files)->required();

    std::vector<std::string> bakeFiles;
    std::string bakeBuild = kDefaultBuildList;
    CLI::App* bakeCmd = cli.add_subcommand("bake");
    bakeCmd->add_option("--build", bakeBuild);
    // Not required, unlike check's files: with none, bake takes the scenes of the build list.
    bakeCmd->add_option("files", bakeFiles);

    CLI::App* componentsCmd = cli.add_subcommand("components");
    CLI::App* schemaCmd = cli.add_subcommand("schema");

    // CLI11 takes the words last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        cli.parse(reversed);
        if (playCmd->parsed()) {
            readPlayValues(po, seconds, fps, seed, screen);
            po.buildListGiven = buildOpt->count() > 0;
            if (logOpt->count() > 0 && po.logFile.empty()) throw UsageError{"--log: expected a file name"};
            // Recording needs a person at the window and a start that a replay can repeat, so a
            // script, a settings file and --watch are refused and fresh settings are forced. A run
            // that passes these tests reaches the --prefs step below with no name to copy.
            if (recordOpt->count() > 0) {
                if (po.recordFile.empty()) throw UsageError{"--record: expected a file name"};
                if (!po.window) throw UsageError{"--record writes what a person plays in the window: use it with --window"};
                if (!po.script.empty()) throw UsageError{"--record records a person's inputs, not a script's: leave out --script"};
                if (!prefs.empty() || prefsOpt->count() > 0) throw UsageError{"--record plays from a fresh install, so that its replay starts the same: leave out --prefs"};
                if (po.watch) throw UsageError{"--record writes a script that replays the run, and a replay cannot change the scene's files again: leave out --watch"};
                // A replay must start from the same settings as the recording.
                po.fresh = true;
            }
            // A name given as empty text is an error and not a silent return to the default file.
            if (!prefs.empty()) po.prefsPath = prefs;
            else if (prefsOpt->count() > 0) throw UsageError{"--prefs: expected a file name"};
            // The updating line needs both --summary and a terminal, so a redirected stderr gets
            // none. The test is on the process's own stderr, whatever stream err is.
            po.progress = po.summary && isatty(STDERR_FILENO);
        }
        if (shotCmd->parsed()) {
            // One moment, or several separated by commas for a contact sheet.
            so.at.clear();
            // Walks the list comma by comma. For "1,2.5" the first pass takes "1" and sets from to
            // 2; the second finds no comma, takes "2.5" to the end and stops. Text without a comma
            // is one pass.
            std::size_t from = 0;
            while (true) {
                const std::size_t comma = shotAt.find(',', from);
                const std::string word = shotAt.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
                const auto at = parseSeconds(word);
                if (!at) throw UsageError{"--at: expected " + secondsForm() + " or several separated by commas, got " + inQuotes(textExcerpt(shotAt))};
                // Strictly increasing: 2,2 is refused as well as 3,2, since each time must come
                // after the one before.
                if (!so.at.empty() && *at <= so.at.back())
                    throw UsageError{"--at: the times of a contact sheet must increase, got " + inQuotes(textExcerpt(shotAt))};
                so.at.push_back(*at);
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
            if (so.at.size() > kMostSheetFrames)
                throw UsageError{fmt::format("--at: a contact sheet holds at most {} frames, got {}", kMostSheetFrames, so.at.size())};
            if (so.out.empty()) throw UsageError{"--out: expected a file name"};
            if (!shotSize.empty()) readSize("--size", shotSize, so.width, so.height);
            if (inspectOpt->count() > 0) so.inspect = shotInspect;
            readPlayValues(so.play, "", "", shotSeed, "");
            so.play.buildListGiven = shotBuildOpt->count() > 0;
            // A picture leaves the player's settings alone unless told otherwise.
            if (!shotPrefs.empty()) so.play.prefsPath = shotPrefs;
            else so.play.fresh = true;
        }
        if (recordCmd->parsed()) {
            // --seconds is required for this command, so a recording has a set length. There is no
            // --fps here, so the frame rate stays at the default of PlayOptions.
            readPlayValues(ro.play, recordSeconds, "", recordSeed, "");
            if (ro.out.empty()) throw UsageError{"--out: expected a file name"};
            ro.play.buildListGiven = recordBuildOpt->count() > 0;
            if (!recordPrefs.empty()) ro.play.prefsPath = recordPrefs;
            else ro.play.fresh = true;
        }
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from CLI::ParseError, so its handler must stand before the general
        // one. The other way round, asking for help would be answered as a usage error with status
        // 2.
        out << kHelp << kUsage;
        return 0;
    } catch (const CLI::ParseError& e) {
        return usageError(err, e.what());
    } catch (const UsageError& e) {
        return usageError(err, e.message);
    }

    if (playCmd->parsed()) return play(po, out, err);
    if (shotCmd->parsed()) return shot(so, out, err);
    if (recordCmd->parsed()) return record(ro, out, err);
    if (checkCmd->parsed()) return runCheck(files, checkBuild, checkBuildOpt->count() > 0, out);
    if (bakeCmd->parsed()) return bake(bakeFiles, bakeBuild, out, err);
    if (componentsCmd->parsed()) {
        out << componentReference(*makeRegistry());
        return 0;
    }
    if (schemaCmd->parsed()) {
        out << sceneSchemaText(*makeRegistry());
        return 0;
    }
    // A line without a command is already refused by require_subcommand, so this answers only for
    // a command declared above without a branch here.
    return usageError(err, "expected a command: play, shot, record, check, bake, components or schema");
}

} // namespace dt
