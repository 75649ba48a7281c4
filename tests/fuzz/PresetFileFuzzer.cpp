// A preset file, loaded as the editor's preset menu loads one.

#include "FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    static const auto preset = FuzzSupport::temporaryHome().getChildFile ("Fuzz.vekpreset");
    FuzzSupport::writeFile (preset, data, size);

    auto& processor = FuzzSupport::processor();
    processor.loadPresetFile (preset);
    FuzzSupport::checkProcessor (processor);
    FuzzSupport::dispatchPendingMessages();
    return 0;
}
