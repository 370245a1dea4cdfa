// Counts the heap allocations of a level's frames once it has settled: each playthrough given is
// played as `downtown play --script FILE --fresh` plays it, and the frames after the first second of
// each level (a frame that loads a scene aside) must allocate (almost) nothing, for a component that
// searches or builds lists every frame shows here as hundreds. The game's output goes nowhere.
// Usage: frame_allocations BOUND SCRIPT... [--where]
//   BOUND: most allocations allowed per level over those frames
//   --where: print where the allocations of each run came from (the callers' addresses, for
//            addr2line -f -C -e frame_allocations)
#include "app/ComponentList.h"
#include "app/Run.h"
#include "app/Scenario.h"
#include "engine/App.h"
#include "engine/SceneLoader.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <map>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

bool counting = false;
bool tracing = false;
long allocations = 0;
constexpr int kDepth = 40;
struct Site {
    void* frames[kDepth];
    int depth;
};
Site sites[4096];
int siteCount = 0;

// True when the allocation comes from writing the trace (its records are built as JSON whether or
// not anyone reads them): the game's lines are its output, not a search.
bool inTrace(void* address)
{
    // dladdr reads the symbol table, so each return address is looked up once.
    static std::unordered_map<void*, bool> known;
    auto [it, fresh] = known.try_emplace(address, false);
    if (fresh) {
        Dl_info info{};
        it->second = dladdr(address, &info) && info.dli_sname &&
                     (std::strncmp(info.dli_sname, "_ZN2dt5Trace", 12) == 0 || std::strncmp(info.dli_sname, "_ZNK2dt5Trace", 13) == 0);
    }
    return it->second;
}

bool forTrace(void* const* frames, int depth)
{
    for (int i = 1; i < depth; ++i)
        if (inTrace(frames[i])) return true;
    return false;
}

void noteAllocation()
{
    if (!counting) return;
    counting = false;   // backtrace and dladdr may allocate
    Site site;
    site.depth = backtrace(site.frames, kDepth);
    if (!forTrace(site.frames, site.depth)) {
        ++allocations;
        if (tracing && siteCount < 4096) sites[siteCount++] = site;
    }
    counting = true;
}

} // namespace

void* operator new(std::size_t n)
{
    noteAllocation();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a)
{
    noteAllocation();
    std::size_t align = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

int main(int argc, char** argv)
{
    std::vector<std::string> args;
    bool where = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--where") == 0) where = true;
        else args.push_back(argv[i]);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: frame_allocations PERCENT SCRIPT... [--where]\n");
        return 2;
    }
    const double percent = std::atof(args[0].c_str());
    auto registry = dt::makeRegistry();
    int failed = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        dt::PlayOptions options;
        options.script = args[i];
        options.fresh = true;
        std::vector<dt::LoadProblem> problems;
        dt::RunPlan plan = dt::planRun(options, registry, problems);
        if (!problems.empty()) {
            std::fprintf(stderr, "frame_allocations: %s\n", problems.front().text().c_str());
            return 2;
        }
        dt::AppOptions o;
        o.seed = plan.script.seed.value_or(0);
        dt::App app(registry, o);
        dt::installEngineSystems(app);
        app.buildList() = plan.buildList;
        auto loaded = dt::loadSceneFile(app, plan.startFile, plan.startIndex);
        if (!loaded.scene) {
            std::fprintf(stderr, "frame_allocations: %s\n", loaded.problems.empty() ? plan.startFile.c_str() : loaded.problems.front().text().c_str());
            return 2;
        }
        app.setScene(std::move(loaded.scene));
        dt::ScriptRun run(app, plan.script);
        // The script's own actions (clicks, expects) are the test's, not the game's.
        app.onFrameStart = [&run] {
            const bool was = counting;
            counting = false;
            run.frameStart();
            counting = was;
        };
        const double end = plan.script.lastTime() + 1.0;
        allocations = 0;
        siteCount = 0;
        tracing = where;
        int played = 0, allocating = 0;
        double levelStart = 0;
        // Scene loads as the trace records them (a new scene may sit where the last one was).
        int loads = 0;
        app.trace().setObserver([&loads](const dt::OrderedJson& r) {
            if (r.value("kind", "") == "scene") ++loads;
        });
        while (!app.failure() && !app.quitRequested() && app.time().realTime() < end - dt::Time::kTolerance) {
            const int loadsBefore = loads;
            const long before = allocations;
            const int sitesBefore = siteCount;
            const bool settled = app.time().realTime() >= levelStart + 1.0;
            counting = settled;
            app.frame();
            counting = false;
            if (loads != loadsBefore) {
                // A frame that ended in a scene load is the load's, not the level's.
                allocations = before;
                siteCount = sitesBefore;
                levelStart = app.time().realTime();
            } else if (settled) {
                ++played;
                if (allocations > before) ++allocating;
            }
        }
        app.onFrameStart = nullptr;
        const bool ok = !app.failure() && allocating <= percent / 100.0 * played;
        if (!ok) ++failed;
        std::printf("%-44s %5d of %d frames allocate (%.1f%%), %ld allocations%s\n", args[i].c_str(), allocating, played,
                    played ? 100.0 * allocating / played : 0.0, allocations,
                    app.failure() ? " (the run failed)" : ok ? "" : " (too many)");
        if (where) {
            std::map<std::vector<void*>, int> bySite;
            for (int s = 0; s < siteCount; ++s)
                bySite[std::vector<void*>(sites[s].frames + 1, sites[s].frames + std::min(sites[s].depth, 9))]++;
            std::vector<std::pair<int, std::vector<void*>>> top;
            for (auto& [k, v] : bySite) top.push_back({v, k});
            std::sort(top.rbegin(), top.rend());
            for (std::size_t t = 0; t < top.size() && t < 12; ++t) {
                std::printf("  %5d at", top[t].first);
                for (void* a : top[t].second) {
                    // As an offset into its file, which is what addr2line reads.
                    Dl_info info{};
                    if (dladdr(a, &info) && info.dli_fbase)
                        std::printf(" %#lx", static_cast<unsigned long>(static_cast<char*>(a) - static_cast<char*>(info.dli_fbase) - 1));
                    else
                        std::printf(" %p", a);
                }
                std::printf("\n");
            }
        }
    }
    if (failed) std::printf("frame_allocations: %d run(s) allocate in more than %g%% of a level's frames\n", failed, percent);
    return failed ? 1 : 0;
}
