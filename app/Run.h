#pragma once

#include "app/Scenario.h"
#include "engine/Registry.h"
#include "engine/SceneLoader.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dt {

inline constexpr const char* kDefaultBuildList = "scenes/build.json";
// How long a run without a script and without --seconds plays.
inline constexpr double kDefaultSeconds = 10.0;

// `downtown play`'s options, as the command line gives them.
struct PlayOptions {
    std::string buildList = kDefaultBuildList;
    bool buildListGiven = false;
    std::string scene;    // "--scene": a build index or a scene file; "" for the script's or 0
    std::string script;   // "" for none
    std::optional<double> seconds;
    int fps = 60;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> prefsPath;   // none: the user's state folder
    bool fresh = false;                      // settings in memory only
    bool trace = false;
    int screenWidth = 1920;
    int screenHeight = 1080;
    bool window = false;      // "--window": play in a window, at the same fixed frames as headless
    bool debugDraw = false;   // draw trigger volumes too
    bool summary = false;     // "--summary": what the run did, at its end
    std::string recordFile;   // "--record": the window's inputs written as a script
    std::string logFile;      // "--log": where the game's output goes; "" for the standard output, or
                              // nowhere with --summary
    bool progress = false;    // the level being played on one updating line (a terminal)
    bool watch = false;       // "--watch": reload the scene when its files change
};

// `downtown shot`'s options: a run played headless to a moment, then a picture of that frame.
struct ShotOptions {
    PlayOptions play;
    // The moments to draw, in increasing order; several make a contact sheet of them, each frame
    // captioned with its time.
    std::vector<double> at{0};
    std::string out;
    int width = 1280;
    int height = 720;
    // "--inspect [ID]": the inspector drawn over the picture, with that object's values.
    std::optional<std::string> inspect;
};

// `downtown record`'s options: a run played headless, and what its listener hears written as a WAV.
struct RecordOptions {
    PlayOptions play;   // play.seconds is the recording's length
    std::string out;
};

inline constexpr int kRecordSampleRate = 48000;

// Everything a run needs, read and checked before anything runs.
struct RunPlan {
    std::vector<std::string> buildList;
    std::string startFile;
    int startIndex = 0;
    bool hasScript = false;
    Script script;
};

// Reads the build list, the script and where the run starts, and checks the script against the
// registry and the scenes. Every problem found goes to `problems`; the plan is usable when none.
RunPlan planRun(const PlayOptions& options, const std::shared_ptr<const Registry>& registry, std::vector<LoadProblem>& problems);

// Plays a run; returns the exit status: 0 as planned, 1 for a failed expect, 2 for rejected input.
int play(const PlayOptions& options, std::ostream& out, std::ostream& err);

// Plays to `at` seconds and writes a PNG of that frame; the same exit statuses as play.
int shot(const ShotOptions& options, std::ostream& out, std::ostream& err);

// Plays headless for play.seconds through the sound module's loopback device and writes a 48 kHz
// stereo WAV; the same run gives the same file. The same exit statuses as play.
int record(const RecordOptions& options, std::ostream& out, std::ostream& err);

} // namespace dt
