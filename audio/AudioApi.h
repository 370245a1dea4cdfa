#pragma once

// The sound side of the program lives in a module of its own that the command line loads only to
// play sound in a window or to record a run, so that a headless run needs none of its libraries.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dt {

class App;

// OpenAL Soft playing an app's audio sources, heard at its listener.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Follows the app's sources, listener and sound settings; called after each frame.
    virtual void update(App& app) = 0;
    // A recording output only: mixes the next `frames` frames, stereo and interleaved, onto `out`.
    virtual void render(int frames, std::vector<float>& out) = 0;
};

struct AudioApi {
    int version;
    // The default output device; null with the reason when there is none.
    std::unique_ptr<SoundOutput> (*openDevice)(std::string& error);
    // A device that mixes into memory at `sampleRate`, stereo, for recordings.
    std::unique_ptr<SoundOutput> (*openRecorder)(int sampleRate, std::string& error);
    // Writes interleaved stereo as a 16-bit WAV file.
    bool (*writeWav)(const std::string& file, const std::vector<float>& stereo, int sampleRate, std::string& error);
};

inline constexpr int kAudioApiVersion = 1;
inline constexpr const char* kAudioApiSymbol = "dt_audio_api";

} // namespace dt

extern "C" const dt::AudioApi* dt_audio_api();
