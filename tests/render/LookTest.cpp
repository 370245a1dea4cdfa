// What the drawing adds to the game's own shapes, looked for where it must be: the flash of a struck
// character, a particle burst over its life, the frames of a contact sheet, the minimap of every
// level with a map camera, models skinned on their joints in their pose and colours, and every level
// at each screen shape.
#include "tests/render/Shots.h"

#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Model.h"
#include "engine/Scene.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "game/hud/GUIManager.h"
#include "tests/engine/anim/TestModel.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_map>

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

// The pure green pixels of a 320x180 frame within `half` pixels of where a point lands.
int greensAbout(const Png& p, const glm::vec3& at, int half)
{
    const glm::ivec2 c = onScreen(at);
    int n = 0;
    for (int y = std::max(0, c.y - half); y <= std::min(kTileH - 1, c.y + half); ++y)
        for (int x = std::max(0, c.x - half); x <= std::min(kTileW - 1, c.x + half); ++x)
            n += p.at(x, y)[1] > 40 && p.at(x, y)[0] < 20 && p.at(x, y)[2] < 20;
    return n;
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
    // A model flashes as a shape does, its mesh whitened over its slots' colours.
    const glm::ivec2 chest = onScreen({0.0f, 1.25f, 1.5f});
    const auto modelBefore = box(sheet, 0, chest, 3), modelFirst = box(sheet, 1, chest, 3), modelLast = box(sheet, 2, chest, 3),
               modelAfter = box(sheet, 3, chest, 3);
    EXPECT_GT(mean(modelFirst), mean(modelBefore) + 25);
    EXPECT_GT(mean(modelLast), mean(modelBefore) + 25);
    EXPECT_EQ(modelAfter, modelBefore);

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

        // The game's 1920x1080 screen drawn at 480x270, after the start panel; level 3 also on a
        // 4:3 screen, where the map keeps its share of the picture rather than its height's.
        std::vector<std::pair<int, int>> sizes{{480, 270}};
        if (level == 3) sizes.push_back({360, 270});
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(w);
            const Png p = picture("shot --script scenes/playthroughs/level" + std::to_string(level) + "_win.play --at 6 --size " +
                                      std::to_string(w) + "x" + std::to_string(h),
                                  "level" + std::to_string(level) + "_" + std::to_string(w) + ".png");
            ASSERT_EQ(p.w, w);
            const dt::GuiRect rect = gui->miniMapRect(w, h);
            const int left = int(rect.x), right = int(rect.x + rect.width), top = int(rect.y), bottom = int(rect.y + rect.height);
            ASSERT_GT(left, 0);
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
    auto greens = [&](const glm::vec3& at) { return greensAbout(p, at, 4); };
    EXPECT_GT(greens(head->transform().position()), 10);
    EXPECT_EQ(greens({0, 2.65f, 0}), 0);
    // The capsule is not drawn: nothing of the player's blue where it would stand.
    const glm::ivec2 capsule = onScreen({0, 1.9f, 0});
    const unsigned char* c = p.at(capsule.x, capsule.y);
    EXPECT_FALSE(c[2] > 120 && c[0] < 90) << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
}

