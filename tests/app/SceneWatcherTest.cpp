#include "app/ComponentList.h"
#include "app/SceneWatcher.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dt {
namespace {

std::string signScene(const std::string& text)
{
    return R"({"objects": [{"id": "sign", "components": [{"type": "Text", "text": ")" + text + R"("}]}]})";
}

// Written as a new file and renamed over the old one, as editors save: a new inode, whatever the clock.
void save(const test::TempFolder& folder, const std::string& name, const std::string& text)
{
    const std::string fresh = folder.write(name + ".new", text);
    std::filesystem::rename(fresh, std::filesystem::path(folder.path()) / name);
}

std::string signText(App& app) { return app.findById("sign")->getComponent<Text>()->text; }

// When the game loads another scene, the watcher watches that one's files from then on, and no
// longer the first scene's.
TEST(SceneWatcher, FollowsTheSceneTheGameLoads)
{
    test::TempFolder folder;
    const std::string a = folder.write("a.json", signScene("a"));
    const std::string b = folder.write("b.json", signScene("b"));
    AppOptions options;
    options.keepTrace = true;
    App app(makeRegistry(), options);
    installEngineSystems(app);
    app.setScene(loadSceneFile(app, a, 0).scene);
    SceneWatcher watcher(app);
    watcher.poll();
    app.frame();

    app.setScene(loadSceneFile(app, b, 0).scene);
    watcher.poll();
    save(folder, "a.json", signScene("a2"));
    watcher.poll();
    EXPECT_TRUE(app.trace().recordsOfKind("reload").empty());
    EXPECT_EQ(signText(app), "b");

    save(folder, "b.json", signScene("b2"));
    watcher.poll();
    EXPECT_EQ(signText(app), "b2");
    ASSERT_EQ(app.trace().recordsOfKind("reload").size(), 1u);
    EXPECT_EQ(app.trace().recordsOfKind("reload")[0]["file"], b);

    // Deleted, then written again: refused while missing, loaded once it is back.
    std::filesystem::remove(b);
    watcher.poll();
    EXPECT_EQ(watcher.problems(), std::vector<std::string>{b + ": no such file"});
    EXPECT_EQ(signText(app), "b2");
    save(folder, "b.json", signScene("b3"));
    watcher.poll();
    EXPECT_TRUE(watcher.problems().empty());
    EXPECT_EQ(signText(app), "b3");
    // Nothing changed: nothing is read again.
    watcher.poll();
    EXPECT_EQ(app.trace().recordsOfKind("reload").size(), 3u);
}

} // namespace
} // namespace dt
