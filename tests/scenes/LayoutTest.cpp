// Every scene's UI at the screens a phone or a window may have: no active button or text partly
// off the screen, no two buttons (the stick's base counts as one) over each other, and the minimap
// inside the screen with no button or text over it. Each panel that starts hidden is shown on its
// own and checked too.
#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "engine/UiLayout.h"
#include "game/hud/GUIManager.h"
#include "platform/Joystick.h"
#include "platform/UITween.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

namespace dt {
namespace {

constexpr std::pair<int, int> kScreens[] = {{960, 720}, {1280, 720}, {2400, 1080}, {720, 1280}};

std::vector<std::string> allScenes()
{
    const std::string root = DT_SOURCE_DIR "/scenes/";
    std::vector<std::string> files;
    std::ifstream in(root + "build.json");
    for (const auto& name : nlohmann::json::parse(in)) files.push_back(root + name.get<std::string>());
    for (const auto& e : std::filesystem::directory_iterator(root + "extras"))
        if (e.path().extension() == ".json") files.push_back(e.path().string());
    return files;
}

bool within(const GameObject* o, const GameObject* group)
{
    for (; o; o = o->parent())
        if (o == group) return true;
    return false;
}

std::string label(const UiItem& it) { return it.object ? it.object->id() : "?"; }

// Problems of the items in `group` (all when null) at one screen size.
void checkLayout(App& app, const GameObject* group, int w, int h, std::vector<std::string>& problems)
{
    const std::string where = std::to_string(w) + "x" + std::to_string(h) + (group ? " with " + group->id() : "");
    std::vector<const UiItem*> touchable;
    const auto items = layoutUi(app, w, h);
    for (const UiItem& it : items) {
        if (group && !within(it.object, group)) continue;
        // A backdrop that covers the canvas to catch stray touches fits by its making.
        if (const Anchor* a = it.object->getComponent<Anchor>(); a && a->anchorMin == Vec2(0, 0) && a->anchorMax == Vec2(1, 1)) continue;
        const bool button = it.kind == UiItem::Kind::Button || (it.kind == UiItem::Kind::Panel && it.object->getComponent<Joystick>());
        if (!button && it.kind != UiItem::Kind::Text) continue;
        // Half a pixel of rounding either way is no fault.
        UiRect inner{it.rect.x + 0.5f, it.rect.y + 0.5f, it.rect.w - 1, it.rect.h - 1};
        if (!inner.inside(static_cast<float>(w), static_cast<float>(h)))
            problems.push_back(where + ": " + label(it) + " is partly off the screen");
        if (button) touchable.push_back(&it);
    }
    // The minimap is drawn by the game's GUI at its share of the screen, under the widgets.
    for (const GUIManager* map : app.findObjectsOfType<GUIManager>()) {
        if (group && !within(&map->gameObject(), group)) continue;
        const GuiRect g = map->miniMapRect(w, h);
        const UiRect r{g.x, static_cast<float>(h) - g.y - g.height, g.width, g.height};
        if (!r.inside(static_cast<float>(w), static_cast<float>(h))) problems.push_back(where + ": the minimap is partly off the screen");
        for (const UiItem& it : items) {
            if (group && !within(it.object, group)) continue;
            const bool covers = it.kind == UiItem::Kind::Button || it.kind == UiItem::Kind::Text ||
                                (it.kind == UiItem::Kind::Panel && it.object->getComponent<Joystick>());
            if (covers && it.rect.overlaps(r)) problems.push_back(where + ": " + label(it) + " is over the minimap");
        }
    }
    for (std::size_t i = 0; i < touchable.size(); ++i)
        for (std::size_t j = i + 1; j < touchable.size(); ++j)
            if (touchable[i]->object != touchable[j]->object && touchable[i]->rect.overlaps(touchable[j]->rect))
                problems.push_back(where + ": " + label(*touchable[i]) + " overlaps " + label(*touchable[j]));
}

bool hasUi(const GameObject& o)
{
    if (o.getComponent<Button>() || o.getComponent<Text>()) return true;
    for (const GameObject* c : o.transform().children())
        if (hasUi(*c)) return true;
    return false;
}

TEST(SceneLayout, EveryPanelFitsEveryScreen)
{
    for (const std::string& file : allScenes()) {
        App app(makeRegistry(), AppOptions{});
        installEngineSystems(app);
        SceneLoadResult r = loadSceneFile(app, file, 1);
        ASSERT_TRUE(r.scene) << file << ": " << (r.problems.empty() ? "" : r.problems.front().text());
        app.setScene(std::move(r.scene));
        std::vector<GameObject*> hidden;
        for (const auto& o : app.scene()->objects.objects())
            if (!o->activeSelf() && hasUi(*o)) hidden.push_back(o.get());
        std::vector<std::string> problems;
        for (auto [w, h] : kScreens) checkLayout(app, nullptr, w, h, problems);
        for (GameObject* panel : hidden) {
            std::vector<GameObject*> shown;
            for (GameObject* o = panel; o; o = o->parent())
                if (!o->activeSelf()) {
                    o->setActive(true);
                    shown.push_back(o);
                }
            // A panel is checked where it comes to rest, at the end of its slides and zooms.
            for (PositionTween* t : app.findObjectsOfType<PositionTween>())
                if (within(&t->gameObject(), panel)) t->gameObject().transform().localPosition = t->to;
            for (ScaleTween* t : app.findObjectsOfType<ScaleTween>())
                if (within(&t->gameObject(), panel)) t->gameObject().transform().localScale = t->to;
            for (auto [w, h] : kScreens) checkLayout(app, panel, w, h, problems);
            for (GameObject* o : shown) o->setActive(false);
        }
        std::string all;
        for (const auto& p : problems) all += "\n  " + p;
        EXPECT_TRUE(problems.empty()) << std::filesystem::path(file).filename().string() << ":" << all;
    }
}

} // namespace
} // namespace dt
