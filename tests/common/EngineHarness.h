#pragma once

#include "engine/Tavrel_MainEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <initializer_list>
#include <memory>

// Builds and drives a whole engine the way the processor does; the engine tests and the engine
// benchmark share it, so it needs nothing of the test framework.
namespace EngineHarness
{
    struct Setting
    {
        const char* id;
        float value;
    };

    // The host parameters' defaults, in host order, as the processor announces them (plain values:
    // the three choices as whole numbers).
    inline constexpr Setting defaults[] = {
        { "input_level", 1.0f }, { "input_drive", 0.0f }, { "input_hp", 0.0f }, { "input_lp", 1.0f },
        { "delay_enginetype", 0.0f }, { "simple_timerange", 1.0f }, { "simple_delaytime", 0.5f },
        { "simple_timesync", 0.0f }, { "simple_timepingpong", 0.0f }, { "simple_timeoffset", 0.0f },
        { "delayshared_feedback", 0.5f }, { "delayshared_xfeedback", 0.0f }, { "delayshared_fbhp", 0.0f },
        { "delayshared_fblp", 1.0f }, { "delaymain_pan", 0.5f }, { "delaymain_panlocation", 1.0f },
        { "delaymain_out", 1.0f }, { "delaymain_gain", 0.0f }, { "postfilter_onoff", 0.0f },
        { "postfilter_filtertype", 0.0f }, { "postfilter_hplp_locut", 0.0f }, { "postfilter_hplp_hicut", 1.0f },
        { "lofi_onoff", 0.0f }, { "lofi_prepost", 1.0f }, { "lofi_bitreduce", 0.0f }, { "lofi_downsamp", 0.0f },
        { "ducker_onoff", 0.0f }, { "ducker_source", 1.0f }, { "ducker_sens", 0.5f }, { "ducker_attack", 0.5f },
        { "ducker_release", 0.5f }, { "output_dry", 1.0f }, { "output_wet", 0.8f }, { "output_limit", 0.0f },
        { "output_bypass", 0.0f },
    };

    // Every stage on: lo-fi before the delay, post filter, ducker, limiter, ping-pong, tempo
    // sync, cross-feedback.
    inline constexpr Setting everyStageOn[] = {
        { "lofi_onoff", 1.0f }, { "lofi_prepost", 0.0f }, { "lofi_bitreduce", 0.3f }, { "lofi_downsamp", 0.2f },
        { "postfilter_onoff", 1.0f }, { "postfilter_hplp_locut", 0.2f }, { "postfilter_hplp_hicut", 0.7f },
        { "ducker_onoff", 1.0f }, { "output_limit", 1.0f }, { "simple_timepingpong", 1.0f },
        { "simple_timesync", 1.0f }, { "delayshared_xfeedback", 1.0f },
    };

    // Settings are an array of them or a braced list.
    template <typename Settings>
    void apply (Tavrel_MainEngine& engine, const Settings& settings)
    {
        for (const auto& s : settings)
            engine.parameterChanged (s.id, s.value);
    }

    inline void apply (Tavrel_MainEngine& engine, std::initializer_list<Setting> settings)
    {
        apply<std::initializer_list<Setting>> (engine, settings);
    }

    // Constructed, initialised, given the defaults and then the overrides, and prepared.
    template <typename Settings = std::initializer_list<Setting>>
    std::unique_ptr<Tavrel_MainEngine> make (double rate, int blockSize, const Settings& overrides = {})
    {
        auto engine = std::make_unique<Tavrel_MainEngine>();
        engine->syncSampleRate();
        engine->initialise();
        apply (*engine, defaults);
        apply (*engine, overrides);
        engine->prepareToPlay (rate, blockSize);
        return engine;
    }

    // Runs the buffer through the engine in place, in blocks of the sizes nextSize() gives (the
    // last one cut to what is left).
    template <typename NextSize>
    void runInBlocksOf (Tavrel_MainEngine& engine, juce::AudioBuffer<float>& buffer, NextSize&& nextSize)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples();)
        {
            const int n = juce::jmin (nextSize(), buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
            engine.processEngine (block, midi, n);
            start += n;
        }
    }

    // Runs the buffer through the engine in place, in blocks of the given size.
    inline void run (Tavrel_MainEngine& engine, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        runInBlocksOf (engine, buffer, [blockSize] { return blockSize; });
    }

    // Runs the buffer through the engine in place, in blocks of random sizes from 1 to largestBlock.
    inline void runInRandomBlocks (Tavrel_MainEngine& engine, juce::AudioBuffer<float>& buffer, juce::Random& random,
                                   int largestBlock = 8192)
    {
        runInBlocksOf (engine, buffer, [&] { return 1 + random.nextInt (largestBlock); });
    }

    // Silence long enough for every glide and ramp to settle.
    inline void settle (Tavrel_MainEngine& engine, double rate, int blockSize, double seconds = 4.0)
    {
        juce::AudioBuffer<float> silence (2, (int) (rate * seconds));
        silence.clear();
        run (engine, silence, blockSize);
    }

    inline juce::AudioBuffer<float> noise (int numSamples, float amplitude, int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
        return buffer;
    }

    // (20^v - 1) / 19 with 20^v as e^(2.9957323 v) in float.
    inline float levelCurve (float v) { return (std::exp (2.9957323f * v) - 1.0f) / 19.0f; }
}
