/*
 * Plans, sets up and plays a run of the game, either live or headless, as still pictures, or as a
 * sound file. The three entry points share openSession, which has planRun read and check the
 * input, then calls back for the window, renderer or sound recorder, and then builds the App, its
 * first scene and the ScriptRun. Live play and sound recording loop on running and close with
 * finishSession; the picture path steps to its own moments and closes the game itself. A game
 * failure gives its own status; otherwise 2 means rejected input or an output that could not be
 * opened or written, 1 a failed expect and 0 success.
 */
#include "app/Run.h"

#include "app/AudioModule.h"
#include "app/ComponentList.h"
#include "app/InputRecorder.h"
#include "app/Inspector.h"
#include "app/RenderModule.h"
#include "app/RunSummary.h"
#include "app/SceneWatcher.h"
#include "platform/Gestures.h"
#include "platform/GuiCanvas.h"
#include "app/Words.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SettingsStore.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>

namespace dt {

namespace {

namespace fs = std::filesystem;


// With the error_code overload a path that is missing or cannot be examined gives false instead of
// an exception.
bool isFile(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// fs::equivalent compares the files themselves, not their spelling, so "a/../b" matches "b" when a
// exists. A listed file that cannot be examined is passed over, because the error only goes to ec.
// Gives -1 when nothing matches.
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

// Gathers problems instead of stopping at the first, so one try can report several. An unreadable
// script is the exception and returns at once, since the start scene may depend on it. Problems of
// the script are held in a list of their own until the end, where they can be put in line order.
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
    // A given --scene wins over the script's line. fromScript also decides who is blamed later:
    // the script's scene line or the command line.
    const std::string choice = fromScript ? plan.script.scene : options.scene;
    auto choiceProblem = [&](const std::string& reason) {
        if (fromScript) scriptProblems.push_back({plan.script.file, "line " + std::to_string(plan.script.sceneLine), reason});
        else problems.push_back({"command line", "--scene " + choice, reason});
    };
    // No choice at all counts as an index too, and is read as 0 below.
    const bool byIndex = choice.empty() || isWholeNumberWord(choice);

    // A scene file can run without a build list, unless one was named.
    if (byIndex || options.buildListGiven || isFile(options.buildList)) {
        // The count before loading shows whether the build list itself had problems. If it did,
        // the index is not judged, as a range message about a broken list would mislead.
        const std::size_t before = problems.size();
        plan.buildList = loadBuildList(options.buildList, problems);
        if (byIndex && problems.size() == before) {
            const auto index = choice.empty() ? std::optional<int>(0) : parseInt(choice);
            // With three scenes last is 2, so "3" is refused. With an empty list last is -1, so
            // even 0 is refused.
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
            // A scene outside the build list gives -1, which becomes 0, so startIndex is never
            // negative.
            plan.startIndex = std::max(0, placeInBuildList(plan.buildList, file));
        }
    }

    if (plan.hasScript) {
        // The checker is given the build list's scenes and the start file, because the start file
        // may lie outside the list.
        SceneCatalog catalog;
        for (const auto& f : plan.buildList) catalog.addSceneFile(f);
        if (!plan.startFile.empty()) catalog.addSceneFile(plan.startFile);
        ScriptChecker checker(registry, catalog, plan.script.file, scriptProblems);
        checker.setWatching(options.watch);
        checkActions(plan.script, checker);
    }
    // The sort is stable, so problems on one line keep the order they were found in.
    std::stable_sort(scriptProblems.begin(), scriptProblems.end(),
                     [](const LoadProblem& a, const LoadProblem& b) { return lineNumber(a) < lineNumber(b); });
    problems.insert(problems.end(), scriptProblems.begin(), scriptProblems.end());
    return plan;
}

namespace {

// A run read, checked and set up, ready for its first frame.
struct Session {
    // The order of the members matters, since they are destroyed last to first: the run goes
    // before the App it was made with, and the App goes before the log stream its output may point
    // to.
    RunPlan plan;
    std::unique_ptr<std::ofstream> log;   // --log
    std::unique_ptr<App> game;
    std::unique_ptr<ScriptRun> run;
    std::optional<double> end;   // none: until the app quits or the window closes
};

// Reads and checks the run's input, then makes the app; null with the exit status when the input
// was rejected. `fps` is asked for once the input is known to be good.
std::unique_ptr<Session> openSession(const PlayOptions& options, const std::function<std::optional<int>()>& fps,
                                     std::ostream& out, std::ostream& err, int& status)
{
    auto registry = makeRegistry();
    std::vector<LoadProblem> problems;
    auto s = std::make_unique<Session>();
    s->plan = planRun(options, registry, problems);
    // Prints what has been gathered, sets the status and gives the null that openSession returns,
    // so a caller needs only one return statement.
    auto report = [&] {
        for (const auto& p : problems) err << p.text() << '\n';
        status = 2;
        return nullptr;
    };
    if (!problems.empty()) {
        // The start scene's own problems too, so that one try shows them all.
        if (!s->plan.startFile.empty())
            for (auto& p : checkSceneFile(registry, s->plan.startFile)) problems.push_back(std::move(p));
        return report();
    }
    // The callback has already written its reason to err when it gives no rate, so only the status
    // is set here.
    const std::optional<int> rate = fps();
    if (!rate) {
        status = 2;
        return nullptr;
    }

    AppOptions app;
    app.fps = *rate;
    // The option wins over the script's seed. With neither, the seed is a fixed 0, so such runs
    // start alike.
    app.seed = options.seed ? *options.seed : s->plan.script.seed.value_or(0);
    if (options.fresh) app.prefsPath.clear();
    else if (options.prefsPath) app.prefsPath = *options.prefsPath;
    else app.prefsPath = defaultSettingsPath();   // empty without a home: in memory
    app.screenWidth = options.screenWidth;
    app.screenHeight = options.screenHeight;
    // Only a person at a window is there to see a browser open; other runs trace the address.
    app.openUrls = options.window;
    app.out = &out;
    // The log file is tested before --summary, so with both given the game's lines go to the file
    // and are not dropped.
    if (!options.logFile.empty()) {
        s->log = std::make_unique<std::ofstream>(options.logFile, std::ios::binary | std::ios::trunc);
        if (!*s->log) {
            problems.push_back({options.logFile, "", fmt::format("cannot write the log file ({})", std::strerror(errno))});
            return report();
        }
        app.out = s->log.get();
    } else if (options.summary) {
        // The summary speaks for the run; the game's own lines would bury it.
        app.out = nullptr;
    }
    app.err = &err;
    app.traceMode = options.trace ? Trace::Mode::Json : Trace::Mode::Plain;

    s->game = std::make_unique<App>(registry, app);
    App& game = *s->game;
    installEngineSystems(game);
    game.buildList() = s->plan.buildList;
    // startFile is set by this point: each way through planRun that leaves it unset adds a
    // problem, and problems have already ended the setup above.
    SceneLoadResult start = loadSceneFile(game, s->plan.startFile, s->plan.startIndex);
    if (!start.scene) {
        problems = std::move(start.problems);
        return report();
    }
    game.setScene(std::move(start.scene));

    s->run = std::make_unique<ScriptRun>(game, s->plan.script);
    // The hook holds a bare pointer to the ScriptRun, so it must not fire once that is gone. Both
    // ways of closing a game clear it before they quit.
    game.onFrameStart = [run = s->run.get()] { run->frameStart(); };
    // --seconds wins, then the script: one whose last time is 3.5 ends at 4.5, which leaves a
    // second for its last actions to show. Without either, a headless run gets the default length,
    // while a window has no end time.
    if (options.seconds) s->end = *options.seconds;
    else if (s->plan.hasScript) s->end = s->plan.script.lastTime() + 1.0;
    else if (!options.window) s->end = kDefaultSeconds;
    return s;
}

// A time within kTolerance of the end counts as reached, so a small rounding error in the clock
// does not add one more frame.
bool running(Session& s)
{
    App& game = *s.game;
    return !game.failure() && !game.quitRequested() && (!s.end || game.time().realTime() < *s.end - Time::kTolerance);
}

// The order matters. The script's hook comes off first, so that quitting cannot start more script
// steps, and a run that has already failed returns before anything else is tried. The second look
// at failure catches one raised by quit or finish, and it outranks failed expects.
int finishSession(Session& s)
{
    App& game = *s.game;
    game.onFrameStart = nullptr;
    if (auto status = game.failure()) return *status;
    if (!game.quitRequested()) game.quit();
    s.run->finish();
    if (auto status = game.failure()) return *status;
    return s.run->failedExpects() > 0 ? 1 : 0;
}

// What the game's GUI drew this frame, for the drawing module.
std::vector<ScreenTexture> screenTextures(App& app)
{
    std::vector<ScreenTexture> out;
    for (const GuiTextureDraw& d : guiCanvas(app).frameDraws(app.time()))
        out.push_back({d.texture, d.rect.x, d.rect.y, d.rect.width, d.rect.height});
    return out;
}

// Frames of one size side by side, up to four a row, on a dark ground with a gap between them.
Picture contactSheet(const std::vector<Picture>& frames)
{
    // The list must not be empty, because the first frame sets the cell size for the rest. Six
    // frames of 320x180 make 4 columns and (6 + 3) / 4 = 2 rows, so the sheet is 4 * 320 + 5 * 6 =
    // 1310 wide and 2 * 180 + 3 * 6 = 378 high.
    constexpr int kGap = 6;
    const int n = static_cast<int>(frames.size());
    const int columns = std::min(n, 4), rows = (n + columns - 1) / columns;
    const int fw = frames.front().width, fh = frames.front().height;
    Picture sheet;
    sheet.width = columns * fw + (columns + 1) * kGap;
    sheet.height = rows * fh + (rows + 1) * kGap;
    // The width is widened to size_t first, so that the product is not worked out in int, where a
    // large sheet could overflow.
    sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 0);
    for (std::size_t i = 0; i < sheet.rgba.size(); i += 4) {
        sheet.rgba[i] = sheet.rgba[i + 1] = sheet.rgba[i + 2] = 24;
        sheet.rgba[i + 3] = 255;
    }
    for (int k = 0; k < n; ++k) {
        // For those 320x180 frames, k = 5 is column 1 of row 1, so x0 = 6 + 326 = 332 and y0 = 6 +
        // 186 = 192. The pixels are then copied a row at a time, because a row of the sheet is
        // longer than a row of a frame.
        const int x0 = kGap + (k % columns) * (fw + kGap), y0 = kGap + (k / columns) * (fh + kGap);
        for (int y = 0; y < fh; ++y)
            std::memcpy(&sheet.rgba[(static_cast<std::size_t>(y0 + y) * sheet.width + x0) * 4],
                        &frames[k].rgba[static_cast<std::size_t>(y) * fw * 4], static_cast<std::size_t>(fw) * 4);
    }
    return sheet;
}

// Serves the sound recorder as well as drawing. The 2 lets a caller report and return in one
// statement; the fps callbacks ignore it, since openSession sets the status for them.
int renderFailure(std::ostream& err, const std::string& error)
{
    err << "downtown: " << error << '\n';
    return 2;
}

} // namespace

namespace {

// A window shows the game's fixed frames as they fall due on the wall clock; the display's own rate
// only decides how often they are shown, so a run plays the same on any screen as headless.
class FramePacer {
public:
    explicit FramePacer(int fps) : frameLength_(1.0 / fps) {}

