/*
 * Keeps the player's settings in the app's settings store and shows them on the panel's widgets.
 * Slider values pass through store, which rounds and limits them and skips a write that would
 * change nothing. The on/off settings pass through toggle, which flips the stored number and then
 * redraws. refresh goes the other way, from the store to the widgets, so the store is the one
 * source of truth and the panel keeps no copy.
 */
#include "game/ui/SettingsPanel.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Services.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "platform/Joystick.h"

#include <algorithm>
#include <cmath>

namespace dt {

void SettingsPanel::describe(TypeBuilder<SettingsPanel>& t)
{
    t.summary("Settings: music and effects volume (0-100), mute, vibration, the stick's size (50-150 %) and side, "
              "each stored at once under \"MusicVolume\", \"EffectsVolume\", \"SoundMuted\", \"Vibration\", \"StickSize\" "
              "and \"StickLeftHanded\".");
    t.field("returnTo", &SettingsPanel::returnTo);
    t.field("musicVolume", &SettingsPanel::musicVolume);
    t.field("effectsVolume", &SettingsPanel::effectsVolume);
    t.field("stickSize", &SettingsPanel::stickSize);
    t.field("muteLabel", &SettingsPanel::muteLabel);
    t.field("vibrationLabel", &SettingsPanel::vibrationLabel);
    t.field("sideLabel", &SettingsPanel::sideLabel);
    t.op("Open", &SettingsPanel::Open);
    t.op("Close", &SettingsPanel::Close);
    t.op("SetMusicVolume", &SettingsPanel::SetMusicVolume);
    t.op("SetEffectsVolume", &SettingsPanel::SetEffectsVolume);
    t.op("SetStickSize", &SettingsPanel::SetStickSize);
    t.op("ToggleMute", &SettingsPanel::ToggleMute);
    t.op("ToggleVibration", &SettingsPanel::ToggleVibration);
    t.op("ToggleSide", &SettingsPanel::ToggleSide);
}

void SettingsPanel::Open()
{
    // Without a returnTo the panel simply opens, and later closes, on its own.
    if (GameObject* from = returnTo.get()) from->setActive(false);
    gameObject().setActive(true);
    refresh();
}

void SettingsPanel::Close()
{
    gameObject().setActive(false);
    if (GameObject* from = returnTo.get()) from->setActive(true);
}

void SettingsPanel::store(std::string_view key, float v, int lo, int hi)
{
    // NaN would pass through std::clamp unchanged, and rounding it to an integer has no defined
    // result.
    if (std::isnan(v)) return;
    // The inner clamp keeps huge or infinite input within what an int can hold before the cast;
    // the outer one applies the setting's own range. For a volume, 72.5 becomes 73 and 130 becomes
    // 100.
    const int value = std::clamp(static_cast<int>(std::lround(std::clamp(v, -1e6f, 1e6f))), lo, hi);
    // A slider set to what is stored (as opening the panel does) writes nothing.
    if (app().prefs().hasKey(key) && app().prefs().getInt(key, value) == value) return;
    // Also reached when the key is absent: getInt would then return value itself and look
    // unchanged, which is why hasKey is asked first.
    app().prefs().setInt(key, value);
}

void SettingsPanel::SetMusicVolume(float v) { store(kMusicVolumeKey, v, 0, 100); }
void SettingsPanel::SetEffectsVolume(float v) { store(kEffectsVolumeKey, v, 0, 100); }
void SettingsPanel::SetStickSize(float v) { store(kStickSizeKey, v, kStickSizeMin, kStickSizeMax); }

void SettingsPanel::toggle(std::string_view key, int defaultValue)
{
    // A key not stored yet counts as its default, so the first ToggleVibration reads 1 and stores
    // 0. Any non-zero number counts as on.
    app().prefs().setInt(key, app().prefs().getInt(key, defaultValue) != 0 ? 0 : 1);
    refresh();
}

void SettingsPanel::ToggleMute() { toggle(kSoundMutedKey, 0); }
void SettingsPanel::ToggleVibration() { toggle(kVibrationKey, 1); }
void SettingsPanel::ToggleSide() { toggle(kStickLeftHandedKey, 0); }

void SettingsPanel::refresh()
{
    const SettingsStore& prefs = app().prefs();
    // The defaults here must agree with those given to toggle, or the first press would seem to do
    // nothing. With an empty store the sliders show 100 and the labels read SOUND: ON and
    // VIBRATION: ON.
    if (Slider* s = musicVolume.get()) s->setValueWithoutNotify(static_cast<float>(prefs.getInt(kMusicVolumeKey, 100)));
    if (Slider* s = effectsVolume.get()) s->setValueWithoutNotify(static_cast<float>(prefs.getInt(kEffectsVolumeKey, 100)));
    if (Slider* s = stickSize.get()) s->setValueWithoutNotify(static_cast<float>(prefs.getInt(kStickSizeKey, 100)));
    if (Text* t = muteLabel.get()) t->text = prefs.getInt(kSoundMutedKey, 0) != 0 ? "SOUND: OFF" : "SOUND: ON";
    if (Text* t = vibrationLabel.get()) t->text = prefs.getInt(kVibrationKey, 1) != 0 ? "VIBRATION: ON" : "VIBRATION: OFF";
    if (Text* t = sideLabel.get()) t->text = prefs.getInt(kStickLeftHandedKey, 0) != 0 ? "STICK: RIGHT" : "STICK: LEFT";
}

} // namespace dt
