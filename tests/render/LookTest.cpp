// What the drawing adds to the game's own shapes, looked for where it must be: the flash of a struck
// character, a particle burst over its life, the frames of a contact sheet, the minimap of every
// level with a map camera, and a model skinned on its joints.
#include "tests/render/Shots.h"

#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneLoader.h"
#include "game/hud/GUIManager.h"
#include "tests/engine/anim/TestModel.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {

using namespace shots;

constexpr int kTileW = 320, kTileH = 180, kGap = 6;

// Where a point of tests/render/effects.json lands in a 320x180 frame: its camera at (0, 2, -8)
// looking 10 degrees down with a field of view of 60 degrees.
glm::ivec2 onScreen(const glm::vec3& p)
{
    const glm::vec3 eye(0, 2, -8), forward(0, -std::sin(glm::radians(10.0f)), std::cos(glm::radians(10.0f)));
    const glm::vec3 up = glm::normalize(glm::cross(forward, glm::cross(glm::vec3(0, 1, 0), forward)));
    const glm::mat4 vp = glm::perspectiveLH_NO(glm::radians(60.0f), float(kTileW) / kTileH, 0.3f, 1000.0f) *
                         glm::lookAtLH(eye, eye + forward, up);
    const glm::vec4 c = vp * glm::vec4(p, 1);
    return {int((c.x / c.w * 0.5f + 0.5f) * kTileW), int((0.5f - c.y / c.w * 0.5f) * kTileH)};
}

// The pixels of a box about a point of tile k of a contact sheet, four frames a row.
std::vector<unsigned char> box(const Png& sheet, int k, glm::ivec2 centre, int half)
{
    const int x0 = kGap + (k % 4) * (kTileW + kGap), y0 = kGap + (k / 4) * (kTileH + kGap);
    std::vector<unsigned char> out;
    for (int y = centre.y - half; y <= centre.y + half; ++y)
        for (int x = centre.x - half; x <= centre.x + half; ++x) out.insert(out.end(), sheet.at(x0 + x, y0 + y), sheet.at(x0 + x, y0 + y) + 3);
    return out;
}

double mean(const std::vector<unsigned char>& v)
{
    double sum = 0;
    for (unsigned char c : v) sum += c;
    return v.empty() ? 0 : sum / v.size();
}

int whites(const std::vector<unsigned char>& v)
{
    int n = 0;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) n += v[i] > 200 && v[i + 1] > 200 && v[i + 2] > 200;
    return n;
}

TEST_F(Shot, AStruckCharacterFlashesForItsFramesATappedOneIsRingedAndABurstIsGoneAfterItsLife)
{
    // Before the blow, its first and last flashed frames, the frame after, and after the spray's life.
    const Png sheet = picture("shot --script tests/render/effects.play --at 0.45,0.5,0.584,0.6,1.2 --size 320x180", "fx.png");
    ASSERT_EQ(sheet.w, 4 * kTileW + 5 * kGap);
    ASSERT_EQ(sheet.h, 2 * kTileH + 3 * kGap);

    const glm::ivec2 dummy = onScreen({-2.5f, 1.0f, 0.0f});
    const auto before = box(sheet, 0, dummy, 5), first = box(sheet, 1, dummy, 5), last = box(sheet, 2, dummy, 5),
               after = box(sheet, 3, dummy, 5);
    EXPECT_GT(mean(first), mean(before) + 25);
    EXPECT_GT(mean(last), mean(before) + 25);
    EXPECT_EQ(after, before);

    // The ring round the tapped enemy's feet: not before the tap, then there.
    auto rung = [&](int k) {
        int n = 0;
        for (float dx : {-0.7f, 0.7f}) {
            const auto px = box(sheet, k, onScreen({-2.5f + dx, 0.05f, 0.0f}), 2);
            for (std::size_t i = 0; i + 2 < px.size(); i += 3) n += px[i] > 180 && px[i + 1] > 130 && px[i + 2] < 90;
        }
        return n;
    };
    EXPECT_EQ(rung(0), 0);
    EXPECT_GT(rung(3), 4);

    // The spray flies apart from its point; a second later nothing of it is left.
    const glm::ivec2 spray = onScreen({2.5f, 1.0f, 0.0f});
    EXPECT_GT(whites(box(sheet, 0, spray, 30)), 20);
    EXPECT_EQ(whites(box(sheet, 4, spray, 30)), 0);
}

TEST_F(Shot, AContactSheetHoldsEachFrameWithItsTime)
{
    const Png sheet = picture("shot --scene tests/render/red_box.json --at 0.5,1,1.5 --size 320x180", "sheet.png");
    ASSERT_EQ(sheet.w, 3 * kTileW + 4 * kGap);
    ASSERT_EQ(sheet.h, kTileH + 2 * kGap);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const int x0 = kGap + k * (kTileW + kGap), y0 = kGap;
        // The red box in the middle of each frame, as a single picture shows it.
        int red = 0;
        for (int y = 70; y < 100; ++y)
            for (int x = 145; x < 175; ++x) red += sheet.at(x0 + x, y0 + y)[0] > 120 && sheet.at(x0 + x, y0 + y)[1] < 60;
        EXPECT_EQ(red, 30 * 30);
        // Its time in white on a dark strip in the bottom left corner.
        int text = 0, strip = 0;
        for (int y = kTileH - 14; y < kTileH - 2; ++y)
            for (int x = 2; x < 60; ++x) {
                const unsigned char* c = sheet.at(x0 + x, y0 + y);
                text += c[0] > 200 && c[1] > 200 && c[2] > 200;
                strip += c[0] < 60 && c[1] < 60 && c[2] < 60;
            }
        EXPECT_GT(text, 15);
        EXPECT_GT(strip, 100);
    }
    // The frames stand apart on the sheet's ground.
    for (int y = 0; y < sheet.h; ++y) EXPECT_EQ(sheet.at(kGap + kTileW + kGap / 2, y)[0], 24) << y;
}

