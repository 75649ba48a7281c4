/*
 * Times the engine from the test harness at several rates and block sizes, with defaults or the
 * harness's everyStageOn settings: each pass feeds one noise buffer through processEngine in fixed
 * blocks.
 */
#include "tests/common/EngineHarness.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// The whole engine on 10 s of stereo noise, block by block as a host calls it. The counter
// "realtime" is seconds of audio processed per second of time: the real-time factor.
namespace
{
    constexpr double secondsOfAudio = 10.0;

    void runEngine (benchmark::State& state, double rate, int blockSize, bool everyStage)
    {
        using namespace EngineHarness;
        const auto engine = everyStage ? make (rate, blockSize, everyStageOn) : make (rate, blockSize);

        const int numSamples = (int) (rate * secondsOfAudio);
        const auto input = noise (numSamples, 0.3f, 1);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        auto processAll = [&] {
            // Only whole blocks are processed; at 48000 Hz and 512, the 480000 samples make 937
            // blocks and the last 256 are skipped.
            for (int start = 0; start + blockSize <= numSamples; start += blockSize)
            {
                block.copyFrom (0, 0, input, 0, start, blockSize);
                block.copyFrom (1, 0, input, 1, start, blockSize);
                engine->processEngine (block, midi, blockSize);
            }
            // Keeps the compiler from dropping work whose output is otherwise never read.
            benchmark::DoNotOptimize (block.getReadPointer (0));
        };

        processAll(); // settles every glide before timing

        for (auto _ : state)
            processAll();

        // kIsRate divides by the measured time, so 5 iterations in 2 s report 25: audio processed
        // 25 times faster than real time.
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
