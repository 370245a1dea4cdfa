// `downtown record` heard back: what the listener hears, through the sound module and OpenAL Soft's
// loopback device, read with libsndfile.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The sample rate the recordings are expected to have, in frames per second.
constexpr int kRate = 48000;

struct Wav {
    int rate = 0, channels = 0;
    std::vector<float> samples;   // interleaved
    // Mean square of both channels over [from, to) seconds.
    double energy(double from, double to) const
    {
        // Times are cut to whole frames before multiplying by the channels, so a window starts on
        // a left sample: 0.4 s at 48,000 Hz is frame 19,200 and index 38,400 in stereo. Both times
        // must be zero or more, because the indices are unsigned.
        const auto a = static_cast<std::size_t>(from * rate) * channels, b = static_cast<std::size_t>(to * rate) * channels;
        double sum = 0;
        for (std::size_t i = a; i < b && i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
        // Divides by the window's full size even where the recording ends earlier, so the missing
        // part counts as silence. An empty window, or a Wav that was never filled, gives 0.
        return b > a ? sum / double(b - a) : 0;
    }
    // The root mean square, which follows amplitude: at half the volume it halves, while the
    // energy falls to a quarter.
    double level(double from, double to) const { return std::sqrt(energy(from, to)); }
};

class Record : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side out of each other's folders.
    // Within one process the tests take turns, and TearDown empties the place for the next.
    fs::path dir = fs::temp_directory_path() / ("downtown-record-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program through the shell and returns its exit status. Normal output and errors
    // land in one log, which the next call overwrites, so a caller that needs the text must ask
    // for it here.
    int run(const std::string& args, std::string* output = nullptr, const std::string& env = "")
    {
        const fs::path log = dir / "out.txt";
        // Changing to the source folder lets arguments such as scenes/playthroughs/level1_win.play
        // be relative. env stands directly before the binary and so applies to that command alone.
        const std::string cmd = std::string("cd ") + DT_SOURCE_DIR + " && " + env + " " + DT_BINARY + " " + args + " > " +
                                log.string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        std::ifstream in(log);
        std::string text(std::istreambuf_iterator<char>(in), {});
        if (output) *output = text;
        // A program ended by a signal has no exit status; -1 then matches none of the statuses the
        // tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Records to a file in the test's folder and reads it back as floats. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value; if the file does not open,
    // the empty Wav has level 0.
    Wav record(const std::string& args, const std::string& name, int expectStatus = 0)
    {
        const fs::path file = dir / name;
        std::string out;
        EXPECT_EQ(run("record " + args + " --out " + file.string(), &out), expectStatus) << out;
        Wav w;
        SF_INFO info{};
        SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
        EXPECT_NE(f, nullptr) << file << ": " << out;
        if (!f) return w;
        w.rate = info.samplerate;
        w.channels = info.channels;
        // Sized in samples, frames times channels, whereas sf_readf_float below is given a count
        // of frames.
        w.samples.resize(static_cast<std::size_t>(info.frames) * info.channels);
        sf_readf_float(f, w.samples.data(), info.frames);
        sf_close(f);
        return w;
    }

    std::string write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }

    static std::string readBytes(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// An absolute path, because the scenes that use it are written to a temporary folder.
std::string bankFile(const std::string& name) { return (fs::path(DT_SOURCE_DIR) / "assets/sounds" / name).string(); }

// A listener at the origin facing +z and one steady humming source ahead of it.
std::string humScene(const std::string& sourceFields, bool music = false)
{
    // sourceFields is appended straight after "loop": true, so a text that is not empty must begin
    // with a comma. As music the clip needs the object form; otherwise the quoted path alone is
    // the entry.
    const std::string file = "\"" + bankFile("laser_hum.wav") + "\"";
    const std::string entry = music ? R"({"file": )" + file + R"(, "music": true})" : file;
    return R"({ "scene": "Hum", "assets": { "clips": { "hum": )" + entry + R"( } },
  "objects": [
    { "id": "cam", "name": "_Main Camera", "tag": "MainCamera",
      "components": [ { "type": "Camera" }, { "type": "AudioListener" } ] },
    { "id": "src", "name": "Hum", "position": [0, 0, 2],
      "components": [ { "type": "AudioSource", "clip": "hum", "loop": true )" + sourceFields + R"( } ] } ] })";
}

TEST_F(Record, WritesFortyEightKilohertzStereoOfTheRunsLength)
{
    const std::string scene = write("hum.json", humScene(""));
    const Wav w = record("--scene " + scene + " --seconds 1.5", "hum.wav");
    EXPECT_EQ(w.rate, kRate);
    EXPECT_EQ(w.channels, 2);
    // 1.5 s are 72,000 frames, so 144,000 interleaved samples, with none missing or left over.
    EXPECT_EQ(w.samples.size(), std::size_t(1.5 * kRate) * 2);
    EXPECT_GT(w.level(0.1, 1.4), 0.05);
}

// The same source heard before and after a change at 1 s: the level afterwards over the level before.
struct LevelCase {
    const char* what;
    const char* fields;   // of the source
    const char* change;   // a script line at 1.0
    // The expected level after the change divided by the level before it, so the loudness of the
    // sound file itself cancels out.
    double ratio;
    bool music = false;   // the clip is declared as music
};

TEST_F(Record, LoudnessFollowsDistanceSettingsAndMute)
{
    // The source starts 2 units from the listener, so moving it to 4 halves the level. With
    // maxDistance 3 the distance counts as 3 from there on: 1/3 over 1/2 is the 2/3 expected. The
    // two music rows and their counterparts show that each volume setting acts on its own kind of
    // clip.
    const LevelCase cases[] = {
        {"twice as far: half the level (inverse distance)", R"(, "spatialBlend": 1)", "set src Transform.position 0 0 4", 0.5},
        {"four times as far", R"(, "spatialBlend": 1)", "set src Transform.position 0 0 8", 0.25},
        {"both within minDistance: no change", R"(, "spatialBlend": 1, "minDistance": 5)", "set src Transform.position 0 0 4", 1.0},
        {"beyond maxDistance: no quieter than there", R"(, "spatialBlend": 1, "maxDistance": 3)", "set src Transform.position 0 0 4", 2.0 / 3.0},
        {"2D: distance does not count", R"(, "spatialBlend": 0)", "set src Transform.position 0 0 4", 1.0},
        {"effects volume at half", "", "set prefs EffectsVolume 50", 0.5},
        {"music volume leaves effects alone", "", "set prefs MusicVolume 0", 1.0},
        {"music volume at half, for music", "", "set prefs MusicVolume 50", 0.5, true},
        {"effects volume leaves music alone", "", "set prefs EffectsVolume 0", 1.0, true},
        {"muted in the settings", "", "set prefs SoundMuted 1", 0.0},
        {"the source's own volume", "", "set src AudioSource.volume 0.25", 0.25},
        {"the source paused", "", "call src AudioSource.Pause", 0.0},
    };
    int n = 0;
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string scene = write("level" + std::to_string(n) + ".json", humScene(c.fields, c.music));
        const std::string script = write("level" + std::to_string(n) + ".play", std::string("at 1.0 ") + c.change + "\n");
        const Wav w = record("--scene " + scene + " --script " + script + " --seconds 2", "level" + std::to_string(n++) + ".wav");
        // The windows stay clear of the start and of the change at 1.0 s, leaving 0.4 s each time
        // for the sound to settle.
        const double before = w.level(0.4, 0.95), after = w.level(1.4, 1.95);
        // Rules out a silent recording, for which the ratio below would divide by zero or mean
        // nothing.
        ASSERT_GT(before, 0.005);
        EXPECT_NEAR(after / before, c.ratio, 0.03) << "before " << before << ", after " << after;
    }
}

