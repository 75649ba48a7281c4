#include "plugin/PluginStateFormat.h"
#include "plugin/StrictXmlChecker.h"
#include "plugin/Tavrel_freeAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstring>
#include <string>

// What a host state costs to load and to save again, for states padded inside their snapshots
// with empty elements or with extra attributes, and for states whose preset name or text is one
// character reference after another: the time per byte must not grow with the size.
namespace
{
    juce::MemoryBlock blockOf (const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::String savedStateText()
    {
        Tavrel_freeAudioProcessor processor;
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    void loadAndSave (benchmark::State& state, const juce::String& padded)
    {
        Tavrel_freeAudioProcessor processor;
        const auto block = blockOf (padded);

        if (! processor.restoreState (block.getData(), (int) block.getSize()).accepted)
            state.SkipWithError ("the state is refused");

        for (auto _ : state)
        {
            processor.setStateInformation (block.getData(), (int) block.getSize());
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            benchmark::DoNotOptimize (saved.getData());
        }

        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) block.getSize());
    }

    void paddedWithElements (benchmark::State& state)
    {
        const auto padding = juce::String::repeatedString ("<pad/>", (int) state.range (0));
        loadAndSave (state, savedStateText().replace ("<snapshot>", "<snapshot>" + padding));
    }

    void paddedWithAttributes (benchmark::State& state)
    {
        juce::String padding;

        for (int i = 0; i < state.range (0); ++i)
            padding << " pad" << i << "=\"1\"";

        loadAndSave (state, savedStateText().replace ("<snap_a ", "<snap_a" + padding + " "));
    }

    // The saved state with a preset name, or a text before its snapshots, of references
    // up to range (0) bytes in all.
    void filledWithReferences (benchmark::State& state, const char* reference, bool inText)
    {
        const auto text = savedStateText();
        const auto count = ((int) state.range (0) - text.getNumBytesAsUTF8() - 8) / (int) std::strlen (reference);
        const auto filling = juce::String::repeatedString (reference, count);
        loadAndSave (state, inText ? text.replace ("<snapshot>", filling + "<snapshot>")
                                   : text.replace ("presetName=\"Preset\"", "presetName=\"" + filling + "\""));
    }

    // The worst for values set after JUCE's parser: `snap_a` with range (0) plain attributes, then
    // as many values of one reference more than JUCE's parser is left as fill 1 MiB.
    void attributesThenValuesOfReferences (benchmark::State& state)
    {
        const auto text = savedStateText();
        const auto value = juce::String::repeatedString ("&lt;", StrictXmlChecker::maxReferencesLeftToJuce + 1);
        juce::String padding;

        for (int i = 0; i < state.range (0); ++i)
            padding << " pad" << i << "=\"1\"";

        for (int i = 0; text.length() + padding.length() + value.length() + 20 < (int) PluginStateFormat::maxDocumentSize; ++i)
            padding << " value" << i << "=\"" << value << "\"";

        loadAndSave (state, text.replace ("<snap_a ", "<snap_a" + padding + " "));
    }

    void registerFilledWithReferences()
    {
        for (const auto* reference : { "&#233;", "&#1;", "&amp;", "&#x10FFFF;" })
            for (const auto inText : { false, true })
                benchmark::RegisterBenchmark ((std::string (inText ? "state_text_of_" : "state_name_of_") + reference).c_str(),
                                              filledWithReferences, reference, inText)
                    ->Arg (1 << 17)
                    ->Arg (1 << 20)
                    ->Unit (benchmark::kMillisecond);
    }

    [[maybe_unused]] const auto registered = (registerFilledWithReferences(), true);
}

BENCHMARK (paddedWithElements)->Name ("state_padded_with_elements")->Arg (0)->RangeMultiplier (10)->Range (100, 100000)->Unit (benchmark::kMillisecond);
BENCHMARK (paddedWithAttributes)->Name ("state_padded_with_attributes")->Arg (10)->Arg (100)->Arg (1000)->Arg (9800)->Unit (benchmark::kMillisecond);
BENCHMARK (attributesThenValuesOfReferences)->Name ("state_attributes_then_values_of_references")->Arg (0)->Arg (6000)->Unit (benchmark::kMillisecond);
