#include "engine/Tavrel_MainEngine.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <initializer_list>

// The whole engine on 10 s of stereo noise, block by block as a host calls it. The counter
// "realtime" is seconds of audio processed per second of time: the real-time factor.
namespace
{
    struct Setting
    {
        const char* id;
        float value;
    };

    // The host parameters' defaults, as the processor announces them.
    constexpr Setting defaults[] = {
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

    // Lo-fi before the delay, post filter, ducker, limiter, ping-pong, tempo sync, cross-feedback.
    constexpr Setting everyStageOn[] = {
        { "lofi_onoff", 1.0f }, { "lofi_prepost", 0.0f }, { "lofi_bitreduce", 0.3f }, { "lofi_downsamp", 0.2f },
        { "postfilter_onoff", 1.0f }, { "postfilter_hplp_locut", 0.2f }, { "postfilter_hplp_hicut", 0.7f },
        { "ducker_onoff", 1.0f }, { "output_limit", 1.0f }, { "simple_timepingpong", 1.0f },
        { "simple_timesync", 1.0f }, { "delayshared_xfeedback", 1.0f },
    };

    constexpr double secondsOfAudio = 10.0;

    void runEngine (benchmark::State& state, double rate, int blockSize, bool everyStage)
    {
        Tavrel_MainEngine engine;
        engine.syncSampleRate();
        engine.initialise();
        for (const auto& s : defaults)
            engine.parameterChanged (s.id, s.value);
        if (everyStage)
            for (const auto& s : everyStageOn)
                engine.parameterChanged (s.id, s.value);
        engine.prepareToPlay (rate, blockSize);

        const int numSamples = (int) (rate * secondsOfAudio);
        juce::AudioBuffer<float> input (2, numSamples);
        juce::Random random (1);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                input.setSample (ch, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        auto processAll = [&] {
            for (int start = 0; start + blockSize <= numSamples; start += blockSize)
            {
                block.copyFrom (0, 0, input, 0, start, blockSize);
                block.copyFrom (1, 0, input, 1, start, blockSize);
                engine.processEngine (block, midi, blockSize);
            }
            benchmark::DoNotOptimize (block.getReadPointer (0));
        };

        processAll(); // settles every glide before timing

        for (auto _ : state)
            processAll();

        state.counters["realtime"] = benchmark::Counter (secondsOfAudio * (double) state.iterations(), benchmark::Counter::kIsRate);
    }

    void defaults48k512 (benchmark::State& state) { runEngine (state, 48000.0, 512, false); }
    void everyStage48k512 (benchmark::State& state) { runEngine (state, 48000.0, 512, true); }
    void defaults48k32 (benchmark::State& state) { runEngine (state, 48000.0, 32, false); }
    void defaults192k512 (benchmark::State& state) { runEngine (state, 192000.0, 512, false); }
}

BENCHMARK (defaults48k512)->Name ("a_defaults_48k_512")->Unit (benchmark::kMillisecond);
BENCHMARK (everyStage48k512)->Name ("b_every_stage_48k_512")->Unit (benchmark::kMillisecond);
BENCHMARK (defaults48k32)->Name ("c_defaults_48k_32")->Unit (benchmark::kMillisecond);
BENCHMARK (defaults192k512)->Name ("d_defaults_192k_512")->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
