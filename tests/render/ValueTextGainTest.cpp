#include "RenderToolSupport.h"

#include "common/TestSignals.h"
#include "gui/framework/Tavrel_PopupSlider.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using RenderToolSupport::RenderTool;

namespace
{
    constexpr double renderRate = 16000.0;

    // What a knob of the display kind says for the value.
    juce::String knobText (int displayKind, float value)
    {
        Tavrel_PopupSlider knob;
        knob.displayKind = displayKind;
        return knob.getTextFromValue (value);
    }

    // The number a text starts with ("-13.94 dB" gives -13.94, "-inf dB" minus infinity).
    double numberOf (const juce::String& text)
    {
        const auto number = text.upToFirstOccurrenceOf (" ", false, false);
        return number == "-inf" ? -std::numeric_limits<double>::infinity() : number.getDoubleValue();
    }
}

// A 1 kHz sine through the wet path alone (dry at 0, no feedback, the shortest delay): the gain a
// knob's setting gives, measured on the renderer's output against the same render with the knob
// at a reference setting, is the gain its text tells, within the text's last digit.
TEST_F (RenderTool, KnobTextsTellTheGainHeard)
{
    struct Case
    {
        const char* id;
        int displayKind;
        float reference;     // the setting of the reference render
        float values[3];
        bool decibels;       // otherwise a per cent of a gain, cut down to a whole number
    };

    const Case cases[] = {
        { "input_level", 2, 1.0f, { 0.25f, 0.4f, 0.5f }, true },
        { "delaymain_gain", 7, 0.0f, { 0.25f, 0.5f, 1.0f }, true },
        { "delaymain_out", 8, 1.0f, { 0.0f, 0.5f, 0.8f }, true },
        { "output_wet", 32, 1.0f, { 0.3f, 0.5f, 0.8f }, false },
    };

    const juce::StringArray wetPathAlone { "--set", "output_dry=0", "--set", "delayshared_feedback=0", "--set", "simple_timerange=0",
                                           "--set", "simple_delaytime=0", "--set", "input_level=1", "--set", "delaymain_gain=0",
                                           "--set", "delaymain_out=1", "--set", "output_wet=1" };

    writeWav (file ("sine.wav"), TestSignals::sine ((int) (0.3 * renderRate), 1000.0, renderRate, 0.5f), renderRate, 32);

    // Every render at once, the reference (all four at their reference settings) first.
    std::vector<std::unique_ptr<RenderToolSupport::RunningRender>> renders;

    auto start = [&] (const juce::String& id, float value) {
        const auto name = "out" + juce::String ((int) renders.size());
        const juce::StringArray arguments { "--set", id + "=" + juce::String (value, 9), "--in", file ("sine.wav").getFullPathName(),
                                            "--out", file (name + ".wav").getFullPathName() };
        renders.push_back (std::make_unique<RenderToolSupport::RunningRender> (RenderToolSupport::joined (wetPathAlone, arguments),
                                                                               file (name + ".log")));
    };

    // The RMS of the left channel from 0.1 s on, when the 30 ms echo has long arrived: 200 periods.
    auto levelOf = [&] (int index) {
        const auto run = renders[(size_t) index]->finish();
        EXPECT_EQ (run.exitCode, 0) << run.output;
        const auto written = readWav (file ("out" + juce::String (index) + ".wav")).audio;
        return TestSignals::rms (written.getReadPointer (0), (int) (0.1 * renderRate), written.getNumSamples());
    };

    start ("output_wet", 1.0f);

    for (const auto& c : cases)
        for (const auto value : c.values)
            start (c.id, value);

    const auto reference = levelOf (0);
    ASSERT_GT (reference, 0.1);
    int next = 1;

    for (const auto& c : cases)
    {
        const auto referenceText = knobText (c.displayKind, c.reference);

        for (const auto value : c.values)
        {
            const auto text = knobText (c.displayKind, value);
            const auto ratio = levelOf (next++) / reference;
            const auto where = juce::String (c.id) + " at " + juce::String (value) + " shows " + text;

            if (! c.decibels)
            {
                // floor (100 g) = n for n <= 100 g < n + 1.
                const auto heard = ratio * numberOf (referenceText);
                EXPECT_GE (heard, numberOf (text) - 1.0e-4) << where << ", heard " << heard << " %";
                EXPECT_LT (heard, numberOf (text) + 1.0) << where << ", heard " << heard << " %";
            }
            else if (std::isinf (numberOf (text)))
            {
                EXPECT_EQ (ratio, 0.0) << where;
            }
            else
            {
                // Both texts are rounded to hundredths.
                const auto heard = 20.0 * std::log10 (ratio);
                EXPECT_NEAR (heard, numberOf (text) - numberOf (referenceText), 0.01 + 1.0e-6)
                    << where << ", heard " << heard << " dB against " << referenceText;
            }
        }
    }
}
