#pragma once

#include <string>

namespace dt {

// What a sound file holds, read from its header through libsndfile.
struct ClipFileInfo {
    long long frames = 0;
    int sampleRate = 0;
    int channels = 0;
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0; }
};

// Opens a sound file (WAV, FLAC, Ogg Vorbis) and reads its length; false with the reason when it is
// missing, not a sound, empty, or shorter than its own header says (a file cut off in a copy).
bool readClipFile(const std::string& path, ClipFileInfo& info, std::string& reason);

} // namespace dt
