#include "app/AudioModule.h"

#include "app/RenderModule.h"

namespace dt {

const AudioApi* audioModule(std::string& error)
{
    static const AudioApi* api = nullptr;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const auto* a = static_cast<const AudioApi*>(loadModuleEntry("libdowntown_audio.so", kAudioApiSymbol, "the sound module", failure));
        if (a && a->version != kAudioApiVersion) failure = "the sound module belongs to another build of the program";
        else api = a;
    }
    if (!api) error = failure;
    return api;
}

} // namespace dt
