#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The 35 host parameters: ID, display name, range and default of each, in host order.

    Row i is host parameter i, the i-th parameter attribute of the plug-in state and the i-th
    property of each snapshot. Every range starts at 0 with skew 1, so a normalised value is the
    plain value divided by the range end. The table never changes once built.
*/
struct ParameterTable
{
    static constexpr int numParameters = 35;

    juce::StringArray ids;
    juce::StringArray displayNames;
    juce::Array<juce::NormalisableRange<float>> ranges;
    juce::Array<float> defaultValues;

    // Rows whose ranges step in whole numbers (switches and choices).
    bool isWholeNumber (int row) const noexcept { return ranges.getReference (row).interval >= 1.0f; }
};

// Fills the table with the 35 rows; any earlier contents are replaced.
void buildParameterTable (ParameterTable& table);
