/*
 * Checks a component that pairs sprites with child objects and keeps active only the child whose
 * sprite the Image on the same object shows. One test loads a scene, changes the Image's sprite
 * and runs a frame before each look at the children. The other loads lists of unequal length and
 * expects the loader to refuse the scene.
 */
#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace dt {
namespace {

// The cards start the wrong way round for the jake sprite, so the first frame has to switch both.
// The leo sprite is loaded but has no picture, for the case without a match.
constexpr const char* kScene = R"({ "scene": "Portraits",
  "assets": { "sprites": ["jake", "mia", "leo"] },
  "objects": [
    { "id": "header", "components": [ { "type": "Image", "sprite": "jake" },
        { "type": "SpritePictures", "sprites": ["jake", "mia"], "pictures": ["jakeCard", "miaCard"] } ],
      "children": [ { "id": "jakeCard", "active": false }, { "id": "miaCard" } ] } ] })";

TEST(SpritePictures, ShowsThePictureOfTheImagesSpriteOnly)
{
    App app(makeRegistry(), AppOptions{});
    installEngineSystems(app);
    SceneLoadResult r = loadSceneText(app, kScene, "portraits.json", 1);
    ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
    app.setScene(std::move(r.scene));
    Image& header = *app.findById("header")->getComponent<Image>();
    // Gives one digit per card, jake's first, so "10" means that jake's card alone is active.
    auto shown = [&] {
        std::string s;
        for (const char* id : {"jakeCard", "miaCard"}) s += app.findById(id)->activeSelf() ? '1' : '0';
        return s;
    };
    app.frame();
    EXPECT_EQ(shown(), "10");
    header.sprite = app.scene()->findSprite("mia");   // a switch of character
    app.frame();
    EXPECT_EQ(shown(), "01");
    header.sprite = app.scene()->findSprite("leo");   // no picture for it
    app.frame();
    EXPECT_EQ(shown(), "00");
}

TEST(SpritePictures, NeedsAPictureForEachSprite)
{
    App app(makeRegistry(), AppOptions{});
    installEngineSystems(app);
    // No sprites against one picture: the lengths differ, so no scene comes back, and the message
    // must carry the expected count.
    SceneLoadResult r = loadSceneText(app, R"({ "objects": [ { "id": "h", "components": [
        { "type": "SpritePictures", "sprites": [], "pictures": ["h"] } ] } ] })", "bad.json", 1);
    EXPECT_FALSE(r.scene);
    ASSERT_FALSE(r.problems.empty());
    EXPECT_NE(r.problems.front().text().find("one object for each of the 0 sprites"), std::string::npos) << r.problems.front().text();
}

} // namespace
} // namespace dt