TEST_F(Shot, AModelOfMoreJointsThanTheDrawingHoldsStandsInItsBindPoseWithOneMessage)
{
    // A chain of 70 joints a tenth of a metre apart, straight up; its clip lays the chain down to
    // the right, which a drawing on its joints would show.
    fs::create_directories(dir / "assets/models");
    fs::create_directories(dir / "scenes");
    dt::test::TestModel model;
    for (int i = 0; i < 70; ++i)
        model.joints.push_back({"j" + std::to_string(i), i ? "j" + std::to_string(i - 1) : "", dt::Vec3(0, i ? 0.1f : 0.0f, 0)});
    model.meshSize = 0.3f;
    const dt::Quat down = glm::angleAxis(glm::radians(-90.0f), dt::Vec3(0, 0, 1));
    model.clips.push_back({"Down", {{"j0", "rotation", "LINEAR", {0, 1}, {down.x, down.y, down.z, down.w, down.x, down.y, down.z, down.w}}}});
    dt::test::writeFile((dir / "assets/models/chain.glb").string(), dt::test::writeGlb(model));
    const std::string scene = (dir / "scenes/chain.json").string();
    dt::test::writeFile(scene, R"({ "scene": "Chain", "objects": [
      { "id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -8], "rotation": [10, 0, 0],
        "components": [ { "type": "Camera", "fieldOfView": 60 } ] },
      { "id": "ground", "name": "Ground", "position": [0, -0.5, 0],
        "components": [ { "type": "BoxCollider", "size": [40, 1, 40] }, { "type": "Renderer", "color": [0.1, 0.1, 0.1, 1] } ] },
      { "id": "chain", "name": "Chain",
        "components": [ { "type": "Model", "file": "models/chain.glb", "materials": [ { "slot": "shirt", "color": [0, 1, 0, 1] } ] },
                        { "type": "Animator", "states": [ { "name": "Down", "clip": "Down", "loop": true } ] } ] } ] })");

    std::string out;
    const fs::path file = dir / "chain.png";
    ASSERT_EQ(run("shot --scene " + scene + " --at 0.2,0.4 --size 320x180 --out " + file.string(), &out), 0) << out;
    const std::string message = "has 70 joints, more than the 63 a model is drawn with; it is drawn in its bind pose";
    const std::size_t first = out.find(message);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(message, first + 1), std::string::npos) << "once, not every frame: " << out;
    const Png frame = picture("shot --scene " + scene + " --at 0.4 --size 320x180", "chain-one.png");
    ASSERT_EQ(frame.w, kTileW);
    auto greens = [&](const glm::vec3& at) { return greensAbout(frame, at, 3); };
    EXPECT_GT(greens({0, 4, 0}), 10) << "upright, as the file has it";
    EXPECT_EQ(greens({3, 0.2f, 0}), 0) << "not laid down as the clip would have it";
}

// Where a world point falls in a picture of the main camera of `app`, seen as the drawing sees it.
glm::ivec2 project(const dt::App& app, const dt::Vec3& world, int w, int h)
{
    const dt::Camera* cam = app.mainCamera();
    if (!cam) return {-1, -1};
    const dt::Transform& t = cam->gameObject().transform();
    const dt::Mat4 view = glm::lookAtLH(t.position(), t.position() + t.forward(), t.up());
    const dt::Mat4 projection = glm::perspectiveLH_NO(glm::radians(cam->fieldOfView), float(w) / h, cam->nearClipPlane, cam->farClipPlane);
    const glm::vec4 clip = projection * view * glm::vec4(world, 1.0f);
    if (clip.w <= 0) return {-1, -1};
    return {int(std::floor((clip.x / clip.w + 1) * 0.5f * w)), int(std::floor((1 - clip.y / clip.w) * 0.5f * h))};
}

// A lit or shaded pixel of a surface of colour `c`: c scaled by its light, give or take a little.
bool shadeOf(const unsigned char* px, const dt::Color& c)
{
    const glm::vec3 p(px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f), want(c.r, c.g, c.b);
    const float k = glm::dot(p, want) / std::max(glm::dot(want, want), 1e-6f);
    if (k < 0.3f || k > 1.1f) return false;
    const glm::vec3 off = glm::abs(p - k * want);
    return std::max({off.x, off.y, off.z}) < 0.06f;
}

// A scene played in this process as `shot` plays it, to the same moment.
struct Played {
    std::ostringstream quiet;
    dt::App app;
    Played(const std::string& scene, double at)
        : app(dt::makeRegistry(), [this] {
              dt::AppOptions o;
              o.prefsPath.clear();
              o.out = &quiet;
              o.err = &quiet;
              return o;
          }())
    {
        dt::installEngineSystems(app);
        auto loaded = dt::loadSceneFile(app, std::string(DT_SOURCE_DIR) + "/" + scene, 0);
        EXPECT_TRUE(loaded.scene) << (loaded.problems.empty() ? scene : loaded.problems.front().text());
        if (!loaded.scene) return;
        app.setScene(std::move(loaded.scene));
        while (app.time().realTime() <= at + dt::Time::kTolerance) app.frame();
    }
    dt::Vec3 at(const std::string& id)
    {
        const dt::GameObject* o = app.findById(id);
        EXPECT_NE(o, nullptr) << id;
        return o ? o->transform().position() : dt::Vec3(0);
    }
    dt::Color color(const std::string& id, const std::string& slot)
    {
        const dt::GameObject* o = app.findById(id);
        const dt::Model* m = o ? o->getComponent<dt::Model>() : nullptr;
        EXPECT_NE(m, nullptr) << id;
        return m ? m->materialColor(slot) : dt::Color{};
    }
};

