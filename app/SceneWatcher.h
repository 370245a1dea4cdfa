#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dt {

class App;
class Scene;

// `play --watch`: reloads the running scene when its file, or a prefab file it uses, changes on
// disk. Polled between frames, so a reload never lands inside one; a run without a watcher never
// looks at its files again, and plays as it always did.
class SceneWatcher {
public:
    explicit SceneWatcher(App& app);

    // Before a frame: reloads when a watched file changed since it was last read. A scene that does
    // not load leaves the last good one running; its problems stay in problems() until a load works.
    void poll();

    const std::vector<std::string>& problems() const { return problems_; }

private:
    // What tells a rewritten file from the one read: the modification time alone misses two writes
    // within the file system's clock tick, the size and inode (a save by rename) catch most of those.
    struct Stamp {
        bool exists = false;
        std::int64_t mtime = 0;
        std::int64_t size = 0;
        std::uint64_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Watched {
        std::string file;
        Stamp stamp;
    };
    static Stamp stampOf(const std::string& file);
    void watch(const std::vector<std::string>& files);
    void reload();

    App& app_;
    const Scene* scene_ = nullptr;   // the scene whose files are watched, and its files
    std::vector<std::string> sources_;
    std::vector<Watched> watched_;
    std::vector<std::string> problems_;
};

} // namespace dt
