#include "plugin/Tavrel_freeAUInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The limiter, through the host stand-in, at the highest rates a host can set: sudden steps and
// single clicks far over full scale come out no higher than the ceiling (-0.29 dB) divided by
// 0.99, the most that the 5 ms attack leaves of a peak once it has covered 99 % of the way to
// it within the look-ahead.
TEST (LimiterCeiling, StepsAndClicksFarOverFullScaleStayUnderTheBoundAtEveryRate)
{
    const double bound = std::pow (10.0, -0.29 / 20.0) / 0.99;
    const int blockSize = 4096;

    struct Signal { const char* name; double decibelsOver; bool step; };
    const Signal signals[] = {
        { "step 20 dB over", 20.0, true }, { "step 60 dB over", 60.0, true },
        { "click 20 dB over", 20.0, false }, { "click 60 dB over", 60.0, false },
    };

    for (const double rate : { 48000.0, 500000.0, 705600.0, 768000.0 })
    {
        Tavrel_freeAUInstance instance;
        // The dry signal alone, so the limiter takes the input itself.
        for (const auto& [id, value] : { std::pair { "output_wet", 0.0f }, { "output_limit", 1.0f } })
            ASSERT_TRUE (instance.setParameter (instance.getParameterIndex (id), value)) << id;
        ASSERT_TRUE (instance.initialise (rate, blockSize)) << rate;

        // Silence while the glides settle; then each signal in a second of its own, starting in
        // the middle of a block, the step lasting 50 ms: the limiter has let go of it before the
        // next one comes.
        const int settle = (int) (0.25 * rate), second = (int) rate;
        juce::AudioBuffer<float> audio (2, settle + second * (int) std::size (signals));
        audio.clear();

        for (size_t k = 0; k < std::size (signals); ++k)
        {
            const int start = settle + (int) k * second + blockSize / 2;
            const int end = signals[k].step ? start + (int) (0.05 * rate) : start + 1;
            const auto height = (float) std::pow (10.0, signals[k].decibelsOver / 20.0);
            for (int i = start; i < end; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    audio.setSample (ch, i, ch == 0 ? height : -height);
        }

        for (int done = 0; done < audio.getNumSamples(); done += blockSize)
            ASSERT_TRUE (instance.render (audio.getWritePointer (0, done), audio.getWritePointer (1, done),
                                          juce::jmin (blockSize, audio.getNumSamples() - done))) << rate;

        for (size_t k = 0; k < std::size (signals); ++k)
        {
            const auto where = std::string (signals[k].name) + " at " + std::to_string ((int) rate) + " Hz";
            const int from = settle + (int) k * second;
            const float peak = std::max (audio.getMagnitude (0, from, second), audio.getMagnitude (1, from, second));
            EXPECT_LE (peak, bound) << where;
            // The limiter turned the sound down, not off.
            EXPECT_GT (peak, 0.9f) << where;
        }
    }
}
