/*
 * Asks the shared module loader for the sound library's interface at the expected version.
 */
#include "app/AudioModule.h"

#include "app/RenderModule.h"

namespace dt {

const AudioApi* audioModule(std::string& error)
{
    return moduleApi<AudioApi>("libdowntown_audio.so", kAudioApiSymbol, "the sound module", kAudioApiVersion, error);
}

} // namespace dt
