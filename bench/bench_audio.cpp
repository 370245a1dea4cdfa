// The sound module mixing 64 playing sources for 10 s of audio through OpenAL Soft's loopback device
// (48 kHz stereo), as a share of one core: the time spent following the sources and mixing, over
// the 10 s they last. Usage: bench_audio [SOURCES] [SECONDS]
#include "app/AudioModule.h"
#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/SceneLoader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Sources on a ring round the listener, each looping one of the bank's longer clips, most of them
// placed in the world and a few heard alike everywhere.
std::string ringScene(int sources)
{
    const char* clips[] = {"traffic", "car_engine", "siren", "alarm", "laser_hum", "hovercraft", "plane_engine", "crowd_screams"};
    // The path is built from the working directory, so the run must start where assets/sounds
    // lies; the scene file itself is written elsewhere, to the temporary directory.
    const std::string bank = (std::filesystem::current_path() / "assets/sounds/").string();
    std::ostringstream s;
    s << R"({ "scene": "Ring", "assets": { "clips": {)";
    for (int i = 0; i < 8; ++i) s << (i ? ", " : "") << '"' << clips[i] << R"(": ")" << bank << clips[i] << R"(.wav")";
    s << R"(} }, "objects": [ { "id": "cam", "name": "_Main Camera", "tag": "MainCamera",
        "components": [ { "type": "Camera" }, { "type": "AudioListener" } ] })";
    // The camera object comes first, so each source can open with a comma and the list stays valid
    // JSON even with no sources.
    for (int i = 0; i < sources; ++i) {
        const double a = 6.283185 * i / sources;
        // Pitch runs from 0.8 to 1.19 and repeats after 40 sources. Every eighth source has a
        // spatialBlend of 0: of 64, 8 are heard alike everywhere and 56 are placed. The clip is
        // also picked by i % 8, so those 8 all play the first one.
        s << R"(, { "id": "s)" << i << R"(", "name": "S", "position": [)" << 10 * std::cos(a) << ", 0, " << 10 * std::sin(a)
          << R"(], "components": [ { "type": "AudioSource", "clip": ")" << clips[i % 8] << R"(", "loop": true, "volume": 0.2, )"
          << R"("pitch": )" << 0.8 + 0.01 * (i % 40) << R"(, "spatialBlend": )" << (i % 8 == 0 ? 0 : 1) << " } ] }";
    }
    s << "] }";
    return s.str();
}

} // namespace

int main(int argc, char** argv)
{
    using Clock = std::chrono::steady_clock;
    const int sources = argc > 1 ? std::atoi(argv[1]) : 64;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    constexpr int kRate = 48000;

    std::string error;
    const dt::AudioApi* api = dt::audioModule(error);
    auto sound = api ? api->openRecorder(kRate, error) : nullptr;
    if (!sound) {
        std::fprintf(stderr, "bench_audio: %s\n", error.c_str());
        return 2;
    }
    // The process id keeps two runs at the same time from sharing a file.
    const std::string file = (std::filesystem::temp_directory_path() / ("bench_audio_" + std::to_string(getpid()) + ".json")).string();
    // The unnamed stream is closed at the end of this statement, so the text is on file before the
    // scene is loaded.
    std::ofstream(file) << ringScene(sources);
    dt::AppOptions o;
    o.prefsPath.clear();
    std::ostringstream quiet;
    o.out = &quiet;
    o.err = &quiet;
    dt::App app(dt::makeRegistry(), o);
    dt::installEngineSystems(app);
    auto loaded = dt::loadSceneFile(app, file, 0);
    // Removed before the result is checked, so a failed load leaves no file behind.
    std::filesystem::remove(file);
    if (!loaded.scene) {
        std::fprintf(stderr, "bench_audio: %s\n", loaded.problems.empty() ? "the scene did not load" : loaded.problems.front().text().c_str());
        return 2;
    }
    app.setScene(std::move(loaded.scene));

    std::vector<float> samples;
    // Two floats a sample frame: 10 s needs 960,000, plus 4096 for a last frame that runs past the
    // end.
    samples.reserve(static_cast<std::size_t>(seconds * kRate) * 2 + 4096);
    double game = 0, audio = 0;
    long long mixed = 0;
    // The small tolerance keeps a sum of frame times that lands just short of the end from costing
    // one more frame.
    while (app.time().realTime() < seconds - 1e-6) {
        const auto t0 = Clock::now();
        app.frame();
        const auto t1 = Clock::now();
        sound->update(app);
        // Rounding the total, not each frame's share, keeps errors from adding up. Steps of 0.0167
        // s give totals of 802, 1603 and 2405, so blocks of 802, 801 and 802.
        const auto due = static_cast<long long>(std::llround(app.time().realTime() * kRate));
        sound->render(static_cast<int>(due - mixed), samples);
        mixed = due;
        const auto t2 = Clock::now();
        game += std::chrono::duration<double>(t1 - t0).count();
        audio += std::chrono::duration<double>(t2 - t1).count();
    }
    // The share is taken over the audio really mixed, not the length asked for: 0.25 s of work for
    // 10 s heard is 2.5%.
    const double heard = static_cast<double>(mixed) / kRate;
    std::printf("%d sources, %.1f s of 48 kHz stereo: mixing %.1f ms (%.2f%% of one core), the frames %.1f ms\n", sources, heard,
                audio * 1000, 100 * audio / heard, game * 1000);
    return 0;
}
