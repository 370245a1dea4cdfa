#pragma once

#include "engine/Assets.h"
#include "engine/Component.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace dt {

// What every source of one app hears: the listener's volume and pause. Sources measure their
// clips on this clock, which stands still while the listener is paused.
struct AudioListenerState {
    float volume = 1;
    std::uint64_t voicesMade = 0;   // names each sound started, for the module that plays them
    bool paused = false;
    double pausedSince = 0;   // real time the current pause began
    double pausedTotal = 0;   // real seconds spent paused before it

    double clock(double realNow) const { return (paused ? pausedSince : realNow) - pausedTotal; }
};

// The ears of the scene, on the main camera. Volume and pause belong to the whole app.
class AudioListener : public Component {
public:
    static constexpr std::string_view kTypeName = "AudioListener";
    static void describe(TypeBuilder<AudioListener>& t);

    static float volume(App& app);
    static void setVolume(App& app, float v);   // kept within 0 to 1
    static bool pause(App& app);
    static void setPause(App& app, bool paused);
    // Whether anything is heard: an enabled listener on an active object, not paused.
    static bool hearing(App& app);
};

// The player's own volumes in the settings store: whole percentages, 100 when unset.
inline constexpr std::string_view kMusicVolumeKey = "MusicVolume";
inline constexpr std::string_view kEffectsVolumeKey = "EffectsVolume";
inline constexpr std::string_view kSoundMutedKey = "SoundMuted";   // 1: nothing is heard

// One sound a source has started: its main clip or a one-shot. The sound module gives each its own
// voice and drops it once it is gone from the source.
struct AudioVoice {
    std::uint64_t id = 0;
    ClipRef clip;
    double startedAt = 0;   // listener clock, moved on by a pause of the source
    double ends = 0;        // listener clock; < 0 never (loop or pitch 0)
    bool loop = false;
    float volumeScale = 1;  // a one-shot's own scale
};

// One entry of what a source played (tests read it back).
struct AudioPlayRecord {
    std::string clip;
    double at = 0;     // real time
    bool oneShot = false;
    float volume = 1;
};

// A sound emitter: one main clip, plus any number of one-shots over it. Clips have lengths;
// playback is measured in real time, on the listener's clock.
class AudioSource : public Component {
public:
    static constexpr std::string_view kTypeName = "AudioSource";
    static void describe(TypeBuilder<AudioSource>& t);

    ClipRef clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    float spatialBlend = 0;   // 0: heard alike everywhere (UI, music); 1: placed at its object
    float minDistance = 1;    // full volume up to here, then falling as minDistance / distance
    float maxDistance = 500;  // no quieter beyond this

    // A disabled source, or one on an inactive object, plays nothing.
    void Play();
    void Stop();   // the main clip and every one-shot
    void Pause();
    void UnPause();
    void PlayOneShot(const ClipRef& c, float volumeScale = 1);

    // The main clip or a one-shot is still sounding (paused sources are not).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Playing, unmuted, at some volume, and heard by a listener.
    bool isAudible() const;
    const std::deque<AudioPlayRecord>& played() const { return played_; }
    // What sounds now, the main clip first (paused voices included: the source holds them).
    std::vector<const AudioVoice*> voices() const;
    double clockNow() const { return now(); }

    void onEnable() override;
    void onDisable() override { Stop(); }

private:
    double now() const;
    // Seconds a clip sounds at this pitch; negative for ever (pitch 0 holds it).
    double duration(const AudioClip& c) const;
    void note(const AudioClip& c, bool oneShot, float vol);
    AudioVoice start(const ClipRef& c, bool loop, float volumeScale);
    bool sounding(const AudioVoice& v, double t) const;

    std::optional<AudioVoice> main_;
    std::vector<AudioVoice> oneShots_;
    bool paused_ = false;
    double pausedAt_ = 0;
    std::deque<AudioPlayRecord> played_;
};

} // namespace dt