TEST_F(Record, TwoRecordingsOfTheSameRunAreTheSameBytes)
{
    // Stopping at 14 s leaves part of the script unplayed, so status 1 is the expected result here
    // and the recording is still written.
    const std::string args = "--script scenes/playthroughs/level1_win.play --seconds 14";
    record(args, "a.wav", 1);   // the playthrough's later expects are not reached
    record(args, "b.wav", 1);
    const std::string a = readBytes(dir / "a.wav"), b = readBytes(dir / "b.wav");
    // At least four bytes for each stereo frame, 2,688,000 in all, and the header on top. Without
    // this, two empty files would pass as equal.
    EXPECT_GT(a.size(), std::size_t(14 * kRate * 4));
    // Not EXPECT_EQ, which would print megabytes of sound data on a mismatch.
    EXPECT_TRUE(a == b);
}

// Level 1 won: the street hums throughout, every blow that lands on the player is heard over it,
// the pause from 3 s to 4 s silences it all and the result step mutes the street.
TEST_F(Record, LevelOneIsHeardAsItIsPlayed)
{
    const std::string script = "scenes/playthroughs/level1_win.play";
    std::string trace;
    // Plays the script once without sound to learn from its trace when things happen. Those times
    // are then looked up in the recording, which works because both runs follow the same script.
    ASSERT_EQ(run("play --script " + script + " --fresh --trace", &trace), 0) << trace;
    std::vector<double> hits, ends;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        // Parsed with exceptions off: the log also holds lines that are not JSON, and these come
        // back as a discarded value that is_object() turns down.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("kind", "") == "log" && j.value("text", "") == "Player hit") hits.push_back(j["t"]);
        // Has to match the game's log text letter for letter, including its long spelling.
        if (j.is_object() && j.value("kind", "") == "log" && j.value("text", "") == "LevelCompleeeeete") ends.push_back(j["t"]);
    }
    ASSERT_GE(hits.size(), 3u);
    ASSERT_EQ(ends.size(), 1u);

    const Wav w = record("--script " + script + " --seconds 37", "level1.wav");
    for (double t : hits) {
        SCOPED_TRACE("hit at " + std::to_string(t));
        // Compares mean energies, so the 0.1 s after a hit and the 0.5 s before it can be set
        // against each other despite their different lengths.
        EXPECT_GT(w.energy(t, t + 0.1), 3 * w.energy(t - 0.5, t));
    }
    EXPECT_LT(w.level(3.1, 3.95), 1e-4) << "heard while paused";
    for (double t = 1; t < ends[0]; t += 1) {
        // Leaves out the second that falls in the pause. The exact comparison works because t goes
        // up in whole numbers, which a double holds exactly.
        if (t == 3) continue;
        EXPECT_GT(w.level(t, t + 1), 0.02) << "the street is silent at " << t << " s";
    }
    // The result panel comes 2 s after the request and mutes the street (nothing else sounds).
    EXPECT_LT(w.level(ends[0] + 2.2, 37.0), 0.05 * w.level(ends[0] - 4, ends[0]));
}

