#pragma once

#include "engine/App.h"
#include "engine/EngineComponents.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/GameComponents.h"
#include "game/ads/AdsInstance.h"
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace dt::test {

// Stands where the ad manager will be: it registers itself as the live instance and keeps the
// placements asked of it, with the number of log lines written before each request.
class MenuTestAds : public Component, public InterstitialRequests {
public:
    static constexpr std::string_view kTypeName = "MenuTestAds";
    static void describe(TypeBuilder<MenuTestAds>&) {}
    std::vector<int> placements;
    std::vector<std::size_t> logLinesBefore;

    void awake() override
    {
        auto& inst = app().shared<AdsInstance>();
        inst.component = this;
        inst.requests = this;
    }
    void ShowInterstitial(int placement) override
    {
        placements.push_back(placement);
        logLinesBefore.push_back(app().trace().logLines().size());
    }
};

inline std::shared_ptr<const Registry> menuRegistry()
{
    auto r = std::make_shared<Registry>();
    registerEngineComponents(*r);
    registerPhysicsComponents(*r);
    registerGameComponents(*r);
    r->add<MenuTestAds>();
    return r;
}

struct MenuOptions {
    std::optional<int> levelsUnlocked;   // nothing stored: a fresh install
    bool withAds = true;
    double fps = 60;
};

// The test menu scene (tests/game/frontend/menu.json) installed at once as build index 0 of a build
// list whose indices 1 to 9 are a small level scene. Frame 0 is the menu's first frame.
struct Menu {
    mutable App app;
    MenuTestAds* ads = nullptr;

    explicit Menu(MenuOptions o = {}) : app(menuRegistry(), options(o))
    {
        installSceneLoader(app);
        std::vector<LoadProblem> problems;
        app.buildList() = loadBuildList(std::string(DT_SOURCE_DIR) + "/tests/game/frontend/build.json", problems);
        EXPECT_TRUE(problems.empty());
        if (o.levelsUnlocked) app.prefs().setInt("LevelsUnlocked", *o.levelsUnlocked);
        if (o.withAds) {
            GameObject* a = app.createObject("Ads");
            app.dontDestroyOnLoad(*a);
            ads = a->addComponent<MenuTestAds>();
        }
        auto loaded = loadSceneFile(app, app.buildList().at(0), 0);
        for (const auto& p : loaded.problems) ADD_FAILURE() << p.text();
        app.setScene(std::move(loaded.scene));
    }
    static AppOptions options(const MenuOptions& o)
    {
        AppOptions a;
        a.keepTrace = true;
        a.fps = o.fps;
        return a;
    }
    GameObject* obj(std::string_view id) const { return app.findById(id); }
    template <class T>
    T& get(std::string_view id) const
    {
        GameObject* o = obj(id);
        EXPECT_NE(o, nullptr) << id;
        T* c = o ? o->getComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << id;
        return *c;
    }
    std::vector<std::string> menuEvents() const
    {
        std::vector<std::string> out;
        for (const auto& r : app.trace().recordsOfKind("analytics")) out.push_back(r["data"]["MainMenu"].get<std::string>());
        return out;
    }
    // The frame numbers at which each "MainMenu" event was sent.
    std::vector<std::uint64_t> menuEventFrames() const
    {
        std::vector<std::uint64_t> out;
        for (const auto& r : app.trace().recordsOfKind("analytics")) out.push_back(r["frame"].get<std::uint64_t>());
        return out;
    }
    std::vector<std::string> logs() const { return app.trace().logLines(); }
    int logCount(std::string_view line) const
    {
        int n = 0;
        for (const auto& l : app.trace().logLines()) n += l == line;
        return n;
    }
    // Runs frames until the given number of seconds of real time have passed since the app began.
    void runUntil(double seconds)
    {
        while (static_cast<double>(app.time().frame()) / app.options().fps < seconds - 1e-9) app.frame();
    }
};

} // namespace dt::test
