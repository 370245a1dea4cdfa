/*
 * Models playback as end times on a clock: a sound is heard as playing until the clock reaches its
 * stored end. That clock is real time less the time spent in listener pause, held in the app-wide
 * AudioListenerState, so setPause freezes all sources of the app together. Play and PlayOneShot
 * store the ends, UnPause moves them later, and isPlaying compares them with now().
 */
#include "engine/Audio.h"

#include "engine/App.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>

namespace dt {

namespace {
// At the 33rd entry note() drops the oldest.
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
    // clamp would let NaN through, since comparisons with NaN are false, so it is caught first and
    // becomes silence.
    app.shared<AudioListenerState>().volume = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

bool AudioListener::pause(App& app) { return app.shared<AudioListenerState>().paused; }

void AudioListener::setPause(App& app, bool paused)
{
    auto& s = app.shared<AudioListenerState>();
    // A repeated call must change nothing: it would restart pausedSince or add the same span
    // twice.
    if (s.paused == paused) return;
    const double now = app.time().realTime();
    // Paused at 10 and resumed at 14, pausedTotal grows by 4, so at real time 15 the clock reads
    // 11.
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
    // A clip of 3 s at pitch 1.5 or -1.5 sounds for 2 s; a pitch near zero would divide by zero,
    // so it reports "for ever".
    if (speed < 1e-9) return -1;
    return c.length / speed;
}

void AudioSource::note(const AudioClip& c, bool oneShot, float vol)
{
    played_.push_back({c.name, app().time().realTime(), oneShot, vol});
    if (played_.size() > kPlayedKept) played_.pop_front();
}

void AudioSource::Play()
{
    if (!clip || !isActiveAndEnabled()) return;
    // Resuming first moves the held ends before the new one is stored, so the new sound isn't
    // shifted by a pause it never sat through.
    if (paused_) UnPause();
    playing_ = true;
    const double d = duration(*clip);
    mainEnds_ = loop || d < 0 ? -1 : now() + d;
    note(*clip, false, volume);
}

void AudioSource::PlayOneShot(const ClipRef& c, float volumeScale)
{
    if (!c || !isActiveAndEnabled()) return;
    if (paused_) UnPause();
    const double t = now();
    // Finished one-shots are dropped here so the list doesn't grow with each shot; negative ends
    // stay.
    std::erase_if(oneShotEnds_, [t](double ends) { return ends >= 0 && t >= ends - Time::kTolerance; });
    const double d = duration(*c);
    // A one-shot never loops; at pitch 0 it holds until the source stops.
    oneShotEnds_.push_back(d < 0 ? -1 : t + d);
    note(*c, true, volume * volumeScale);
}

void AudioSource::Stop()
{
    playing_ = false;
    paused_ = false;
    oneShotEnds_.clear();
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
    // An end at 12, paused at 10 and resumed at 15, moves to 17, keeping its 2 s left.
    const double shift = now() - pausedAt_;
    if (mainEnds_ >= 0) mainEnds_ += shift;
    for (double& e : oneShotEnds_)
        if (e >= 0) e += shift;
}

bool AudioSource::isPlaying() const
{
    if (paused_) return false;
    const double t = now();
    auto sounding = [t](double ends) { return ends < 0 || t < ends - Time::kTolerance; };
    if (playing_ && sounding(mainEnds_)) return true;
    return std::any_of(oneShotEnds_.begin(), oneShotEnds_.end(), sounding);
}

bool AudioSource::isAudible() const { return isPlaying() && !mute && volume > 0 && AudioListener::hearing(app()); }

void AudioSource::onEnable()
{
    // onDisable stops the source, so enabling it again starts the clip from its beginning.
    if (playOnAwake && clip) Play();
}

} // namespace dt