TEST_F(Record, OnlyRecordingLoadsOpenAl)
{
    std::string headless, recording;
    // LD_DEBUG=libs makes the dynamic loader print the libraries it looks for to the error stream,
    // which run() puts in the same log. That a library is absent from the text shows it was not
    // loaded.
    EXPECT_EQ(run("play --scene 1 --seconds 1 --fresh", &headless, "LD_DEBUG=libs"), 0);
    EXPECT_EQ(headless.find("libopenal"), std::string::npos);
    // The counterpart that gives the check above its meaning: it shows that the loader's output
    // does name libopenal when it is used.
    EXPECT_EQ(run("record --scene 1 --seconds 1 --out " + (dir / "x.wav").string(), &recording, "LD_DEBUG=libs"), 0);
    EXPECT_NE(recording.find("libopenal"), std::string::npos);
}

TEST_F(Record, BadCommandLinesAndUnwritableFilesAreRefused)
{
    std::string out;
    // Without --seconds the recording has no length, and the message has to name the option.
    EXPECT_EQ(run("record --scene 1 --out " + (dir / "x.wav").string(), &out), 2);
    EXPECT_NE(out.find("--seconds"), std::string::npos) << out;
    // The command line is complete this time; only the folder does not exist, so the refusal comes
    // from opening the output file.
    EXPECT_EQ(run("record --scene 1 --seconds 0.5 --out " + (dir / "no/such/folder/x.wav").string(), &out), 2);
    EXPECT_NE(out.find("cannot write"), std::string::npos) << out;
}

} // namespace
