#pragma once

// The entry points the fuzz targets drive, shared with the test that replays fuzz/corpus/ under the
// normal build. Each one feeds bytes from outside to the game's own reader the way the game reads
// them and returns what went wrong beyond a clear refusal ("" when nothing did).

#include "app/ComponentList.h"
#include "app/Run.h"
#include "engine/AnimationJobs.h"
#include "engine/App.h"
#include "engine/ModelFile.h"
#include "engine/SceneLoader.h"
#include "engine/SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace dt::fuzz {

namespace fs = std::filesystem;

// Longest a scenario plays once it passes its checks, so that no input runs for long.
inline constexpr double kScenarioSeconds = 0.5;
// Frames a scene that loads plays, so that its components start and step once.
inline constexpr int kSceneFrames = 3;

// A folder of this process for the files the readers take by name; removed at exit.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "dt-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

inline Scratch& scratch()
{
    static Scratch s;
    return s;
}

inline const std::shared_ptr<const Registry>& registry()
{
    static const std::shared_ptr<const Registry> r = makeRegistry();
    return r;
}

inline void writeFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every problem names `file` and gives a reason. A scene's problems may also name a prefab file it
// uses (`elsewhere`), where the part at fault is written: the loader names only files it has read.
inline std::string checkProblems(const std::vector<LoadProblem>& problems, const std::string& file, bool elsewhere = false)
{
    for (const LoadProblem& p : problems) {
        std::error_code ec;
        if (p.file != file && !(elsewhere && !p.file.empty() && fs::is_regular_file(p.file, ec)))
            return "a problem names the file \"" + p.file + "\" instead of \"" + file + "\": " + p.reason;
        if (p.reason.empty()) return "a problem without a reason at \"" + p.where + "\"";
    }
    return "";
}

// The scene loader: the text as a scene file; a scene that loads is installed and plays a few frames.
inline std::string sceneText(std::string_view text)
{
    const std::string label = "fuzz.json";
    AppOptions options;   // settings in memory, no output
    App app(registry(), options);
    installEngineSystems(app);
    SceneLoadResult r = loadSceneText(app, text, label, 0);
    if (!r.scene) {
        if (r.problems.empty()) return "a scene was refused without a problem";
        return checkProblems(r.problems, label, true);
    }
    if (!r.problems.empty()) return "a scene loaded with problems";
    app.setScene(std::move(r.scene));
    for (int i = 0; i < kSceneFrames && !app.failure() && !app.quitRequested(); ++i) app.frame();
    return "";
}

// The scenario script reader and checker, then the run itself: `downtown play --script F --fresh`
// on the shipped build list, cut short.
inline std::string scenarioText(std::string_view text)
{
    const fs::path file = scratch().path() / "fuzz.play";
    writeFile(file, text);
    PlayOptions options;
    options.buildList = (fs::path(DT_SOURCE_DIR) / "scenes" / "build.json").string();
    options.script = file.string();
    options.seconds = kScenarioSeconds;
    options.fresh = true;
    std::ostringstream out, err;
    const int status = play(options, out, err);
    if (status != 0 && status != 1 && status != 2) return "play returned " + std::to_string(status);
    if (status == 2 && err.str().empty()) return "a script was refused without a message";
    return "";
}

// The settings file reader: the bytes as the settings file. A file it refuses is kept aside whole
// and the next save works; a file it takes keeps its values through a save and a reload.
inline std::string settingsFile(std::string_view bytes)
{
    const fs::path dir = scratch().path() / "settings";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.json";
    writeFile(file, bytes);

    SettingsStore store(file.string());
    if (std::optional<std::string> warning = store.load()) {
        if (warning->find('\n') != std::string::npos) return "a warning of more than one line";
        if (!store.values().empty()) return "values kept from a refused file";
        if (readFile(file.string() + ".broken") != bytes) return "the refused file was not kept whole";
        store.setInt("fuzz", 1);
        if (store.lastError()) return "no save after a refused file: " + *store.lastError();
        SettingsStore again(file.string());
        if (again.load() || again.values() != SettingsStore::Values{{"fuzz", 1}}) return "the save after a refused file does not read back";
        return "";
    }
    SettingsStore::Values expected = store.values();
    store.setInt("fuzz", 1);
    expected.insert_or_assign("fuzz", 1);
    if (store.lastError()) return "no save: " + *store.lastError();
    SettingsStore again(file.string());
    if (std::optional<std::string> warning = again.load()) return "a saved file does not read back: " + *warning;
    if (again.values() != expected) return "a saved file reads back other values";
    return "";
}

// The build list: the text as a list beside two scene files and a folder.
inline std::string buildList(std::string_view text)
{
    const fs::path dir = scratch().path() / "list";
    if (!fs::exists(dir)) {
        fs::create_directories(dir / "sub");
        writeFile(dir / "demo.json", "{}");
        writeFile(dir / "sub" / "a.json", "{}");
    }
    const fs::path file = dir / "build.json";
    writeFile(file, text);
    std::vector<LoadProblem> problems;
    const std::vector<std::string> list = loadBuildList(file.string(), problems);
    if (!problems.empty()) {
        if (!list.empty()) return "a list with problems gave scenes";
        return checkProblems(problems, file.string());
    }
    if (list.empty()) return "a list without problems gave no scene";
    for (const std::string& scene : list) {
        std::error_code ec;
        if (!fs::is_regular_file(scene, ec)) return "a listed scene is not a file: " + scene;
    }
    return "";
}

// The model loader: the bytes as a model file under assets/, loaded on its own and then by a scene
// whose character carries it and plays each of its clips; a file it refuses gives a one-line reason.
inline std::string modelFile(std::string_view bytes)
{
    const fs::path dir = scratch().path() / "model";
    fs::create_directories(dir / "assets" / "models");
    const fs::path file = dir / "assets" / "models" / "fuzz.glb";
    writeFile(file, bytes);
    ModelAsset model;
    std::string reason;
    if (!loadModelFile(file.string(), model, reason)) {
        if (reason.empty()) return "a model was refused without a reason";
        if (reason.find('\n') != std::string::npos) return "a reason of more than one line";
    } else {
        for (const ModelClip& clip : model.clips)
            for (float t : {-1.0f, 0.0f, clip.length * 0.5f, clip.length, clip.length + 1.0f}) {
                std::vector<JointPose> pose = model.restPose();
                sampleClip(clip, t, pose);
            }
    }
    std::string states;
    for (const ModelClip& clip : model.clips) {
        Json state = {{"name", clip.name}, {"clip", clip.name}, {"loop", clip.length > 0}};
        states += (states.empty() ? "" : ", ") + state.dump();
    }
    const std::string label = (dir / "scene.json").string();
    const std::string scene = "{\"objects\": [{\"id\": \"c\", \"components\": [{\"type\": \"Model\", \"file\": \"models/fuzz.glb\"}, "
                              "{\"type\": \"Animator\", \"states\": [" + states + "]}]}]}";
    writeFile(label, scene);
    App app(registry(), AppOptions{});
    installEngineSystems(app);
    SceneLoadResult r = loadSceneFile(app, label, 0);
    if (!r.scene) {
        if (r.problems.empty()) return "a scene with a model was refused without a problem";
        return checkProblems(r.problems, label);
    }
    if (!reason.empty()) return "a scene took a model the loader refused";
    app.setScene(std::move(r.scene));
    for (int i = 0; i < kSceneFrames && !app.failure() && !app.quitRequested(); ++i) app.frame();
    return "";
}

} // namespace dt::fuzz