    // How many frames are due now (at most a few: a slow machine plays slower, never skips).
    int due(long played)
    {
        // This is the time since start_ in frames, less those played since then. At 60 fps, 0.06 s
        // after the start with one frame played, it is 3.6 - 1 = 2.6, so two frames are due. The
        // remaining 0.6 is not lost, because start_ does not move and the next call counts it
        // again.
        const double behind = seconds() / frameLength_ - static_cast<double>(played - startFrame_);
        if (behind > kMostAtOnce) {
            // Fall behind the wall clock rather than run ever more frames per picture.
            restart(played);
            return 1;
        }
        return behind >= 1.0 ? static_cast<int>(behind) : 0;
    }

    // Frames due that were not played (the game is paused) are let go, not caught up on later.
    void letGo(long played)
    {
        // Starting from now means nothing is due until a whole frame length has passed. restart
        // differs: it sets the start one frame length back, which accounts for the single frame
        // that due() returns with it.
        start_ = std::chrono::steady_clock::now();
        startFrame_ = played;
    }

    // Waits until the next frame falls due.
    void waitForNext(long played)
    {
        // The next frame falls due when one more frame length than the number played has passed
        // since start_. The sleep is capped at one frame length, so the caller gets back to the
        // window's events soon.
        const double wait = static_cast<double>(played - startFrame_ + 1) * frameLength_ - seconds();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wait, frameLength_)));
    }

