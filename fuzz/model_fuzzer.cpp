// libFuzzer target: bytes as a model file.
#include "fuzz/Entries.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A fault text becomes an abort, which libFuzzer records as a crash with its input; an empty text
// lets fuzzing go on.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string fault = dt::fuzz::modelFile({reinterpret_cast<const char*>(data), size});
    if (!fault.empty()) {
        std::fprintf(stderr, "fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
