#include "plugin/Tavrel_freeAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// What a host state costs to load and to save again, for states padded inside their snapshots
// with empty elements or with extra attributes: the time per byte must not grow with the size.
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
}

BENCHMARK (paddedWithElements)->Name ("state_padded_with_elements")->Arg (0)->RangeMultiplier (10)->Range (100, 1000000)->Unit (benchmark::kMillisecond);
BENCHMARK (paddedWithAttributes)->Name ("state_padded_with_attributes")->Arg (10)->Arg (100)->Arg (1000)->Arg (9800)->Unit (benchmark::kMillisecond);
