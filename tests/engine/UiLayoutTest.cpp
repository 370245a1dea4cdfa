/*
 * Loads small JSON scenes and checks where widgets land in target pixels, how the canvas is scaled
 * to a target, and what a bad setting is told. A scene text goes through loadSceneText, setScene
 * hands the result to the App, and layoutUi or CanvasScaler::of then reads it from there. Expected
 * rectangles have y growing upwards from the bottom edge, with x and y at the lower left corner.
 * Refused scenes stop at the load result, whose problem is compared by place and reason.
 */
#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/UiLayout.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

// A canvas of 1000 x 500 scaled by width onto 2000 x 1000: two target pixels a canvas pixel.
const std::string kAnchors = R"({"settings": {"ui": {"referenceResolution": [1000, 500], "match": 0}},
  "objects": [
    {"id": "free", "position": [100, 50, 0], "components": [{"type": "Image", "size": [100, 40]}]},
    {"id": "corner", "position": [-60, -30, 0], "components": [
        {"type": "Anchor", "anchorMin": [1, 1], "anchorMax": [1, 1]}, {"type": "Image", "size": [100, 40]}],
     "children": [{"id": "label", "position": [0, -40, 0], "components": [{"type": "Text", "text": "x", "size": [50, 20]}]}]},
    {"id": "edge", "position": [0, 30, 0], "components": [
        {"type": "Anchor", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0]}, {"type": "Image", "size": [100, 40]}]},
    {"id": "banner", "position": [999, -50, 0], "components": [
        {"type": "Anchor", "anchorMin": [0, 1], "anchorMax": [1, 1], "offsetMin": [20, 0], "offsetMax": [-20, 0]},
        {"type": "Image", "size": [100, 40]}]},
    {"id": "group", "position": [0, 0, 0], "scale": [0.5, 0.5, 1], "components": [
        {"type": "Anchor", "anchorMin": [0, 0], "anchorMax": [0, 0]}],
     "children": [{"id": "inGroup", "position": [-100, -100, 0], "components": [
        {"type": "Anchor", "anchorMin": [1, 1], "anchorMax": [1, 1], "canvas": true}, {"type": "Image", "size": [40, 40]}]}]}
  ]})";

struct Placement {
    const char* id;
    UiRect rect;
};

TEST(UiLayout, AnchorsPinWidgetsToCornersEdgesAndStretches)
{
    App app(makeRegistry(), AppOptions{});
    SceneLoadResult r = loadSceneText(app, kAnchors, "anchors.json", 0);
    ASSERT_TRUE(r.scene) << r.problems.front().text();
    app.setScene(std::move(r.scene));
    // Traced for "corner": the canvas corner (1000, 500) plus (-60, -30) is (940, 470), doubled
    // (1880, 940), and half of 200 x 80 off that gives (1780, 900). For "inGroup" the parent's 0.5
    // halves offset and size: (950, 450) doubles to (1900, 900), and 40 x 40 halved then doubled
    // stays 40 x 40. The banner's x of 999 leaves no mark, because its anchors stretch it from 20
    // to 980.
    const Placement cases[] = {
        {"free", {1100, 560, 200, 80}},     // no anchor: from the centre, as ever
        {"corner", {1780, 900, 200, 80}},   // 60 in and 30 down from the top right corner
        {"label", {1830, 840, 100, 40}},    // a child goes with its parent
        {"edge", {900, 20, 200, 80}},       // 30 up from the bottom edge's middle
        {"banner", {40, 860, 1920, 80}},    // across the top, 20 in from each side
        {"inGroup", {1880, 880, 40, 40}},   // from the canvas's corner, offset and sized in its parent's scale
    };
    const auto items = layoutUi(app, 2000, 1000);
    for (const Placement& c : cases) {
        const UiItem* found = nullptr;
        // An item may have no object, so that is tested before its id is read. The pointer found
        // points into items, which therefore has to outlive the checks.
        for (const UiItem& it : items)
            if (it.object && it.object->id() == c.id) found = &it;
        ASSERT_TRUE(found) << c.id;
        EXPECT_NEAR(found->rect.x, c.rect.x, 1e-3) << c.id;
        EXPECT_NEAR(found->rect.y, c.rect.y, 1e-3) << c.id;
        EXPECT_NEAR(found->rect.w, c.rect.w, 1e-3) << c.id;
        EXPECT_NEAR(found->rect.h, c.rect.h, 1e-3) << c.id;
    }
}

TEST(UiLayout, CanvasScalesByWidthHeightOrABlend)
{
    struct Case {
        float match;
        int w, h;
        float scale;
    };
    // A match of 0.5 gives the geometric mean of the two ratios, not their average: 960/1920 = 0.5
    // and 720/1080 = 0.6667 multiply to 0.3333, whose root is 0.57735. The average would be
    // 0.5833.
    const Case cases[] = {
        {0, 960, 720, 0.5f},   {1, 960, 720, 720.0f / 1080}, {0.5f, 960, 720, 0.57735f},
        {0.5f, 1920, 1080, 1}, {0.5f, 720, 1280, 0.66667f},
    };
    for (const Case& c : cases) {
        CanvasScaler s;
        s.reference = {1920, 1080};
        s.match = c.match;
        EXPECT_NEAR(s.scale(c.w, c.h), c.scale, 1e-4) << c.match << " at " << c.w << "x" << c.h;
    }
    // A scene that says nothing keeps the game's screen fitted to the target's height.
    App app(makeRegistry(), AppOptions{});
    SceneLoadResult r = loadSceneText(app, R"({"objects": []})", "plain.json", 0);
    app.setScene(std::move(r.scene));
    EXPECT_NEAR(CanvasScaler::of(app).scale(960, 720), 720.0f / 1080, 1e-6);
}

TEST(UiLayout, BadCanvasSettingsAreRefusedWithTheirPlace)
{
    struct Case {
        const char* settings;
        const char* where;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"ui": 3})", "/settings/ui", "expected an object"},
        {R"({"ui": {"referenceResolution": [0, 1080]}})", "/settings/ui/referenceResolution", "from 1 to 100000"},
        {R"({"ui": {"referenceResolution": [1920]}})", "/settings/ui/referenceResolution", "two numbers"},
        {R"({"ui": {"match": 2}})", "/settings/ui/match", "from 0 (by width) to 1 (by height)"},
        {R"({"ui": {"match": "height"}})", "/settings/ui/match", "expected a number"},
        {R"({"ui": {"scaleMode": 1}})", "/settings/ui/scaleMode", "unknown UI setting"},
    };
    for (const Case& c : cases) {
        App app(makeRegistry(), AppOptions{});
        // The object list is empty and well formed, so the one problem counted below has to come
        // from the settings spliced in here.
        SceneLoadResult r = loadSceneText(app, std::string(R"({"settings": )") + c.settings + R"(, "objects": []})", "bad.json", 0);
        EXPECT_FALSE(r.scene) << c.settings;
        ASSERT_EQ(r.problems.size(), 1u) << c.settings;
        EXPECT_EQ(r.problems[0].where, c.where);
        EXPECT_NE(r.problems[0].reason.find(c.reason), std::string::npos) << r.problems[0].reason;
    }
}

} // namespace
} // namespace dt
