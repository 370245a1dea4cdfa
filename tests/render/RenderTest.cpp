#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "tests/render/Shots.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace shots;

bool red(const unsigned char* c) { return c[0] > 120 && c[1] < 60 && c[2] < 60; }
bool dark(const unsigned char* c) { return c[0] < 100 && c[1] < 100 && c[2] < 100; }

TEST_F(Shot, ARedBoxInFrontOfAWhiteGroundIsRedWhereItIsAndNowhereElse)
{
    const Png p = shot("tests/render/red_box.json", "box.png");
    ASSERT_EQ(p.w, 320);
    ASSERT_EQ(p.h, 180);
    // The box stands in the middle of the picture; the ground and sky fill the rest.
    int inside = 0, outside = 0, groundWhite = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            // The limits are exclusive: x runs from 141 to 179 and y from 66 to 104, 39 each, so
            // every one of the 39 * 39 pixels has to be red.
            const bool inBox = x > 140 && x < 180 && y > 65 && y < 105;
            // Leaves a band around the box that neither count covers, so the exact place of its
            // edges does not matter.
            const bool farFromBox = x < 120 || x > 200 || y < 55 || y > 115;
            if (inBox && red(p.at(x, y))) ++inside;
            if (farFromBox && red(p.at(x, y))) ++outside;
            if (y > 150 && p.at(x, y)[0] > 180 && p.at(x, y)[1] > 180 && p.at(x, y)[2] > 180) ++groundWhite;
        }
    EXPECT_EQ(inside, 39 * 39);
    EXPECT_EQ(outside, 0);
    // Rows 151 to 179 are 29 rows of 320 pixels; the white must fill more than 25 rows' worth of
    // them.
    EXPECT_GT(groundWhite, 320 * 25);
}

TEST_F(Shot, TriggerVolumesShowOnlyInDebugDrawingUnlessTheyHaveARenderer)
{
    // The green beam is a trigger with a renderer of its own, as a laser is: always drawn.
    const Png beam = shot("tests/render/red_box.json", "beam.png");
    int green = 0;
    for (int y = 0; y < beam.h; ++y)
        for (int x = 0; x < 120; ++x)
            if (beam.at(x, y)[1] > 120 && beam.at(x, y)[0] < 60 && beam.at(x, y)[2] < 60) ++green;
    EXPECT_GT(green, 20);

    const Png plain = shot("tests/render/red_box.json", "plain.png");
    const Png debug = shot("tests/render/red_box.json", "debug.png", "--debug-draw");
    // Equal sizes come first, so that the difference found below lies in the pixels and not in the
    // dimensions.
    ASSERT_EQ(plain.px.size(), debug.px.size());
    EXPECT_NE(plain.px, debug.px);
}

TEST_F(Shot, ALabelOnAPanelHasDarkPixelsInItsRectangleOnly)
{
    const Png p = shot("tests/render/label.json", "label.png");
    // 1920x1080 fitted to 320x180: the label's box is 67x17 pixels about (160, 73).
    int inLabel = 0, elsewhereOnPanel = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            // Pixels of the label are taken out before the panel is counted, so dark text counts
            // as misplaced only where it spills onto the rest of the panel.
            const bool label = x >= 127 && x <= 193 && y >= 65 && y <= 82;
            const bool panel = x >= 94 && x <= 226 && y >= 57 && y <= 123;
            if (label && dark(p.at(x, y))) ++inLabel;
            else if (panel && dark(p.at(x, y))) ++elsewhereOnPanel;
        }
    EXPECT_GT(inLabel, 40);
    EXPECT_EQ(elsewhereOnPanel, 0);
}

TEST_F(Shot, TheMinimapShowsWhatItsCameraSeesWhereTheGameDrawsIt)
{
    // The red blip is on the "Radar" layer: only the minimap camera sees it. The game draws the
    // minimap at 3 %, 5 % of a 1920x1080 screen, 18 % by 28 % of it: x 9.6-67.2, y 9-59.4 here.
    const Png p = shot("tests/render/minimap.json", "minimap.png");
    int inMap = 0, outside = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const bool map = x >= 10 && x <= 67 && y >= 9 && y <= 59;
            // Starts about two pixels or more outside the map, so that a blended edge counts
            // neither for nor against it.
            const bool far = x < 8 || x > 70 || y < 7 || y > 62;
            if (map && red(p.at(x, y))) ++inMap;
            if (far && red(p.at(x, y))) ++outside;
        }
    EXPECT_GT(inMap, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(Shot, ALevelStartsWithItsHeroInTheMiddleOfThePictureNotAWallOrABlackScreen)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "pictures of whole levels belong to the release suite";
#endif
    // Level 5's camera would sit inside the building behind the player as it starts; level 9 fades
    // in from black in its first 1.5 s.
    const struct {
        const char* level;
        const char* at;
    } starts[] = {{"level5", "0.7"}, {"level9", "2"}};
    for (const auto& [level, at] : starts) {
        const fs::path file = dir / (std::string(level) + ".png");
        std::string out;
        ASSERT_EQ(run(std::string("shot --script scenes/playthroughs/") + level + "_win.play --at " + at + " --size 320x180 --out " +
                          file.string(),
                      &out),
                  0)
            << out;
        Png p;
        int n = 0;
        unsigned char* data = stbi_load(file.c_str(), &p.w, &p.h, &n, 4);
        ASSERT_NE(data, nullptr) << file;
        p.px.assign(data, data + static_cast<std::size_t>(p.w) * p.h * 4);
        stbi_image_free(data);
        // The hero wears navy (shirt, trousers and cap), darker than the sky; the middle of the
        // picture is where a follow camera keeps him.
        int hero = 0, black = 0;
        for (int y = p.h / 5; y < p.h * 9 / 10; ++y)
            for (int x = p.w * 3 / 10; x < p.w * 7 / 10; ++x) {
                const unsigned char* c = p.at(x, y);
                if (c[2] >= 40 && c[2] < 150 && c[1] < 100 && c[2] > c[0] + 25 && c[2] > c[1] + 15) ++hero;
                if (c[0] < 8 && c[1] < 8 && c[2] < 8) ++black;
            }
        EXPECT_GT(hero, 150) << level;
        EXPECT_LT(black, 100) << level;
    }
}

