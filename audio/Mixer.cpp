/*
 * Plays an app's sounds through OpenAL Soft, to the sound card or into memory, and writes the
 * result as a WAV file. openDevice and openRecorder both return an OpenAlOutput, which owns its
 * device and context; only the recorder's has a function to render with. After each frame, update
 * matches OpenAL's sources to the voices the game has now, by voice id: it creates, adjusts,
 * pauses or removes them. When recording, render then mixes the samples for that stretch of time.
 * The program reaches all this through the table that dt_audio_api returns.
 */
#include "audio/AudioApi.h"

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/SettingsStore.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <iostream>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace dt {

namespace {

// OpenAL Soft reports its own troubles (no sound card, no server) in lines of its own; ours say it.
void quietLibrary(bool recording)
{
    // The last argument, 0, leaves a value already set in the environment alone. Both open
    // functions call this before their first OpenAL call, so that the library finds the settings
    // when it starts.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // A recording mixes in memory, and needs no driver probed.
    if (recording) setenv("ALSOFT_DRIVERS", "null", 0);
}

// The game's axes have z forward; OpenAL's have z backward.
void alVector(ALenum what, ALuint source, const Vec3& v) { alSource3f(source, what, v.x, v.y, -v.z); }

// Music and effects are shares from 0 to 1, and follow multiplies one of them into a voice's gain.
struct Settings {
    float music = 1, effects = 1;
    bool muted = false;
};

// The store holds percentages: 70 gives 0.7, 250 is held to 100 and gives 1, and a key never set
// counts as 100. Read anew at each update, so a moved slider is heard at the next frame.
Settings soundSettings(App& app)
{
    const SettingsStore& store = app.prefs();
    auto share = [&](std::string_view key) { return static_cast<float>(std::clamp(store.getInt(key, 100), 0, 100)) / 100.0f; };
    return {share(kMusicVolumeKey), share(kEffectsVolumeKey), store.getInt(kSoundMutedKey, 0) != 0};
}

// Keeps one OpenAL source for each sounding voice and one buffer for each file, shared by the
// voices that play it. It holds no pointer to a voice between updates, only its id.
class OpenAlOutput : public SoundOutput {
public:
    OpenAlOutput(ALCdevice* device, ALCcontext* context, LPALCRENDERSAMPLESSOFT render)
        : device_(device), context_(context), render_(render)
    {
        // OpenAL calls act on the current context, so this has to come before the distance model
        // is set.
        alcMakeContextCurrent(context_);
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }

    ~OpenAlOutput() override
    {
        // The order matters. Sources go before buffers, as OpenAL refuses to delete a buffer that
        // a source still uses; the context is released before it is destroyed, and destroyed
        // before its device is closed.
        alcMakeContextCurrent(context_);
        for (auto& [id, source] : voices_) alDeleteSources(1, &source);
        for (auto& [file, buffer] : buffers_)
            if (buffer) alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    void update(App& app) override
    {
        // The current context is shared by the whole process, so this output selects its own
        // before it works.
        alcMakeContextCurrent(context_);
        const Settings settings = soundSettings(app);
        const bool paused = AudioListener::pause(app);
        placeListener(app, settings);

        // The ids met in this update. A source whose id is not among them at the end belongs to a
        // voice that is over.
        std::unordered_set<std::uint64_t> seen;
        for (AudioSource* s : app.findObjectsOfType<AudioSource>()) {
            for (const AudioVoice* v : s->voices()) {
                // A voice skipped here or for want of a buffer is not marked as seen, so a source
                // it had from earlier is removed below.
                if (!v->clip || v->clip->file.empty()) continue;
                const ALuint buffer = bufferFor(v->clip->file);
                if (!buffer) continue;
                // The 0 is a placeholder until alGenSources fills it in through the reference.
                // Fresh tells the set-up done once from the adjustments made at each update.
                auto [it, fresh] = voices_.try_emplace(v->id, 0);
                ALuint& source = it->second;
                if (fresh) {
                    // Clears an error left by an earlier call, so that the check below speaks of
                    // alGenSources alone.
                    alGetError();
                    alGenSources(1, &source);
                    if (alGetError() != AL_NO_ERROR) {
                        // More sounds at once than the device has voices: this one goes unheard.
                        voices_.erase(it);
                        // With its entry gone, the voice counts as fresh at the next update and
                        // tries again, from the point it has reached by then.
                        continue;
                    }
                    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
                    alSourcei(source, AL_LOOPING, v->loop ? AL_TRUE : AL_FALSE);
                    // A sound started before this output opened (or while paused) joins where it is.
                    double at = std::max(0.0, s->clockNow() - v->startedAt) * std::abs(s->pitch);
                    // Brings a loop back into its clip: started 5 seconds ago at pitch 1.5, it has
                    // played 7.5 seconds, which in a 3 second clip is the point at 1.5.
                    if (v->loop && v->clip->length > 0) at = std::fmod(at, static_cast<double>(v->clip->length));
                    alSourcef(source, AL_SEC_OFFSET, static_cast<float>(at));
                }
                seen.insert(v->id);
                // Comes before the source can start, so that its first samples already have the
                // right gain, pitch and place.
                follow(*s, *v, source, settings);
                ALint state = 0;
                alGetSourcei(source, AL_SOURCE_STATE, &state);
                // A pitch of almost zero has to hold the sound, because follow never passes on
                // less than 0.01 and it would creep forward.
                const bool hold = paused || s->isPaused() || std::abs(s->pitch) < 1e-6f;
                if (hold && state == AL_PLAYING) alSourcePause(source);
                else if (!hold && (state == AL_PAUSED || (fresh && state == AL_INITIAL))) alSourcePlay(source);
            }
        }
        // Removes the sources of voices that ended or whose objects went away, which also gives
        // the device room for new ones. erase returns the next entry, so the loop steps forward
        // only when it keeps one.
        for (auto it = voices_.begin(); it != voices_.end();) {
            if (seen.count(it->first)) {
                ++it;
                continue;
            }
            alSourceStop(it->second);
            alDeleteSources(1, &it->second);
            it = voices_.erase(it);
        }
    }

    void render(int frames, std::vector<float>& out) override
    {
        // An output on a sound card has no render function, so the call leaves out as it was.
        if (!render_ || frames <= 0) return;
        const std::size_t at = out.size();
        // Two floats a frame, left and right: 480 frames add 960 values after those already there.
        // The pointer is taken after the resize, which may move the data.
        out.resize(at + static_cast<std::size_t>(frames) * 2);
        render_(device_, out.data() + at, frames);
    }

private:
    void placeListener(App& app, const Settings& settings)
    {
        // The first enabled listener found is the one that hears; others are ignored.
        AudioListener* ears = nullptr;
        for (AudioListener* l : app.findObjectsOfType<AudioListener>())
            if (l->enabled()) {
                ears = l;
                break;
            }
        const bool hearing = ears && !settings.muted && AudioListener::hearing(app);
        // Silence is a gain of zero and not a stop: the sources keep running, so a sound is at its
        // right place when hearing returns.
        alListenerf(AL_GAIN, hearing ? AudioListener::volume(app) : 0.0f);
        if (!ears) return;
        const Transform& t = ears->transform();
        const Vec3 p = t.position(), f = t.forward(), u = t.up();
        alListener3f(AL_POSITION, p.x, p.y, -p.z);
        // Forward and then up, each with z turned as in alVector. Positions and directions must
        // turn together, or left and right would swap.
        const ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }

    // Runs for each voice at each update, so changes to volume, pitch or position reach a sound
    // that is already playing.
    void follow(const AudioSource& s, const AudioVoice& v, ALuint source, const Settings& settings)
    {
        const float category = v.clip->music ? settings.music : settings.effects;
        // The factors multiply: volume 0.8, voice scale 0.5 and effects at 0.5 give 0.2. OpenAL
        // refuses a negative gain, hence the floor at zero.
        const float gain = s.mute ? 0.0f : std::max(0.0f, s.volume * v.volumeScale * category);
        alSourcef(source, AL_GAIN, gain);
        // OpenAL takes only a pitch above zero, so a negative one plays forward at the same speed:
        // -1.5 sounds as 1.5.
        alSourcef(source, AL_PITCH, std::clamp(std::abs(s.pitch), 0.01f, 4.0f));
        // The blend works as a switch and is not mixed: 0.5 and above is placed in the world,
        // below it is not.
        if (s.spatialBlend >= 0.5f) {
            alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
            alVector(AL_POSITION, source, s.transform().position());
            // Full gain up to this distance, then falling with the inverse of distance: with 2
            // here, a listener 8 away hears a quarter. The maximum is kept at or above it, since
            // the clamped distance model needs the two in that order.
            const float near = std::max(0.01f, s.minDistance);
            alSourcef(source, AL_REFERENCE_DISTANCE, near);
            alSourcef(source, AL_MAX_DISTANCE, std::max(near, s.maxDistance));
            alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
        } else {
            // Heard alike wherever the listener is: UI clicks, music, ambience.
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(source, AL_POSITION, 0, 0, 0);
            alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        }
    }

    // Decoded once per file; a file that cannot be decoded stays silent (it was checked at load).
    ALuint bufferFor(const std::string& file)
    {
        // The entry starts at 0, and the failure returns below leave it so. A bad file is thus
        // reported once and not decoded again at each frame.
        auto [it, fresh] = buffers_.try_emplace(file, 0);
        if (!fresh) return it->second;
        SF_INFO info{};
        SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
        if (!in) {
            std::cerr << "downtown: cannot decode " << file << " (" << sf_strerror(nullptr) << "); it stays silent\n";
            return 0;
        }
        std::vector<short> pcm(static_cast<std::size_t>(info.frames) * info.channels);
        // Counts frames, not single samples, so a stereo file fills two shorts for each one
        // counted.
        const sf_count_t got = sf_readf_short(in, pcm.data(), info.frames);
        sf_close(in);
        if (got != info.frames || info.channels < 1 || info.channels > 2) {
            std::cerr << "downtown: cannot decode " << file << " (cut short, or not mono or stereo); it stays silent\n";
            return 0;
        }
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        // OpenAL copies the samples, so pcm may go when the function returns. The size is in
        // bytes.
        alBufferData(buffer, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(short)), info.samplerate);
        it->second = buffer;
        return buffer;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    LPALCRENDERSAMPLESSOFT render_;
    // By file name; 0 marks a file that could not be decoded.
    std::map<std::string, ALuint> buffers_;
    // By the voice's id, which stays good as a key after the voice itself is gone.
    std::unordered_map<std::uint64_t, ALuint> voices_;
};

// The sound system's own libraries (ALSA's among them) print their failures to find a card straight
// to the standard error; while the device opens, that goes nowhere.
class StderrHushed {
public:
    // Keeps a second descriptor to the real standard error, which the destructor puts back.
    StderrHushed() : saved_(dup(STDERR_FILENO))
    {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~StderrHushed()
    {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    // A copy would restore and close the same descriptor a second time.
    StderrHushed(const StderrHushed&) = delete;
    StderrHushed& operator=(const StderrHushed&) = delete;

private:
    int saved_;
};

std::unique_ptr<SoundOutput> openDevice(std::string& error)
{
    quietLibrary(false);
    ALCdevice* device = nullptr;
    {
        // Flushed first, so that text already written goes to the real standard error. The block
        // ends the hush as soon as the device call returns, before a failure is reported.
        std::cerr.flush();
        StderrHushed hush;
        device = alcOpenDevice(nullptr);
    }
    if (!device) {
        error = "no sound device";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        // No output exists yet to own the device, so it is closed here.
        alcCloseDevice(device);
        error = "the sound device would not start";
        return nullptr;
    }
    return std::make_unique<OpenAlOutput>(device, context, nullptr);
}

std::unique_ptr<SoundOutput> openRecorder(int sampleRate, std::string& error)
{
    quietLibrary(true);
    // Asked without a device, as the loopback functions below are what opens one.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "OpenAL Soft has no loopback device here (ALC_SOFT_loopback)";
        return nullptr;
    }
    // Extension functions are looked up by name at run time, and either may come back null.
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* device = openLoopback ? openLoopback(nullptr) : nullptr;
    if (!device || !render) {
        error = "the loopback device would not open";
        return nullptr;
    }
    // Float samples: no dither, so the same run mixes to the same numbers.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    // The recorder's output has to match what render assumes, two floats a frame, so a device that
    // refuses the format ends the recording here.
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        error = "the loopback device refused 32-bit float stereo at " + std::to_string(sampleRate) + " Hz";
        return nullptr;
    }
    return std::make_unique<OpenAlOutput>(device, context, render);
}

bool writeWav(const std::string& file, const std::vector<float>& stereo, int sampleRate, std::string& error)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!out) {
        error = "cannot write " + file + " (" + sf_strerror(nullptr) + ")";
        return false;
    }
    // Samples beyond full scale are held at the limit; without this they could wrap round to the
    // other sign and crackle.
    sf_command(out, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Two values make a frame, so 960 floats are 480 frames.
    const sf_count_t frames = static_cast<sf_count_t>(stereo.size() / 2);
    const bool ok = sf_writef_float(out, stereo.data(), frames) == frames;
    if (!ok) error = "cannot write " + file + " (" + sf_strerror(out) + ")";
    // Closing finishes the file and can fail on its own. The reason of an earlier write error is
    // kept, and the file is closed in either case.
    if (sf_close(out) != 0 && ok) {
        error = "cannot write " + file;
        return false;
    }
    return ok;
}

// The entries follow the order of AudioApi's members, with the version first.
constexpr AudioApi kApi{kAudioApiVersion, &openDevice, &openRecorder, &writeWav};

} // namespace

} // namespace dt

// C linkage keeps the symbol's name plain, equal to kAudioApiSymbol, so it can be looked up by
// that text. The table is static: the caller does not free it, and it lasts as long as the module
// is loaded.
extern "C" const dt::AudioApi* dt_audio_api() { return &dt::kApi; }
