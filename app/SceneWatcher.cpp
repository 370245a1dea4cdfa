#include "app/SceneWatcher.h"

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

namespace dt {

SceneWatcher::SceneWatcher(App& app) : app_(app) {}

SceneWatcher::Stamp SceneWatcher::stampOf(const std::string& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return {true, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_size), static_cast<std::uint64_t>(st.st_ino)};
}

void SceneWatcher::watch(const std::vector<std::string>& files)
{
    for (const auto& f : files)
        if (std::none_of(watched_.begin(), watched_.end(), [&f](const Watched& w) { return w.file == f; }))
            watched_.push_back({f, stampOf(f)});
}

void SceneWatcher::poll()
{
    const Scene* scene = app_.scene();
    if (!scene) return;
    // The game loaded another scene (a level button): watch that one from now on. (A new scene may
    // take the address of one freed earlier: its files tell it too.)
    if (scene != scene_ || scene->sources != sources_) {
        scene_ = scene;
        sources_ = scene->sources;
        watched_.clear();
        problems_.clear();
        watch(scene->sources);
        return;
    }
    bool changed = false;
    for (auto& w : watched_) {
        const Stamp now = stampOf(w.file);
        if (now == w.stamp) continue;
        w.stamp = now;
        changed = true;
    }
    if (changed) reload();
}

void SceneWatcher::reload()
{
    Scene& old = *app_.scene();
    const std::string file = old.file;
    SceneLoadResult next = loadSceneFile(app_, file, old.buildIndex);
    // The stamps were taken before the files were read: a write while reading reloads again.
    if (!next.scene) {
        problems_.clear();
        for (const auto& p : next.problems) problems_.push_back(p.text());
        // A prefab file the broken version names is watched too, so that writing it tries again.
        watch(next.files);
        app_.trace().reload(file, problems_);
        return;
    }
    // The camera stays where it was, so that a designer looking at a corner keeps looking at it.
    std::optional<std::pair<Vec3, Quat>> place;
    if (Camera* cam = app_.mainCamera()) place = {cam->gameObject().transform().position(), cam->gameObject().transform().rotation()};
    problems_.clear();
    app_.trace().reload(file, problems_);
    app_.setScene(std::move(next.scene));
    if (Camera* cam = app_.mainCamera(); cam && place) {
        cam->gameObject().transform().setPosition(place->first);
        cam->gameObject().transform().setRotation(place->second);
    }
    scene_ = app_.scene();
    sources_ = scene_->sources;
    // Stamps from before the read stay, for the same reason; files the scene no longer uses go.
    std::erase_if(watched_, [this](const Watched& w) {
        return std::find(scene_->sources.begin(), scene_->sources.end(), w.file) == scene_->sources.end();
    });
    watch(scene_->sources);
}

} // namespace dt
