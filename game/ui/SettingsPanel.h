#pragma once

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Ref.h"

#include <string_view>

namespace dt {

class Slider;
class Text;

// The sound's keys in the settings store (kMusicVolumeKey, kEffectsVolumeKey, kSoundMutedKey) are
// the audio's own, in engine/Audio.h; the stick's are in platform/Joystick.h.

// The settings panel of the menu and the pause panel: music and effects volume, mute, vibration,
// the on-screen stick's size and side. Every change is stored at once; opening the panel shows what
// is stored. Open hides `returnTo` (the panel it was opened from), Close shows it again.
class SettingsPanel : public Component {
public:
    static constexpr std::string_view kTypeName = "SettingsPanel";
    static void describe(TypeBuilder<SettingsPanel>& t);

    Ref<GameObject> returnTo;
    Ref<Slider> musicVolume;
    Ref<Slider> effectsVolume;
    Ref<Slider> stickSize;
    Ref<Text> muteLabel;
    Ref<Text> vibrationLabel;
    Ref<Text> sideLabel;

    void Open();
    void Close();
    void SetMusicVolume(float v);
    void SetEffectsVolume(float v);
    void SetStickSize(float v);
    void ToggleMute();
    void ToggleVibration();
    void ToggleSide();

    void onEnable() override { refresh(); }

private:
    void store(std::string_view key, float v, int lo, int hi);
    void toggle(std::string_view key, int defaultValue);
    void refresh();
};

} // namespace dt