TEST_F(Shot, ModelsAreDrawnInTheirPoseInTheScenesColoursInPlaceOfTheirColliders)
{
    // The puncher's right hand is fully out from 0.22 s to 0.34 s of the punch.
    const std::string scene = "tests/render/models.json";
    const int w = 640, h = 360;
    const Png p = picture("shot --scene " + scene + " --at 0.28 --size 640x360", "models.png");
    const Png debug = picture("shot --scene " + scene + " --at 0.28 --size 640x360 --debug-draw", "models-debug.png");
    ASSERT_EQ(p.w, w);
    ASSERT_EQ(debug.w, w);
    Played played(scene, 0.28);
    // The share of the 3x3 pixels about a world point that are a shade of one of `colours`.
    auto share = [&](const dt::Vec3& world, const std::vector<dt::Color>& colours) {
        const glm::ivec2 c = project(played.app, world, w, h);
        int hits = 0, n = 0;
        for (int y = c.y - 1; y <= c.y + 1; ++y)
            for (int x = c.x - 1; x <= c.x + 1; ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                ++n;
                hits += std::any_of(colours.begin(), colours.end(), [&](const dt::Color& k) { return shadeOf(p.at(x, y), k); });
            }
        return n ? float(hits) / n : 0.0f;
    };
    const dt::Color skin = played.color("puncher", "skin"), shirt = played.color("puncher", "shirt"),
                    hair = played.color("puncher", "hair"), hat = played.color("puncher", "hat"),
                    fileShirt = played.color("stander", "shirt");
    ASSERT_NE(shirt, fileShirt) << "the scene sets the puncher's shirt";

    const dt::Vec3 hand = played.at("puncher/mixamorig:RightHand");
    ASSERT_GT(hand.z - played.at("puncher").z, 0.5f) << "the punch puts the hand out in front";
    EXPECT_GE(share(hand, {skin, shirt}), 0.5f);
    // The same place before the one on guard shows nothing of his arms.
    EXPECT_EQ(share(played.at("stander") + (hand - played.at("puncher")), {skin, shirt, fileShirt}), 0.0f);
    // The scene's shirt on the puncher, the file's on the other.
    EXPECT_GE(share(played.at("puncher/mixamorig:Spine2"), {shirt}), 0.5f);
    EXPECT_GE(share(played.at("stander/mixamorig:Spine2"), {fileShirt}), 0.5f);
    EXPECT_EQ(share(played.at("stander/mixamorig:Spine2"), {shirt}), 0.0f);
    // Neither the head's collider nor the character's capsule covers the model: behind the back,
    // inside the capsule, the street or the hazy sky shows.
    EXPECT_GE(share(played.at("puncher/mixamorig:Head") + dt::Vec3(0, 0.1f, 0), {skin, hair, hat}), 0.5f);
    const dt::Color haze{0.78f, 0.84f, 0.9f, 1}, zenith{0.33f, 0.52f, 0.8f, 1}, ground{0.62f, 0.62f, 0.6f, 1};
    const dt::Vec3 inCapsule = played.at("puncher") + dt::Vec3(0, 1.2f, -0.3f);
    EXPECT_GE(share(inCapsule, {haze, zenith, ground}), 0.5f);
    // Debug drawing shows the capsule the model stands for over it.
    const glm::ivec2 back = project(played.app, inCapsule, w, h);
    ASSERT_GE(back.x, 0);
    EXPECT_NE(std::vector<unsigned char>(p.at(back.x, back.y), p.at(back.x, back.y) + 3),
              std::vector<unsigned char>(debug.at(back.x, back.y), debug.at(back.x, back.y) + 3));

    // Knocked down with his collider off, a character still shows, lying as his pose has him, and
    // no capsule lies in his place.
    const dt::Vec3 hips = played.at("fallen/mixamorig:Hips");
    ASSERT_LT(hips.y, 0.35f) << "the clip has him on the ground by now";
    EXPECT_GE(share(hips + dt::Vec3(0, 0.05f, 0), {played.color("fallen", "trousers"), played.color("fallen", "shirt")}), 0.5f);

    // The car's near wheels and, between them, its door in the scene's paint.
    auto near = [&](const char* a, const char* b) {
        const dt::Vec3 pa = played.at(std::string("car/") + a), pb = played.at(std::string("car/") + b);
        return pa.x > pb.x ? pa : pb;
    };
    const dt::Vec3 front = near("WheelFL", "WheelFR"), rear = near("WheelRL", "WheelRR");
    const dt::Color tyre = played.color("car", "tyre"), trim = played.color("car", "trim"), paint = played.color("car", "paint");
    EXPECT_GE(share(front, {tyre, trim}), 0.5f);
    EXPECT_GE(share(rear, {tyre, trim}), 0.5f);
    EXPECT_GE(share((front + rear) * 0.5f + dt::Vec3(0, 0.45f, 0), {paint}), 0.5f);

    // Props without joints stand where their objects are.
    EXPECT_GE(share(played.at("crate") + dt::Vec3(0, 0.5f, 0), {played.color("crate", "wood"), played.color("crate", "edge")}), 0.5f);
    EXPECT_GE(share(played.at("lamp") + dt::Vec3(0, 3, 0), {played.color("lamp", "metal")}), 0.5f);
    // A see-through crate floats before the sky: blended over it, neither hidden by it nor drawn solid.
    const dt::Color ghost = played.color("ghost", "wood");
    ASSERT_LT(ghost.a, 1.0f);
    const glm::ivec2 g = project(played.app, played.at("ghost") + dt::Vec3(0, 0.5f, 0), w, h);
    ASSERT_TRUE(g.x >= 0 && g.y >= 0 && g.x < w && g.y < h);
    const unsigned char* seen = p.at(g.x, g.y);
    EXPECT_FALSE(shadeOf(seen, ghost)) << "drawn solid";
    EXPECT_GT(seen[0], seen[2] + 20) << "hidden by the sky: " << int(seen[0]) << " " << int(seen[2]);
}