private:
    static constexpr int kMostAtOnce = 4;
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
    void restart(long played)
    {
        start_ = std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(frameLength_));
        startFrame_ = played;
    }

    double frameLength_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    long startFrame_ = 0;
};

} // namespace

int play(const PlayOptions& options, std::ostream& out, std::ostream& err)
{
    std::unique_ptr<GameWindow> window;
    // The window opens before the App exists, so its handlers capture this pointer by reference
    // and find the game once it is set below. The swipe handler does nothing while it is null; the
    // recording handlers do not test it, so they must not be called before then.
    App* playing = nullptr;
    std::ofstream recordFile;
    std::unique_ptr<InputRecorder> recorder;
    if (!options.recordFile.empty()) {
        // The file is opened before anything is loaded, so a path that cannot be written ends the
        // run before a window appears.
        recordFile.open(options.recordFile, std::ios::binary | std::ios::trunc);
        if (!recordFile) {
            err << "error: " << options.recordFile << ": cannot write the recording (" << std::strerror(errno) << ")\n";
            return 2;
        }
        recorder = std::make_unique<InputRecorder>(recordFile, err, options.recordFile);
    }
    Inspector inspector;
    inspector.recorder = recorder.get();
    auto fps = [&]() -> std::optional<int> {
        // A headless run returns here, so it does not load the drawing module.
        if (!options.window) return options.fps;
        std::string error;
        const RenderApi* api = renderModule(error);
        WindowOptions wo;
        wo.draw.debugDraw = options.debugDraw;
        wo.draw.screenTextures = screenTextures;
        wo.draw.inspector = &inspector;
        wo.onSwipe = [&playing, &recorder](const std::string& direction) {
            if (!playing) return;
            // The swipe is recorded before the game is told of it, so the recorder sees the game
            // as it was when the input came.
            if (recorder) recorder->swipe(*playing, direction);
            Gestures::of(*playing).swipe(direction);
        };
        if (recorder) {
            InputRecorder* r = recorder.get();
            wo.heard.key = [r, &playing](const std::string& k, bool down) { r->key(*playing, k, down); };
            wo.heard.button = [r, &playing](const std::string& b) { r->button(*playing, b); };
            wo.heard.press = [r, &playing](GameObject& o) { r->press(*playing, o); };
            wo.heard.release = [r, &playing](GameObject& o) { r->release(*playing, o); };
            wo.heard.click = [r, &playing](GameObject& o) { r->click(*playing, o); };
            wo.heard.tap = [r, &playing](GameObject& o) { r->tap(*playing, o); };
            wo.heard.slide = [r, &playing](GameObject& o) { r->slide(*playing, o); };
        }
        // A module that did not load and a window that did not open both leave window null with
        // the reason in error, so one test covers both.
        if (api) window = api->openWindow(wo, error);
        if (!window) {
            renderFailure(err, error);
            return std::nullopt;
        }
        return options.fps;
    };
    int opened = 0;
    auto session = openSession(options, fps, out, err, opened);
    if (!session) return opened;
    App& game = *session->game;
    playing = &game;
    // The seed is read back from the App, so the recording gets the one openSession settled on,
    // even when no option gave it.
    if (recorder) recorder->begin(game.options().seed, options.scene.empty() ? "0" : options.scene);
    // Declared after session, so the sound output is destroyed before the game. Unlike a missing
    // window, a missing sound device does not end the run.
    std::unique_ptr<SoundOutput> sound;
    if (window) {
        std::string error;
        const AudioApi* audio = audioModule(error);
        if (audio) sound = audio->openDevice(error);
        if (!sound) err << "downtown: no sound (" << error << "); playing on in silence\n";
    }
    std::optional<RunSummary> summary;
    if (options.summary) summary.emplace(options.progress ? &err : nullptr);
    // One observer feeds both listeners. It refers to locals of this function, so it is taken off
    // again before they go out of scope. The inspector listens only when there is a window to show
    // its lines.
    if (summary || window)
        game.trace().setObserver([&summary, &inspector, inspecting = window != nullptr](const OrderedJson& r) {
            if (summary) summary->observe(r);
            if (inspecting) inspector.heard(r);
        });
    if (summary) summary->begin(game);
    std::optional<SceneWatcher> watcher;
    if (options.watch) watcher.emplace(game);
    if (watcher) inspector.watcher = &*watcher;
    // The watcher is polled between frames, so a reload it makes there does not land in the middle
    // of one. The summary looks at the game after the frame has been played.
    auto step = [&] {
        if (watcher) watcher->poll();
        game.frame();
        if (summary) summary->frame(game);
    };
    // Without a window nothing waits for the wall clock, so the frames run as fast as the machine
    // plays them.
    if (!window) {
        while (running(*session)) step();
    } else {
        // The pacer's clock starts when it is made, so the time spent loading is not counted as
        // frames due.
        FramePacer pacer(options.fps);
        long played = 0;
        while (running(*session) && window->pump(game)) {
            // With nothing due the loop sleeps and goes back to pump, so events are still handled,
            // but no new picture is shown.
            const int due = pacer.due(played);
            if (due == 0) {
                pacer.waitForNext(played);
                continue;
            }
            // The inspector may allow fewer frames than are due. running is asked again before
            // each one, so a quit or failure in the first of several stops the rest.
            const int frames = inspector.framesToPlay(due);
            for (int i = 0; i < frames && running(*session); ++i, ++played) {
                if (recorder) recorder->axes(game);
                step();
            }
            if (frames < due) {
                // Paused: the files are still watched, and the window still shows the game.
                if (watcher) watcher->poll();
                // Restarting the pacer's count here keeps paused time from showing up as a backlog
                // when play goes on.
                pacer.letGo(played);
            }
            if (sound) sound->update(game);
            window->present(game);
        }
        if (recorder) {
            recorder->end(game);
            recordFile.close();
            // Closing flushes what is still buffered, so the stream is tested after it. The test
            // also catches an earlier write that failed, since a stream's error state stays set.
            if (!recordFile) {
                err << "error: " << options.recordFile << ": the recording could not be written whole\n";
                return 2;
            }
            err << "downtown: recorded " << options.recordFile << (recorder->refused() ? " (with inputs it could not record: see the warnings)" : "")
                << "\n";
        }
    }
    // The observer stays on through finishSession, so the summary also hears what is traced while
    // the game quits. Its own finish comes last, when the run is over.
    const int status = finishSession(*session);
    game.trace().setObserver(nullptr);
    if (summary) summary->finish(game, out);
    return status;
}

