/*
 * Reads a sound file's length and refuses one that was cut off. readClipFile opens the file
 * through libsndfile and compares the frames it finds with those declaredFrames works out from the
 * "data" chunk. The caller's info is filled only on success; every refusal sets reason.
 */
#include "engine/ClipFile.h"

#include <sndfile.h>

#include <cstring>
#include <filesystem>

namespace dt {

namespace {

// Bytes a sample takes in the plain formats whose size the header states; 0 for the others.
int bytesPerSample(int format)
{
    // The mask drops the container and byte order bits, leaving the sample encoding.
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 4;
    case SF_FORMAT_DOUBLE: return 8;
    default: return 0;
    }
}

// The length the file's "data" chunk declares, in frames; -1 when the format has no such chunk.
long long declaredFrames(SNDFILE* file, const SF_INFO& info)
{
    const int width = bytesPerSample(info.format);
    if (width == 0 || info.channels <= 0) return -1;
    SF_CHUNK_INFO want{};
    std::strcpy(want.id, "data");
    want.id_size = 4;
    SF_CHUNK_ITERATOR* it = sf_get_chunk_iterator(file, &want);
    // Without a "data" chunk there is nothing to compare, and -1 turns the check off.
    if (!it) return -1;
    SF_CHUNK_INFO got{};
    if (sf_get_chunk_size(it, &got) != SF_ERR_NO_ERROR) return -1;
    // 16-bit stereo with 176400 bytes of data: 176400 / (2 * 2) = 44100 frames.
    return static_cast<long long>(got.datalen) / (width * info.channels);
}

} // namespace

bool readClipFile(const std::string& path, ClipFileInfo& info, std::string& reason)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        reason = "no such sound file";
        return false;
    }
    SF_INFO sf{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sf);
    if (!file) {
        reason = std::string("not a readable sound file (") + sf_strerror(nullptr) + ")";
        return false;
    }
    // Must come before sf_close, as the chunk lookup needs the open handle; closing right after
    // spares the checks below any cleanup.
    const long long declared = declaredFrames(file, sf);
    sf_close(file);
    if (sf.frames <= 0 || sf.samplerate <= 0 || sf.channels <= 0) {
        reason = "the sound file holds no sound";
        return false;
    }
    if (declared >= 0 && declared != sf.frames) {
        reason = "the sound file is cut short: its header promises " + std::to_string(declared) + " frames, it holds " +
                 std::to_string(sf.frames);
        return false;
    }
    info.frames = sf.frames;
    info.sampleRate = sf.samplerate;
    info.channels = sf.channels;
    return true;
}

} // namespace dt
