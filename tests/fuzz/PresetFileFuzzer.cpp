// A preset file, loaded as the editor's preset menu loads one.

#include "FuzzSupport.h"
#include "plugin/PluginStateFormat.h"

#include <cstdint>

namespace
{
    // A document the reader takes reads as JUCE's parser alone reads it (slowly where a value
    // holds many references).
    void checkReadAsJucesParserReads (const std::uint8_t* data, size_t size)
    {
        const auto read = PluginStateFormat::parseXml (data, size);

        if (read == nullptr)
            return;

        const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
        const auto juces = juce::parseXML (text.trimCharactersAtStart (juce::String::charToString (0xFEFF)));
        FuzzSupport::require (juces != nullptr && read->isEquivalentTo (juces.get(), false),
                              "a document read otherwise than JUCE's parser reads it");
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    static const auto preset = FuzzSupport::temporaryHome().getChildFile ("Fuzz.vekpreset");
    FuzzSupport::writeFile (preset, data, size);
    checkReadAsJucesParserReads (data, size);

    auto& processor = FuzzSupport::processor();
    processor.loadPresetFile (preset);
    FuzzSupport::checkProcessor (processor);
    FuzzSupport::dispatchPendingMessages();
    return 0;
}