// Game time only moves forward, so options.at should be in rising order: a moment already passed
// plays no frame and draws the game as it stands.
int shot(const ShotOptions& options, std::ostream& out, std::ostream& err)
{
    const RenderApi* api = nullptr;
    std::unique_ptr<OffscreenRenderer> renderer;
    Inspector inspector;
    inspector.open = true;
    auto fps = [&]() -> std::optional<int> {
        std::string error;
        api = renderModule(error);
        DrawOptions draw;
        draw.debugDraw = options.play.debugDraw;
        draw.screenTextures = screenTextures;
        if (options.inspect) draw.inspector = &inspector;
        if (api) renderer = api->openOffscreen(options.width, options.height, draw, error);
        if (!renderer) {
            renderFailure(err, error);
            return std::nullopt;
        }
        return options.play.fps;
    };
    int status = 0;
    auto session = openSession(options.play, fps, out, err, status);
    // A session means that the callback succeeded, so api and renderer are set and are used below
    // without a test.
    if (!session) return status;
    App& game = *session->game;
    if (options.inspect) game.trace().setObserver([&inspector](const OrderedJson& r) { inspector.heard(r); });
    std::vector<Picture> frames;
    // A moment of 0 still plays a frame when the clock stands at 0. If the game quits early, the
    // remaining moments draw it as it was left, which is why the caption shows the game's own time
    // and not the one asked for. A failure returns before any file is written.
    for (double at : options.at) {
        // Every frame that starts at or before the moment, so the picture shows that frame's end.
        while (!game.failure() && !game.quitRequested() && game.time().realTime() <= at + Time::kTolerance) game.frame();
        if (auto failed = game.failure()) return *failed;
        // Three cases: no inspect option leaves the inspector out, an empty one draws it with no
        // object selected here, and an id selects that object. The id is looked up again at each
        // moment, as the object may have come or gone in between.
        if (options.inspect && !options.inspect->empty()) {
            GameObject* o = game.findById(*options.inspect);
            if (!o || o->isDestroyed())
                return renderFailure(err, fmt::format("--inspect: no object {} at {:.3f} s", inQuotes(*options.inspect), game.time().realTime()));
            inspector.select(o);
        }
        if (options.at.size() > 1) renderer->setCaption(fmt::format("{:.2f} s", game.time().realTime()));
        std::string error;
        if (!renderer->draw(game, frames.emplace_back(), error)) return renderFailure(err, error);
    }
    game.trace().setObserver(nullptr);
    // Moving the single picture out leaves its element in the vector, so frames.size() still tells
    // the two cases apart below.
    const Picture picture = frames.size() == 1 ? std::move(frames.front()) : contactSheet(frames);
    std::string error;
    if (!api->writePng(options.out, picture, error)) return renderFailure(err, error);
    if (frames.size() == 1)
        err << fmt::format("downtown: wrote {} ({}x{}, at {:.3f} s)\n", options.out, options.width, options.height,
                           game.time().realTime());
    else
        err << fmt::format("downtown: wrote {} ({}x{}, a contact sheet of {} frames, the last at {:.3f} s)\n", options.out,
                           picture.width, picture.height, frames.size(), game.time().realTime());
    // Expects after the moment were never meant to be reached.
    game.onFrameStart = nullptr;
    if (!game.quitRequested()) game.quit();
    if (auto failed = game.failure()) return *failed;
    // run->finish() is not called here as it is in finishSession, so the count covers the expects
    // that failed while the frames were played.
    return session->run->failedExpects() > 0 ? 1 : 0;
}

