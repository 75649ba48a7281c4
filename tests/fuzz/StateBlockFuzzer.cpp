// The host's state block, as setStateInformation receives it.

#include "FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& processor = FuzzSupport::processor();
    // setStateInformation takes an int, so larger inputs are cut to 0x7fffffff bytes rather than
    // wrapping negative.
    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) 0x7fffffff));
    FuzzSupport::checkProcessor (processor);
    // This runs what the load posted before the next input arrives.
    FuzzSupport::dispatchPendingMessages();
    return 0;
}
