#pragma once

#include "audio/AudioApi.h"

#include <string>

namespace dt {

// The sound module beside the program (libdowntown_audio.so), loaded on first use; null with the
// reason when it cannot be loaded.
const AudioApi* audioModule(std::string& error);

} // namespace dt