TEST_F(Shot, EveryLevelWithAMapCameraShowsItsMinimapWhereItsLayoutPutsIt)
{
    for (int level : {2, 3, 5, 6, 7, 8}) {
        SCOPED_TRACE(level);
        const std::string scene = "scenes/level" + std::to_string(level) + ".json";
        dt::App app(dt::makeRegistry(), dt::AppOptions{});
        dt::installEngineSystems(app);
        dt::SceneLoadResult r = dt::loadSceneFile(app, DT_SOURCE_DIR "/" + scene, level);
        ASSERT_TRUE(r.scene);
        app.setScene(std::move(r.scene));
        // The HUD that holds it is shown only once the start panel closes.
        const dt::GUIManager* gui = nullptr;
        for (const auto& o : app.scene()->objects.objects())
            if (!gui) gui = o->getComponent<dt::GUIManager>();
        ASSERT_NE(gui, nullptr);
        bool mapCamera = false;
        for (dt::Camera* c : app.findObjectsOfType<dt::Camera>()) mapCamera = mapCamera || c->targetTexture == gui->MiniMapTexture;
        EXPECT_TRUE(mapCamera) << "no camera draws " << gui->MiniMapTexture;

        // The game's 1920x1080 screen drawn at 480x270, after the start panel.
        const Png p = picture("shot --script scenes/playthroughs/level" + std::to_string(level) + "_win.play --at 6 --size 480x270",
                              "level" + std::to_string(level) + ".png");
        ASSERT_EQ(p.w, 480);
        const dt::GuiRect rect = gui->miniMapRect(1920, 1080);
        const float s = 0.25f;
        const int left = int(rect.x * s), right = int((rect.x + rect.width) * s), top = int(rect.y * s),
                  bottom = int((rect.y + rect.height) * s);
        auto frame = [&](int x, int y) {
            const unsigned char* c = p.at(x, y);
            return c[0] > 225 && c[1] > 225 && c[2] > 215;
        };
        // Its frame, just outside the rectangle, at the middle of each side.
        EXPECT_TRUE(frame((left + right) / 2, top - 1));
        EXPECT_TRUE(frame((left + right) / 2, bottom + 1));
        EXPECT_TRUE(frame(left - 1, (top + bottom) / 2));
        EXPECT_TRUE(frame(right + 1, (top + bottom) / 2));
        // Inside, the map: not the frame's colour all over.
        int framed = 0;
        for (int y = top + 3; y < bottom - 3; ++y)
            for (int x = left + 3; x < right - 3; ++x) framed += frame(x, y);
        EXPECT_LT(framed, (right - left) * (bottom - top) / 4);
    }
}

TEST_F(Shot, AModelIsDrawnOnItsJointsInItsSlotsColoursAndNotAsItsCapsule)
{
    // The test humanoid with a box of 30 cm on every joint, lying on its side a metre up: its head
    // is wherever the joint objects put it, well away from where a standing one would hold it.
    fs::create_directories(dir / "assets/models");
    fs::create_directories(dir / "scenes");
    dt::test::TestModel model = dt::test::humanoid();
    model.meshSize = 0.3f;
    dt::test::writeFile((dir / "assets/models/humanoid.glb").string(), dt::test::writeGlb(model));
    const std::string scene = (dir / "scenes/model.json").string();
    dt::test::writeFile(scene, R"({ "scene": "Model", "objects": [
      { "id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -8], "rotation": [10, 0, 0],
        "components": [ { "type": "Camera", "fieldOfView": 60 } ] },
      { "id": "ground", "name": "Ground", "position": [0, -0.5, 0],
        "components": [ { "type": "BoxCollider", "size": [40, 1, 40] }, { "type": "Renderer", "color": [0.1, 0.1, 0.1, 1] } ] },
      { "id": "hero", "name": "Hero", "tag": "Player", "position": [0, 1, 0], "rotation": [0, 0, 90],
        "components": [ { "type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8 },
                        { "type": "Model", "file": "models/humanoid.glb", "materials": [ { "slot": "shirt", "color": [0, 1, 0, 1] } ] } ] } ] })");

    dt::App app(dt::makeRegistry(), dt::AppOptions{});
    dt::installEngineSystems(app);
    dt::SceneLoadResult r = dt::loadSceneFile(app, scene, 1);
    ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
    app.setScene(std::move(r.scene));
    const dt::GameObject* head = app.findById("hero/mixamorig:Head");
    ASSERT_NE(head, nullptr);

    const Png p = picture("shot --scene " + scene + " --at 0.2 --size 320x180", "model.png");
    ASSERT_EQ(p.w, kTileW);
    auto greens = [&](const glm::vec3& at) {
        const glm::ivec2 c = onScreen(at);
        int n = 0;
        for (int y = std::max(0, c.y - 4); y <= std::min(kTileH - 1, c.y + 4); ++y)
            for (int x = std::max(0, c.x - 4); x <= std::min(kTileW - 1, c.x + 4); ++x)
                n += p.at(x, y)[1] > 40 && p.at(x, y)[0] < 20 && p.at(x, y)[2] < 20;
        return n;
    };
    EXPECT_GT(greens(head->transform().position()), 10);
    EXPECT_EQ(greens({0, 2.65f, 0}), 0);
    // The capsule is not drawn: nothing of the player's blue where it would stand.
    const glm::ivec2 capsule = onScreen({0, 1.9f, 0});
    const unsigned char* c = p.at(capsule.x, capsule.y);
    EXPECT_FALSE(c[2] > 120 && c[0] < 90) << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
}

} // namespace
