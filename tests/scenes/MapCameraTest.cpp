// Every level that has a map camera shows its picture as the minimap, and its blips only there: the
// main camera leaves out the layer the blips are on, the map camera takes it in.
#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneLoader.h"
#include "game/hud/GUIManager.h"
#include "game/hud/Radar.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace dt {
namespace {

bool sees(const Camera& c, const std::string& layer)
{
    return c.cullingLayers.empty() || std::find(c.cullingLayers.begin(), c.cullingLayers.end(), layer) != c.cullingLayers.end();
}

TEST(MapCamera, EveryLevelWithOneShowsItAsTheMinimapAndItsBlipsOnlyThere)
{
    const std::string root = DT_SOURCE_DIR "/scenes/";
    std::ifstream in(root + "build.json");
    const auto files = nlohmann::json::parse(in);
    int levelsWithMaps = 0;
    for (std::size_t index = 1; index < files.size(); ++index) {
        const std::string file = files[index].get<std::string>();
        SCOPED_TRACE(file);
        App app(makeRegistry(), AppOptions{});
        installEngineSystems(app);
        SceneLoadResult r = loadSceneFile(app, root + file, static_cast<int>(index));
        ASSERT_TRUE(r.scene);
        app.setScene(std::move(r.scene));
        std::vector<const Camera*> maps;
        std::vector<const GUIManager*> minimaps;
        std::vector<const GameObject*> blips;
        const int radar = app.layerNamed("Radar");
        for (const auto& o : app.scene()->objects.objects()) {
            if (const auto* c = o->getComponent<Camera>(); c && !c->targetTexture.empty()) maps.push_back(c);
            if (const auto* g = o->getComponent<GUIManager>()) minimaps.push_back(g);
            // Blips made by a radar go on the layer at its first frame.
            if (o->layer() == radar || o->getComponent<Radar>() || o->getComponent<EnemyRadar>()) blips.push_back(o.get());
        }
        if (maps.empty()) {
            EXPECT_TRUE(blips.empty()) << "blips with no map camera to show them";
            continue;
        }
        ++levelsWithMaps;
        for (const Camera* map : maps) {
            EXPECT_TRUE(std::any_of(minimaps.begin(), minimaps.end(), [&](const GUIManager* g) { return g->MiniMapTexture == map->targetTexture; }))
                << "nothing shows " << map->targetTexture;
            EXPECT_TRUE(sees(*map, "Radar")) << map->gameObject().id();
        }
        const Camera* main = app.mainCamera();
        ASSERT_NE(main, nullptr);
        if (!blips.empty()) EXPECT_FALSE(sees(*main, "Radar")) << "the main camera shows the blips";
    }
    EXPECT_GT(levelsWithMaps, 0);
}

} // namespace
} // namespace dt
