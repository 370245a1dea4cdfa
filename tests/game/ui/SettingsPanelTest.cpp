/*
 * Changes settings through the panel in one app, then checks in a second app that they were kept.
 * Both Level objects get the same settings path in a temporary folder, and the first goes out of
 * scope before the second is built, so the second run has to read back what the first one left
 * there. The second run is checked in order: the stored integers, then the panel's widgets, then
 * the HUD and vibration once play has started.
 */
#include "../FixtureScene.h"

#include "../../app/AppTestSupport.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/UiLayout.h"
#include "game/ui/SettingsPanel.h"
#include "platform/Joystick.h"
#include "engine/Services.h"
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

struct Level {
    // The options come from a lambda called on the spot, because app needs them in its own
    // initialiser.
    explicit Level(const std::string& prefs)
        : app(makeRegistry(), [&] {
              AppOptions o;
              o.prefsPath = prefs;
              return o;
          }())
    {
        EXPECT_TRUE(openFixtureScene(app, "scenes/level1.json"));
        app.runFrames(1);
    }
    GameObject& obj(const char* id) { return *app.findById(id); }
    template <class C>
    C& get(const char* id) { return *obj(id).getComponent<C>(); }
    App app;
};

// The player pauses level 1, opens the settings and changes each of them; the next run of the
// game finds them all, in the store, on the panel and on the HUD.
TEST(SettingsPanel, ChangesSurviveARestart)
{
    test::TempFolder folder;
    const std::string prefs = folder.path() + "/settings.json";
    {
        Level first(prefs);
        first.get<Button>("startButton").click();
        first.app.runFrames(1);
        first.get<Button>("pauseButton").click();
        first.app.runFrames(1);
        ASSERT_TRUE(first.get<Button>("settingsButton").click());
        EXPECT_TRUE(first.obj("settingsPanel").activeInHierarchy());
        EXPECT_FALSE(first.obj("pausePanel").activeSelf());
        first.get<Slider>("settingsMusic").setValue(40);
        first.get<Slider>("settingsEffects").setValue(72.4f);   // whole numbers only
        first.get<Slider>("settingsStick").setValue(130);
        first.get<Button>("settingsMute").click();
        first.get<Button>("settingsVibration").click();
        first.get<Button>("settingsSide").click();
        EXPECT_EQ(first.get<Text>("settingsVibrationLabel").text, "VIBRATION: OFF");
        first.get<Button>("settingsClose").click();
        EXPECT_FALSE(first.obj("settingsPanel").activeSelf());
        EXPECT_TRUE(first.obj("pausePanel").activeSelf());
    }
    Level second(prefs);
    const std::pair<std::string_view, int> stored[] = {
        {kMusicVolumeKey, 40}, {kEffectsVolumeKey, 72}, {kStickSizeKey, 130},
        {kSoundMutedKey, 1},   {kVibrationKey, 0},      {kStickLeftHandedKey, 1},
    };
    // The fallback of -1 matches no expected value, so a key that was never stored fails as well.
    for (auto [key, value] : stored) EXPECT_EQ(second.app.prefs().getInt(key, -1), value) << key;
    second.get<SettingsPanel>("settingsPanel").Open();
    EXPECT_EQ(second.get<Slider>("settingsMusic").value(), 40);
    EXPECT_EQ(second.get<Slider>("settingsStick").value(), 130);
    EXPECT_EQ(second.get<Text>("settingsMuteLabel").text, "SOUND: OFF");
    // One click on the side button stores 1, which goes with the label RIGHT and a stick in the
    // right half.
    EXPECT_EQ(second.get<Text>("settingsSideLabel").text, "STICK: RIGHT");
    // The HUD follows: a bigger stick on the right, and no vibration.
    second.get<SettingsPanel>("settingsPanel").Close();
    second.get<Button>("startButton").click();
    second.app.runFrames(2);
    // A stored size of 130 becomes a scale of 130 / 100 = 1.3.
    EXPECT_NEAR(second.obj("stick").transform().localScale.x, 1.3f, 1e-5);
    bool right = false;
    // The layout is 1280 wide, so 640 is its middle; right stays false if no stick is laid out.
    for (const UiItem& it : layoutUi(second.app, 1280, 720))
        if (it.object && it.object->id() == "stick") right = it.rect.x > 640;
    EXPECT_TRUE(right);
    second.app.vibration().vibrate();
    EXPECT_EQ(second.app.vibration().count(), 0);
}

} // namespace
} // namespace dt
