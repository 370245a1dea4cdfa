/*
 * Works out what is sounding by comparing end times with a clock, so no source needs a per-frame
 * update. Play and PlayOneShot stamp each voice with its end, and the queries test that end
 * against the present. The clock is real time less the time the listener spent paused, in state
 * shared by the whole app, so a listener pause freezes voices without touching them. A source's
 * own pause shifts its voices on resuming.
 */
#include "engine/Audio.h"

#include "engine/App.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>

namespace dt {

namespace {
constexpr std::size_t kPlayedKept = 32;
}

// ---- AudioListener ---------------------------------------------------------------------------

void AudioListener::describe(TypeBuilder<AudioListener>& t)
{
    t.summary("The scene's ears (on the main camera); disabling it silences the game.");
}

float AudioListener::volume(App& app) { return app.shared<AudioListenerState>().volume; }

void AudioListener::setVolume(App& app, float v)
{
    // NaN needs its own case because std::clamp would hand it back unchanged: both of its
    // comparisons are false for NaN.
    app.shared<AudioListenerState>().volume = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

bool AudioListener::pause(App& app) { return app.shared<AudioListenerState>().paused; }

void AudioListener::setPause(App& app, bool paused)
{
    auto& s = app.shared<AudioListenerState>();
    // A repeated call must change nothing: a second pause would move pausedSince, and a second
    // resume would add the same span again. With a first pause from 10 to 14, pausedTotal becomes
    // 4 and the clock reads 11 at real time 15.
    if (s.paused == paused) return;
    const double now = app.time().realTime();
    if (paused) s.pausedSince = now;
    else s.pausedTotal += now - s.pausedSince;
    s.paused = paused;
}

bool AudioListener::hearing(App& app)
{
    const auto& s = app.shared<AudioListenerState>();
    if (s.paused || s.volume <= 0) return false;
    for (AudioListener* l : app.findObjectsOfType<AudioListener>())
        if (l->enabled()) return true;
    return false;
}

// ---- AudioSource -----------------------------------------------------------------------------

void AudioSource::describe(TypeBuilder<AudioSource>& t)
{
    t.summary("Sound emitter: a main clip and one-shots, each sounding for its clip's length in real time.");
    t.field("clip", &AudioSource::clip);
    t.field("volume", &AudioSource::volume);
    t.field("pitch", &AudioSource::pitch);
    t.field("loop", &AudioSource::loop);
    t.field("mute", &AudioSource::mute);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    t.field("spatialBlend", &AudioSource::spatialBlend);
    t.field("minDistance", &AudioSource::minDistance);
    t.field("maxDistance", &AudioSource::maxDistance);
    t.property("isPlaying", &AudioSource::isPlaying);
    t.op("Play", &AudioSource::Play);
    t.op("Stop", &AudioSource::Stop);
    t.op("Pause", &AudioSource::Pause);
    t.op("UnPause", &AudioSource::UnPause);
}

double AudioSource::now() const { return app().shared<AudioListenerState>().clock(app().time().realTime()); }

double AudioSource::duration(const AudioClip& c) const
{
    const double speed = std::abs(static_cast<double>(pitch));
    // The sign of the pitch does not matter: a 3 second clip lasts 2 seconds at 1.5 and at -1.5.
    // Close to 0 there is no usable quotient, so -1 marks a sound without end.
    if (speed < 1e-9) return -1;
    return c.length / speed;
}

void AudioSource::note(const AudioClip& c, bool oneShot, float vol)
{
    played_.push_back({c.name, app().time().realTime(), oneShot, vol});
    if (played_.size() > kPlayedKept) played_.pop_front();
}

AudioVoice AudioSource::start(const ClipRef& c, bool loopIt, float volumeScale)
{
    AudioVoice v;
    v.id = ++app().shared<AudioListenerState>().voicesMade;
    v.clip = c;
    v.startedAt = now();
    const double d = duration(*c);
    v.ends = loopIt || d < 0 ? -1 : v.startedAt + d;
    v.loop = loopIt;
    v.volumeScale = volumeScale;
    return v;
}

bool AudioSource::sounding(const AudioVoice& v, double t) const { return v.ends < 0 || t < v.ends - Time::kTolerance; }

void AudioSource::Play()
{
    if (!clip || !isActiveAndEnabled()) return;
    // Resuming first keeps the new voice from counting as paused, and lets held one-shots carry on
    // beside it.
    if (paused_) UnPause();
    main_ = start(clip, loop, 1);
    note(*clip, false, volume);
}

void AudioSource::PlayOneShot(const ClipRef& c, float volumeScale)
{
    if (!c || !isActiveAndEnabled()) return;
    if (paused_) UnPause();
    const double t = now();
    // Apart from Stop, finished one-shots are dropped only here, which keeps the list from
    // growing; the queries have to skip them until then.
    std::erase_if(oneShots_, [&](const AudioVoice& v) { return !sounding(v, t); });
    // A one-shot never loops; at pitch 0 it holds until the source stops.
    oneShots_.push_back(start(c, false, volumeScale));
    note(*c, true, volume * volumeScale);
}

void AudioSource::Stop()
{
    main_.reset();
    paused_ = false;
    oneShots_.clear();
}

void AudioSource::Pause()
{
    if (paused_ || !isPlaying()) return;
    paused_ = true;
    pausedAt_ = now();
}

void AudioSource::UnPause()
{
    if (!paused_) return;
    paused_ = false;
    // Paused at clock 5 and resumed at 8, a voice ending at 6 now ends at 9, its one second still
    // left. A negative end stays as it is, or -1 would become a real end.
    const double shift = now() - pausedAt_;
    auto move = [shift](AudioVoice& v) {
        v.startedAt += shift;
        if (v.ends >= 0) v.ends += shift;
    };
    if (main_) move(*main_);
    for (AudioVoice& v : oneShots_) move(v);
}

bool AudioSource::isPlaying() const
{
    if (paused_) return false;
    const double t = now();
    if (main_ && sounding(*main_, t)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [&](const AudioVoice& v) { return sounding(v, t); });
}

// The pointers lead into this source's own storage, so a later Play, PlayOneShot or Stop can
// invalidate them.
std::vector<const AudioVoice*> AudioSource::voices() const
{
    std::vector<const AudioVoice*> out;
    // A paused source's clock stands at the pause.
    const double t = paused_ ? pausedAt_ : now();
    if (main_ && sounding(*main_, t)) out.push_back(&*main_);
    for (const AudioVoice& v : oneShots_)
        if (sounding(v, t)) out.push_back(&v);
    return out;
}

bool AudioSource::isAudible() const { return isPlaying() && !mute && volume > 0 && AudioListener::hearing(app()); }

void AudioSource::onEnable()
{
    if (playOnAwake && clip) Play();
}

} // namespace dt
