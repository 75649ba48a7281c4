#include "gui/panels/DelayTimeDisplay.h"

#include "engine/DelayTimeCurve.h"
#include "gui/framework/NumberText.h"

#include <cmath>
#include <limits>

namespace DelayTimeDisplay
{
    namespace
    {
        constexpr int numDivisions = 22;

        // Longest first, in the order of the audio engine's tempo-sync table.
        const char* const divisionNames[numDivisions] = {
            "1/1",  "1/2D",  "1/1T",  "1/2",   "1/4D",   "1/2T",  "1/4",   "1/8D",
            "1/4T", "1/8",   "1/16D", "1/8T",  "1/16",   "1/32D", "1/16T", "1/32",
            "1/64D", "1/32T", "1/64", "1/128D", "1/64T", "1/128",
        };

        // The engine's float time can fall a few float steps short of the hundredth it stands for
        // (300 ms comes out as 299.99998 ms): such a time reads as that hundredth.
        constexpr double floatStepsAllowance = 4.0 * std::numeric_limits<float>::epsilon();

        juce::String divisionText (float timeValue)
        {
            const float index = 21.0f - (0.0f + 21.0f * timeValue);

            // Truncated toward zero; a value no index can stand for names no division.
            return syncDivisionName (std::abs (index) < 1000.0f ? (int) index : -1);
        }

        juce::String millisecondsText (float timeValue, int range)
        {
            // An unknown range (the curve gives -1) or a value that is not a number reads 0.
            const auto seconds = juce::jmax (0.0, (double) DelayTimeCurve::seconds (range, timeValue));
            const auto hundredths = std::floor (seconds * 100000.0 * (1.0 + floatStepsAllowance));
            return NumberText::general (hundredths / 100.0) + " ms";
        }
    }

    juce::String syncDivisionName (int index)
    {
        return index >= 0 && index < numDivisions ? divisionNames[index] : "error";
    }

    juce::String timeText (float timeValue, bool synced, int range)
    {
        return synced ? divisionText (timeValue) : millisecondsText (timeValue, range);
    }

    void update (juce::Label& timeLabel, const juce::Slider& timeKnob, const juce::Button& syncButton,
                 const DelayTimeTab& rangeTab)
    {
        const auto text = timeText ((float) timeKnob.getValue(), syncButton.getToggleState(), rangeTab.rangeIndex());
        timeLabel.setText (text, juce::dontSendNotification);
    }
}
