#include "app/Run.h"

#include "app/ComponentList.h"
#include "app/Words.h"
#include "engine/App.h"
#include "platform/SettingsStore.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace dt {

namespace {

namespace fs = std::filesystem;


bool isFile(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

int placeInBuildList(const std::vector<std::string>& list, const std::string& file)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::error_code ec;
        if (fs::equivalent(list[i], file, ec)) return static_cast<int>(i);
    }
    return -1;
}

int lineNumber(const LoadProblem& p)
{
    return p.where.rfind("line ", 0) == 0 ? std::atoi(p.where.c_str() + 5) : 0;
}

} // namespace

RunPlan planRun(const PlayOptions& options, const std::shared_ptr<const Registry>& registry, std::vector<LoadProblem>& problems)
{
    RunPlan plan;
    std::vector<LoadProblem> scriptProblems;
    fs::path scriptFolder;
    if (!options.script.empty()) {
        plan.hasScript = true;
        std::string text, reason;
        if (!readTextFile(options.script, text, reason)) {
            problems.push_back({options.script, "", reason});
            return plan;
        }
        plan.script = readScript(text, options.script, scriptProblems);
        scriptFolder = fs::path(options.script).parent_path();
    }

    // Where the run starts: --scene, else the script's scene line, else build index 0.
    const bool fromScript = options.scene.empty() && !plan.script.scene.empty();
    const std::string choice = fromScript ? plan.script.scene : options.scene;
    auto choiceProblem = [&](const std::string& reason) {
        if (fromScript) scriptProblems.push_back({plan.script.file, "line " + std::to_string(plan.script.sceneLine), reason});
        else problems.push_back({"command line", "--scene " + choice, reason});
    };
    const bool byIndex = choice.empty() || isWholeNumberWord(choice);

    // A scene file can run without a build list, unless one was named.
    if (byIndex || options.buildListGiven || isFile(options.buildList)) {
        const std::size_t before = problems.size();
        plan.buildList = loadBuildList(options.buildList, problems);
        if (byIndex && problems.size() == before) {
            const auto index = choice.empty() ? std::optional<int>(0) : parseInt(choice);
            const int last = static_cast<int>(plan.buildList.size()) - 1;
            if (!index || *index < 0 || *index > last)
                choiceProblem(fmt::format("scene index {} is outside the build list {} (0 to {})", choice, options.buildList, last));
            else {
                plan.startIndex = *index;
                plan.startFile = plan.buildList[*index];
            }
        }
    }
    if (!byIndex) {
        // A script's scene file is looked for beside the script first.
        std::string file = choice;
        if (fromScript && isFile((scriptFolder / choice).string())) file = (scriptFolder / choice).string();
        if (!isFile(file)) {
            choiceProblem("no such scene file " + inQuotes(choice));
        } else {
            plan.startFile = file;
            plan.startIndex = std::max(0, placeInBuildList(plan.buildList, file));
        }
    }

    if (plan.hasScript) {
        SceneCatalog catalog;
        for (const auto& f : plan.buildList) catalog.addSceneFile(f);
        if (!plan.startFile.empty()) catalog.addSceneFile(plan.startFile);
        ScriptChecker checker(registry, catalog, plan.script.file, scriptProblems);
        checkActions(plan.script, checker);
    }
    std::stable_sort(scriptProblems.begin(), scriptProblems.end(),
                     [](const LoadProblem& a, const LoadProblem& b) { return lineNumber(a) < lineNumber(b); });
    problems.insert(problems.end(), scriptProblems.begin(), scriptProblems.end());
    return plan;
}

int play(const PlayOptions& options, std::ostream& out, std::ostream& err)
{
    auto registry = makeRegistry();
    std::vector<LoadProblem> problems;
    RunPlan plan = planRun(options, registry, problems);
    auto report = [&] {
        for (const auto& p : problems) err << p.text() << '\n';
        return 2;
    };
    if (!problems.empty()) {
        // The start scene's own problems too, so that one try shows them all.
        if (!plan.startFile.empty())
            for (auto& p : checkSceneFile(registry, plan.startFile)) problems.push_back(std::move(p));
        return report();
    }

    AppOptions app;
    app.fps = options.fps;
    app.seed = options.seed ? *options.seed : plan.script.seed.value_or(0);
    if (options.fresh) app.prefsPath.clear();
    else if (options.prefsPath) app.prefsPath = *options.prefsPath;
    else app.prefsPath = defaultSettingsPath();   // empty without a home: in memory
    app.screenWidth = options.screenWidth;
    app.screenHeight = options.screenHeight;
    app.out = &out;
    app.err = &err;
    app.traceMode = options.trace ? Trace::Mode::Json : Trace::Mode::Plain;

    App game(registry, app);
    installEngineSystems(game);
    game.buildList() = plan.buildList;
    SceneLoadResult start = loadSceneFile(game, plan.startFile, plan.startIndex);
    if (!start.scene) {
        problems = std::move(start.problems);
        return report();
    }
    game.setScene(std::move(start.scene));

    ScriptRun run(game, plan.script);
    game.onFrameStart = [&run] { run.frameStart(); };
    const double end = options.seconds ? *options.seconds : plan.hasScript ? plan.script.lastTime() + 1.0 : kDefaultSeconds;
    while (!game.failure() && !game.quitRequested() && game.time().realTime() < end - Time::kTolerance) game.frame();
    game.onFrameStart = nullptr;

    if (auto status = game.failure()) return *status;
    if (!game.quitRequested()) game.quit();
    run.finish();
    if (auto status = game.failure()) return *status;
    return run.failedExpects() > 0 ? 1 : 0;
}

} // namespace dt