// Plays without waiting for the wall clock and measures the sound by game time, so a slow machine
// gives a recording of the same length.
int record(const RecordOptions& options, std::ostream& out, std::ostream& err)
{
    const AudioApi* api = nullptr;
    std::unique_ptr<SoundOutput> sound;
    auto fps = [&]() -> std::optional<int> {
        std::string error;
        api = audioModule(error);
        if (api) sound = api->openRecorder(kRecordSampleRate, error);
        if (!sound) {
            renderFailure(err, error);
            return std::nullopt;
        }
        return options.play.fps;
    };
    int status = 0;
    auto session = openSession(options.play, fps, out, err, status);
    if (!session) return status;
    App& game = *session->game;
    std::vector<float> samples;
    long long mixed = 0;
    // Each frame's sound follows it, so a sound starts on the frame that started it.
    while (running(*session)) {
        game.frame();
        sound->update(game);
        // The total is rounded, not each frame's share, so errors do not add up. At 60 fps and a
        // rate of 1000 Hz the totals 17, 33 and 50 would ask for 17, 16 and 17 samples per
        // channel.
        const auto due = static_cast<long long>(std::llround(game.time().realTime() * kRecordSampleRate));
        sound->render(static_cast<int>(due - mixed), samples);
        mixed = std::max(mixed, due);
    }
    // The file is written even when the run ended in a failure or a failed expect. That status is
    // returned afterwards, unless the writing itself fails.
    const int finished = finishSession(*session);
    std::string error;
    if (!api->writeWav(options.out, samples, kRecordSampleRate, error)) return renderFailure(err, error);
    err << fmt::format("downtown: wrote {} ({:.3f} s, {} Hz stereo)\n", options.out,
                       static_cast<double>(mixed) / kRecordSampleRate, kRecordSampleRate);
    return finished;
}

} // namespace dt