TEST_F(Shot, EveryLevelAndTheModelsDrawAtEachScreenShapeWithoutABlankOrBlackFrame)
{
    // Each run is a contact sheet of two moments, so that a frame gone blank later is caught too.
    std::vector<std::string> runs = {"--scene tests/render/models.json --at 0.2,0.5"};
    for (int level = 1; level <= 9; ++level)
        runs.push_back("--script scenes/playthroughs/level" + std::to_string(level) + "_win.play --at 4,8");
    const struct {
        const char* size;
        int w, h;
    } sizes[] = {{"1280x720", 1280, 720}, {"960x720", 960, 720}, {"720x1280", 720, 1280}};
    for (const std::string& what : runs)
        for (const auto& [size, w, h] : sizes) {
            SCOPED_TRACE(what + " at " + size);
            const Png sheet = picture("shot " + what + " --size " + size, "frame.png");
            ASSERT_EQ(sheet.w, kGap + 2 * (w + kGap));
            ASSERT_EQ(sheet.h, kGap + h + kGap);
            for (int k = 0; k < 2; ++k) {
                // Blank: one colour nearly everywhere; black: dark nearly everywhere.
                std::unordered_map<std::uint32_t, int> colours;
                int black = 0;
                const int x0 = kGap + k * (w + kGap);
                for (int y = kGap; y < kGap + h; ++y)
                    for (int x = x0; x < x0 + w; ++x) {
                        const unsigned char* c = sheet.at(x, y);
                        ++colours[(c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3)];
                        black += c[0] < 8 && c[1] < 8 && c[2] < 8;
                    }
                int most = 0;
                for (const auto& [key, n] : colours) most = std::max(most, n);
                EXPECT_GT(colours.size(), 20u) << "frame " << k;
                EXPECT_LT(most, w * h * 9 / 10) << "frame " << k;
                EXPECT_LT(black, w * h / 2) << "frame " << k;
            }
        }
}

} // namespace
