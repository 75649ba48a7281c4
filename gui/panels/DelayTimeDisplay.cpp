#include "gui/panels/DelayTimeDisplay.h"

#include "gui/framework/NumberText.h"

#include <cmath>
#include <iterator>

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

        struct TimeRange
        {
            float span, start; // seconds
        };

        constexpr TimeRange ranges[] = { { 0.27f, 0.03f }, { 0.9f, 0.1f }, { 2.4f, 0.8f } };

        constexpr float logOfTwenty = 2.9957323f;

        juce::String divisionText (float timeValue)
        {
            const float index = 21.0f - (0.0f + 21.0f * timeValue);

            // Truncated toward zero; a value no index can stand for names no division.
            return syncDivisionName (std::abs (index) < 1000.0f ? (int) index : -1);
        }

        juce::String millisecondsText (float timeValue, int range)
        {
            float seconds = 0.0f;

            if (range >= 0 && range < (int) std::size (ranges))
            {
                const float curve = (std::exp (timeValue * logOfTwenty) - 1.0f) / 19.0f;
                seconds = curve * ranges[range].span + ranges[range].start;
            }

            const float milliseconds = std::floor (seconds * 100000.0f) * 0.01f;
            return NumberText::general ((double) milliseconds) + " ms";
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