// The inspector's panels, drawn with Dear ImGui over the frame: the scene's on the left, the
// object's on the right once an object is chosen; nothing of them without --inspect.
TEST_F(Shot, TheInspectorDrawsItsPanelsOverThePicture)
{
    const Png plain = shot("scenes/extras/demo.json", "plain.png", "", "1280x720");
    const Png scene = shot("scenes/extras/demo.json", "scene.png", "--inspect", "1280x720");
    const Png object = shot("scenes/extras/demo.json", "object.png", "--inspect clock", "1280x720");
    ASSERT_FALSE(plain.px.empty() || scene.px.empty() || object.px.empty());
    // ImGui's dark panel background, a near-black grey.
    auto panel = [](const Png& p, int x0, int x1) {
        int n = 0, all = 0;
        for (int y = 40; y < p.h - 20; y += 4)
            for (int x = x0; x < x1; x += 4, ++all) {
                const unsigned char* c = p.at(x, y);
                if (c[0] < 45 && c[1] < 45 && c[2] < 50) ++n;
            }
        return static_cast<double>(n) / all;
    };
    // Beside the panels' edges: the tree's names on the left, the fields' names on the right.
    const int left0 = 12, left1 = 80, right0 = plain.w - 440, right1 = plain.w - 380;
    EXPECT_LT(panel(plain, left0, left1), 0.2);
    EXPECT_LT(panel(plain, right0, right1), 0.2);
    EXPECT_GT(panel(scene, left0, left1), 0.6);
    EXPECT_LT(panel(scene, right0, right1), 0.2);
    EXPECT_GT(panel(object, left0, left1), 0.6);
    EXPECT_GT(panel(object, right0, right1), 0.6);
    // The middle of the picture is the game's, as without the inspector.
    EXPECT_EQ(std::memcmp(plain.at(plain.w / 2, plain.h / 2), scene.at(plain.w / 2, plain.h / 2), 4), 0);
}

TEST_F(Shot, TheSameSceneAndMomentGiveTheSamePicture)
{
    const Png a = shot("scenes/extras/demo.json", "a.png");
    const Png b = shot("scenes/extras/demo.json", "b.png");
    // Two failed shots would both be empty and compare equal, so an empty picture is ruled out
    // first.
    ASSERT_FALSE(a.px.empty());
    EXPECT_EQ(a.px, b.px);
}

TEST_F(Shot, BadRequestsAreRefusedWithAReason)
{
    struct Case {
        std::string args, says;
    };
    const std::vector<Case> cases = {
        {"shot --scene scenes/extras/demo.json --at -1 --out x.png", "--at"},
        {"shot --scene scenes/extras/demo.json --at 1", "--out"},
        {"shot --scene scenes/extras/demo.json --at 1 --out x.png --size 0x10", "--size"},
        {"shot --scene no-such.json --at 1 --out x.png", "no such scene file"},
        {"shot --scene scenes/extras/demo.json --at 1 --out x.png --inspect nobody", "--inspect: no object \"nobody\" at"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(run(c.args, &out), 2) << c.args;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << ": " << out;
    }
    EXPECT_FALSE(fs::exists(fs::path(DT_SOURCE_DIR) / "x.png"));
}

TEST_F(Shot, AWindowWithoutADisplayIsRefusedWithOneLine)
{
    std::string out;
    // env -u removes both display variables for the child process only.
    EXPECT_EQ(run("play --window --scene scenes/extras/demo.json --fresh --seconds 1", &out, "env -u DISPLAY -u WAYLAND_DISPLAY "), 2);
    EXPECT_NE(out.find("downtown: no display"), std::string::npos) << out;
    // The log holds both output streams, so a single line break means the refusal is all that was
    // printed.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

} // namespace

TEST_F(Shot, APictureCutShortIsRemovedAndTheRunSaysWhy)
{
    struct Case {
        const char* what;
        std::string out;
        std::string shell;   // run before the program
        std::string reason;
    };
    const std::string cut = (dir / "cut.png").string();
    const Case cases[] = {
        {"a full device", "/dev/full", "", "downtown: cannot write \"/dev/full\": No space left on device\n"},
        // Writes beyond 512 bytes fail as on a full disk.
        {"a disk that fills up", cut, "trap '' XFSZ; ulimit -f 1; ",
         "downtown: cannot write \"" + cut + "\": File too large (the partial file was removed)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        EXPECT_EQ(run("shot --scene tests/render/red_box.json --at 0.5 --size 320x180 --out " + c.out, &out, c.shell), 2);
        EXPECT_EQ(out, c.reason);
    }
    EXPECT_FALSE(fs::exists(cut));
}
